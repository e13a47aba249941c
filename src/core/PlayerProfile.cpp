/*
 * Keeps one player's profile: the game mode table from a binary file (per-language texts and each
 * mode's unlock rules), plus the player's per-mode progress, which is read from and written to a
 * file under the saves folder. The constructor reads the table, then the profile, and then works
 * out which modes are unlocked. Recording a result updates the mode and the locks and saves at
 * once, and the destructor saves again. Loading and saving stay off when the table failed or the
 * name is refused, and a damaged profile that cannot be moved aside blocks saving from this
 * object.
 */
#include "core/PlayerProfile.h"

#include "core/BinaryIO.h"
#include "core/RandomGenerator.h"
#include "core/SaveFailures.h"
#include "platform/Platform.h"

#include <OgreLogManager.h>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

const char* const kSavesDir = "../../Saves";

void logProfile(const std::string& text)
{
    if (auto* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(text);
}

// Results are stored as whole numbers; out-of-range values would make the conversion undefined.
uint32_t toStoredWhole(float v)
{
    // The negated test also catches NaN, which, like zero and negatives, is stored as 0.
    if (!(v > 0.0f))
        return 0;
    // 4294967296 is 2^32. So 4e9 is kept as it is, and 5e9 becomes UINT32_MAX.
    if (v >= 4294967296.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

bool isNameChar(unsigned char c)
{
    // Only letters, digits and underscore are accepted, so no '/', '.' or space can reach the file
    // name that profilePath builds.
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
        return true;
    switch (c) {
    case 0x8A: case 0x8C: case 0x8E:  // S, OE, Z with marks (Windows-1252)
    case 0x9A: case 0x9C: case 0x9E: case 0x9F:
        return true;
    default:
        // Latin-1 letters, without the multiplication and division signs.
        return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}

// Sign-extends as a signed char would: byte 0xE9 gives 0xFFFFFFE9 (−23), not 233.
uint32_t signedByte(char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))); }

// One mode's four stored numbers in file order. best and progress3 are whole numbers here and
// become floats in the mode.
struct StoredModeProgress {
    uint32_t progress0 = 0, playCount = 0, best = 0, progress3 = 0;
};

}  // namespace

bool isResultBetter(uint32_t code, float a, float b)
{
    // Codes other than the four named ones compare for equality.
    switch (code) {
    case ResultLess: return a < b;
    case ResultGreater: return a > b;
    case ResultLessOrEqual: return a <= b;
    case ResultGreaterOrEqual: return a >= b;
    default: return a == b;
    }
}

