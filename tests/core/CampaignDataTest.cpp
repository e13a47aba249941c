/*
 * Checks how CampaignData reads its challenge catalogue, turns results into medals and kudos,
 * gates challenges and shop purchases, and stores, checks and sets aside per-profile progress.
 * Most tests build a small catalogue with catalogueBytes, write it into a temporary game tree
 * through CampaignTree, and then call openCampaign. openCampaign constructs CampaignData, which
 * reads the catalogue, and only then calls loadProgress, so the catalogue must be written first.
 * Results and purchases reach the progress file as they happen, so a second openCampaign reads
 * them back with no explicit save. Damaged or foreign progress is produced by patching words at
 * computed byte offsets, and the tests then look for the .bak copy the loader leaves behind.
 */
#include "core/BinaryIO.h"
#include "core/CampaignData.h"
#include "core/PlayerProfile.h"
#include "headless/MapPlays.h"
#include "platform/Platform.h"
#include "support/LogCapture.h"
#include "support/ShippedCatalogue.h"
#include "support/TestSupport.h"

#include <OgreConfigFile.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>

using testsupport::ScopedWorkDir;
using testsupport::TempGameTree;
namespace fs = std::filesystem;

namespace {

// Serves as a weapon price that can never be paid, as a result that earns no medal, and as a best
// time that marks a progress file as damaged.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One challenge as catalogueBytes writes it. The zero defaults mean no kudos are needed, no story
// step is required, none is granted and there is no intro.
struct FixtureChallenge {
    std::string name;
    uint32_t compareType;
    bool resultIsTime;
    float gold, silver, bronze;
    uint32_t requiredPoints = 0, requiredStep = 0, grantedStep = 0;
    bool intro = false;
};

// Tier 0: a score (higher wins, inclusive), a time (lower wins, inclusive) and a strict time.
// Tier 1: one needing 50 kudos and story step 2, one needing step 1.
std::vector<std::vector<FixtureChallenge>> fixtureTiers()
{
    // "Score" grants step 1 and "Time" grants step 2, so finishing Time moves the story to step 2.
    // The gold of 12.9 on "Story" lets a test show that getMedalThreshold answers whole numbers.
    return {
        {
            {"Score", ResultGreaterOrEqual, false, 300, 200, 100, 0, 0, 1, true},
            {"Time", ResultLessOrEqual, true, 60, 90, 120, 0, 0, 2, false},
            {"Strict", ResultLess, true, 60, 90, 120},
        },
        {
            {"Late", ResultGreaterOrEqual, false, 3, 2, 1, 50, 2, 0},
            {"Story", ResultGreaterOrEqual, false, 12.9f, 2, 1, 0, 1, 0},
        },
    };
}

// Every challenge shares the same medal points, so the whole fixture campaign awards at most 5
// challenges x 30 = 150 kudos. Step 0 locks the weapon shop and step 1 does not. The last weapon
// price is NaN.
struct FixtureCatalogue {
    std::vector<std::vector<FixtureChallenge>> tiers = fixtureTiers();
    std::vector<float> weaponPrices = {10, 20, 99.5f, 1000, kNaN};
    std::vector<bool> stepShopLocked = {true, false};
    uint32_t goldPoints = 30, silverPoints = 20, bronzePoints = 10;
    // In place of the first upgrade's first factor when set.
    std::optional<float> firstUpgradeFactor;
};

// A small catalogue in the layout the campaign reads; texts name what they belong to.
std::vector<uint8_t> catalogueBytes(const FixtureCatalogue& f, uint32_t languages)
{
    // Challenge texts and step names are written at least once even with zero languages, while
    // weapon and upgrade texts are written once per language, so with 0 languages the shop has no
    // texts at all.
    const uint32_t perLanguage = std::max<uint32_t>(languages, 1);
    BinaryWriter w;
    // The magic word, then version 1, then the five weapon prices.
    w.writeU32(CampaignData::kCatalogueMagic);
    w.writeU32(1);
    for (float p : f.weaponPrices)
        w.writeF32(p);
    // Each name is 7 characters long. The tier-count offset computed in
    // RefusedCatalogueGivesTheShippedCampaign relies on this length.
    for (int i = 0; i < 5; ++i)
        writeBinString(w, "weapon" + std::to_string(i));
    for (int i = 0; i < 5; ++i)
        for (uint32_t l = 0; l < languages; ++l) {
            writeBinString(w, "W" + std::to_string(i) + "/" + std::to_string(l));
            writeBinString(w, "weapon text");
        }
    w.writeU32(static_cast<uint32_t>(f.tiers.size()));
    for (const auto& tier : f.tiers) {
        w.writeU32(static_cast<uint32_t>(tier.size()));
        for (const FixtureChallenge& c : tier) {
            // Per challenge: name, intro flag and name, an outro flag that is always true and its
            // name, required kudos, the title and text per language, the required and granted
            // steps, the compare type, the time flag, and three threshold/points pairs from gold
            // down to bronze.
            writeBinString(w, c.name);
            w.writeBool(c.intro);
            writeBinString(w, c.name + "In");
            w.writeBool(true);
            writeBinString(w, c.name + "Out");
            w.writeU32(c.requiredPoints);
            for (uint32_t l = 0; l < perLanguage; ++l) {
                writeBinString(w, c.name + " title " + std::to_string(l));
                writeBinString(w, c.name + " text " + std::to_string(l));
            }
            w.writeU32(c.requiredStep);
            w.writeU32(c.grantedStep);
            w.writeU32(c.compareType);
            w.writeBool(c.resultIsTime);
            w.writeF32(c.gold);
            w.writeU32(f.goldPoints);
            w.writeF32(c.silver);
            w.writeU32(f.silverPoints);
            w.writeF32(c.bronze);
            w.writeU32(f.bronzePoints);
        }
    }
    // Three groups of three levels, priced 10, 20 and 30 by level. Factor A is 1 + 0.1 x (g*3 + l
    // + 1) and factor B is 2 plus the same amount. For example group 0 level 1 gives 1.2 and 2.2,
    // and group 1 level 2 gives A = 1.6.
    for (uint32_t g = 0; g < 3; ++g)
        for (uint32_t l = 0; l < 3; ++l) {
            w.writeU32(10 * (l + 1));  // 10, 20, 30
            // Only factor A of group 0 level 0 can be overridden. This is how the tests feed NaN
            // or huge negative factors into an otherwise valid catalogue.
            w.writeF32(g == 0 && l == 0 && f.firstUpgradeFactor ? *f.firstUpgradeFactor
                                                                : 1.0f + 0.1f * static_cast<float>(g * 3 + l + 1));
            w.writeF32(2.0f + 0.1f * static_cast<float>(g * 3 + l + 1));
            for (uint32_t lang = 0; lang < languages; ++lang) {
                writeBinString(w, "U" + std::to_string(g) + std::to_string(l));
                writeBinString(w, "upgrade text");
            }
        }
    // The step count comes first. Each step then has its names (at least one), a fixed byte of 7
    // and its shop-lock flag.
    w.writeU32(static_cast<uint32_t>(f.stepShopLocked.size()));
    for (size_t s = 0; s < f.stepShopLocked.size(); ++s) {
        for (uint32_t l = 0; l < perLanguage; ++l)
            writeBinString(w, "step" + std::to_string(s) + "/" + std::to_string(l));
        w.writeU8(7);
        w.writeBool(f.stepShopLocked[s]);
    }
    return w.bytes();
}

// Creates any missing parent directories, then writes through writeFileAtomically and fails the
// test if that write fails.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(writeFileAtomically(path, bytes.data(), bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    // Reads the file as text and copies its bytes unchanged into the vector, so binary files
    // compare byte for byte.
    const std::string s = testsupport::readTextFile(path);
    return {s.begin(), s.end()};
}

