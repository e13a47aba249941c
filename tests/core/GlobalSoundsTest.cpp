/*
 * Tests GlobalSounds, which reads GSData.Dat from a temporary game tree, builds its click, stinger
 * and music sounds through an audio::SoundManager, and plays, switches and fades them. Table
 * writes a table in the layout the loader reads: magic, then each entry as name and gain, then the
 * stinger names, then a counted random-music list. It can also spoil the magic, the count or the
 * file's length. The fixture owns the tree, a headless Ogre, the manager and the GlobalSounds
 * under test. Each test loads a table, then checks sound pointers, gains, loop and stream flags,
 * the current music id and which named sounds the manager still holds.
 */
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "core/BinaryIO.h"
#include "core/GlobalSounds.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace global_sounds {

using testsupport::HeadlessOgre;
using testsupport::ScopedWorkDir;
using testsupport::TempGameTree;

namespace {

// The contents of a GSData.Dat to write, with ways to damage it.
struct Table {
    // The table's first word; any other value makes the loader reject the whole file, as the "bad
    // magic" case checks.
    uint32_t magic = GlobalSounds::kMagic;
    // Indices 8 to 14 keep their default value, so they are written with an empty name.
    GlobalSoundEntry entries[GlobalSounds::kEntryCount];
    std::string stingers[GlobalSounds::kStingerCount];
    std::vector<GlobalSoundEntry> randomMusic;
    // When not negative, this is written in place of the list's size, so the header can claim more
    // tracks than follow (3 against 2, or 0xFFFFFFFF) while the data stays the same.
    int64_t declaredCount = -1;  // -1: the list's size
    // write() drops this many bytes from the end; std::min clips it to the whole file, so a large
    // value gives an empty file, not an underflowed size.
    size_t cutBytes = 0;         // bytes dropped from the end

    // The default table names the first eight entries and entry 15, seven stingers and two random
    // tracks, one of them at gain 0, so a test sets only what it checks.
    Table()
    {
        const char* files[] = {"vt_click_accept.ogg", "vt_click_back.ogg", "vt_click_move.ogg",
                               "vt_click_warning.ogg", "vt_music_title.ogg", "vt_music_title.ogg",
                               "vt_music_garage.ogg", "vt_music_result.ogg"};
        // Entry i gets gain 0.5 + 0.05 i: entry 0 is 0.5, entry 5 is 0.75, entry 7 is 0.85. None
        // is 0, so none is replaced by full volume on loading.
        for (int i = 0; i < 8; ++i)
            entries[i] = {files[i], 0.5f + 0.05f * i};
        entries[15] = {"vt_music_closing.ogg", 0.9f};
        const char* stings[] = {"vt_sting_kill.ogg",    "vt_sting_combo.ogg", "vt_sting_wave.ogg",
                                "vt_sting_pickup.ogg",  "vt_sting_mission.ogg", "vt_sting_red.ogg",
                                "vt_sting_green.ogg"};
        for (int i = 0; i < GlobalSounds::kStingerCount; ++i)
            stingers[i] = stings[i];
        // The second track's gain of 0 lets the zero-gain test show that the random list keeps 0
        // as read.
        randomMusic = {{"vt_music_battle1.ogg", 0.4f}, {"vt_music_battle2.ogg", 0.0f}};
    }

