// Seeded tries of a beginner at the campaign's challenges, by default at those a beginner found
// hardest: 2-1 Hot Metal, 2-4 Meltdown and 3-3 Last Light. The player is the whole-campaign test's
// (testsupport::playBeginnerTry): it sees only the window (the sight player with a beginner's
// hands: at most 8 decisions a second, each on a view a quarter of a second old, the pointer
// anywhere on its target) and plays each challenge from its mission info, once per seed, at 60
// and at 15 frames a second, from a new profile in the game's 800 x 600 shape; a try after the
// first comes from the end panel's Retry (the challenge held a medal before, so that no ending
// plays between the tries). Seed k seeds the beginner's hands and, unless --game-seed fixes it,
// the game (VANTOREL_SEED), the same in every run. It prints one row per try
// (challenge, rate, seed, game seed, result, medal) and one summary line:
//   beginner tries: 2-1 60 fps 4/5 15 fps 5/5; 2-4 60 fps 5/5 15 fps 4/5; 3-3 60 fps 4/5 15 fps 4/5;
//   every challenge at 4 of 5
// The exit status is 1 when a try did not reach its end panel or, over 5 seeds or more, when a
// challenge took a medal (bronze or better) in fewer than four tries of five at either rate; 2 on
// bad arguments. Fewer seeds check only that every try ends (the medal bar is not applied).
// It needs a display (run it under xvfb-run without one).
//   beginner_tries_bench [--seeds N] [--rate FPS] [--challenge T-C] [--game-seed G] [--tree GAME_TREE]
// --rate and --challenge narrow the run to one rate (60 or 15) or to the challenges named (given
// once or more, any challenge of the campaign, tier and challenge from 1); --game-seed plays
// every try on the game seed G (the whole-campaign test's, say), with the hands still seeded 1
// to N.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_EndPlayMenu.h"
#include "support/BeginnerTry.h"
#include "support/CampaignWalker.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/SightPlayer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Medals a challenge must take in each five tries.
constexpr int kMedalsOfFive = 4;

struct Challenge {
    uint32_t tier, index;  // 0-based
    std::string label;
};
const Challenge kHardest[] = {{1, 0, "2-1"}, {1, 3, "2-4"}, {2, 2, "3-3"}};
constexpr int kRates[] = {60, 15};