uint32_t readWord(const std::vector<uint8_t>& b, size_t at)
{
    // Decodes four bytes at the given offset as a little-endian word, the byte order withWord
    // writes.
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// Patches a copy and returns it, leaving the caller's bytes intact. Comparing withWord(good, at,
// v) with good therefore proves that offset at already holds v.
std::vector<uint8_t> withWord(std::vector<uint8_t> b, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
}

// A temporary game tree with the fixture catalogue, entered for the test's life.
struct CampaignTree {
    // The tree holds only resources.cfg, so no catalogue exists until the constructor writes one.
    // dir is declared after tree, so it enters the work directory after the tree exists and leaves
    // it before the tree is removed.
    TempGameTree tree{{"Bin/Game/resources.cfg"}};
    ScopedWorkDir dir{tree.workDir()};

    // The default is the fixture catalogue with two languages. It is written in the body, so it is
    // in place before any openCampaign in the test.
    explicit CampaignTree(const std::vector<uint8_t>& catalogue = catalogueBytes(FixtureCatalogue{}, 2))
    {
        writeBytes(CampaignData::cataloguePath(), catalogue);
    }
};

// A campaign as the session makes it: catalogue, then progress.
std::unique_ptr<CampaignData> openCampaign(const std::string& profile = "Pilot", uint32_t languages = 2)
{
    // The constructor reads the catalogue under the campaign name "TcData". loadProgress then
    // reads, or on mismatch sets aside, the file at progressPath(profile).
    auto c = std::make_unique<CampaignData>("TcData", profile, languages);
    c->loadProgress();
    return c;
}

}  // namespace

// The catalogue the data builder wrote from data/tables/GCampA.ini reads back whole.
TEST(CampaignCatalogue, BuiltCatalogueMatchesItsSource)
{
    // Starts from the shipped catalogue, so every value below is checked against the source table
    // it was built from.
    TempGameTree tree({"Data/System/GCampA.TCD"});
    ScopedWorkDir dir(tree.workDir());
    CampaignData c("TcData", "Reader", 2);
    ASSERT_TRUE(c.catalogueLoaded());

    Ogre::ConfigFile src;
    // The "=" separator with whitespace trimming matches the key = value lines of the source
    // table.
    src.load(testsupport::repoDataDir() + "/tables/GCampA.ini", "=", true);
    // Text values are quoted in the source, so the first and last characters are stripped and the
    // rest is converted to CP1252, the encoding the catalogue holds. A value shorter than two
    // characters fails the expectation and is returned unchanged rather than cut.
    const auto text = [&](const std::string& section, const std::string& key) {
        std::string v = src.getSetting(key, section);
        EXPECT_GE(v.size(), 2u) << section << " " << key;
        return v.size() < 2 ? v : platform::utf8ToCp1252(v.substr(1, v.size() - 2));
    };
    const auto whole = [&](const std::string& s, const std::string& k) { return std::stoul(src.getSetting(k, s)); };
    const auto real = [&](const std::string& s, const std::string& k) { return std::stof(src.getSetting(k, s)); };

    for (uint32_t w = 0; w < 5; ++w) {
        const std::string s = "Weapon_" + std::to_string(w + 1);
        // Weapon names are indexed from 1 (index 0 answers empty), prices from 0, and shop
        // category 4 holds the weapon texts joined as "title : text".
        EXPECT_EQ(c.getWeaponName(w + 1), text(s, "Name"));
        EXPECT_EQ(c.getWeaponPrice(w), real(s, "Price"));
        for (uint32_t l = 0; l < 2; ++l)
            EXPECT_EQ(c.getShopItemText(4, w, l),
                      text(s, "Title_" + std::to_string(l)) + " : " + text(s, "Text_" + std::to_string(l)));
    }
    ASSERT_GE(c.getTierCount(), 3u);
    for (uint32_t t = 0; t < c.getTierCount(); ++t) {
        EXPECT_GE(c.getChallengeCount(t), 3u);
        EXPECT_LE(c.getChallengeCount(t), 5u);
        for (uint32_t i = 0; i < c.getChallengeCount(t); ++i) {
            const std::string s = "Challenge_" + std::to_string(t + 1) + "_" + std::to_string(i + 1);
            const ChallengeDef& d = *c.getChallenge(t, i);
            EXPECT_EQ(d.name, text(s, "Name"));
            EXPECT_EQ(d.hasIntroCutscene, whole(s, "HasIntro") == 1);
            EXPECT_EQ(d.introCutscene, text(s, "IntroCutscene"));
            EXPECT_EQ(d.hasOutroCutscene, whole(s, "HasOutro") == 1);
            EXPECT_EQ(d.outroCutscene, text(s, "OutroCutscene"));
            EXPECT_EQ(d.requiredPoints, whole(s, "RequiredPoints"));
            EXPECT_EQ(d.requiredStep, whole(s, "RequiredStep"));
            EXPECT_EQ(d.grantedStep, whole(s, "GrantedStep"));
            EXPECT_EQ(d.compareType, whole(s, "Compare"));
            EXPECT_EQ(d.resultIsTime, whole(s, "ResultIsTime") == 1);
            EXPECT_EQ(d.goldThreshold, real(s, "GoldThreshold"));
            EXPECT_EQ(d.goldPoints, whole(s, "GoldPoints"));
            EXPECT_EQ(d.silverThreshold, real(s, "SilverThreshold"));
            EXPECT_EQ(d.silverPoints, whole(s, "SilverPoints"));
            EXPECT_EQ(d.bronzeThreshold, real(s, "BronzeThreshold"));
            EXPECT_EQ(d.bronzePoints, whole(s, "BronzePoints"));
            for (uint32_t l = 0; l < 2; ++l) {
                EXPECT_EQ(c.getChallengeTitle(t, i, l), text(s, "Title_" + std::to_string(l)));
                EXPECT_EQ(c.getChallengeDescription(t, i, l), text(s, "Description_" + std::to_string(l)));
            }
            // Medals come in order: gold is the hardest to reach.
            EXPECT_TRUE(isResultBetter(d.compareType, d.goldThreshold, d.silverThreshold)) << s;
            EXPECT_TRUE(isResultBetter(d.compareType, d.silverThreshold, d.bronzeThreshold)) << s;
        }
    }
    // Shop categories 1 to 3 map to upgrade groups 0 to 2. Only language 1 of the upgrade texts is
    // checked here.
    for (uint32_t g = 0; g < 3; ++g)
        for (uint32_t l = 0; l < 3; ++l) {
            const std::string s = "Upgrade_" + std::to_string(g + 1) + "_" + std::to_string(l + 1);
            const UpgradeLevel& u = *c.getUpgrade(g, l);
            EXPECT_EQ(u.price, whole(s, "Price"));
            EXPECT_EQ(u.valueA, real(s, "ValueA"));
            EXPECT_EQ(u.valueB, real(s, "ValueB"));
            EXPECT_EQ(c.getShopItemText(g + 1, l, 1), text(s, "Title_1") + " : " + text(s, "Text_1"));
        }
    ASSERT_GE(c.getStepCount(), 1u);
    // The step names come back through a challenge that waits for the story.
    uint32_t waitTier = 0, waitIndex = 0;
    bool found = false;
    // Finds the first challenge that waits for a story step. getStepName only answers for such
    // challenges, and it names the step at stepReached while the story goes on.
    for (uint32_t t = 0; t < c.getTierCount() && !found; ++t)
        for (uint32_t i = 0; i < c.getChallengeCount(t) && !found; ++i)
            if (c.getChallenge(t, i)->requiredStep > 0) {
                waitTier = t;
                waitIndex = i;
                found = true;
            }
    ASSERT_TRUE(found);
    for (uint32_t step = 0; step < c.getStepCount(); ++step) {
        // Setting stepReached to each step index in turn walks getStepName through every step name
        // in language 1.
        c.stepReached = step;
        EXPECT_EQ(c.getStepName(waitTier, waitIndex, 1), text("Step_" + std::to_string(step + 1), "Name_1"));
    }
}