    // Serialises in read order. A failed ASSERT here returns from this helper only and marks the
    // test failed; the caller's code still runs.
    void write(const std::string& path) const
    {
        BinaryWriter out;
        out.writeU32(magic);
        for (const GlobalSoundEntry& e : entries) {
            writeBinString(out, e.fileName);
            out.writeF32(e.gain);
        }
        for (const std::string& s : stingers)
            writeBinString(out, s);
        // Casting -1 is never reached here; a declared 0xFFFFFFFF keeps all 32 bits, which is how
        // "huge count" writes the largest count.
        out.writeU32(declaredCount < 0 ? static_cast<uint32_t>(randomMusic.size()) : static_cast<uint32_t>(declaredCount));
        for (const GlobalSoundEntry& e : randomMusic) {
            writeBinString(out, e.fileName);
            out.writeF32(e.gain);
        }
        std::vector<uint8_t> bytes = out.bytes();
        // Example: with the random list cleared, the file ends with the 4-byte count word, so
        // cutBytes 10 removes that word and 6 bytes of the last stinger, leaving a table cut
        // inside the stingers.
        bytes.resize(bytes.size() - std::min(cutBytes, bytes.size()));
        ASSERT_TRUE(writeFileAtomically(path, bytes.data(), bytes.size()));
    }
};

// Members are built in declaration order, so the tree, its working folder and Ogre exist before
// SetUp registers the sound folder; each test gets a fresh tree.
class GlobalSoundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests run with OpenAL's null device unless told otherwise.
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        auto& groups = Ogre::ResourceGroupManager::getSingleton();
        // Registers the tree's sound folder under a group named for this test, so files in it can
        // be found through that resource group.
        groups.addResourceLocation(tree_.path("Data/Sounds"), "FileSystem", "GlobalSoundsTest");
        groups.initialiseResourceGroup("GlobalSoundsTest");
        manager_ = std::make_unique<audio::SoundManager>("", 100);
    }
    void TearDown() override
    {
        // The GlobalSounds goes first: its destructor removes its sounds from the manager
        // (DestructorDestroysItsSounds checks this), so it must run while manager_ still exists.
        sounds_.reset();
        manager_.reset();
    }

    std::string tablePath() const { return tree_.path("Data/System/GSData.Dat"); }
    // Builds a new GlobalSounds from whatever table is at tablePath now; assigning to sounds_
    // destroys the previous one, so a reference returned by an earlier load must not be used
    // afterwards.
    GlobalSounds& load()
    {
        sounds_ = std::make_unique<GlobalSounds>(manager_.get());
        return *sounds_;
    }
    // Writes the table over the tree's built GSData.Dat, then loads it.
    GlobalSounds& load(const Table& table)
    {
        table.write(tablePath());
        return load();
    }

    // The tree starts with the built GSData.Dat and the sounds folder;
    // BuiltTableReadsBackToItsSource reads that table without writing one.
    TempGameTree tree_{"Data/System/GSData.Dat", "Data/Sounds"};
    ScopedWorkDir workDir_{tree_.workDir()};
    HeadlessOgre ogre_;
    std::unique_ptr<audio::SoundManager> manager_;
    std::unique_ptr<GlobalSounds> sounds_;
};

// Every sound pointer GlobalSounds exposes, the music voice included, for tests that need them all
// null or all present.
std::vector<audio::Sound*> allSounds(const GlobalSounds& g)
{
    return {g.acceptClick(),  g.backClick(),      g.moveClick(),   g.warningClick(), g.killStinger(),
            g.comboStinger(), g.waveStinger(),    g.pickStinger(), g.missionStinger(), g.redStinger(),
            g.greenStinger(), g.musicVoice()};
}

