/*
 * Reads a game-table source through Ogre's configuration-file reader and turns its values into
 * texts, whole numbers, reals and flags. Each typed read goes through lookup. Every fault passes
 * through error, which counts it and writes the path and the fault to the set log or to standard
 * error. Faulty reads return "", 0 or false, so a caller can read every value and check ok once at
 * the end.
 */
#include "core/TableSource.h"

#include "platform/Platform.h"

#include <OgreConfigFile.h>
#include <OgreDataStream.h>
#include <OgreException.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>

TableSource::TableSource() : file_(std::make_unique<Ogre::ConfigFile>()) {}
TableSource::~TableSource() = default;

bool TableSource::open(const std::string& path)
{
    // Set before loading so that a read failure names the file.
    path_ = path;
    try {
        // The last argument makes the reader trim blanks around keys and values.
        file_->load(path, "=", true);
    } catch (const Ogre::Exception& e) {
        error("cannot be read (" + e.getDescription() + ")");
        return false;
    }
    return true;
}

bool TableSource::openText(const std::string& name, const std::string& text)
{
    path_ = name;
    try {
        // The stream only borrows the text while it is read.
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(name, const_cast<char*>(text.data()), text.size(), false, true));
        file_->load(stream, "=", true);
    } catch (const Ogre::Exception& e) {
        error("cannot be read (" + e.getDescription() + ")");
        return false;
    }
    return true;
}

bool TableSource::hasSection(const std::string& section) const
{
    // Only asks; unlike the typed reads, a missing section records no error.
    return file_->getSettingsBySection().count(section) != 0;
}

void TableSource::error(const std::string& what)
{
    ++errors_;
    (log_ ? *log_ : std::cerr) << path_ << ": " << what << "\n";
}

bool TableSource::lookup(const std::string& section, const std::string& key, std::string& value)
{
    const auto& sections = file_->getSettingsBySection();
    const auto s = sections.find(section);
    if (s != sections.end()) {
        const auto k = s->second.find(key);
        if (k != s->second.end()) {
            value = k->second;
            return true;
        }
    }
    // A missing section and a missing key give the same message.
    error("[" + section + "] " + key + " is missing");
    return false;
}

std::string TableSource::text(const std::string& section, const std::string& key)
{
    std::string v;
    if (!lookup(section, key, v))
        return {};
    // A value needs both of its quotes, so a lone '"' is refused.
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') {
        error("[" + section + "] " + key + " must be a text in double quotes");
        return {};
    }
    const std::string inner = v.substr(1, v.size() - 2);
    const std::string converted = platform::utf8ToCp1252(inner);
    // A '?' that was not in the source means a character the game's text cannot hold.
    if (std::count(converted.begin(), converted.end(), '?') != std::count(inner.begin(), inner.end(), '?')) {
        error("[" + section + "] " + key + " has characters outside Windows-1252");
        return {};
    }
    return converted;
}

uint32_t TableSource::whole(const std::string& section, const std::string& key)
{
    std::string v;
    if (!lookup(section, key, v))
        return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
    // The empty check is needed because strtoull on "" stops at the end and would pass. A leading
    // '-' is refused because strtoull would wrap it. "4294967296" fails the range check.
    if (v.empty() || v.front() == '-' || *end != '\0' || errno != 0 || n > UINT32_MAX) {
        error("[" + section + "] " + key + " must be a whole number, not '" + v + "'");
        return 0;
    }
    return static_cast<uint32_t>(n);
}

float TableSource::real(const std::string& section, const std::string& key)
{
    std::string v;
    if (!lookup(section, key, v))
        return 0.0f;
    char* end = nullptr;
    errno = 0;
    const float f = std::strtof(v.c_str(), &end);
    // strtof accepts "inf" and "nan", which isfinite refuses; an overflowing value sets errno.
    if (v.empty() || *end != '\0' || errno != 0 || !std::isfinite(f)) {
        error("[" + section + "] " + key + " must be a number, not '" + v + "'");
        return 0.0f;
    }
    return f;
}

bool TableSource::flag(const std::string& section, const std::string& key)
{
    std::string v;
    if (!lookup(section, key, v))
        return false;
    // Only the exact strings "0" and "1" count; "true" or "2" records an error and reads as false.
    if (v != "0" && v != "1") {
        error("[" + section + "] " + key + " must be 0 or 1, not '" + v + "'");
        return false;
    }
    return v == "1";
}
