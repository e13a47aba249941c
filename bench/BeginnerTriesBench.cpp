// Seeded tries of a beginner at the challenges a beginner found hardest: 2-1 Hot Metal, 2-4
// Meltdown and 3-3 Last Light. The player sees only the window (the sight player with a beginner's hands: at
// most 8 decisions a second, each on a view a quarter of a second old, the pointer anywhere on
// its target) and plays each challenge from its mission info, once per seed, at 60 and at 15
// frames a second, from a new profile in the game's 800 x 600 shape; a try after the first comes
// from the end panel's Retry (the challenge held a medal before, so that no ending plays between
// the tries). It prints one row per try (challenge, rate, seed, result, medal) and
// one summary line:
//   beginner tries: 2-1 60 fps 4/5 15 fps 5/5; 2-4 60 fps 5/5 15 fps 4/5; 3-3 60 fps 4/5 15 fps 4/5;
//   every challenge at 4 of 5
// The exit status is 1 when a try did not reach its end panel or, over 5 seeds or more, when a
// challenge took a medal (bronze or better) in fewer than four tries of five at either rate; 2 on
// bad arguments. Fewer seeds check only that every try ends (the medal bar is not applied).
// It needs a display (run it under xvfb-run without one).
//   beginner_tries_bench [--seeds N] [--rate FPS] [--challenge T-C] [--tree GAME_TREE]
// --rate and --challenge narrow the run to one rate (60 or 15) or to the challenges named (given
// once or more).
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_EndPlayMenu.h"
#include "support/CampaignWalker.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/SightPlayer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The tier-one newcomer's approach distances: 10 units to a target, 25 to the middle.
constexpr float kTargetNear = 10.0f, kHomeNear = 25.0f;
// Longer than any challenge's clock.
constexpr float kLongestPlay = 600.0f;
// Medals a challenge must take in each five tries.
constexpr int kMedalsOfFive = 4;

struct Challenge {
    uint32_t tier, index;  // 0-based
    const char* label;
};
constexpr Challenge kChallenges[] = {{1, 0, "2-1"}, {1, 3, "2-4"}, {2, 2, "3-3"}};
constexpr int kRates[] = {60, 15};

struct Try {
    bool ended = false;  // the end panel came, faded in
    bool cleared = false;
    float result = 0.0f;
    float seconds = 0.0f;
    std::string medal;  // "gold", "silver", "bronze" or ""
};