bool PlayerProfile::isValidName(const std::string& name)
{
    // The length limit counts bytes, one per Windows-1252 character.
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    for (const char c : name)
        if (!isNameChar(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string PlayerProfile::profilePath(const std::string& name)
{
    // For example, the name Bob gives ../../Saves/Bob_Game.ZVP. The UTF-8 conversion applies only
    // to the path.
    return std::string(kSavesDir) + "/" + platform::cp1252ToUtf8(name) + "_Game." + "ZVP";
}

PlayerProfile::PlayerProfile(const std::string& name, RandomGenerator* random, SaveFailures* failures)
    : name_(name), random_(random), saveFailures_(failures), nameValid_(isValidName(name))
{
    if (!nameValid_)
        logProfile("Profile name refused: " + platform::cp1252ToUtf8(name));
    // The order matters. load matches the file's mode count against modes_ and refuses without the
    // table, and the locks need the loaded progress.
    loadModes();
    addedTexts_.load();
    load();
    updateModeLocks();
}

PlayerProfile::~PlayerProfile() { save(); }

uint32_t PlayerProfile::readLanguageCount()
{
    BinaryReader in;
    uint32_t magic = 0;
    uint32_t languages = 0;
    // Reads only the header. A missing file, a wrong magic or a count above kMaxLanguages gives 0.
    if (!in.open(modeTablePath()) || !in.readU32(magic) || magic != kModeTableMagic ||
        !in.readCount(languages, kMaxLanguages))
        return 0;
    return languages;
}

bool PlayerProfile::loadModes()
{
    BinaryReader in;
    if (!in.open(modeTablePath())) {
        logProfile(std::string("Game mode table missing: ") + modeTablePath());
        return false;
    }
    uint32_t magic = 0;
    if (!in.readU32(magic) || magic != kModeTableMagic) {
        logProfile(std::string("Game mode table has a wrong magic: ") + modeTablePath());
        return false;
    }
    uint32_t languages = 0;
    // A failed count read leaves the reader not ok, so no tables or modes are built and the table
    // is reported damaged.
    in.readCount(languages, kMaxLanguages);
    std::vector<UiTextTable> tables(in.ok() ? languages : 0);
    for (UiTextTable& table : tables)
        for (uint32_t i = 0; i < UiTextTable::kTextCount; ++i)
            table.set(i, readBinString(in));

    uint32_t count = 0;
    in.readCount(count, kMaxModes);
    std::vector<GameModeDef> modes(in.ok() ? count : 0);
    for (GameModeDef& m : modes) {
        m.name = readBinString(in);
        in.readBool(m.locked);
        m.secondName = readBinString(in);
        in.readU32(m.compareType);
        // Each mode carries one text set for each language given in the header.
        m.texts.resize(languages);
        for (GameModeTexts& t : m.texts) {
            t.title = readBinString(in);
            t.description = readBinString(in);
            t.howToUnlock = readBinString(in);
        }
        in.readBool(m.unlockByResult);
        in.readU32(m.refMode);
        in.readU32(m.unlockCompare);
        in.readF32(m.threshold);
        in.readBool(m.unlockByPlays);
        in.readU32(m.refMode2);
        in.readU32(m.requiredPlays);
        in.readBool(m.unlockByLevel);
        in.readU32(m.requiredLevel);
        // Stops at the first short read; the check below then rejects the whole table.
        if (!in.ok())
            break;
    }
    if (!in.ok()) {
        logProfile(std::string("Game mode table is damaged: ") + modeTablePath());
        return false;
    }
    // The members are replaced only after a complete read, so a damaged file leaves the previous
    // contents untouched.
    textTables_ = std::move(tables);
    modes_ = std::move(modes);
    tablesLoaded_ = true;
    return true;
}

bool PlayerProfile::load()
{
    // Without the tables there is nothing to match the file against, and nothing may replace it.
    if (!tablesLoaded_ || !nameValid_)
        return false;
    const std::string path = profilePath(name_);
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, starts a new profile.
    if (!std::filesystem::exists(path, ec)) {
        // Numbers first, so that the file the reset writes already holds them.
        makeProfileNumbers();
        resetProgress();
        return false;
    }

    BinaryReader in;
    bool ok = in.open(path);
    uint32_t magic = 0, format = 0, nameNumber = 0, randomNumber = 0, counter = 0, count = 0;
    float time = 0.0f, time1 = 0.0f, time2 = 0.0f;
    std::string marker, storedName;
    ok = ok && in.readU32(magic) && magic == kProfileMagic;
    ok = ok && in.readString(marker) && marker == kProfileMarker;
    ok = ok && in.readString(storedName) && storedName == name_;
    ok = ok && in.readU32(format) && format == kProfileFormat;
    ok = ok && in.readU32(nameNumber) && in.readU32(randomNumber) && in.readU32(counter);
    ok = ok && in.readF32(time) && in.readF32(time1) && in.readF32(time2);
    // The count must equal the table's, so that each stored entry lines up with a mode by index.
    ok = ok && in.readU32(count) && count == modes_.size();
    // Nothing is read into the entries once the header has failed.
    std::vector<StoredModeProgress> stored(ok ? count : 0);
    for (StoredModeProgress& p : stored) {
        in.readU32(p.progress0);
        in.readU32(p.playCount);
        in.readU32(p.best);
        in.readU32(p.progress3);
    }
    ok = ok && in.ok();
    // Values the game can never write are damage too.
    ok = ok && isPossibleCount(counter) && isPossibleTime(time) && isPossibleTime(time1) && isPossibleTime(time2);
    for (const StoredModeProgress& p : stored)
        ok = ok && isPossibleCount(p.progress0) && isPossibleCount(p.playCount);

    if (!ok) {
        // Keep what was there, beside any copy set aside before: the player may want it back.
        const std::string backup = setFileAside(path);
        if (backup.empty()) {
            logProfile("Profile file unusable and not movable, left alone: " + path);
            saveBlocked_ = true;  // never overwrite it from this object
        } else {
            logProfile("Profile file unusable, kept as " + backup);
        }
        // The reset also saves. After a move aside this writes a fresh file, and after a block the
        // save is refused.
        resetProgress();
        return false;
    }

    nameNumber_ = nameNumber;
    randomNumber_ = randomNumber;
    profileCounter = counter;
    playTime = time;
    freePlayTime = time1;
    challengePlayTime = time2;
    for (size_t i = 0; i < stored.size(); ++i) {
        modes_[i].progress0 = stored[i].progress0;
        modes_[i].playCount = stored[i].playCount;
        // Stored whole numbers come back as floats; a best of 12.7 was saved as 12 and loads as
        // 12.0.
        modes_[i].best = static_cast<float>(stored[i].best);
        modes_[i].progress3 = static_cast<float>(stored[i].progress3);
    }
    return true;
}

bool PlayerProfile::save()
{
    // Same guards as load, plus the block set when a damaged file could not be moved aside.
    if (!tablesLoaded_ || !nameValid_ || saveBlocked_)
        return false;
    BinaryWriter out;
    out.writeU32(kProfileMagic);
    writeBinString(out, kProfileMarker);
    writeBinString(out, name_);
    out.writeU32(kProfileFormat);
    out.writeU32(nameNumber_);
    out.writeU32(randomNumber_);
    out.writeU32(profileCounter);
    out.writeF32(playTime);
    out.writeF32(freePlayTime);
    out.writeF32(challengePlayTime);
    out.writeU32(getModeCount());
    for (const GameModeDef& m : modes_) {
        out.writeU32(m.progress0);
        out.writeU32(m.playCount);
        out.writeU32(toStoredWhole(m.best));
        out.writeU32(toStoredWhole(m.progress3));
    }
    // The magic is written again at the end; load stops before reading it.
    out.writeU32(kProfileMagic);

    std::error_code ec;
    // The error is ignored here: a missing folder shows up as a failed commit.
    std::filesystem::create_directories(kSavesDir, ec);
    if (!out.commit(profilePath(name_))) {
        logProfile("Profile could not be saved: " + profilePath(name_));
        if (saveFailures_)
            saveFailures_->report(SavedFileKind::Profile, profilePath(name_));
        return false;
    }
    return true;
}

void PlayerProfile::resetProgress()
{
    // Only the counter, the plays, best and progress0 are cleared. progress3, the play times and
    // the profile numbers are kept, and everything is written at once.
    profileCounter = 0;
    for (GameModeDef& m : modes_) {
        m.progress0 = 0;
        m.playCount = 0;
        m.best = 0.0f;
    }
    save();
}

void PlayerProfile::updateModeLocks()
{
    for (GameModeDef& m : modes_) {
        // Only locked modes are checked, so within this object a mode that is unlocked stays
        // unlocked. Any one of the three rules alone unlocks it.
        if (!m.locked)
            continue;
        const GameModeDef* byResult = getMode(m.refMode);
        const GameModeDef* byPlays = getMode(m.refMode2);
        // A reference mode index out of range skips that rule. The threshold is a and the
        // reference mode's best is b.
        if (m.unlockByResult && byResult && isResultBetter(m.unlockCompare, m.threshold, byResult->best))
            m.locked = false;
        if (m.unlockByPlays && byPlays && byPlays->playCount >= m.requiredPlays)
            m.locked = false;
        if (m.unlockByLevel && m.requiredLevel <= level)
            m.locked = false;
    }
}

void PlayerProfile::makeProfileNumbers()
{
    // For the name Ab: 2·10000000 + (65+98)·1000 + 65·100 + 98·10 + 98 = 20170578. Long names or
    // negative bytes wrap in unsigned arithmetic.
    if (!name_.empty()) {
        const size_t n = name_.size();
        uint32_t sum = 0;
        for (const char c : name_)
            sum += signedByte(c);
        nameNumber_ = static_cast<uint32_t>(n) * 10000000u + sum * 1000u + signedByte(name_.front()) * 100u +
                      signedByte(name_[n / 2]) * 10u + signedByte(name_.back());
    }
    // Without a generator the random number stays as it was.
    if (random_)
        randomNumber_ = static_cast<uint32_t>(random_->nextInt());
}

void PlayerProfile::recordModeResult(uint32_t mode, float result)
{
    GameModeDef* m = getMode(mode);
    if (!m)
        return;
    // Every recorded result counts as a play, whether it beats the best or not.
    m->playCount += 1;
    // The stored best is a and the new result is b, so the comparison code decides when the result
    // replaces it.
    if (isResultBetter(m->compareType, m->best, result))
        m->best = result;
    updateModeLocks();
    save();
}

GameModeDef* PlayerProfile::getMode(uint32_t mode) { return mode < modes_.size() ? &modes_[mode] : nullptr; }

const GameModeDef* PlayerProfile::getMode(uint32_t mode) const
{
    return mode < modes_.size() ? &modes_[mode] : nullptr;
}

std::string PlayerProfile::getModeName(uint32_t mode) const
{
    const GameModeDef* m = getMode(mode);
    return m ? m->name : std::string();
}

std::string PlayerProfile::getModeString2(uint32_t mode) const
{
    const GameModeDef* m = getMode(mode);
    return m ? m->secondName : std::string();
}

std::string PlayerProfile::getModeTitle(uint32_t language, uint32_t mode) const
{
    const GameModeDef* m = getMode(mode);
    // An unknown mode or language gives an empty string.
    return m && language < m->texts.size() ? m->texts[language].title : std::string();
}

std::string PlayerProfile::getModeDescription(uint32_t language, uint32_t mode) const
{
    const GameModeDef* m = getMode(mode);
    if (!m || language >= m->texts.size())
        return std::string();
    // Locked modes show how to unlock them instead of their description.
    return m->locked ? m->texts[language].howToUnlock : m->texts[language].description;
}

std::string PlayerProfile::getText(uint32_t language, UiTextId id) const
{
    if (language >= textTables_.size())
        return std::string();
    // Added texts come from the separate table loaded in the constructor, not from the mode file.
    if (UiAddedTextTable::isAdded(id))
        return addedTexts_.get(language, id);
    return textTables_[language].get(id);
}
