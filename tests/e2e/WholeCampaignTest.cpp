// The whole challenge campaign as a player plays it from a new profile, by keys and the mouse only:
// each challenge in the order the challenge list offers it, played by the sight player with a
// beginner's hands (a few decisions a second, on what it saw a moment before, a saucer seen only
// where its body shows in the picture, the pointer anywhere on what shows) and retried with Retry until it wins a medal, five tries at most. Every play
// runs on one fixed game seed, and each try's hands on their own seed, so each run plays the same
// campaign.
// After a medal the player moves on: with Continue when it has nothing to buy and already drives
// its best weapon, else through the challenge list, where it shops in the garage (the dearest
// affordable weapon better than its own, then upgrades, lowest level first) and chooses its best
// weapon in the weapon box. When the next challenge wants more kudos than it has, it goes back to
// the earliest challenge without gold that has tries left, for a better medal. Films are looked
// at and skipped, dialog scenes and paged text read with Return, the credits sped through with
// Return held. The plays run in the sight player's small window; for the challenge list and the
// garage the player makes the window the game's own 800 x 600.
//
// It must win a medal in every challenge, meet every intro and outro the campaign names, see the
// last outro and the credits on screen, and come back to the title menu.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_EndPlayMenu.h"
#include "support/BeginnerTry.h"
#include "support/CampaignWalker.h"
#include "support/GameHarness.h"
#include "support/SightPlayer.h"

#include <OgreRenderWindow.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace whole_campaign {

using testsupport::CampaignWalker;
using testsupport::GameHarness;

namespace {

constexpr int kMaxTries = 5;
// The game's seed for every play of the campaign (VANTOREL_SEED): each run plays the same games.
// Not a beginner's luckiest: it was chosen for a result near the middle of Colour Furnace's over
// ten seeds at both rates, and `beginner_tries_bench --game-seed 8 --challenge T-C` shows its
// medals in each challenge over ten hands.
constexpr uint32_t kGameSeed = 8;
// The plays run in the sight player's small window, cheap to draw; for the challenge list and the
// garage, which a window that small cuts off, the player makes it the game's own 800 x 600.
constexpr unsigned kMenuWidth = 800, kMenuHeight = 600;

using Try = testsupport::BeginnerTry;

struct ChallengeLog {
    uint32_t tier = 0, challenge = 0;
    std::string title;
    std::vector<Try> tries;
    std::vector<testsupport::Purchase> boughtAfter;
    std::string movedOn;  // how the player left it after its medal: "Continue" or "the list"
    std::string best() const
    {
        const char* order[] = {"gold", "silver", "bronze"};
        for (const char* m : order)
            if (std::any_of(tries.begin(), tries.end(), [&](const Try& t) { return t.medal == m; }))
                return m;
        return "none";
    }
};

std::string describe(const std::deque<ChallengeLog>& log)
{
    std::ostringstream out;
    for (const ChallengeLog& c : log) {
        out << "  " << c.tier + 1 << "-" << c.challenge + 1 << " " << c.title << ":";
        for (const Try& t : c.tries) {
            out << " [" << (t.medal.empty() ? (t.cleared ? "cleared" : t.ended ? "lost" : "no end") : t.medal);
            if (t.cleared)
                out << " " << (t.resultIsTime ? "time " : "score ") << t.result;
            out << ", " << static_cast<int>(t.seconds) << " s]";
        }
        if (!c.movedOn.empty())
            out << " -> " << c.movedOn;
        if (!c.boughtAfter.empty()) {
            out << " then bought";
            for (const testsupport::Purchase& p : c.boughtAfter)
                out << " " << p.item << " (" << p.price << ")";
        }
        out << "\n";
    }
    return out.str();
}

struct CampaignRun {
    std::deque<ChallengeLog> log;
    std::vector<testsupport::StoryScene> story;
    bool finished = false;    // the last challenge won
    bool backInMenu = false;  // the title menu after the credits
    std::vector<std::string> wantedScenes;  // every intro and outro the campaign names, in order
    std::string stopped;      // why the run stopped early
    std::vector<std::string> withoutMedal;  // challenges that hold no medal at the end
    bool lastStepReached = false;           // the story's last step
};

class CampaignPlayer {
public:
    CampaignPlayer(GameHarness& game, float frameTime, const std::string& name)
        : game_(game), dt_(frameTime), name_(name), walker_(game, frameTime),
          playWidth_(game.window()->getWidth()), playHeight_(game.window()->getHeight())
    {
    }