TEST_F(GlobalSoundsTest, BuiltTableReadsBackToItsSource)
{
    // The readable source the data builder wrote the game's table from.
    std::ifstream source(testsupport::repoDataDir() + "/tables/GSData.txt");
    ASSERT_TRUE(source);
    GlobalSoundEntry entries[GlobalSounds::kEntryCount];
    std::map<std::string, std::string> stingers;
    std::vector<GlobalSoundEntry> randomMusic;
    std::string line;
    while (std::getline(source, line)) {
        // Everything from '#' on is a comment; a line with no word left is skipped.
        std::istringstream in(line.substr(0, line.find('#')));
        std::string kind, a, file;
        float gain = 0;
        if (!(in >> kind))
            continue;
        // Reads a double-quoted name: the first getline drops text up to the opening quote and the
        // second takes everything up to the closing one, so names may hold spaces.
        auto quoted = [&in] {
            std::string s;
            in >> std::ws;
            std::getline(in, s, '"');
            std::getline(in, s, '"');
            return s;
        };
        if (kind == "entry") {
            int index = 0;
            in >> index;
            file = quoted();
            in >> gain;
            entries[index] = {file, gain};
        } else if (kind == "stinger") {
            in >> a;
            // Stingers are keyed by their name in the source; stingers[name] below gives an empty
            // string for a name the source lacks, which then fails the comparison.
            stingers[a] = quoted();
        } else if (kind == "random") {
            file = quoted();
            in >> gain;
            randomMusic.push_back({file, gain});
        }
    }

    GlobalSounds& g = load();
    for (int i = 0; i < GlobalSounds::kEntryCount; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(g.entry(i).fileName, entries[i].fileName);
        // An entry whose gain is 0 in the source loads as 1; the random list below is compared
        // exactly as written.
        EXPECT_FLOAT_EQ(g.entry(i).gain, entries[i].gain == 0.0f ? 1.0f : entries[i].gain);
    }
    ASSERT_EQ(g.randomMusic().size(), randomMusic.size());
    for (size_t i = 0; i < randomMusic.size(); ++i) {
        EXPECT_EQ(g.randomMusic()[i].fileName, randomMusic[i].fileName);
        EXPECT_FLOAT_EQ(g.randomMusic()[i].gain, randomMusic[i].gain);
    }
    const std::pair<const char*, audio::Sound*> stingerSounds[] = {
        {"kill", g.killStinger()},       {"combo", g.comboStinger()}, {"wave", g.waveStinger()},
        {"pickup", g.pickStinger()},     {"mission", g.missionStinger()}, {"red", g.redStinger()},
        {"green", g.greenStinger()}};
    for (const auto& [name, sound] : stingerSounds) {
        SCOPED_TRACE(name);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->getFileName(), stingers[name]);
        EXPECT_TRUE(sound->hasData());
    }
    // The accept click is built from entry 0 and carries that entry's loaded gain.
    ASSERT_NE(g.acceptClick(), nullptr);
    EXPECT_EQ(g.acceptClick()->getFileName(), entries[0].fileName);
    EXPECT_FLOAT_EQ(g.acceptClick()->getGain(), g.entry(0).gain);
    // Right after loading, a music voice already exists for entry 4: streamed and looping, but not
    // yet started.
    ASSERT_NE(g.musicVoice(), nullptr);
    EXPECT_EQ(g.musicVoice()->getFileName(), entries[4].fileName);
    EXPECT_TRUE(g.musicVoice()->isStreamed());
    EXPECT_TRUE(g.musicVoice()->isLooping());
    EXPECT_FALSE(g.musicVoice()->isPlaying());

    // The start count shows that playAccept starts the click exactly once more.
    const unsigned long accepts = g.acceptClick()->getStartCount();
    g.playAccept();
    EXPECT_EQ(g.acceptClick()->getStartCount(), accepts + 1);
    g.playMusic1();
    EXPECT_TRUE(g.musicVoice()->isPlaying());
}

TEST_F(GlobalSoundsTest, ZeroGainMeansFullVolumeOnlyInTheSixteenEntries)
{
    Table table;
    table.entries[0].gain = 0.0f;
    // -0.0 compares equal to 0.0, so it also loads as full volume.
    table.entries[1].gain = -0.0f;
    table.entries[2].gain = 0.25f;
    GlobalSounds& g = load(table);
    EXPECT_FLOAT_EQ(g.entry(0).gain, 1.0f);
    EXPECT_FLOAT_EQ(g.entry(1).gain, 1.0f);
    EXPECT_FLOAT_EQ(g.entry(2).gain, 0.25f);
    // Sounds built from the entries use the loaded gains, so 0 becomes 1 there too.
    EXPECT_FLOAT_EQ(g.acceptClick()->getGain(), 1.0f);
    EXPECT_FLOAT_EQ(g.moveClick()->getGain(), 0.25f);
    // Entries 8 to 14 were written empty with gain 0.
    EXPECT_FLOAT_EQ(g.entry(8).gain, 1.0f);
    ASSERT_EQ(g.randomMusic().size(), 2u);
    EXPECT_FLOAT_EQ(g.randomMusic()[1].gain, 0.0f);
}