// One try from the Playing phase to the end panel shown and faded in. With VANTOREL_SHOT_DIR set,
// what the window showed every half minute is kept there as <shots>_<second>.png.
Try playOnce(testsupport::GameHarness& game, GS_PlayOnly* play, float frameTime, uint32_t seed,
             const std::string& shots)
{
    const bool keepShots = std::getenv("VANTOREL_SHOT_DIR") != nullptr;
    int nextShot = 0;
    Try t;
    CampaignData* campaign = game.session()->campaign;
    const uint32_t tier = game.session()->selectedTier, index = game.session()->selectedChallenge;
    const ChallengeDef before = *campaign->getChallenge(tier, index);
    testsupport::SightPlayer player(game, play, frameTime, kTargetNear, kHomeNear);
    testsupport::BeginnerHands hands;
    hands.seed = seed;
    player.useBeginnerHands(hands);
    while (play->playData->playPhase == PLAYPHASE_PLAYING && t.seconds < kLongestPlay) {
        if (keepShots && t.seconds >= static_cast<float>(nextShot) && game.lastFrameDrawn()) {
            testsupport::keepShot(game.screenshot(), shots + "_" + std::to_string(nextShot));
            nextShot += 30;
        }
        player.decide();
        if (!game.frame())
            break;
        t.seconds += frameTime;
    }
    player.letGo();
    t.cleared = play->playData->playPhase == PLAYPHASE_CLEARED;
    t.ended = game.runUntil([&] { return play->endStage == 3; }, static_cast<int>(30.0f / frameTime)) &&
              game.runUntil([&] { return play->endMenu->fadeTime == 0.0f; }, static_cast<int>(3.0f / frameTime));
    t.result = play->playData->resultValue;
    t.medal = testsupport::medalWon(before, *campaign->getChallenge(tier, index));
    return t;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: beginner_tries_bench [--seeds N] [--rate 60|15] [--challenge 2-1|2-4|3-3]... "
                 "[--tree GAME_TREE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    long seeds = 5;
    std::vector<int> rates(std::begin(kRates), std::end(kRates));
    std::vector<Challenge> challenges(std::begin(kChallenges), std::end(kChallenges));
    bool chosen = false;
    std::string tree;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        errno = 0;
        if (!std::strcmp(argv[i], "--seeds") && i + 1 < argc) {
            seeds = std::strtol(argv[++i], &end, 10);
            if (errno || *end || seeds < 1 || seeds > 1000)
                return usage();
        } else if (!std::strcmp(argv[i], "--rate") && i + 1 < argc) {
            const long rate = std::strtol(argv[++i], &end, 10);
            if (errno || *end || (rate != 60 && rate != 15))
                return usage();
            rates = {static_cast<int>(rate)};
        } else if (!std::strcmp(argv[i], "--challenge") && i + 1 < argc) {
            const char* label = argv[++i];
            const Challenge* named = nullptr;
            for (const Challenge& c : kChallenges)
                if (!std::strcmp(c.label, label))
                    named = &c;
            if (!named)
                return usage();
            if (!chosen)
                challenges.clear();
            chosen = true;
            challenges.push_back(*named);
        } else if (!std::strcmp(argv[i], "--tree") && i + 1 < argc) {
            tree = argv[++i];
        } else {
            return usage();
        }
    }
    if (!tree.empty()) {
        if (!std::filesystem::is_directory(tree + "/Data/GamePlay")) {
            std::fprintf(stderr, "beginner_tries_bench: no game tree at %s\n", tree.c_str());
            return 2;
        }
        tree = std::filesystem::absolute(tree).string();
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "beginner_tries_bench: no display (run it under xvfb-run)\n");
        return 2;
    }
    ::setenv("ALSOFT_DRIVERS", "null", 0);

    int status = 0;
    std::printf("%-16s %4s %5s %8s %-8s %s\n", "challenge", "fps", "seed", "result", "medal", "end");
    std::string summary;
    bool allMet = true;
    for (const Challenge& c : challenges) {
        summary += summary.empty() ? "" : "; ";
        summary += c.label;
        for (const int rate : rates) {
            const float frameTime = 1.0f / static_cast<float>(rate);
            testsupport::HarnessOptions options = testsupport::sightPlayWindow(frameTime);
            if (!tree.empty())
                // The copy plays the given tree's data: its rules, tables and maps.
                options.prepareTree = [tree](const std::string& workDir) {
                    std::filesystem::copy(tree + "/Data", workDir + "/../../Data",
                                          std::filesystem::copy_options::recursive |
                                              std::filesystem::copy_options::overwrite_existing);
                };
            testsupport::GameHarness game(options);
            int medals = 0;
            std::string title = c.label;
            GS_PlayOnly* play = nullptr;
            if (game.enterMainMenu("Pilot") && testsupport::openWholeCampaign(game)) {
                CampaignData* campaign = game.session()->campaign;
                title += std::string(" ") + campaign->getChallengeTitle(c.tier, c.index, 0);
                // The ending of a first medal plays on Retry; a bronze held before keeps the tries
                // back to back (Last Light's ending ends in the credits and the title menu).
                if (ChallengeDef* def = campaign->getChallenge(c.tier, c.index))
                    def->bronze = std::max(def->bronze, 1u);
                play = testsupport::playChallenge(game, c.tier, c.index);
            }
            for (long seed = 1; seed <= seeds; ++seed) {
                if (!play) {
                    std::printf("%-16s %4d %5ld %8s %-8s %s\n", title.c_str(), rate, seed, "-", "-",
                                "no play from the mission info");
                    status = 1;
                    break;
                }
                const Try t = playOnce(game, play, frameTime, static_cast<uint32_t>(seed),
                                       std::string("beginner_") + c.label + "_" + std::to_string(rate) + "_" +
                                           std::to_string(seed));
                medals += t.medal.empty() ? 0 : 1;
                std::printf("%-16s %4d %5ld %8.0f %-8s %s (%.0f s)\n", title.c_str(), rate, seed, t.result,
                            t.medal.empty() ? "none" : t.medal.c_str(),
                            !t.ended ? "no end panel" : t.cleared ? "cleared" : "lost", t.seconds);
                std::fflush(stdout);
                if (!t.ended) {
                    status = 1;
                    break;
                }
                if (seed < seeds)
                    play = testsupport::nextPlayFromEndPanel(game, play->endMenu->retryButton(), frameTime);
            }
            summary += " " + std::to_string(rate) + " fps " + std::to_string(medals) + "/" + std::to_string(seeds);
            // Four of five, or the same share of more.
            if (seeds >= 5 && medals * 5 < kMedalsOfFive * seeds)
                allMet = false;
        }
    }
    if (seeds < 5)
        summary += ": medal bar not applied under 5 seeds";
    else
        summary += allMet ? ": every challenge at 4 of 5 or better" : ": a challenge below 4 of 5";
    std::printf("beginner tries: %s\n", summary.c_str());
    if (!allMet)
        status = 1;
    return status;
}
