// Seeded tries of a beginner at the campaign's challenges, by default at those a beginner found
// hardest: 2-1 Hot Metal, 2-4 Meltdown and 3-3 Last Light. The player is the whole-campaign test's
// (testsupport::playBeginnerTry): it sees only the window (testsupport::BeginnerPlayer, with a
// beginner's hands: at most 8 decisions a second, each on a view a quarter of a second old, an
// enemy or a beacon's ring seen only where it shows in the drawn picture, fifteen pictures a second
// at either rate, the pointer anywhere on what shows) and plays each challenge from its mission
// info, once per seed, at 60 and at 15 frames a second, from a new profile in the game's 800 x 600
// shape. Seed k seeds the beginner's hands and, unless --game-seed fixes it, the game
// (VANTOREL_SEED), the same in every run. Each try runs in a process of its own, up to --jobs at
// once (by default one for each processor this program may run on), so the twenty seeds a rate
// stay quick, and a try plays the same whatever the job count: tries played back to back in one
// process did not (what one play leaves behind changed the next). A single try plays in this
// process.
// It prints one row per try (challenge, rate, seed, game seed, result, medal) and one summary line:
//   beginner tries: 2-1 60 fps 20/20 15 fps 19/20; 2-4 60 fps 20/20 15 fps 18/20; ...:
//   every challenge at 18 of 20 or better
// The exit status is 1 when a try did not reach its end panel or, over 20 seeds or more, when a
// challenge took a medal (bronze or better) in fewer than 18 tries of 20 at either rate: five
// seeds cannot tell a challenge won nine times in ten from one won four times in five. 2 on bad
// arguments. Fewer seeds check only that every try ends (the medal bar is not applied).
// It needs a display (run it under xvfb-run without one).
//   beginner_tries_bench [--seeds N] [--rate FPS] [--challenge T-C] [--game-seed G] [--jobs J]
//                        [--tree GAME_TREE]
// --rate and --challenge narrow the run to one rate (60 or 15) or to the challenges named (given
// once or more, any challenge of the campaign, tier and challenge from 1); --game-seed plays
// every try on the game seed G (the whole-campaign test's, say), with the hands still seeded 1
// to N; --jobs 1 plays the tries one after the other, still each in a process of its own.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_EndPlayMenu.h"
#include "support/BeginnerTry.h"
#include "support/CampaignWalker.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/ProcessRunner.h"
#include "support/SightPlayer.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Medals a challenge must take in each twenty tries, and the fewest seeds the bar is applied to.
constexpr int kMedalsOfTwenty = 18;
constexpr long kSeedsForTheBar = 20;

struct Challenge {
    uint32_t tier, index;  // 0-based
    std::string label;
};
const Challenge kHardest[] = {{1, 0, "2-1"}, {1, 3, "2-4"}, {2, 2, "3-3"}};
constexpr int kRates[] = {60, 15};

// The line a try's process writes for the one that started it, besides the row a person reads.
constexpr const char* kTryMark = "beginner try:";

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
                 "[--game-seed G] [--jobs J] [--tree GAME_TREE]\n");
    return 2;
}

// The processors this program may run on (a taskset narrows them).
int processorsToRunOn()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

struct Options {
    long firstSeed = 1, seeds = kSeedsForTheBar;
    std::vector<int> rates{std::begin(kRates), std::end(kRates)};
    std::vector<Challenge> challenges{std::begin(kHardest), std::end(kHardest)};
    bool gameSeedGiven = false;
    uint32_t gameSeed = 0;
    long jobs = 0;  // 0: one for each processor
    std::string tree;
    uint32_t gameSeedOf(long seed) const { return gameSeedGiven ? gameSeed : static_cast<uint32_t>(seed); }
};

struct Tally {
    int medals = 0, tries = 0;
};
using Tallies = std::map<std::pair<std::string, int>, Tally>;  // (challenge, rate)

