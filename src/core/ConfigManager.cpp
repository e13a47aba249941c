/*
 * Loads config.ini into GameSettings and writes it back, and holds the window-size rules used once
 * the display's modes are known. Text is read through a check that the path is a regular file of
 * bounded size, else built-in shipped text is parsed, and loadText feeds either into an
 * Ogre::ConfigFile. readConfigIni then copies each section's keys into the settings. A width or
 * height that fails parsing reads as 0 and keeps its text, so chooseWindowSize, given the sizes
 * offeredWindowSizes takes from the engine's options, can name it in its message. writeConfigIni
 * normalizes the render options, replaces the file atomically and reports a failed write to the
 * SaveFailures set on the manager.
 */
#include "core/ConfigManager.h"

#include "core/BinaryIO.h"
#include "core/GameSettings.h"
#include "core/SaveFailures.h"
#include "core/ShippedDefaults.h"
#include "core/Utilities.h"
#include "platform/Platform.h"

#include <OgreConfigFile.h>
#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreStringConverter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {
// Above this no display shows the window and its buffers cost hundreds of megabytes.
constexpr uint32_t kMaxWindowSide = 8192;
}  // namespace

GameSettings::GameSettings()
{
    renderOptions["FSAA"] = "0";
    renderOptions["vsync"] = "false";
    renderOptions["colourDepth"] = "16";
}

namespace {
constexpr WindowSize kDefaultWindow{800, 600};

// A side the display can never show reads 0 and keeps its text for the message.
uint32_t readWindowSide(const std::string& text, std::string& refused)
{
    // Cleared first so a side that parses leaves no text from an earlier read.
    refused.clear();
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // strtoll skips leading blanks and stops at the first non-digit, so "800px" reads 800. "abc"
    // leaves end at begin and is refused as "abc", "-5" is refused as "-5", and "" is refused as
    // "(missing)".
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || value <= 0 || value > INT32_MAX) {
        refused = text.empty() ? "(missing)" : text;
        return 0;
    }
    return static_cast<uint32_t>(value);
}
}  // namespace

// With no modes offered, the only limit is 8192 a side and the fallback stays 800 x 600. Offered
// 640x480 and 1920x1080, the larger area wins, and 800 x 600 remains the fallback because it fits
// inside 1920 x 1080.
WindowSizeChoice chooseWindowSize(const GameSettings& s, const std::vector<WindowSize>& offered)
{
    WindowSize largest{kMaxWindowSide, kMaxWindowSide};
    WindowSize fallback = kDefaultWindow;
    if (!offered.empty()) {
        const auto area = [](const WindowSize& m) { return uint64_t{m.width} * m.height; };
        largest = *std::max_element(offered.begin(), offered.end(),
                                    [&](const WindowSize& a, const WindowSize& b) { return area(a) < area(b); });
        largest.width = std::min(largest.width, kMaxWindowSide);
        largest.height = std::min(largest.height, kMaxWindowSide);
        // Offered only 640x480, the default does not fit, so the fallback becomes 640 x 480.
        if (largest.width < kDefaultWindow.width || largest.height < kDefaultWindow.height)
            fallback = largest;
    }

    std::string refused;
    // A side of 0 was refused by readWindowSide, and its kept text is shown. A side past the
    // display's limit is shown as a number instead. Width "abc" and height 5000 on a 1920x1080
    // display give "width = abc and height = 5000 refused".
    const auto check = [&](const char* key, uint32_t side, const std::string& text, uint32_t limit) {
        if (side != 0 && side <= uint32_t{INT32_MAX} && side <= limit)
            return;
        refused += std::string(refused.empty() ? "" : " and ") + key + " = " +
                   (text.empty() ? std::to_string(static_cast<int32_t>(side)) : text);
    };
    check("width", s.width, s.refusedWidth, largest.width);
    check("height", s.height, s.refusedHeight, largest.height);
    const auto sizeText = [](const WindowSize& w) {
        return std::to_string(w.width) + " x " + std::to_string(w.height);
    };
    if (!refused.empty())
        return {fallback, "config.ini: " + refused + " refused, not a window size this display can show; "
                              "the window opens at " + sizeText(fallback)};

    // A display smaller than the smallest window gets its largest mode, the nearest it can show.
    const WindowSize raised{std::min(std::max(s.width, kSmallestWindow.width), largest.width),
                            std::min(std::max(s.height, kSmallestWindow.height), largest.height)};
    // Unchanged by the clamping means the stored size already fits between the smallest window and
    // the display, so no message is given.
    if (raised.width == s.width && raised.height == s.height)
        return {raised, ""};
    return {raised, "Window size " + std::to_string(s.width) + " x " + std::to_string(s.height) +
                        " from config.ini is smaller than the screens need; the window opens at " +
                        sizeText(raised)};
}