    CampaignRun run()
    {
        CampaignRun out;
        out.finished = playAll(out);
        // The title menu lets the campaign go: its state is read before.
        if (CampaignData* c = campaign()) {
            for (uint32_t tier = 0; tier < c->getTierCount(); ++tier)
                for (uint32_t index = 0; index < c->getChallengeCount(tier); ++index) {
                    const ChallengeStatus s = c->getChallengeStatus(tier, index);
                    if (s != ChallengeStatus::Bronze && s != ChallengeStatus::Silver && s != ChallengeStatus::Gold)
                        out.withoutMedal.push_back(std::to_string(tier + 1) + "-" + std::to_string(index + 1));
                }
            out.lastStepReached = c->stepReached == c->getStepCount();
        }
        if (out.finished)
            out.backInMenu = walker_.passStoryToMenu();
        out.log = log_;
        out.story = walker_.story();
        return out;
    }

private:
    CampaignData* campaign() const { return game_.session()->campaign; }

    ChallengeLog& logOf(uint32_t tier, uint32_t index)
    {
        for (ChallengeLog& c : log_)
            if (c.tier == tier && c.challenge == index)
                return c;
        ChallengeLog& c = log_.emplace_back();
        c.tier = tier;
        c.challenge = index;
        c.title = campaign()->getChallengeTitle(tier, index, 0);
        return c;
    }

    int triesLeft(uint32_t tier, uint32_t index)
    {
        return kMaxTries - static_cast<int>(logOf(tier, index).tries.size());
    }

    bool open(uint32_t tier, uint32_t index) const
    {
        const ChallengeStatus s = campaign()->getChallengeStatus(tier, index);
        return s != ChallengeStatus::PointsLocked && s != ChallengeStatus::StoryLocked;
    }

    // Tries from the Playing phase on until one adds kudos (a first medal or a better one) or the
    // tries run out; the play's end panel is left showing.
    bool playForKudos(GS_PlayOnly*& play, uint32_t tier, uint32_t index, std::string& why)
    {
        for (;;) {
            ChallengeLog& c = logOf(tier, index);
            if (!walker_.resizeWindow(playWidth_, playHeight_)) {
                why = "the window did not take the play's size";
                return false;
            }
            const std::string shot = name_ + "_" + std::to_string(tier + 1) + "-" + std::to_string(index + 1) + "_" +
                                     std::to_string(c.tries.size() + 1);
            // Each try its own hands, the same from run to run.
            const uint32_t seed = (tier + 1) * 1000 + (index + 1) * 10 + static_cast<uint32_t>(c.tries.size()) + 1;
            c.tries.push_back(testsupport::playBeginnerTry(game_, play, dt_, seed));
            const Try& t = c.tries.back();
            testsupport::keepShot(game_.screenshot(), shot);
            std::cout << name_ << " " << tier + 1 << "-" << index + 1 << " try " << c.tries.size() << ": "
                      << (t.medal.empty() ? (t.cleared ? "cleared" : "lost") : t.medal) << " " << t.result << " ("
                      << static_cast<int>(t.seconds) << " s of play)" << std::endl;
            if (!t.ended) {
                why = c.title + ": the end panel did not come";
                return false;
            }
            if (t.kudos > 0)
                return true;
            if (triesLeft(tier, index) <= 0) {
                why = c.title + ": no medal in " + std::to_string(kMaxTries) + " tries";
                return false;
            }
            if (!walker_.clickEndButton(play, CampaignWalker::kRetry) || !(play = walker_.passStoryToPlay())) {
                why = c.title + ": Retry led to no new play";
                return false;
            }
        }
    }