TEST_F(GlobalSoundsTest, DamagedOrMissingTableLeavesEverythingSilent)
{
    struct Case {
        const char* what;
        std::function<void(Table&)> damage;
        bool remove = false;
    };
    // Worked cases: "cut in the random list" removes 3 of the 4 bytes of the last gain, and "count
    // beyond the data" declares 3 tracks where 2 follow.
    const Case cases[] = {
        {"bad magic", [](Table& t) { t.magic = 0x1218; }},
        {"cut in the entries", [](Table& t) { t.cutBytes = 600; }},
        {"cut in the stingers", [](Table& t) { t.randomMusic.clear(); t.cutBytes = 10; }},
        {"cut in the random list", [](Table& t) { t.cutBytes = 3; }},
        {"huge count", [](Table& t) { t.declaredCount = 0xFFFFFFFF; }},
        {"count beyond the data", [](Table& t) { t.declaredCount = 3; }},
        {"missing file", [](Table&) {}, true},
    };
    testsupport::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table table;
        c.damage(table);
        table.write(tablePath());
        // Writing first and then deleting leaves no table from an earlier case behind.
        if (c.remove)
            std::remove(tablePath().c_str());
        // Cleared so that the count below sees only this load's messages.
        log.clear();
        GlobalSounds& g = load();
        // A silent game says why, once, naming the file.
        EXPECT_EQ(log.count(GlobalSounds::kDataFile), 1u);
        for (audio::Sound* s : allSounds(g))
            EXPECT_EQ(s, nullptr);
        EXPECT_TRUE(g.randomMusic().empty());
        EXPECT_EQ(g.entry(5).fileName, "");
        // With no sounds, every play, fade and update call must do nothing, and none may create a
        // music voice.
        g.playAccept();
        g.playColourRed();
        g.playMusic1();
        g.playRandomMusic();
        g.fadeOutMusic();
        g.update(0.5f);
        EXPECT_EQ(g.musicVoice(), nullptr);
        EXPECT_FALSE(g.isFadingMusic());
        // Destroying the silent GlobalSounds must leave no music sound registered in the manager.
        sounds_.reset();
        EXPECT_EQ(manager_->getSound("gs_globalM"), nullptr);
    }
}

TEST_F(GlobalSoundsTest, EmptyOrBlankNamesMakeNoSound)
{
    Table table;
    table.entries[0].fileName = "";
    // A name of a single space counts as blank, just like an empty one.
    table.entries[3].fileName = " ";
    table.entries[6].fileName = " ";
    table.stingers[5] = " ";
    table.stingers[0] = "";
    GlobalSounds& g = load(table);
    EXPECT_EQ(g.acceptClick(), nullptr);
    EXPECT_EQ(g.warningClick(), nullptr);
    EXPECT_EQ(g.redStinger(), nullptr);
    EXPECT_EQ(g.killStinger(), nullptr);
    // Entry 1 keeps its name, so blanking some entries leaves the others working.
    EXPECT_NE(g.backClick(), nullptr);
    g.playAccept();
    g.playColourRed();
    // Entry 6 is blank, so playMusic2 records track 2 as current but makes no voice.
    g.playMusic2();
    EXPECT_EQ(g.currentMusicId(), 2u);
    EXPECT_EQ(g.musicVoice(), nullptr);
}