// Every briefing tells what the player will meet in the arena, in both languages: no briefing
// sends the player to a place the challenge's own map (the Scene of its rules) does not show, none
// says it with a double negative, and every medal target it names is one the challenge keeps
// (a score, or a time as M'SS).
TEST(CampaignCatalogue, BriefingsPromiseWhatThePlayIs)
{
    TempGameTree tree({"Data/System/GCampA.TCD"});
    ScopedWorkDir dir(tree.workDir());
    CampaignData c("TcData", "Reader", 2);
    ASSERT_TRUE(c.catalogueLoaded());
    // What each map shows; a briefing may name a place only on the maps that show it.
    struct Place {
        std::vector<const char*> words;
        std::vector<std::string> maps;
    };
    // A place with an empty map list is shown by no map, so its words are banned from every
    // briefing. The Spanish stems cover both languages.
    const std::vector<Place> places = {
        {{"furnace", "foundry", "reactor", "conveyor", "horno", "fundici", "reactor", "cinta"}, {"Foundry"}},
        {{"square", "town", "street", "plaza", "pueblo", "calle"}, {"Town", "TownNight", "TownNightRally"}},
        {{"night", "dark", "noche", "oscur"}, {"TownNight", "TownNightRally"}},
        {{"scrapyard", "outskirts", "rooftop", "city", "desguace", "afueras", "tejado", "azotea", "ciudad"}, {}},
    };
    const char* const doubleNegatives[] = {"not undefended", "indefens"};
    uint32_t targetsNamed = 0;
    for (uint32_t t = 0; t < c.getTierCount(); ++t)
        for (uint32_t i = 0; i < c.getChallengeCount(t); ++i) {
            const ChallengeDef& d = *c.getChallenge(t, i);
            // The map is the Scene named in the gameplay rules file that shares the challenge's
            // name.
            const std::string map =
                testsupport::modeMap(std::string(REPO_DATA_DIR) + "/game/Data/GamePlay/" + d.name + ".ini").map;
            ASSERT_FALSE(map.empty()) << d.name << " names no map";
            for (uint32_t l = 0; l < 2; ++l) {
                const std::string text = c.getChallengeDescription(t, i, l);
                SCOPED_TRACE(d.name + " on " + map + ": " + text);
                std::string lower = text;
                // The cast to unsigned char keeps tolower defined for CP1252 bytes above 127.
                for (char& ch : lower)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                for (const Place& place : places) {
                    // Places the challenge's own map shows may be named, so their words are
                    // skipped.
                    if (std::find(place.maps.begin(), place.maps.end(), map) != place.maps.end())
                        continue;
                    for (const char* word : place.words)
                        EXPECT_EQ(lower.find(word), std::string::npos) << word;
                }
                for (const char* phrase : doubleNegatives)
                    EXPECT_EQ(lower.find(phrase), std::string::npos) << phrase;
                // Numbers of three digits and more are scores; M'SS are times.
                for (size_t at = 0; at < text.size();) {
                    if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
                        ++at;
                        continue;
                    }
                    size_t end = at;
                    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                        ++end;
                    // Reads one run of digits. A run of three or more digits counts as a score
                    // target, so "300" is a target and "12" is not.
                    float value = std::stof(text.substr(at, end - at));
                    bool target = end - at >= 3;
                    // A digit run followed by an apostrophe and exactly two digits is a time.
                    // "1'30" becomes 1 x 60 + 30 = 90 seconds and always counts as a target. The
                    // end + 2 bound keeps both digit reads inside the string.
                    if (end + 2 < text.size() && text[end] == '\'' && std::isdigit(static_cast<unsigned char>(text[end + 1])) &&
                        std::isdigit(static_cast<unsigned char>(text[end + 2]))) {
                        value = value * 60.0f + std::stof(text.substr(end + 1, 2));
                        target = true;
                        end += 3;
                        EXPECT_TRUE(d.resultIsTime) << "a time in a score challenge";
                    }
                    if (target) {
                        ++targetsNamed;
                        // Exact float equality is enough here because both sides are whole
                        // numbers.
                        EXPECT_TRUE(value == d.goldThreshold || value == d.silverThreshold ||
                                    value == d.bronzeThreshold)
                            << value << " is none of the medal targets";
                    }
                    at = end;
                }
            }
        }
    // Guards against a vacuous pass, for example if the number scan stopped matching the briefing
    // format.
    EXPECT_GT(targetsNamed, 10u);
}

// The shipped campaign as a newcomer meets it: bronze in every challenge of tier 1, taken in
// order with results just at the bronze targets, opens every challenge of tier 2 that needs no
// more than tier 1's kudos and pays for the first weapon; the first level of every upgrade is big
// enough to feel (a quarter more fire rate and armour, a seventh more speed).
TEST(CampaignCatalogue, BronzeInTierOneOpensTierTwoAndPaysForTheFirstWeapon)
{
    TempGameTree tree({"Data/System/GCampA.TCD"});
    ScopedWorkDir dir(tree.workDir());
    CampaignData c("TcData", "Newcomer", 2);
    ASSERT_TRUE(c.catalogueLoaded());
    ASSERT_GE(c.getTierCount(), 2u);
    // Each tier-0 challenge must already be open when its turn comes. A result exactly at the
    // bronze threshold must then earn bronze and nothing more.
    for (uint32_t i = 0; i < c.getChallengeCount(0); ++i) {
        SCOPED_TRACE(i);
        const ChallengeDef& d = *c.getChallenge(0, i);
        ASSERT_EQ(c.getChallengeStatus(0, i), ChallengeStatus::Open) << "open once the challenges before it have bronze";
        EXPECT_TRUE(c.recordChallengeResult(0, i, d.bronzeThreshold));
        EXPECT_EQ(c.getChallengeStatus(0, i), ChallengeStatus::Bronze);
    }
    // The kudos from bronze everywhere in tier 0 must meet the required points of the first two
    // tier-1 challenges.
    EXPECT_EQ(c.getChallengeStatus(1, 0), ChallengeStatus::Open) << c.pointsEarned << " kudos";
    EXPECT_EQ(c.getChallengeStatus(1, 1), ChallengeStatus::Open) << c.pointsEarned << " kudos";
    EXPECT_TRUE(c.canBuyAtCurrentStep());
    EXPECT_TRUE(c.buyWeapon(0));
    EXPECT_TRUE(c.weaponUnlocked[0]);

    // Minimum first-level factors per upgrade group, with factor A first and factor B second.
    const float felt[3][2] = {{1.25f, 1.1f}, {1.25f, 1.15f}, {1.15f, 1.25f}};  // turret, core, tracks: A, B
    for (uint32_t g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        EXPECT_GE(c.getUpgrade(g, 0)->valueA, felt[g][0]);
        EXPECT_GE(c.getUpgrade(g, 0)->valueB, felt[g][1]);
        // Each further level adds to the one before.
        for (uint32_t l = 1; l < 3; ++l) {
            EXPECT_GT(c.getUpgrade(g, l)->valueA, c.getUpgrade(g, l - 1)->valueA);
            EXPECT_GT(c.getUpgrade(g, l)->valueB, c.getUpgrade(g, l - 1)->valueB);
            EXPECT_GT(c.getUpgrade(g, l)->price, c.getUpgrade(g, l - 1)->price);
        }
    }
}

TEST(CampaignData, MedalsAndKudosFromResults)
{
    // Each step gives the expected return of recordChallengeResult, the running total of kudos
    // after it, and the challenge's status.
    struct Step {
        uint32_t tier, challenge;
        float result;
        bool medal;
        uint32_t pointsEarned;
        ChallengeStatus status;
    };
    const Step steps[] = {
        // Higher wins, inclusive: below bronze, bronze, then gold adds the difference only.
        {0, 0, 99, false, 0, ChallengeStatus::Open},
        {0, 0, 100, true, 10, ChallengeStatus::Bronze},
        {0, 0, 350, true, 30, ChallengeStatus::Gold},
        {0, 0, 300, true, 30, ChallengeStatus::Gold},  // a second gold only counts
        {0, 0, 250, true, 30, ChallengeStatus::Gold},  // a lesser medal adds nothing
        // Lower wins, inclusive: a result equal to the gold threshold is gold.
        {0, 1, 90, true, 50, ChallengeStatus::Silver},
        {0, 1, 60, true, 60, ChallengeStatus::Gold},
        // Lower wins, strict: equal to the gold threshold is silver at best.
        {0, 2, 60, true, 80, ChallengeStatus::Silver},
        {0, 2, kNaN, false, 80, ChallengeStatus::Silver},
    };
    CampaignTree tree;
    auto c = openCampaign();
    for (const Step& s : steps) {
        EXPECT_EQ(c->recordChallengeResult(s.tier, s.challenge, s.result), s.medal) << s.result;
        EXPECT_EQ(c->pointsEarned, s.pointsEarned) << s.result;
        EXPECT_EQ(c->getChallengeStatus(s.tier, s.challenge), s.status) << s.result;
    }
    // Every result is counted as a finish, medal or not: 99, 100, 350, 300 and 250 give 5. Medal
    // tallies count each award even when no better medal is gained, so 350 and 300 are two golds
    // and 250 is a silver.
    const ChallengeDef& score = *c->getChallenge(0, 0);
    EXPECT_EQ(score.timesFinished, 5u);
    EXPECT_EQ(score.bronze, 1u);
    EXPECT_EQ(score.gold, 2u);
    EXPECT_EQ(score.silver, 1u);
    EXPECT_EQ(score.best, 350.0f);
    EXPECT_EQ(c->getChallenge(0, 1)->best, 60.0f);
    // The NaN result did not replace the strict challenge's best of 60.
    EXPECT_EQ(c->getChallenge(0, 2)->best, 60.0f);
    // Finishing reaches the challenge's story step; a lower one never takes it back.
    EXPECT_EQ(c->stepReached, 2u);
    // Tier 0 holds 30 (Score gold) + 30 (Time gold) + 20 (Strict silver) = 80. Tier 1 has no
    // results, and tier 2 does not exist and answers 0.
    EXPECT_EQ(c->getTierPointsEarned(0), 30u + 30u + 20u);
    EXPECT_EQ(c->getTierPointsEarned(1), 0u);
    EXPECT_EQ(c->getTierPointsEarned(2), 0u);
    // Every result saved at once.
    auto again = openCampaign();
    EXPECT_EQ(again->pointsEarned, 80u);
    EXPECT_EQ(again->getChallenge(0, 0)->gold, 2u);
}