    // From the challenge list: shopping, then kudos hunts while `tier`-`index` is locked for its
    // kudos, then its start. Null with `why` when the player could not get there.
    GS_PlayOnly* startFromList(uint32_t tier, uint32_t index, ChallengeLog* previous, std::string& why)
    {
        for (;;) {
            std::string refused;
            std::vector<testsupport::Purchase> bought = walker_.spendKudos(&refused);
            if (previous)
                previous->boughtAfter.insert(previous->boughtAfter.end(), bought.begin(), bought.end());
            if (!refused.empty()) {
                why = "the garage refused " + refused;
                return nullptr;
            }
            if (open(tier, index))
                break;
            if (campaign()->getChallengeStatus(tier, index) == ChallengeStatus::StoryLocked) {
                why = campaign()->getChallengeTitle(tier, index, 0) + " is still locked by the story";
                return nullptr;
            }
            // Locked for kudos: back to the earliest challenge without gold with tries left.
            bool hunted = false;
            for (ChallengeLog& c : log_) {
                if (c.best() == "gold" || triesLeft(c.tier, c.challenge) <= 0 || !open(c.tier, c.challenge))
                    continue;
                GS_PlayOnly* play = walker_.startChallenge(c.tier, c.challenge);
                if (!play) {
                    why = "could not start " + c.title + " again from the list";
                    return nullptr;
                }
                const bool better = playForKudos(play, c.tier, c.challenge, why);
                if (!better && triesLeft(c.tier, c.challenge) > 0)
                    return nullptr;
                if (!walker_.resizeWindow(kMenuWidth, kMenuHeight) ||
                    !walker_.clickEndButton(play, CampaignWalker::kQuit) || !walker_.passStoryToList()) {
                    why = "Quit after " + c.title + " led to no challenge list";
                    return nullptr;
                }
                previous = &c;
                hunted = true;
                why.clear();
                break;
            }
            if (!hunted) {
                why = campaign()->getChallengeTitle(tier, index, 0) + " wants " +
                      std::to_string(campaign()->getChallenge(tier, index)->requiredPoints) + " kudos, " +
                      std::to_string(campaign()->pointsEarned) + " earned, and no challenge without gold has tries left";
                return nullptr;
            }
        }
        GS_PlayOnly* play = walker_.startChallenge(tier, index);
        if (!play)
            why = "could not start " + campaign()->getChallengeTitle(tier, index, 0) + " from the list";
        return play;
    }

    bool playAll(CampaignRun& out)
    {
        if (!game_.enterMainMenu("Pilot") || !walker_.resizeWindow(kMenuWidth, kMenuHeight) ||
            !walker_.openChallengeList()) {
            out.stopped = "the challenge list did not come";
            return false;
        }
        CampaignData* c = campaign();
        std::vector<std::pair<uint32_t, uint32_t>> order;
        for (uint32_t tier = 0; tier < c->getTierCount(); ++tier)
            for (uint32_t index = 0; index < c->getChallengeCount(tier); ++index) {
                order.emplace_back(tier, index);
                const ChallengeDef* def = c->getChallenge(tier, index);
                if (def->hasIntroCutscene)
                    out.wantedScenes.push_back(def->introCutscene);
                if (def->hasOutroCutscene)
                    out.wantedScenes.push_back(def->outroCutscene);
            }
        GS_PlayOnly* play = startFromList(order[0].first, order[0].second, nullptr, out.stopped);
        for (size_t i = 0; play && i < order.size(); ++i) {
            const auto [tier, index] = order[i];
            if (!playForKudos(play, tier, index, out.stopped))
                return false;
            if (i + 1 == order.size()) {
                // The last: Quit brings its outro, the credits, the title menu.
                return walker_.clickEndButton(play, CampaignWalker::kQuit);
            }
            const auto [nextTier, nextIndex] = order[i + 1];
            const bool onward = open(nextTier, nextIndex) && !walker_.wouldBuy() &&
                                game_.session()->selectedWeapon == walker_.bestOwnedWeapon();
            if (onward && walker_.clickEndButton(play, CampaignWalker::kContinue)) {
                logOf(tier, index).movedOn = "Continue";
                play = walker_.passStoryToPlay();
                if (!play)
                    out.stopped = "Continue after " + logOf(tier, index).title + " led to no play";
                continue;
            }
            logOf(tier, index).movedOn = "the list";
            if (!walker_.resizeWindow(kMenuWidth, kMenuHeight) ||
                !walker_.clickEndButton(play, CampaignWalker::kQuit) || !walker_.passStoryToList()) {
                out.stopped = "Quit after " + logOf(tier, index).title + " led to no challenge list";
                return false;
            }
            play = startFromList(nextTier, nextIndex, &logOf(tier, index), out.stopped);
        }
        return false;
    }