TEST_F(GlobalSoundsTest, SwitchingTracksKeepsTheVoiceOnlyForTheSameTrack)
{
    GlobalSounds& g = load(Table());
    g.playMusic1();
    // playMusic1 replaces the start-up voice with one for entry 5, which loops but is not
    // streamed.
    audio::Sound* voice = g.musicVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(g.currentMusicId(), 1u);
    EXPECT_EQ(voice->getFileName(), g.entry(5).fileName);
    EXPECT_FLOAT_EQ(voice->getGain(), g.entry(5).gain);
    EXPECT_TRUE(voice->isLooping());
    EXPECT_FALSE(voice->isStreamed());
    EXPECT_TRUE(voice->isPlaying());

    // The same track again: the voice is kept as it is.
    voice->setGain(0.123f);
    voice->stop();
    g.playMusic1();
    EXPECT_FLOAT_EQ(g.musicVoice()->getGain(), 0.123f);
    EXPECT_TRUE(g.musicVoice()->isPlaying());

    g.playMusic2();
    EXPECT_EQ(g.currentMusicId(), 2u);
    EXPECT_EQ(g.musicVoice()->getFileName(), g.entry(6).fileName);
    // Coming back from track 2 builds a new voice, so the gain returns to entry 5's own.
    g.playMusic1();
    EXPECT_EQ(g.musicVoice()->getFileName(), g.entry(5).fileName);
    EXPECT_FLOAT_EQ(g.musicVoice()->getGain(), g.entry(5).gain);

    g.playMusic3();
    EXPECT_EQ(g.currentMusicId(), 3u);
    EXPECT_EQ(g.musicVoice()->getFileName(), g.entry(7).fileName);
    // Track 3 and the last track play once instead of looping.
    EXPECT_FALSE(g.musicVoice()->isLooping());
    g.playMusicLast();
    EXPECT_EQ(g.currentMusicId(), GlobalSounds::kMusicLast);
    EXPECT_EQ(g.musicVoice()->getFileName(), g.entry(15).fileName);
    EXPECT_FALSE(g.musicVoice()->isLooping());
    // Only one voice ever exists.
    EXPECT_EQ(manager_->getSound("gs_globalM"), g.musicVoice());
    EXPECT_EQ(manager_->getSound("gs_globalM#2"), nullptr);
}

TEST_F(GlobalSoundsTest, RandomPickSplitsTheUnitIntervalEvenly)
{
    struct Case {
        double r;
        uint32_t count;
        uint32_t index;
    } cases[] = {
        {0.3, 4, 1}, {0.0, 4, 0}, {0.25, 4, 1}, {0.999, 4, 3}, {0.5, 1, 0}, {0.7, 0, 0},
        // Ten steps of 0.1 sum to just below 1: the largest draw falls through to 0.
        {std::nextafter(1.0, 0.0), 10, 0},
    };
    // Worked from these cases: with count 4 the steps are 0.25 wide, 0.3 falls in the second, and
    // a draw on a boundary (0.25) goes to the higher index. A count of 1 or 0 gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(GlobalSounds::pickIndexForDraw(c.r, c.count), c.index) << "r " << c.r << ", N " << c.count;
}

TEST_F(GlobalSoundsTest, RandomMusicAlwaysSwitchesAndAnEmptyListSilences)
{
    Table table;
    table.randomMusic = {{"vt_music_battle2.ogg", 0.0f}};
    GlobalSounds& g = load(table);
    g.playRandomMusic();
    EXPECT_EQ(g.currentMusicId(), GlobalSounds::kMusicRandom);
    ASSERT_NE(g.musicVoice(), nullptr);
    EXPECT_EQ(g.musicVoice()->getFileName(), "vt_music_battle2.ogg");
    EXPECT_FLOAT_EQ(g.musicVoice()->getGain(), 0.0f);  // used as read
    EXPECT_TRUE(g.musicVoice()->isLooping());
    // The gain is changed so that the second call shows a fresh voice: it comes back at 0 instead
    // of keeping 0.5, unlike a repeated playMusic1.
    g.musicVoice()->setGain(0.5f);
    g.playRandomMusic();
    EXPECT_FLOAT_EQ(g.musicVoice()->getGain(), 0.0f);

    Table empty;
    empty.randomMusic.clear();
    GlobalSounds& h = load(empty);
    h.playMusic1();
    ASSERT_NE(h.musicVoice(), nullptr);
    // With no random tracks the call drops the current voice and unregisters it, yet still records
    // kMusicRandom as current.
    h.playRandomMusic();
    EXPECT_EQ(h.musicVoice(), nullptr);
    EXPECT_EQ(h.currentMusicId(), GlobalSounds::kMusicRandom);
    EXPECT_EQ(manager_->getSound("gs_globalM"), nullptr);
}