TEST(CampaignData, LowerIsBetterBestStartsFarOff)
{
    CampaignTree tree;
    auto c = openCampaign();
    // A higher-is-better challenge starts its best at 0, and the lower-is-better ones start far
    // off. 999999995904 is the float nearest to 1e12, so both lower-is-better challenges start at
    // the same value.
    EXPECT_EQ(c->getChallenge(0, 0)->best, 0.0f);
    EXPECT_EQ(c->getChallenge(0, 1)->best, 1.0e12f);
    EXPECT_EQ(c->getChallenge(0, 2)->best, 999999995904.0f);
    // 500 is above the bronze target of 120, so no medal is earned, but it is below the starting
    // best and so replaces it.
    c->recordChallengeResult(0, 1, 500.0f);  // no medal, still the best so far
    EXPECT_EQ(c->getChallenge(0, 1)->best, 500.0f);
}

TEST(CampaignData, StatusesStepsAndQueries)
{
    CampaignTree tree;
    auto c = openCampaign();
    // Points are tested before the story: "Late" misses both.
    EXPECT_EQ(c->getChallengeStatus(1, 0), ChallengeStatus::PointsLocked);
    EXPECT_EQ(c->getChallengeStatus(1, 1), ChallengeStatus::StoryLocked);
    // All three tier-0 challenges need neither kudos nor a story step.
    EXPECT_EQ(c->countOpenChallenges(0), 3u);
    EXPECT_EQ(c->countOpenChallenges(1), 0u);
    // With 50 kudos and step 1, "Late" is held only by its step 2 requirement, and "Story" (step
    // 1) opens.
    c->pointsEarned = 50;
    c->stepReached = 1;
    EXPECT_EQ(c->getChallengeStatus(1, 0), ChallengeStatus::StoryLocked);
    EXPECT_EQ(c->getChallengeStatus(1, 1), ChallengeStatus::Open);
    EXPECT_EQ(c->countOpenChallenges(1), 1u);

    // Step name: the next step to reach while the story goes on, else the required one.
    EXPECT_EQ(c->getStepName(0, 0, 0), "");  // needs no step
    c->stepReached = 0;
    // "Late" waits for step 2. While the story is at 0 the next step to reach is step 0, here in
    // language 1.
    EXPECT_EQ(c->getStepName(1, 0, 1), "step0/1");
    c->stepReached = 1;
    EXPECT_EQ(c->getStepName(1, 0, 0), "step1/0");
    // Far past the two steps of the story, the name stays that of step 1. Language 2 does not
    // exist and answers empty.
    c->stepReached = 5;
    EXPECT_EQ(c->getStepName(1, 0, 0), "step1/0");
    EXPECT_EQ(c->getStepName(1, 0, 2), "");

    // Medal 1 of "Story" has a gold of 12.9, answered as 12. Medal 3 of "Time" is bronze 120.
    // Medal 4 is out of range and answers 0.
    EXPECT_EQ(c->getMedalThreshold(1, 1, 1), 12u);
    EXPECT_EQ(c->getMedalThreshold(0, 1, 3), 120u);
    EXPECT_EQ(c->getMedalThreshold(0, 1, 4), 0u);
    EXPECT_EQ(c->getChallengeName(0, 2), "Strict");
    EXPECT_EQ(c->getIntroCutscene(0, 0), "ScoreIn");
    EXPECT_EQ(c->getOutroCutscene(0, 1), "TimeOut");
    EXPECT_EQ(c->getChallengeTitle(0, 1, 1), "Time title 1");
    EXPECT_EQ(c->getChallengeDescription(0, 1, 0), "Time text 0");
    // Weapon names run from 1 to 5, so indices 0 and 6 are empty.
    EXPECT_EQ(c->getWeaponName(0), "");
    EXPECT_EQ(c->getWeaponName(1), "weapon0");
    EXPECT_EQ(c->getWeaponName(5), "weapon4");
    EXPECT_EQ(c->getWeaponName(6), "");
    EXPECT_EQ(c->getShopItemText(0, 0, 0), "");
    EXPECT_EQ(c->getShopItemText(5, 0, 0), "");
    // Category 2 is upgrade group 1, so index 1 is "U11". Category 4 is weapons, so index 2 in
    // language 1 is "W2/1".
    EXPECT_EQ(c->getShopItemText(2, 1, 0), "U11 : upgrade text");
    EXPECT_EQ(c->getShopItemText(4, 2, 1), "W2/1 : weapon text");

    // With the skip choice the intro plays on the first start only (the start is counted first).
    ChallengeDef& score = *c->getChallenge(0, 0);
    score.timesStarted = 1;
    EXPECT_TRUE(c->wantsIntroCutscene(0, 0));
    c->skipSeenStory = true;
    EXPECT_TRUE(c->wantsIntroCutscene(0, 0));
    score.timesStarted = 2;
    EXPECT_FALSE(c->wantsIntroCutscene(0, 0));
    c->skipSeenStory = false;
    EXPECT_TRUE(c->wantsIntroCutscene(0, 0));
    EXPECT_FALSE(c->wantsIntroCutscene(0, 1));  // has none

    // Indices outside the catalogue answer empty.
    EXPECT_EQ(c->getChallenge(2, 0), nullptr);
    EXPECT_EQ(c->getChallenge(0, 3), nullptr);
    EXPECT_EQ(c->getChallengeStatus(0, 3), ChallengeStatus::PointsLocked);
    EXPECT_EQ(c->getChallengeStatus(9, 0), ChallengeStatus::PointsLocked);
    EXPECT_EQ(c->getChallengeName(9, 9), "");
    EXPECT_EQ(c->getChallengeTitle(0, 0, 2), "");
    EXPECT_EQ(c->getStepName(9, 0, 0), "");
    EXPECT_EQ(c->getMedalThreshold(0, 9, 1), 0u);
    EXPECT_FALSE(c->wantsIntroCutscene(5, 5));
    EXPECT_FALSE(c->recordChallengeResult(0, 3, 1000.0f));
    EXPECT_EQ(c->countOpenChallenges(2), 0u);
    EXPECT_EQ(c->getShopItemText(1, 3, 0), "");
    EXPECT_EQ(c->getShopItemText(4, 5, 0), "");
    // An upgrade group outside the three answers the neutral factor 1.0.
    EXPECT_EQ(c->getUpgradeFactor(3, false), 1.0f);
    EXPECT_EQ(c->getUpgrade(0, 3), nullptr);
    EXPECT_FALSE(c->buyUpgrade(3, 0));
    EXPECT_FALSE(c->buyUpgrade(0, 3));
    EXPECT_FALSE(c->buyWeapon(5));
}