// "T-C", tier and challenge from 1.
bool parseChallenge(const char* label, Challenge& out)
{
    unsigned tier = 0, index = 0;
    char end = 0;
    if (std::sscanf(label, "%u-%u%c", &tier, &index, &end) != 2 || tier < 1 || index < 1 || tier > 99 || index > 99)
        return false;
    out = {tier - 1, index - 1, std::to_string(tier) + "-" + std::to_string(index)};
    return true;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: beginner_tries_bench [--seeds N] [--rate 60|15] [--challenge T-C]... "
                 "[--game-seed G] [--tree GAME_TREE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    long seeds = 5;
    std::vector<int> rates(std::begin(kRates), std::end(kRates));
    std::vector<Challenge> challenges(std::begin(kHardest), std::end(kHardest));
    bool gameSeedGiven = false;
    uint32_t gameSeed = 0;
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
            Challenge named;
            if (!parseChallenge(argv[++i], named))
                return usage();
            if (!chosen)
                challenges.clear();
            chosen = true;
            challenges.push_back(named);
        } else if (!std::strcmp(argv[i], "--game-seed") && i + 1 < argc) {
            const char* text = argv[++i];
            const unsigned long long value = std::strtoull(text, &end, 10);
            if (errno || *end || !std::isdigit(static_cast<unsigned char>(*text)) || value > 0xffffffffull)
                return usage();
            gameSeed = static_cast<uint32_t>(value);
            gameSeedGiven = true;
        } else if (!std::strcmp(argv[i], "--tree") && i + 1 < argc) {
            tree = argv[++i];
        } else {
            return usage();
        }
    }
    if (!testsupport::readyToPlayThroughAWindow("beginner_tries_bench", tree))
        return 2;

    int status = 0;
    std::printf("%-22s %4s %5s %10s %8s %-8s %s\n", "challenge", "fps", "seed", "game seed", "result", "medal", "end");
    // Seed k's game, unless one game seed is given; set before each play starts.
    const auto gameSeedOf = [&](long seed) { return gameSeedGiven ? gameSeed : static_cast<uint32_t>(seed); };
    testsupport::GameSeed seedOfGame(gameSeedOf(1));
    std::string summary;
    bool allMet = true;
    for (const Challenge& c : challenges) {
        summary += summary.empty() ? "" : "; ";
        summary += c.label;
        for (const int rate : rates) {
            const float frameTime = 1.0f / static_cast<float>(rate);
            testsupport::HarnessOptions options = testsupport::sightPlayWindow(frameTime);
            testsupport::playTreeData(options, tree);
            testsupport::GameHarness game(options);
            int medals = 0;
            std::string title = c.label;
            GS_PlayOnly* play = nullptr;
            if (game.enterMainMenu("Pilot") && testsupport::openWholeCampaign(game)) {
                CampaignData* campaign = game.session()->campaign;
                if (c.tier >= campaign->getTierCount() || c.index >= campaign->getChallengeCount(c.tier)) {
                    std::fprintf(stderr, "beginner_tries_bench: the campaign has no challenge %s\n", c.label.c_str());
                    return 2;
                }
                title += std::string(" ") + campaign->getChallengeTitle(c.tier, c.index, 0);
                // The ending of a first medal plays on Retry; a bronze held before keeps the tries
                // back to back (Last Light's ending ends in the credits and the title menu).
                if (ChallengeDef* def = campaign->getChallenge(c.tier, c.index))
                    def->bronze = std::max(def->bronze, 1u);
                seedOfGame.set(gameSeedOf(1));
                play = testsupport::playChallenge(game, c.tier, c.index);
            }
            for (long seed = 1; seed <= seeds; ++seed) {
                if (!play) {
                    std::printf("%-22s %4d %5ld %10u %8s %-8s %s\n", title.c_str(), rate, seed, gameSeedOf(seed), "-",
                                "-", "no play from the mission info");
                    status = 1;
                    break;
                }
                // With VANTOREL_SHOT_DIR set, what the window showed every half minute is kept there
                // as beginner_<challenge>_<rate>_<seed>_<second>.png.
                const std::string shots =
                    "beginner_" + c.label + "_" + std::to_string(rate) + "_" + std::to_string(seed) + "_";
                int nextShot = 0;
                const auto keepShots = [&](float seconds) {
                    if (std::getenv("VANTOREL_SHOT_DIR") && seconds >= static_cast<float>(nextShot) &&
                        game.lastFrameDrawn()) {
                        testsupport::keepShot(game.screenshot(), shots + std::to_string(nextShot));
                        nextShot += 30;
                    }
                };
                const testsupport::BeginnerTry t =
                    testsupport::playBeginnerTry(game, play, frameTime, static_cast<uint32_t>(seed), keepShots);
                medals += t.medal.empty() ? 0 : 1;
                std::printf("%-22s %4d %5ld %10u %8.*f %-8s %s (%.0f s)\n", title.c_str(), rate, seed,
                            gameSeedOf(seed), t.resultIsTime ? 1 : 0, t.result, t.medal.empty() ? "none" : t.medal.c_str(),
                            !t.ended ? "no end panel" : t.cleared ? "cleared" : "lost", t.seconds);
                std::fflush(stdout);
                if (!t.ended) {
                    status = 1;
                    break;
                }
                if (seed < seeds) {
                    seedOfGame.set(gameSeedOf(seed + 1));
                    play = testsupport::nextPlayFromEndPanel(game, play->endMenu->retryButton(), frameTime);
                }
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
