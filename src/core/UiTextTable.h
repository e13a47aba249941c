#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Index of an interface text. 0 to 90 are the texts of the game-mode table (the gaps 15, 21, 23,
// 58, 78, 80 and 88 to 90 are kept there and asked for by no screen); from 91 on they are the
// game's added texts, kept in a table of their own (UiAddedTextTable).
enum class UiTextId : uint32_t {
    LanguageName = 0,
    ChallengeMode = 1,
    ChallengeModeHint = 2,
    Options = 3,
    OptionsHint = 4,
    QuitGame = 5,
    QuitGameHint = 6,
    HudBest = 7,
    HudScore = 8,
    HudTime = 9,
    HudCombos = 10,
    HudKills = 11,
    HudWave = 12,
    HudMultiply = 13,
    HudLives = 14,
    HudAmmo = 16,
    HudGold = 17,
    HudSilver = 18,
    HudBronze = 19,
    HudComboResult = 20,
    HudWaveClear = 22,
    RecordsLocal = 24,
    RecordsWorld = 25,
    EndRetry = 26,
    EndQuit = 27,
    EndContinue = 28,
    RecordsConnecting = 29,
    EndResult = 30,
    EndBest = 31,
    SelTier = 32,
    SelChallenge = 33,
    SelObjective = 34,
    SelTarget = 35,
    SelLocked = 36,
    SelNeed = 37,
    SelQuit = 38,
    SelChallenges = 39,
    SelGarage = 40,
    SelBest = 41,
    SelStartChallenge = 42,
    SelSkipStory = 43,
    SelWeapons = 44,
    GarageTitle = 45,
    GarageTune = 46,
    GarageWeapons = 47,
    GarageUsed = 48,
    GarageAvailable = 49,
    GarageCost = 50,
    GarageRemain = 51,
    GarageBuy = 52,
    OptDisplay = 53,
    OptControl = 54,
    OptAudio = 55,
    OptGame = 56,
    OptBack = 57,
    DispTitle = 59,
    DispLanguage = 60,
    DispResolution = 61,
    DispOverall = 62,
    DispVsync = 63,
    DispFullScreen = 64,
    DispAdvanced = 65,
    DispApply = 66,
    AdvTitle = 67,
    AdvAntialiasing = 68,
    AdvModelQuality = 69,
    AdvTextureQuality = 70,
    AdvWorldQuality = 71,
    AdvEffectsQuality = 72,
    QualityVeryHigh = 73,
    QualityHigh = 74,
    QualityMedium = 75,
    QualityLow = 76,
    QualityVeryLow = 77,
    QualityCustom = 79,
    PauseResume = 81,
    Yes = 82,
    No = 83,
    ApplyNotice = 84,
    GarageOwned = 85,
    GarageNeedPrevious = 86,
    Kudos = 87,
    QuitQuestion = 91,
    Version = 92,
    SelClear = 93,
    RecordsUnavailable = 94,
    ModeChangeNotice = 95,
    // A file could not be written: %1 what, %2 where.
    SaveFailed = 96,
    SaveWhatProfile = 97,
    SaveWhatProgress = 98,
    SaveWhatRecords = 99,
    SaveWhatSettings = 100,
    // A second game started on a tree whose game runs.
    AlreadyRunning = 101,
    // Challenge selection: a tier's finished challenges over its open ones (%1, %2).
    SelFinishedOfOpen = 102,
    // The HUD's bar where it shows no wave: the beacon's light, the wrecks of a yard.
    HudBarLight = 103,
    HudBarWrecks = 104,
    // The end panel's reason for a play lost because the tank's lives were spent.
    EndTankDestroyed = 105,
    // The kudos heading: all earned in the challenge list, what is left to spend in the garage.
    KudosEarned = 106,
    KudosToSpend = 107,
};

// The interface texts of one language from the game-mode table (Windows-1252 text, as every
// game string).
class UiTextTable {
public:
    static constexpr uint32_t kTextCount = 91;

    // "" for an index outside the table.
    const std::string& get(uint32_t index) const;
    const std::string& get(UiTextId id) const { return get(static_cast<uint32_t>(id)); }
    void set(uint32_t index, std::string text);

private:
    std::array<std::string, kTextCount> texts_;
};

// The texts the game added to the interface (UiTextId from kFirst on), per language, from a table
// of their own beside the game-mode table. Each text the table does not give, for want of the
// file or of that language, is the built-in English one.
//
// File (little-endian, strings as BinString): magic kMagic, language count L, text count N, then
// for each language N strings, text kFirst first. Texts past the ones the game knows are skipped.
class UiAddedTextTable {
public:
    static constexpr uint32_t kMagic = 0x54584155;  // "UAXT"
    static constexpr uint32_t kFirst = UiTextTable::kTextCount;
    static constexpr uint32_t kCount = static_cast<uint32_t>(UiTextId::KudosToSpend) + 1 - kFirst;
    static constexpr uint32_t kMaxLanguages = 32;
    static constexpr uint32_t kMaxTexts = 1024;

    static const char* path() { return "../../Data/System/GTextAdd.Dat"; }
    // The built-in English text of an added text; "" for any other id.
    static const char* builtIn(UiTextId id);
    static bool isAdded(UiTextId id)
    {
        const auto i = static_cast<uint32_t>(id);
        return i >= kFirst && i < kFirst + kCount;
    }

    // Reads the file; a missing, foreign or damaged one leaves the built-in texts (false, and
    // one line in the log).
    bool load(const std::string& file = path());
    // The text in that language; the built-in English one where the table has none.
    std::string get(uint32_t language, UiTextId id) const;
    uint32_t languageCount() const { return static_cast<uint32_t>(languages_.size()); }

private:
    std::vector<std::array<std::string, kCount>> languages_;
};