TEST_F(GlobalSoundsTest, FadeFollowsOneLineOverThreeSecondsAcrossATrackSwitch)
{
    Table table;
    table.entries[5].gain = 0.6f;
    table.entries[6].gain = 0.9f;
    GlobalSounds& g = load(table);
    g.playMusic1();
    g.fadeOutMusic();
    EXPECT_TRUE(g.isFadingMusic());
    // The fade runs over 3 seconds from the gain the voice had when it began: 0.6 × (1 − 1.5 / 3)
    // = 0.3.
    g.update(1.5f);
    EXPECT_FLOAT_EQ(g.musicVoice()->getGain(), 0.3f);

    // The new track starts at its own gain of 0.9, but the fade stays on its first line: at 2.25 s
    // the gain is 0.6 × (1 − 2.25 / 3) = 0.15, not a value worked from 0.9.
    g.playMusic2();
    EXPECT_FLOAT_EQ(g.musicVoice()->getGain(), 0.9f);
    g.update(0.75f);
    EXPECT_FLOAT_EQ(g.musicVoice()->getGain(), 0.15f);
    g.update(0.75f);  // elapsed exactly 3: still on the line
    EXPECT_NEAR(g.musicVoice()->getGain(), 0.0f, 1e-6f);
    EXPECT_TRUE(g.isFadingMusic());
    // Once past 3 s the fade ends without touching the gain or stopping the voice, so a gain set
    // by hand stays.
    g.musicVoice()->setGain(0.2f);
    g.update(0.1f);
    EXPECT_FALSE(g.isFadingMusic());
    EXPECT_FLOAT_EQ(g.musicVoice()->getGain(), 0.2f);
    EXPECT_TRUE(g.musicVoice()->isPlaying());
}

TEST_F(GlobalSoundsTest, FadeWithoutAVoiceEndsAtOnce)
{
    GlobalSounds& g = load(Table());
    g.fadeOutMusic();  // the voice made at start-up
    EXPECT_TRUE(g.isFadingMusic());
    Table empty;
    empty.entries[5].fileName = "";
    // With entry 5 blank, playMusic1 leaves no voice, so fadeOutMusic has nothing to fade and
    // never starts fading.
    GlobalSounds& h = load(empty);
    h.playMusic1();
    h.fadeOutMusic();
    EXPECT_FALSE(h.isFadingMusic());
}

TEST_F(GlobalSoundsTest, DestructorDestroysItsSounds)
{
    GlobalSounds& g = load(Table());
    // playMusic2 makes sure the music voice exists too, so every sound in allSounds is present
    // before destruction.
    g.playMusic2();
    for (audio::Sound* s : allSounds(g))
        ASSERT_NE(s, nullptr);
    sounds_.reset();
    // The manager's names for the sounds above; none may remain registered once the GlobalSounds
    // is destroyed.
    for (const char* name : {"gs_acptC", "gs_backC", "gs_moveC", "gs_warnC", "gs_EffKill", "gs_EffCombo",
                             "gs_EffWave", "gs_EffPick", "gs_EffMission", "gs_EffCRed", "gs_EffCGreen",
                             "gs_globalM"})
        EXPECT_EQ(manager_->getSound(name), nullptr) << name;
}

}  // namespace

}  // namespace global_sounds