TEST(CampaignData, ShopBalanceNeverWraps)
{
    CampaignTree tree;
    auto c = openCampaign();
    // 30 kudos, with the story at the step whose shop is open.
    c->pointsEarned = 30;
    c->stepReached = 2;  // past the step that locks the weapons

    // With nothing bought, the factor is neutral.
    EXPECT_EQ(c->getUpgradeFactor(0, false), 1.0f);
    // Level 1 costs 20 and needs no level 0, leaving 10 kudos.
    EXPECT_TRUE(c->buyUpgrade(0, 1));  // lower levels are not needed
    EXPECT_TRUE(openCampaign()->getUpgrade(0, 1)->bought);  // saved at once
    EXPECT_FALSE(c->buyUpgrade(0, 1));  // owned
    EXPECT_FALSE(c->buyUpgrade(0, 2));  // 30 > 10 left
    EXPECT_EQ(c->pointsSpent, 20u);
    // Level 0 costs 10, so 30 are spent and the balance is exactly 0.
    EXPECT_TRUE(c->buyUpgrade(0, 0));
    EXPECT_EQ(c->getAvailablePoints(), 0);
    // The highest level bought counts.
    EXPECT_FLOAT_EQ(c->getUpgradeFactor(0, false), 1.2f);
    EXPECT_FLOAT_EQ(c->getUpgradeFactor(0, true), 2.2f);
    EXPECT_EQ(c->getUpgradeFactor(1, true), 1.0f);

    // A reset clears the kudos earned and keeps the spending: the balance goes below zero.
    c->resetProgress();
    EXPECT_EQ(c->pointsEarned, 0u);
    EXPECT_EQ(c->pointsSpent, 30u);
    // getAvailablePoints is signed, so 0 earned minus 30 spent shows as -30 rather than wrapping
    // to a huge unsigned value.
    EXPECT_EQ(c->getAvailablePoints(), -30);
    EXPECT_FALSE(c->buyUpgrade(2, 0));
    EXPECT_FALSE(c->buyWeapon(0));
    EXPECT_TRUE(c->getUpgrade(0, 1)->bought);  // purchases stay
    // 40 earned minus 30 spent leaves 10, exactly the price of group 1 level 0.
    c->pointsEarned = 40;
    EXPECT_TRUE(c->buyUpgrade(1, 0));
    EXPECT_EQ(c->getAvailablePoints(), 0);
}

TEST(CampaignData, WeaponPurchases)
{
    // Medals rich enough to pay for the dearest weapon.
    FixtureCatalogue rich;
    rich.goldPoints = 600;
    CampaignTree tree(catalogueBytes(rich, 2));
    auto c = openCampaign();
    // 1110 covers 10 for the upgrade, 99 and 1000 for weapons 2 and 3, and leaves 1 kudos over.
    c->pointsEarned = 1110;
    // The first story step locks the weapon shop, also before it is reached; upgrades stay open.
    for (uint32_t step : {0u, 1u}) {
        c->stepReached = step;
        EXPECT_FALSE(c->canBuyAtCurrentStep());
        EXPECT_FALSE(c->buyWeapon(0));
    }
    // The upgrade shop ignores the story lock: 10 is spent at step 1.
    EXPECT_TRUE(c->buyUpgrade(2, 0));
    EXPECT_EQ(c->pointsSpent, 10u);
    c->stepReached = 40;  // past the last step: the last step's lock holds
    EXPECT_TRUE(c->canBuyAtCurrentStep());
    c->stepReached = 2;
    EXPECT_TRUE(c->canBuyAtCurrentStep());

    EXPECT_TRUE(c->buyWeapon(2));  // 10 + 99.5: the spent kudos take the whole part of the sum
    EXPECT_EQ(c->pointsSpent, 109u);
    EXPECT_FALSE(c->buyWeapon(2));  // owned
    EXPECT_TRUE(c->buyWeapon(3));
    // 109 + 1000 = 1109 spent, leaving 1110 - 1109 = 1.
    EXPECT_EQ(c->pointsSpent, 1109u);
    EXPECT_FALSE(c->buyWeapon(0));  // 1 left, the price is 10
    c->pointsEarned = 100000;
    EXPECT_FALSE(c->buyWeapon(4));  // a price that is not a number is never affordable
    EXPECT_EQ(c->weaponUnlocked, (std::array<bool, 5>{false, false, true, true, false}));

    // Purchases are saved at once.
    auto again = openCampaign();
    EXPECT_EQ(again->pointsSpent, 1109u);
    EXPECT_TRUE(again->weaponUnlocked[3]);
    EXPECT_TRUE(again->getUpgrade(2, 0)->bought);
}

TEST(CampaignData, ProgressFileLayoutAndRoundTrip)
{
    CampaignTree tree;
    {
        auto c = openCampaign();
        // Set directly in memory. It reaches the file with the save that the result at the next
        // call triggers.
        c->getChallenge(0, 1)->timesStarted = 4;
        c->skipSeenStory = true;
        // 75.5 misses the gold of 60 but meets the silver of 90 under a lower-is-better inclusive
        // compare.
        c->recordChallengeResult(0, 1, 75.5f);  // silver: 20 kudos, step 2
        c->pointsEarned = 100;
        // Group 1 level 2 costs 30 and weapon 1 costs 20, so spent is 50. The weapon purchase is
        // allowed because the silver moved the story to step 2.
        c->buyUpgrade(1, 2);
        c->buyWeapon(1);
    }
    BinaryReader in;
    ASSERT_TRUE(in.open(CampaignData::progressPath("Pilot")));
    uint32_t u = 0;
    uint8_t b = 0;
    float f = 0;
    // The layout: magic 456, campaign and profile names, version 1, earned, spent, step, a skip
    // byte, one byte per weapon, the tier count, then per tier a challenge count and six words per
    // challenge. It ends with 9 bought bytes and the magic again.
    EXPECT_TRUE(in.readU32(u) && u == 456u);
    EXPECT_EQ(readBinString(in), "TcData");
    EXPECT_EQ(readBinString(in), "Pilot");
    EXPECT_TRUE(in.readU32(u) && u == 1u);
    EXPECT_TRUE(in.readU32(u) && u == 100u);    // earned
    EXPECT_TRUE(in.readU32(u) && u == 50u);     // spent: 30 + 20
    EXPECT_TRUE(in.readU32(u) && u == 2u);      // step reached
    EXPECT_TRUE(in.readU8(b) && b == 1);        // skip seen story
    for (uint8_t expected : {0, 1, 0, 0, 0})  // weapons
        EXPECT_TRUE(in.readU8(b) && b == expected);
    EXPECT_TRUE(in.readU32(u) && u == 2u);
    const uint32_t sizes[] = {3, 2};
    // Starting bests of the challenges never played: 0 for higher-is-better, 1e12 for
    // lower-is-better, and 0 in tier 1, where all challenges are higher-is-better.
    const float bestAtStart[2][3] = {{0.0f, 1.0e12f, 1.0e12f}, {0.0f, 0.0f, 0.0f}};
    for (uint32_t t = 0; t < 2; ++t) {
        EXPECT_TRUE(in.readU32(u) && u == sizes[t]);
        for (uint32_t i = 0; i < sizes[t]; ++i) {
            const bool played = t == 0 && i == 1;
            EXPECT_TRUE(in.readU32(u) && u == (played ? 4u : 0u));  // started
            EXPECT_TRUE(in.readU32(u) && u == (played ? 1u : 0u));  // finished
            EXPECT_TRUE(in.readF32(f));
            EXPECT_EQ(f, played ? 75.5f : bestAtStart[t][i]);
            EXPECT_TRUE(in.readU32(u) && u == 0u);                  // gold
            EXPECT_TRUE(in.readU32(u) && u == (played ? 1u : 0u));  // silver
            EXPECT_TRUE(in.readU32(u) && u == 0u);                  // bronze
        }
    }
    // Bought bytes run group by group, so index 5 is group 1 level 2 (1 x 3 + 2).
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(in.readU8(b) && b == (i == 5 ? 1 : 0)) << i;  // group 1 level 2
    EXPECT_TRUE(in.readU32(u) && u == 456u);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());

    auto c = openCampaign();
    EXPECT_EQ(c->pointsEarned, 100u);
    EXPECT_EQ(c->pointsSpent, 50u);
    EXPECT_EQ(c->stepReached, 2u);
    EXPECT_TRUE(c->skipSeenStory);
    EXPECT_TRUE(c->weaponUnlocked[1]);
    EXPECT_EQ(c->getChallenge(0, 1)->timesStarted, 4u);
    EXPECT_EQ(c->getChallenge(0, 1)->best, 75.5f);
    EXPECT_EQ(c->getChallengeStatus(0, 1), ChallengeStatus::Silver);
    // Group 1 level 2 has factor A = 1 + 0.1 x (1 x 3 + 2 + 1) = 1.6.
    EXPECT_FLOAT_EQ(c->getUpgradeFactor(1, false), 1.6f);
}

