/*
 * Stores interface texts: UiTextTable as a fixed array with bounds-checked access, and
 * UiAddedTextTable as per-language arrays of the added texts read from a binary file. load builds
 * a complete new set before replacing the held one. A failed read therefore keeps what was there
 * before, which at first is nothing, and get then falls back to the built-in English text.
 */
#include "core/UiTextTable.h"

#include "core/BinaryIO.h"

#include <OgreLogManager.h>

namespace {
// Lets get return a reference for an index outside the table.
const std::string kNoText;

void logTexts(const std::string& text)
{
    // Logs nothing while no Ogre log manager exists.
    if (auto* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(text);
}
}  // namespace

const std::string& UiTextTable::get(uint32_t index) const
{
    return index < kTextCount ? texts_[index] : kNoText;
}

void UiTextTable::set(uint32_t index, std::string text)
{
    // An out-of-range write is dropped without notice.
    if (index < kTextCount)
        texts_[index] = std::move(text);
}

const char* UiAddedTextTable::builtIn(UiTextId id)
{
    switch (id) {
    case UiTextId::QuitQuestion: return "Do you really want to quit?";
    case UiTextId::Version: return "Version";
    case UiTextId::SelClear: return "Clear";
    case UiTextId::RecordsUnavailable: return "World table unavailable";
    case UiTextId::ModeChangeNotice: return "The screen mode %1 is not offered. Apply again to use %2.";
    case UiTextId::SaveFailed: return "%1 could not be saved in %2. Play goes on, but without keeping it.";
    case UiTextId::SaveWhatProfile: return "Your profile";
    case UiTextId::SaveWhatProgress: return "Your challenge progress";
    case UiTextId::SaveWhatRecords: return "The record table";
    case UiTextId::SaveWhatSettings: return "Your settings";
    case UiTextId::AlreadyRunning: return "Vantorel is already running";
    case UiTextId::SelFinishedOfOpen: return "Finished %1 of %2 open";
    case UiTextId::HudBarLight: return "Light";
    case UiTextId::HudBarWrecks: return "Wrecks";
    case UiTextId::EndTankDestroyed: return "Tank Destroyed";
    case UiTextId::KudosEarned: return "Kudos earned";
    case UiTextId::KudosToSpend: return "Kudos to spend";
    default: return "";
    }
}

bool UiAddedTextTable::load(const std::string& file)
{
    BinaryReader in;
    if (!in.open(file)) {
        logTexts("Added interface texts missing, built-in English in use: " + file);
        return false;
    }
    uint32_t magic = 0, languages = 0, texts = 0;
    if (!in.readU32(magic) || magic != kMagic) {
        logTexts("Added interface texts have a wrong magic, built-in English in use: " + file);
        return false;
    }
    in.readCount(languages, kMaxLanguages);
    in.readCount(texts, kMaxTexts);
    // A count that failed to read leaves no languages to fill.
    std::vector<std::array<std::string, kCount>> read(in.ok() ? languages : 0);
    for (auto& language : read) {
        for (uint32_t i = 0; i < texts && in.ok(); ++i) {
            std::string text = readBinString(in);
            // Texts beyond kCount are still read, keeping the stream in step, and then dropped:
            // with N of 20 and kCount of 17, texts 17 to 19 are skipped.
            if (i < kCount)
                language[i] = std::move(text);
        }
        // Texts a shorter table lacks are the built-in ones.
        for (uint32_t i = texts; i < kCount; ++i)
            language[i] = builtIn(static_cast<UiTextId>(kFirst + i));
    }
    // Trailing bytes after the last string count as damage, just as a short file does.
    if (!in.ok() || !in.atEnd()) {
        logTexts("Added interface texts are damaged, built-in English in use: " + file);
        return false;
    }
    languages_ = std::move(read);
    return true;
}

std::string UiAddedTextTable::get(uint32_t language, UiTextId id) const
{
    if (!isAdded(id))
        return std::string();
    // The slot is the id less kFirst, so KudosToSpend, 107, is slot 16. Ids below kFirst already
    // returned "".
    if (language < languages_.size())
        return languages_[language][static_cast<uint32_t>(id) - kFirst];
    return builtIn(id);
}