// The one try (seed `firstSeed`) of one challenge at one rate, in this process; its row printed,
// the try booked in `tallies`. False when it did not reach its end panel.
bool playHere(const Options& o, const Challenge& c, int rate, Tallies& tallies)
{
    const float frameTime = 1.0f / static_cast<float>(rate);
    testsupport::GameSeed seedOfGame(o.gameSeedOf(o.firstSeed));
    testsupport::HarnessOptions options = testsupport::sightPlayWindow(frameTime);
    testsupport::playTreeData(options, o.tree);
    testsupport::GameHarness game(options);
    std::string title = c.label;
    GS_PlayOnly* play = nullptr;
    if (game.enterMainMenu("Pilot") && testsupport::openWholeCampaign(game)) {
        CampaignData* campaign = game.session()->campaign;
        if (c.tier >= campaign->getTierCount() || c.index >= campaign->getChallengeCount(c.tier)) {
            std::fprintf(stderr, "beginner_tries_bench: the campaign has no challenge %s\n", c.label.c_str());
            std::exit(2);
        }
        title += std::string(" ") + campaign->getChallengeTitle(c.tier, c.index, 0);
        play = testsupport::playChallenge(game, c.tier, c.index);
    }
    Tally& tally = tallies[{c.label, rate}];
    const long seed = o.firstSeed;
    if (!play) {
        std::printf("%-22s %4d %5ld %10u %8s %-8s %s\n", title.c_str(), rate, seed, o.gameSeedOf(seed), "-", "-",
                    "no play from the mission info");
        std::printf("%s %s %d %ld 0 none\n", kTryMark, c.label.c_str(), rate, seed);
        return false;
    }
    // With VANTOREL_SHOT_DIR set, what the window showed every half minute is kept there
    // as beginner_<challenge>_<rate>_<seed>_<second>.png.
    const std::string shots = "beginner_" + c.label + "_" + std::to_string(rate) + "_" + std::to_string(seed) + "_";
    int nextShot = 0;
    const auto keepShots = [&](float seconds) {
        if (std::getenv("VANTOREL_SHOT_DIR") && seconds >= static_cast<float>(nextShot) && game.lastFrameDrawn()) {
            testsupport::keepShot(game.screenshot(), shots + std::to_string(nextShot));
            nextShot += 30;
        }
    };
    const testsupport::BeginnerTry t =
        testsupport::playBeginnerTry(game, play, frameTime, static_cast<uint32_t>(seed), keepShots);
    ++tally.tries;
    tally.medals += t.medal.empty() ? 0 : 1;
    std::printf("%-22s %4d %5ld %10u %8.*f %-8s %s (%.0f s)\n", title.c_str(), rate, seed, o.gameSeedOf(seed),
                t.resultIsTime ? 1 : 0, t.result, t.medal.empty() ? "none" : t.medal.c_str(),
                !t.ended ? "no end panel" : t.cleared ? "cleared" : "lost", t.seconds);
    std::printf("%s %s %d %ld %d %s\n", kTryMark, c.label.c_str(), rate, seed, t.ended ? 1 : 0,
                t.medal.empty() ? "none" : t.medal.c_str());
    std::fflush(stdout);
    return t.ended;
}

