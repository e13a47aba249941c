// Random drives at the battle border over each map of the game tree at each border scale a rules
// file plays it at (or those maps that --map names, at their scales): on each, for each ground
// vehicle (abrams, marauder) and each frame rule (60 frames a second, 15, and 60 with one frame in
// twenty at the 0.25 s cap), N drives of six seconds from places near the ring with random keys.
// It counts the ticks that left a probe beyond the ring and the contacts from which drive or
// reverse could not cover a vehicle length, or a steering key could not turn 45 degrees, within a
// second; and it gives the farthest a probe came from the play area and the time a drive takes.
// The exit status is 1 when a probe ended beyond the ring or a contact held the vehicle, also
// where a house or a prop meets the ring; 2 when a map a rules file names is not in the tree.
//   ring_drive_bench [--drives N] [--map MAP]... [--tree GAME_TREE]
#include "definitions/GameObjectKind.h"
#include "headless/HeadlessWorld.h"
#include "headless/MapPlays.h"
#include "headless/RingDrives.h"
#include "world/PlayWorld.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: ring_drive_bench [--drives N] [--map MAP]... [--tree GAME_TREE]\n");
    return 2;
}

struct Totals {
    long faults = 0, held = 0, drives = 0;
    float farthest = 0.0f;
    double seconds = 0.0;
};

// Every vehicle at every frame rule on one map at one scale; false when a vehicle cannot be made.
bool drivePlay(HeadlessWorld& headless, const testsupport::MapPlay& play, long drives, Totals& totals)
{
    PlayWorld& world = *headless.world;
    const Ogre::Vector4 area = HeadlessWorld::Options().playArea * play.borderScale;
    const struct {
        const char* name;
        float frame, longFrames;
    } modes[] = {{"60 fps", 1.0f / 60, 0.0f}, {"15 fps", 1.0f / 15, 0.0f}, {"60 fps, 5% at 0.25 s", 1.0f / 60, 0.05f}};
    for (const char* vehicle : {"abrams", "marauder"}) {
        const auto make = [&](const Ogre::Vector3& at) {
            return dynamic_cast<GroundVehicle*>(
                world.objects().spawnByName(vehicle, at, 2, GameObjectKind::GroundVehicle));
        };
        GroundVehicle* driver = make({0, 2, 0});
        GroundVehicle* checker = make({0, 2, 20});
        if (!driver || !checker) {
            std::fprintf(stderr, "ring_drive_bench: no %s to drive\n", vehicle);
            return false;
        }
        uint32_t seed = 1;
        for (const auto& m : modes) {
            RingDriveOptions o;
            o.drives = static_cast<int>(drives);
            o.seed = seed++;
            o.frameTime = m.frame;
            o.longFrameShare = m.longFrames;
            const auto start = std::chrono::steady_clock::now();
            const RingDriveReport r = runRingDrives(*driver, *checker, &world.damage(), headless.context, area, o);
            totals.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const long bad = r.beyond + r.heldInPlace + r.heldTurning;
            totals.faults += r.beyond;
            totals.held += r.heldInPlace + r.heldTurning;
            totals.drives += r.drives;
            totals.farthest = std::max(totals.farthest, r.farthest);
            std::printf("%s at %g, %s, %s: %d drives, %d contacts, %d beyond the ring, %d held in place, %d held "
                        "turning, farthest %.1f from the play area%s%s\n",
                        play.map.c_str(), static_cast<double>(play.borderScale), vehicle, m.name, r.drives, r.contacts,
                        r.beyond, r.heldInPlace, r.heldTurning, static_cast<double>(r.farthest), bad ? "; first: " : "",
                        r.firstFault.c_str());
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    long drives = 1000;
    std::string tree = GAME_TREE_DIR;
    std::vector<std::string> maps;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        errno = 0;
        if (!std::strcmp(argv[i], "--drives") && i + 1 < argc) {
            drives = std::strtol(argv[++i], &end, 10);
            if (errno || *end || drives < 1 || drives > 1000000)
                return usage();
        } else if (!std::strcmp(argv[i], "--map") && i + 1 < argc) {
            maps.push_back(argv[++i]);
        } else if (!std::strcmp(argv[i], "--tree") && i + 1 < argc) {
            tree = argv[++i];
        } else {
            return usage();
        }
    }
    if (!std::filesystem::exists(tree + "/Data/Scenes/Town")) {
        std::fprintf(stderr, "ring_drive_bench: no game tree with Town at %s\n", tree.c_str());
        return 2;
    }
    tree = std::filesystem::absolute(tree).string();
    std::vector<testsupport::MapPlay> plays;
    for (const testsupport::MapPlay& play : testsupport::mapPlays(tree))
        if (maps.empty() || std::find(maps.begin(), maps.end(), play.map) != maps.end())
            plays.push_back(play);
    for (const std::string& map : maps)
        if (std::none_of(plays.begin(), plays.end(), [&](const testsupport::MapPlay& p) { return p.map == map; }))
            plays.push_back({map, 1.0f, {}});
    for (const testsupport::MapPlay& play : plays)
        if (play.map.empty() || play.map.find('/') != std::string::npos ||
            !std::filesystem::exists(tree + "/Data/Scenes/" + play.map)) {
            std::string named;
            for (const std::string& mode : play.modes)
                named += (named.empty() ? ", named by " : ", ") + mode;
            std::fprintf(stderr, "ring_drive_bench: no map '%s' in %s%s\n", play.map.c_str(), tree.c_str(),
                         named.c_str());
            return 2;
        }
    std::filesystem::current_path(tree + "/Bin/Game");
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const std::string media =
        (std::filesystem::temp_directory_path() / ("ring_drive_bench_" + std::to_string(::getpid()))).string();
    int status = 0;
    Totals totals;
    {
        // One engine and one sound manager for every map, as a run of the game keeps them; both go
        // before their scratch folder.
        HeadlessWorld::Engine engine(tree, media, "ring_drive_bench.log");
        audio::SoundManager sounds;
        for (const testsupport::MapPlay& play : plays) {
            HeadlessWorld::Options options;
            options.engine = &engine;
            options.sounds = &sounds;
            options.map = play.map;
            options.playAreaScale = play.borderScale;
            HeadlessWorld headless(options);
            const std::string notBuilt = testsupport::mapNotBuilt(*headless.creator, play.map);
            if (!notBuilt.empty()) {
                std::fprintf(stderr, "ring_drive_bench: %s\n", notBuilt.c_str());
                status = 2;
                break;
            }
            if (!drivePlay(headless, play, drives, totals)) {
                status = 2;
                break;
            }
        }
    }
    if (totals.faults || totals.held)
        status = std::max(status, 1);
    std::printf("ring drives: %ld drives over %zu maps and scales, %ld beyond the ring, %ld held contacts, farthest "
                "%.1f from the play area, %.3f ms a drive\n",
                totals.drives, plays.size(), totals.faults, totals.held, static_cast<double>(totals.farthest),
                totals.drives ? totals.seconds * 1000.0 / static_cast<double>(totals.drives) : 0.0);
    std::error_code ec;
    std::filesystem::remove_all(media, ec);
    return status;
}