// An absent "Video Mode" option gives an empty list, which chooseWindowSize treats as a limit of
// 8192 a side.
std::vector<WindowSize> offeredWindowSizes(const Ogre::ConfigOptionMap& options)
{
    std::vector<WindowSize> modes;
    const auto it = options.find("Video Mode");
    if (it == options.end())
        return modes;
    for (const std::string& value : it->second.possibleValues) {
        // "1024 x 768", perhaps followed by "@ 32-bit colour".
        unsigned width = 0, height = 0;
        // Entries that do not begin with two numbers are skipped, as are those with a zero side.
        if (std::sscanf(value.c_str(), "%u x %u", &width, &height) == 2 && width > 0 && height > 0)
            modes.push_back({width, height});
    }
    return modes;
}

ConfigManager::ConfigManager(GameSettings* settings, std::string path)
    : settings_(settings), path_(std::move(path))
{
}

std::string ConfigManager::keyBindingsPath() const
{
    // Keeps everything up to and including the last '/': "cfg/config.ini" gives
    // "cfg/ctrlConfig.ini", and a path with no '/' gives "ctrlConfig.ini" in the working
    // directory.
    const auto slash = path_.find_last_of('/');
    return (slash == std::string::npos ? std::string() : path_.substr(0, slash + 1)) + "ctrlConfig.ini";
}

namespace {
// Any of tab, ':' or '=' ends a key, so "width: 800" reads like "width = 800".
const char* const kSeparators = "\t:=";

void loadText(Ogre::ConfigFile& cfg, const char* text, size_t size)
{
    // The stream only borrows the text, which outlives the parse.
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(text), size, false, true));
    // The final true trims whitespace around keys and values.
    cfg.load(stream, kSeparators, true);
}

void loadText(Ogre::ConfigFile& cfg, const char* text) { loadText(cfg, text, std::strlen(text)); }
}  // namespace

void loadSettingsText(Ogre::ConfigFile& cfg, const char* text)
{
    loadText(cfg, text);
}

bool loadRegularIniFile(Ogre::ConfigFile& cfg, const std::string& path, size_t maxBytes, platform::RegularFile* why)
{
    std::string text;
    const platform::RegularFile read = platform::readRegularFile(path, maxBytes, text);
    if (why)
        *why = read;
    if (read != platform::RegularFile::Ok)
        return false;
    // Cleared only once the read succeeded, so a refused file leaves cfg as the caller had it.
    cfg.clear();
    loadText(cfg, text.data(), text.size());
    return true;
}

SettingsSource loadSettingsFile(Ogre::ConfigFile& cfg, const std::string& path, const char* shipped,
                                const std::string& kept)
{
    // Read from a handle checked to be a regular file: the engine's reader never returns on a
    // folder, and waits forever on a pipe.
    platform::RegularFile read = platform::RegularFile::Ok;
    if (loadRegularIniFile(cfg, path, kMaxSettingsFileBytes, &read))
        return SettingsSource::File;
    // The shipped text is parsed before the write is tried, so a failed write still leaves usable
    // settings in cfg.
    if (read == platform::RegularFile::Missing) {
        loadText(cfg, shipped);
        if (!writeFileAtomically(path, shipped)) {
            platform::showWarning("Could not write " + path + "; " + kept + " kept in memory");
            return SettingsSource::ShippedInMemory;
        }
        platform::showWarning(path + " missing: wrote the default " + kept);
        return SettingsSource::WrittenFromShipped;
    }
    // Shifting by 20 turns bytes into megabytes: 1048576 >> 20 gives 1.
    if (read == platform::RegularFile::TooLarge)
        platform::showWarning(path + " is larger than " + std::to_string(kMaxSettingsFileBytes >> 20) +
                              " MB; default " + kept + " kept in memory");
    else
        platform::showWarning(path + " is not a readable file; default " + kept + " kept in memory");
    // Cleared here but not on the missing path, where loadRegularIniFile has not touched cfg.
    cfg.clear();
    loadText(cfg, shipped);
    return SettingsSource::ShippedInMemory;
}