    GameHarness& game_;
    float dt_;
    std::string name_;
    CampaignWalker walker_;
    std::deque<ChallengeLog> log_;  // references to its entries stay good as it grows
    unsigned playWidth_, playHeight_;
};

void playTheWholeCampaign(float frameTime, const std::string& name)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const auto started = std::chrono::steady_clock::now();
    const testsupport::GameSeed seed(kGameSeed);
    GameHarness game(testsupport::sightPlayWindow(frameTime));
    CampaignRun run = CampaignPlayer(game, frameTime, name).run();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const std::string tries = describe(run.log);
    std::ostringstream story;
    for (const testsupport::StoryScene& s : run.story) {
        story << " " << s.name << "(";
        for (size_t i = 0; i < s.entries.size(); ++i)
            story << (i ? "," : "") << s.entries[i];
        story << (s.seen ? ")" : ", never shown)");
    }
    std::cout << name << ": " << took << " s, game seed " << kGameSeed << "\n" << tries << "story:" << story.str() << "\n";
    ::testing::Test::RecordProperty("tries", tries);
    ::testing::Test::RecordProperty("seconds", std::to_string(static_cast<int>(took)));

    EXPECT_TRUE(run.stopped.empty()) << run.stopped;
    EXPECT_TRUE(run.finished) << "the campaign was not finished:\n" << tries;
    EXPECT_TRUE(run.withoutMedal.empty()) << "no medal in " << ::testing::PrintToString(run.withoutMedal);
    EXPECT_TRUE(run.lastStepReached) << "the story's last step was not reached";
    if (!run.finished)
        return;

    // Every named intro and outro met, in the campaign's order of first meetings, each shown.
    std::vector<std::string> met;
    for (const testsupport::StoryScene& s : run.story) {
        if (s.name != "credits" && std::find(met.begin(), met.end(), s.name) == met.end())
            met.push_back(s.name);
        EXPECT_TRUE(s.seen) << s.name << " showed nothing but black";
    }
    EXPECT_EQ(met, run.wantedScenes);
    // Among them a film, dialog scenes and paged text.
    for (const char* kind : {"film", "dialog", "novel"})
        EXPECT_TRUE(std::any_of(run.story.begin(), run.story.end(),
                                [&](const testsupport::StoryScene& s) {
                                    return std::find(s.entries.begin(), s.entries.end(), kind) != s.entries.end();
                                }))
            << "no " << kind << " was met";
    // The last outro, whole, then the credits, then the title menu.
    ASSERT_GE(run.story.size(), 2u);
    const testsupport::StoryScene& outro = run.story[run.story.size() - 2];
    EXPECT_EQ(outro.name, run.wantedScenes.empty() ? std::string() : run.wantedScenes.back());
    EXPECT_EQ(outro.entries.size(), outro.entryCount) << "the last outro did not play its every scene";
    EXPECT_EQ(run.story.back().name, "credits");
    EXPECT_TRUE(run.backInMenu) << "the credits did not lead back to the title menu";
}

}  // namespace

TEST(WholeCampaign, ABeginnerWinsEveryChallengeAndSeesTheStoryToTheCreditsAtSixtyFramesASecond)
{
    playTheWholeCampaign(1.0f / 60.0f, "campaign60");
}

TEST(WholeCampaign, ABeginnerWinsEveryChallengeAndSeesTheStoryToTheCreditsAtFifteenFramesASecond)
{
    playTheWholeCampaign(1.0f / 15.0f, "campaign15");
}

}  // namespace whole_campaign