TEST(CampaignData, UnusableProgressFilesAreSetAsideAndReplaced)
{
    std::vector<uint8_t> good;
    {
        CampaignTree tree;
        {
            auto c = openCampaign("Damaged");
            c->recordChallengeResult(0, 0, 500.0f);
        }
        good = readBytes(CampaignData::progressPath("Damaged"));
    }
    // Strings are stored as a length word plus 4 bytes per character, so the magic (4), the
    // "TcData" length (4) and its 6 characters (24) put the profile name at 32.
    const size_t profileNameAt = 4 + 4 + 6 * 4;
    // After the profile name come its length word, the 7 characters of "Damaged", then version,
    // earned, spent and step (4 words), the skip byte and the 5 weapon bytes: 32 + 4 + 28 + 16 + 6
    // = 86.
    const size_t tierCountAt = profileNameAt + 4 + 7 * 4 + 4 * 4 + 1 + 5;
    const size_t firstTierSizeAt = tierCountAt + 4;
    // The offsets point where the test means.
    ASSERT_EQ(withWord(good, profileNameAt + 4, 'D'), good);
    ASSERT_EQ(withWord(good, tierCountAt, 2), good);
    ASSERT_EQ(withWord(good, firstTierSizeAt, 3), good);

    // Offset 8 is the first character of the campaign name. The truncated case drops the final
    // magic and the last bought bytes.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"bad magic", withWord(good, 0, 457)},
        {"other campaign", withWord(good, 8, 'X')},
        {"other profile", withWord(good, profileNameAt + 4, 'X')},
        {"huge name", withWord(good, profileNameAt, 0xFFFFFFFFu)},
        {"other tier count", withWord(good, tierCountAt, 3)},
        {"huge tier count", withWord(good, tierCountAt, 0xFFFFFFFFu)},
        {"other challenge count", withWord(good, firstTierSizeAt, 4)},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 8)},
        {"empty", {}},
    };
    // Each case runs in a fresh tree. Loading falls back to empty progress and moves the bytes,
    // unchanged, to the .bak copy.
    for (const auto& [what, bytes] : cases) {
        CampaignTree tree;
        writeBytes(CampaignData::progressPath("Damaged"), bytes);
        {
            auto c = openCampaign("Damaged");
            EXPECT_EQ(c->pointsEarned, 0u) << what;
            EXPECT_EQ(c->pointsSpent, 0u) << what;
            EXPECT_EQ(c->stepReached, 0u) << what;
            EXPECT_EQ(c->getChallenge(0, 0)->gold, 0u) << what;
            EXPECT_EQ(c->getChallenge(0, 0)->best, 0.0f) << what;
        }
        EXPECT_EQ(readBytes(CampaignData::progressPath("Damaged") + ".bak"), bytes) << what;
        // The replacement reads back cleanly: nothing is set aside a second time.
        auto again = openCampaign("Damaged");
        EXPECT_EQ(readBytes(CampaignData::progressPath("Damaged") + ".bak"), bytes) << what;
    }
}

namespace {
// Where the values of a progress file of "Damaged" lie in the fixture campaign.
constexpr size_t kEarnedAt = 68, kSpentAt = 72, kStepAt = 76, kSkipAt = 80, kWeaponsAt = 81;
// 86 for the tier count plus 4 for the first tier's challenge count.
constexpr size_t kFirstChallengeAt = 94;  // started, finished, best, gold, silver, bronze
// Six 4-byte words per challenge.
constexpr size_t kChallengeSize = 24;

// Copies the float's bit pattern into a word so withWord can place a NaN or infinity in the file.
uint32_t floatBits(float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return u;
}

// Progress of some play: a gold, a silver, a purchase, the story a step on.
std::vector<uint8_t> playedProgress()
{
    // The tree exists only inside this helper. Only the bytes of the resulting progress file are
    // returned.
    CampaignTree tree;
    {
        auto c = openCampaign("Damaged");
        c->getChallenge(0, 0)->timesStarted = 3;
        // 500 meets the gold of 300 (30 kudos, step 1). 75 is silver for "Time" (20 kudos, step
        // 2). 200 earns no medal but still counts a finish, so challenge (0,1) has 2 finishes.
        // Earned ends at 50 and spent at 10.
        c->recordChallengeResult(0, 0, 500.0f);  // gold: 30, step 1
        c->recordChallengeResult(0, 1, 75.0f);   // silver: 20, step 2
        c->recordChallengeResult(0, 1, 200.0f);  // no medal
        c->buyUpgrade(0, 0);                     // 10
    }
    return readBytes(CampaignData::progressPath("Damaged"));
}
}  // namespace