void ConfigManager::readConfigIni()
{
    Ogre::ConfigFile cfg;
    loadSettingsFile(cfg, path_, shippedConfigIni(), "settings");
    // The file is read even without settings, so a missing config.ini is still recreated from the
    // shipped text.
    if (!settings_)
        return;
    GameSettings& s = *settings_;
    // An absent key reads as "" and so parses as 0 or false, not as the default.
    auto get = [&](const char* section, const char* key) {
        return stripQuotes(cfg.getSetting(key, section, ""));
    };
    using SC = Ogre::StringConverter;

    s.renderOptions["FSAA"] = get("renderer", "FSAA");
    s.renderOptions["vsync"] = get("renderer", "vsync");
    s.renderOptions["colourDepth"] = get("renderer", "colourDepth");
    // A refused side is stored as 0, with its text kept in refusedWidth or refusedHeight for
    // chooseWindowSize.
    s.width = readWindowSide(get("renderer", "width"), s.refusedWidth);
    s.height = readWindowSide(get("renderer", "height"), s.refusedHeight);
    s.fullscreen = SC::parseBool(get("renderer", "fullscreen"));

    s.GraficQuality = SC::parseInt(get("Display", "GraficQuality"));
    s.ModelQuality = SC::parseInt(get("Display", "ModelQuality"));
    s.TextureQuality = SC::parseInt(get("Display", "TextureQuality"));
    s.WorldQuality = SC::parseInt(get("Display", "WorldQuality"));
    s.EffectsQuality = SC::parseInt(get("Display", "EffectsQuality"));
    s.EffectsNumber = SC::parseInt(get("Display", "EffectsNumber"));
    s.Language = SC::parseUnsignedInt(get("Display", "Language"));

    s.SFXVolume = SC::parseInt(get("Sound", "SFXVolume"));
    s.VoiceVolume = SC::parseInt(get("Sound", "VoiceVolume"));
    s.MusicVolume = SC::parseInt(get("Sound", "MusicVolume"));
    s.EnvironmentVolume = SC::parseInt(get("Sound", "EnvironmentVolume"));

    // Kept as text, with only the quotes stripped by get.
    s.ScoreServer = get("Network", "ScoreServer");
}

bool ConfigManager::writeConfigIni()
{
    if (!settings_)
        return false;
    GameSettings& s = *settings_;
    using SC = Ogre::StringConverter;

    // operator[] on purpose: a missing render option is added empty, as the reader would leave it.
    unsigned fsaa = SC::parseUnsignedInt(s.renderOptions["FSAA"]);
    // Any other sample count falls back to 0, so "3" is written as 0.
    if (fsaa != 0 && fsaa != 2 && fsaa != 4 && fsaa != 6 && fsaa != 8)
        fsaa = 0;
    // Values up to 16 give 16 and anything higher gives 32: "24" writes 32, and an empty option
    // parses as 0 and writes 16.
    const unsigned depth = SC::parseUnsignedInt(s.renderOptions["colourDepth"]) < 17 ? 16 : 32;
    const bool vsync = SC::parseBool(s.renderOptions["vsync"]);
    // Every number goes out as unsigned decimal; the reader's converter wraps it back.
    const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };

    std::ostringstream out;
    // The sections and keys match what readConfigIni asks for, so a written file reads back the
    // same settings.
    out << "[renderer]\n"
        << "width = " << s.width << "\n"
        << "height = " << s.height << "\n"
        << "FSAA = " << fsaa << "\n"
        << "colourDepth = " << depth << "\n"
        << "vsync = " << (vsync ? "true" : "false") << "\n"
        << "fullscreen = " << (s.fullscreen ? "true" : "false") << "\n"
        << "\n[Display]\n"
        << "GraficQuality = " << u(s.GraficQuality) << "\n"
        << "ModelQuality = " << u(s.ModelQuality) << "\n"
        << "TextureQuality = " << u(s.TextureQuality) << "\n"
        << "WorldQuality = " << u(s.WorldQuality) << "\n"
        << "EffectsQuality = " << u(s.EffectsQuality) << "\n"
        << "EffectsNumber = " << u(s.EffectsNumber) << "\n"
        << "Language = " << s.Language << "\n"
        << "\n[Sound]\n"
        << "SFXVolume = " << u(s.SFXVolume) << "\n"
        << "VoiceVolume = " << u(s.VoiceVolume) << "\n"
        << "MusicVolume = " << u(s.MusicVolume) << "\n"
        << "EnvironmentVolume = " << u(s.EnvironmentVolume) << "\n"
        << "\n[Network]\n"
        << "ScoreServer =" << (s.ScoreServer.empty() ? "" : " ") << s.ScoreServer << "\n";

    // Temporary file and rename: a crash or a full disk mid-write keeps the old settings.
    if (writeFileAtomically(path_, out.str()))
        return true;
    // The settings in memory stay as they are. The report goes out only when a SaveFailures has
    // been set.
    platform::showWarning("Could not write " + path_ + "; settings kept in memory");
    if (saveFailures_)
        saveFailures_->report(SavedFileKind::Settings, path_);
    return false;
}