// One process a try, `jobs` at once; each process's rows are printed as it ends. False when a try
// did not end or its process failed.
bool playSideBySide(const Options& o, long jobs, Tallies& tallies)
{
    struct Try {
        const Challenge* challenge;
        int rate;
        long seed;
    };
    std::vector<Try> queue;
    for (const Challenge& c : o.challenges)
        for (const int rate : o.rates)
            for (long seed = o.firstSeed; seed < o.firstSeed + o.seeds; ++seed)
                queue.push_back({&c, rate, seed});
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::filesystem::path outDir =
        std::filesystem::temp_directory_path() / ("beginner_tries_" + std::to_string(::getpid()));
    std::filesystem::create_directories(outDir);
    struct Running {
        Try task;
        std::string out;
        std::unique_ptr<testsupport::ChildProcess> process;
    };
    std::vector<Running> running;
    bool ok = true;
    size_t next = 0;
    while (next < queue.size() || !running.empty()) {
        while (next < queue.size() && static_cast<long>(running.size()) < jobs) {
            const Try& t = queue[next];
            std::vector<std::string> argv = {self, "--challenge", t.challenge->label, "--rate", std::to_string(t.rate),
                                             "--first-seed", std::to_string(t.seed), "--seeds", "1", "--jobs", "1"};
            if (o.gameSeedGiven)
                argv.insert(argv.end(), {"--game-seed", std::to_string(o.gameSeed)});
            if (!o.tree.empty())
                argv.insert(argv.end(), {"--tree", o.tree});
            const std::string out = (outDir / ("try_" + std::to_string(next) + ".txt")).string();
            running.push_back({t, out, std::make_unique<testsupport::ChildProcess>(argv, "", out)});
            ++next;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (auto it = running.begin(); it != running.end();) {
            if (it->process->running()) {
                ++it;
                continue;
            }
            const int code = it->process->waitForExit(0.0);
            std::ifstream in(it->out);
            std::string line;
            bool booked = false;
            while (std::getline(in, line)) {
                if (line.rfind(kTryMark, 0) == 0) {
                    std::istringstream words(line.substr(std::strlen(kTryMark)));
                    std::string label, medal;
                    int rate = 0, ended = 0;
                    long seed = 0;
                    if (words >> label >> rate >> seed >> ended >> medal) {
                        Tally& tally = tallies[{label, rate}];
                        ++tally.tries;
                        tally.medals += medal == "none" ? 0 : 1;
                        booked = true;
                        ok = ok && ended == 1;
                    }
                } else if (line.rfind("challenge ", 0) != 0 && line.rfind("beginner tries:", 0) != 0) {
                    std::printf("%s\n", line.c_str());  // its row, and whatever it said went wrong
                }
            }
            std::fflush(stdout);
            if (code == 2) {
                std::fprintf(stderr, "beginner_tries_bench: a try's process refused its arguments\n");
                std::exit(2);
            }
            if (!booked) {
                std::printf("%s %d fps seed %ld: its process ended (code %d) without a try\n",
                            it->task.challenge->label.c_str(), it->task.rate, it->task.seed, code);
                ok = false;
            }
            it = running.erase(it);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(outDir, ignored);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    bool chosen = false;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        errno = 0;
        if (!std::strcmp(argv[i], "--seeds") && i + 1 < argc) {
            o.seeds = std::strtol(argv[++i], &end, 10);
            if (errno || *end || o.seeds < 1 || o.seeds > 1000)
                return usage();
        } else if (!std::strcmp(argv[i], "--first-seed") && i + 1 < argc) {
            // Where a try's own process starts counting: the side-by-side run's.
            o.firstSeed = std::strtol(argv[++i], &end, 10);
            if (errno || *end || o.firstSeed < 1 || o.firstSeed > 1000000)
                return usage();
        } else if (!std::strcmp(argv[i], "--rate") && i + 1 < argc) {
            const long rate = std::strtol(argv[++i], &end, 10);
            if (errno || *end || (rate != 60 && rate != 15))
                return usage();
            o.rates = {static_cast<int>(rate)};
        } else if (!std::strcmp(argv[i], "--challenge") && i + 1 < argc) {
            Challenge named;
            if (!parseChallenge(argv[++i], named))
                return usage();
            if (!chosen)
                o.challenges.clear();
            chosen = true;
            o.challenges.push_back(named);
        } else if (!std::strcmp(argv[i], "--game-seed") && i + 1 < argc) {
            const char* text = argv[++i];
            const unsigned long long value = std::strtoull(text, &end, 10);
            if (errno || *end || !std::isdigit(static_cast<unsigned char>(*text)) || value > 0xffffffffull)
                return usage();
            o.gameSeed = static_cast<uint32_t>(value);
            o.gameSeedGiven = true;
        } else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc) {
            o.jobs = std::strtol(argv[++i], &end, 10);
            if (errno || *end || o.jobs < 1 || o.jobs > 256)
                return usage();
        } else if (!std::strcmp(argv[i], "--tree") && i + 1 < argc) {
            o.tree = argv[++i];
        } else {
            return usage();
        }
    }
    if (!testsupport::readyToPlayThroughAWindow("beginner_tries_bench", o.tree))
        return 2;
    const long tries = static_cast<long>(o.challenges.size() * o.rates.size()) * o.seeds;
    const long jobs = std::min(o.jobs > 0 ? o.jobs : processorsToRunOn(), tries);

    std::printf("%-22s %4s %5s %10s %8s %-8s %s\n", "challenge", "fps", "seed", "game seed", "result", "medal", "end");
    std::fflush(stdout);
    Tallies tallies;
    bool ended = true;
    if (tries > 1) {
        ended = playSideBySide(o, jobs, tallies);
    } else {
        for (const Challenge& c : o.challenges)
            for (const int rate : o.rates)
                ended = playHere(o, c, rate, tallies) && ended;
    }
    std::string summary;
    bool allMet = true;
    for (const Challenge& c : o.challenges) {
        summary += summary.empty() ? "" : "; ";
        summary += c.label;
        for (const int rate : o.rates) {
            const Tally& tally = tallies[{c.label, rate}];
            summary += " " + std::to_string(rate) + " fps " + std::to_string(tally.medals) + "/" + std::to_string(o.seeds);
            // Eighteen of twenty, or the same share of more; a try that never played counts as none.
            if (tally.medals * 20 < kMedalsOfTwenty * o.seeds)
                allMet = false;
        }
    }
    const bool barApplies = o.seeds >= kSeedsForTheBar;
    if (!barApplies)
        summary += ": medal bar not applied under 20 seeds";
    else
        summary += allMet ? ": every challenge at 18 of 20 or better" : ": a challenge below 18 of 20";
    std::printf("beginner tries: %s\n", summary.c_str());
    return !ended || (barApplies && !allMet) ? 1 : 0;
}