// Values the game can never write (kudos past the whole campaign's award and the kudos chord, a step past the story,
// counts past any play, more medals than finishes, a flag byte other than 0 or 1, a best that is
// no number) mark the file as damaged: set aside, progress afresh. Possible values load.
TEST(CampaignData, ImpossibleProgressValuesAreDamage)
{
    const std::vector<uint8_t> good = playedProgress();
    // The fixture's campaign awards 5 x 30 kudos at most, and its story has two steps.
    ASSERT_EQ(withWord(good, kEarnedAt, 50), good);
    ASSERT_EQ(withWord(good, kSpentAt, 10), good);
    ASSERT_EQ(withWord(good, kStepAt, 2), good);
    ASSERT_EQ(withWord(good, kFirstChallengeAt + 4, 1), good);
    // The 9 bought bytes lie just before the trailing magic. The first of them is group 0 level 0,
    // bought above.
    const size_t boughtAt = good.size() - 4 - 9;
    ASSERT_EQ(good[boughtAt], 1);

    const size_t second = kFirstChallengeAt + kChallengeSize;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool possible;
    };
    std::vector<uint8_t> skipTwo = good, weaponFF = good, boughtSeven = good;
    skipTwo[kSkipAt] = 2;
    weaponFF[kWeaponsAt + 2] = 0xFF;
    // boughtAt + 4 is group 1 level 1.
    boughtSeven[boughtAt + 4] = 7;
    // Per the case labels, 1150 is the award plus one kudos chord. Kudos up to the award plus a
    // million chords load; one more does not. Counts up to a million load; 1000001 does not. The
    // far-off start value 1e12 is a possible best, while NaN and infinity are not.
    const Case cases[] = {
        {"kudos past the award and a million kudos chords", withWord(good, kEarnedAt, 1000000151u), false},
        {"kudos of a flipped high byte", withWord(good, kEarnedAt, 0xFF000032u), false},
        {"the campaign's whole award", withWord(good, kEarnedAt, 150), true},
        {"the award and one kudos chord", withWord(good, kEarnedAt, 1150), true},
        {"the award and a million kudos chords", withWord(good, kEarnedAt, 1000000150u), true},
        {"spent of a flipped high byte", withWord(good, kSpentAt, 0xFF00000Au), false},
        {"spent above earned, as after a reset", withWord(good, kSpentAt, 90), true},
        {"step past the story", withWord(good, kStepAt, 3), false},
        {"skip flag 2", skipTwo, false},
        {"weapon flag 255", weaponFF, false},
        {"bought flag 7", boughtSeven, false},
        {"starts past any play", withWord(good, kFirstChallengeAt, 1000001), false},
        {"a million starts", withWord(good, kFirstChallengeAt, 1000000), true},
        {"finishes past any play", withWord(good, second + 4, 0xFF000002u), false},
        {"more medals than finishes", withWord(good, kFirstChallengeAt + 12, 2), false},
        {"NaN best", withWord(good, kFirstChallengeAt + 8, floatBits(kNaN)), false},
        {"infinite best", withWord(good, second + 8, floatBits(-std::numeric_limits<float>::infinity())), false},
        {"far-off best", withWord(good, second + 8, floatBits(1.0e12f)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CampaignTree tree;
        writeBytes(CampaignData::progressPath("Damaged"), c.bytes);
        testsupport::LogCapture log;
        {
            auto p = openCampaign("Damaged");
            // Possible files load as written, so earned comes from the patched bytes. Impossible
            // ones start afresh at zero.
            EXPECT_EQ(p->pointsEarned, c.possible ? readWord(c.bytes, kEarnedAt) : 0u);
            EXPECT_EQ(p->getChallenge(0, 0)->gold, c.possible ? 1u : 0u);
            EXPECT_EQ(p->getChallenge(0, 1)->timesFinished, c.possible ? 2u : 0u);
        }
        const std::string aside = CampaignData::progressPath("Damaged") + ".bak";
        // A .bak copy appears only for refused files, and for those exactly one "Campaign progress
        // unusable" line is logged.
        EXPECT_EQ(fs::exists(aside), !c.possible);
        if (!c.possible) {
            EXPECT_EQ(readBytes(aside), c.bytes);
            EXPECT_EQ(log.count("Campaign progress unusable"), 1u);
        }
    }
}

// Every single-byte change of played progress either loads values the game can produce or is
// set aside whole.
TEST(CampaignData, FlippedBytesNeverLoadImpossibleValues)
{
    const std::vector<uint8_t> good = playedProgress();
    ASSERT_GT(good.size(), 200u);
    CampaignTree tree;
    const std::string file = CampaignData::progressPath("Damaged");
    size_t accepted = 0;
    for (size_t at = 0; at < good.size(); ++at) {
        // Three masks per byte: all bits, the top bit and the bottom bit. Each byte is tried with
        // each mask.
        for (uint8_t mask : {uint8_t{0xFF}, uint8_t{0x80}, uint8_t{0x01}}) {
            std::vector<uint8_t> bytes = good;
            bytes[at] ^= mask;
            // Removes the previous iteration's copy, so a .bak can only come from this load
            // refusing the file.
            fs::remove(file + ".bak");
            writeBytes(file, bytes);
            auto c = openCampaign("Damaged");
            if (fs::exists(file + ".bak"))
                continue;
            ++accepted;
            SCOPED_TRACE("byte " + std::to_string(at) + " mask " + std::to_string(mask));
            // The award, and the kudos chord pressed as often as anything can be counted.
            const uint64_t most = 150 + uint64_t{CampaignData::kKudosChordPoints} * PlayerProfile::kMaxPlayCount;
            EXPECT_LE(c->pointsEarned, most);
            EXPECT_LE(c->pointsSpent, most);
            EXPECT_LE(c->stepReached, 2u);
            for (uint32_t t = 0; t < c->getTierCount(); ++t) {
                for (uint32_t i = 0; i < c->getChallengeCount(t); ++i) {
                    const ChallengeDef& ch = *c->getChallenge(t, i);
                    EXPECT_LE(ch.timesStarted, 1000000u);
                    EXPECT_LE(ch.timesFinished, 1000000u);
                    // Medals never outnumber finishes in any accepted file.
                    EXPECT_LE(ch.gold + ch.silver + ch.bronze, ch.timesFinished);
                    EXPECT_TRUE(std::isfinite(ch.best));
                }
            }
        }
    }
    // At least some flips must be accepted, or the checks in the loop never ran.
    EXPECT_GT(accepted, 0u);
}

namespace {
// Everything the campaign holds, catalogue and progress, as text: two campaigns that read alike
// give the same.
std::string describeCampaign(const CampaignData& c, uint32_t languages)
{
    std::ostringstream out;
    // Hexfloat prints each float exactly, so two descriptions match only when every bit matches.
    out << std::hexfloat;
    const auto pairs = [&](const std::vector<LocalizedPair>& texts) {
        for (const LocalizedPair& p : texts)
            out << " [" << p.title << "|" << p.text << "]";
    };
    for (uint32_t w = 0; w < CampaignData::kWeaponCount; ++w) {
        out << "weapon " << c.getWeaponName(w + 1) << " " << c.getWeaponPrice(w) << " " << c.weaponUnlocked[w];
        for (uint32_t l = 0; l < languages; ++l)
            out << " [" << c.getShopItemText(4, w, l) << "]";
        out << "\n";
    }
    for (uint32_t t = 0; t < c.getTierCount(); ++t)
        for (uint32_t i = 0; i < c.getChallengeCount(t); ++i) {
            const ChallengeDef& d = *c.getChallenge(t, i);
            out << "challenge " << t << "." << i << " " << d.name << " " << d.hasIntroCutscene << d.introCutscene << " "
                << d.hasOutroCutscene << d.outroCutscene << " " << d.requiredStep << " " << d.grantedStep << " "
                << d.compareType << " " << d.resultIsTime << " " << d.goldThreshold << " " << d.goldPoints << " "
                << d.silverThreshold << " " << d.silverPoints << " " << d.bronzeThreshold << " " << d.bronzePoints
                << " " << d.requiredPoints << " | " << d.timesStarted << " " << d.timesFinished << " " << d.gold
                << " " << d.silver << " " << d.bronze << " " << d.best;
            pairs(d.texts);
            out << "\n";
        }
    for (uint32_t g = 0; g < CampaignData::kUpgradeGroups; ++g)
        for (uint32_t l = 0; l < CampaignData::kUpgradeLevels; ++l) {
            const UpgradeLevel& u = *c.getUpgrade(g, l);
            out << "upgrade " << g << "." << l << " " << u.price << " " << u.valueA << " " << u.valueB << " " << u.bought;
            pairs(u.texts);
            out << "\n";
        }
    for (uint32_t s = 0; s < c.getStepCount(); ++s) {
        const ProgressStep& step = *c.getStep(s);
        // kept is printed as a number through int.
        out << "step " << s << " " << int{step.kept} << " " << step.shopLocked;
        for (const std::string& name : step.names)
            out << " [" << name << "]";
        out << "\n";
    }
    // The progress totals close the description, so a change to the catalogue or to the progress
    // alters the text.
    out << "kudos " << c.pointsEarned << " " << c.pointsSpent << " step " << c.stepReached << " skip "
        << c.skipSeenStory << "\n";
    return out.str();
}
}  // namespace

// Whatever makes the reader refuse the catalogue, the shipped campaign stands in, exactly as the
// data builder writes it, and the player's progress made with it loads and stays as it was.
TEST(CampaignData, RefusedCatalogueGivesTheShippedCampaign)
{
    const std::vector<uint8_t> shipped = readBytes(testsupport::gameTreeDir() + "/Data/System/GCampA.TCD");
    // With no change requested, shippedCatalogueWith must reproduce the shipped file byte for
    // byte. This makes the cases built from it differ from the shipped table only where they say.
    ASSERT_EQ(testsupport::shippedCatalogueWith("", "", ""), shipped) << "the built table is the shipped source";
    const std::vector<uint8_t> fixture = catalogueBytes(FixtureCatalogue{}, 2);
    const auto withUpgradeFactor = [](float factor) {
        FixtureCatalogue f;
        f.firstUpgradeFactor = factor;
        return catalogueBytes(f, 2);
    };
    // Tier count: after magic, version, 5 prices, 5 names of 7 characters, 5 x 2 weapon texts.
    size_t tierCountAt = 8 + 5 * 4 + 5 * (4 + 7 * 4);
    for (int i = 0; i < 10; ++i)
        tierCountAt += 2 * 4 + 4 * 4 + 11 * 4;  // "W0/0" and "weapon text"
    ASSERT_EQ(withWord(fixture, tierCountAt, 2), fixture);

    // Keeps only the first size bytes of the shipped table.
    const auto cut = [&](size_t size) { return std::vector<uint8_t>(shipped.begin(), shipped.begin() + size); };
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        // As reported: one negative factor in the shipped table.
        {"shipped table, upgrade factor below 0", testsupport::shippedCatalogueWith("Upgrade_1_1", "ValueA", "-0.5")},
        {"shipped table, upgrade factor 1e6", testsupport::shippedCatalogueWith("Upgrade_3_2", "ValueB", "1e6")},
        {"shipped table, wrong magic", withWord(shipped, 0, CampaignData::kCatalogueMagic + 1)},
        {"shipped table cut to its header", cut(8)},
        {"shipped table cut in half", cut(shipped.size() / 2)},
        {"shipped table one byte short", cut(shipped.size() - 1)},
        {"empty", {}},
        {"missing", {}},
        {"huge tier count", withWord(fixture, tierCountAt, 0xFFFFFFFFu)},
        {"huge challenge count", withWord(fixture, tierCountAt + 4, 0x40000000u)},
        {"huge weapon name", withWord(fixture, 8 + 5 * 4, 0x7FFFFFFFu)},
        {"upgrade factor -FLT_MAX", withUpgradeFactor(-std::numeric_limits<float>::max())},
        {"upgrade factor NaN", withUpgradeFactor(kNaN)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        TempGameTree tree({"Data/System/GCampA.TCD"});
        ScopedWorkDir dir(tree.workDir());
        std::string played;
        {
            auto c = openCampaign("Keeper");
            ASSERT_TRUE(c->catalogueFault().empty());
            c->recordChallengeResult(0, 0, c->getChallenge(0, 0)->goldThreshold);
            c->recordChallengeResult(0, 1, c->getChallenge(0, 1)->bronzeThreshold);
            ASSERT_TRUE(c->buyUpgrade(0, 0));
            played = describeCampaign(*c, 2);
        }
        const std::vector<uint8_t> stored = readBytes(CampaignData::progressPath("Keeper"));
        // "missing" removes the catalogue. Every other case overwrites it with its bytes.
        if (std::string(what) == "missing")
            fs::remove(CampaignData::cataloguePath());
        else
            writeBytes(CampaignData::cataloguePath(), bytes);
        {
            testsupport::LogCapture log;
            auto c = openCampaign("Keeper");
            // The refused catalogue must leave a loaded campaign whose full description, catalogue
            // and progress, is what it was before.
            EXPECT_TRUE(c->catalogueLoaded());
            EXPECT_EQ(describeCampaign(*c, 2), played);
            // The fault names the catalogue path and says that the shipped campaign is in use.
            EXPECT_NE(c->catalogueFault().find(std::string(CampaignData::cataloguePath()) + "; shipped campaign in use"),
                      std::string::npos)
                << c->catalogueFault();
            // The fault is logged once, and nothing else is logged.
            EXPECT_EQ(log.count(c->catalogueFault()), 1u);
            EXPECT_EQ(log.lines().size(), 1u);
        }
        // The progress file is neither rewritten nor set aside.
        EXPECT_EQ(readBytes(CampaignData::progressPath("Keeper")), stored);
        EXPECT_FALSE(fs::exists(CampaignData::progressPath("Keeper") + ".bak"));
        // The stand-in campaign plays on: a result is booked and kept.
        {
            auto c = openCampaign("Keeper");
            EXPECT_TRUE(c->recordChallengeResult(0, 2, c->getChallenge(0, 2)->goldThreshold));
        }
        EXPECT_EQ(openCampaign("Keeper")->getChallenge(0, 2)->gold, 1u);
    }
}

// The stand-in has the texts of every language count the game reads its tables with; progress
// made with another catalogue is unusable with it, and is set aside whole as the progress rules do.
TEST(CampaignData, ShippedCampaignStandsInForEachLanguageCountAndKeepsForeignProgressAside)
{
    Ogre::ConfigFile src;
    src.load(testsupport::repoDataDir() + "/tables/GCampA.ini", "=", true);
    // Titles come quoted from the source table. The quotes are stripped and the text is converted
    // to CP1252, as the catalogue stores it.
    const auto title = [&](uint32_t language) {
        const std::string v = src.getSetting("Title_" + std::to_string(language), "Challenge_1_1");
        return platform::utf8ToCp1252(v.substr(1, v.size() - 2));
    };
    for (uint32_t languages : {0u, 1u, 2u}) {
        SCOPED_TRACE(languages);
        TempGameTree tree({"Bin/Game/resources.cfg"});
        ScopedWorkDir dir(tree.workDir());
        auto c = openCampaign("Mono", languages);
        ASSERT_TRUE(c->catalogueLoaded());
        EXPECT_FALSE(c->catalogueFault().empty());
        // At least one title language exists even when the count is 0. Shop texts exist only when
        // there is at least one language.
        for (uint32_t l = 0; l < std::max(languages, 1u); ++l)
            EXPECT_EQ(c->getChallengeTitle(0, 0, l), title(l));
        EXPECT_EQ(c->getShopItemText(4, 0, 0).empty(), languages == 0);
    }

    CampaignTree tree;
    const std::string file = CampaignData::progressPath("Pilot");
    {
        auto c = openCampaign();
        c->recordChallengeResult(0, 0, 300.0f);
    }
    const std::vector<uint8_t> players = readBytes(file);
    fs::remove(CampaignData::cataloguePath());
    {
        auto c = openCampaign();
        EXPECT_EQ(c->pointsEarned, 0u);
    }
    EXPECT_EQ(readBytes(file + ".bak"), players);
}

TEST(CampaignData, RefusedProfileNameTouchesNoFile)
{
    CampaignTree tree;
    // Covers an empty name and names with path separators. The catalogue still loads and the
    // result is booked in memory, but saving is refused.
    for (const char* name : {"", "../Escape", "a/b"}) {
        auto c = openCampaign(name);
        EXPECT_TRUE(c->catalogueLoaded());
        c->recordChallengeResult(0, 0, 300.0f);
        EXPECT_FALSE(c->saveProgress());
    }
    // The saves directory relative to the work directory stays empty, and no file lands outside
    // it.
    EXPECT_TRUE(fs::is_empty("../../Saves"));
    EXPECT_FALSE(fs::exists("../../Escape_Chall.DAT"));
}

TEST(CampaignData, NoLanguagesStillReadsOneTextPerChallengeAndStep)
{
    // With zero languages, challenges and steps still carry one text each, read at language 0.
    CampaignTree tree(catalogueBytes(FixtureCatalogue{}, 0));
    auto c = openCampaign("Mono", 0);
    ASSERT_TRUE(c->catalogueLoaded());
    EXPECT_EQ(c->getChallengeTitle(0, 1, 0), "Time title 0");
    EXPECT_EQ(c->getStepName(1, 0, 0), "step0/0");
    EXPECT_EQ(c->getShopItemText(1, 0, 0), "");  // shop texts exist per language only
}

TEST(CampaignData, ACatalogueChangeAndItsRevertKeepEverySetAsideCopy)
{
    // Drops "Story", the last challenge of tier 1, so progress made with the full catalogue no
    // longer fits.
    FixtureCatalogue oneFewer;
    oneFewer.tiers.back().pop_back();
    const std::vector<uint8_t> original = catalogueBytes(FixtureCatalogue{}, 2);
    CampaignTree tree(original);
    const std::string file = CampaignData::progressPath("Pilot");
    {
        auto c = openCampaign();
        c->recordChallengeResult(0, 0, 300.0f);
    }
    const std::vector<uint8_t> players = readBytes(file);

    // The smaller catalogue refuses the progress. It goes to .bak and a fresh file replaces it.
    writeBytes(CampaignData::cataloguePath(), catalogueBytes(oneFewer, 2));
    { auto c = openCampaign(); }
    const std::vector<uint8_t> fresh = readBytes(file);
    EXPECT_EQ(readBytes(file + ".bak"), players);
    // Restoring the catalogue refuses the fresh file in turn. That file goes to .bak2, so the
    // first copy in .bak survives.
    writeBytes(CampaignData::cataloguePath(), original);
    {
        auto c = openCampaign();
        EXPECT_EQ(c->getChallenge(0, 0)->gold, 0u);
    }
    EXPECT_EQ(readBytes(file + ".bak"), players);
    EXPECT_EQ(readBytes(file + ".bak2"), fresh);
    EXPECT_FALSE(fs::exists(file + ".bak3"));

    // Moving the first copy back restores the played progress, which fits the restored catalogue:
    // gold once and 30 kudos.
    fs::rename(file + ".bak", file);
    auto back = openCampaign();
    EXPECT_EQ(back->getChallenge(0, 0)->gold, 1u);
    EXPECT_EQ(back->pointsEarned, 30u);
}
