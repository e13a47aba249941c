// Random drives at the battle border over each map of the game tree (or those that --map names):
// on each map, for each ground vehicle (abrams, marauder) and each frame rule (60 frames a second,
// 15, and 60 with one frame in twenty at the 0.25 s cap), N drives of six seconds from places near
// the ring with random keys. It counts the ticks that left a probe beyond the ring and the contacts
// from which drive or reverse could not cover a vehicle length, or a steering key could not turn 45
// degrees, within a second; and it gives the farthest a probe came from the play area and the time
// a drive takes. The exit status is 1 when a probe ended beyond the ring or a contact held the
// vehicle, also where a house or a prop meets the ring.
//   ring_drive_bench [--drives N] [--area-scale S] [--map MAP]... [--tree GAME_TREE]
#include "definitions/GameObjectKind.h"
#include "headless/HeadlessWorld.h"
#include "world/PlayWorld.h"
#include "headless/RingDrives.h"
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
    std::fprintf(stderr, "usage: ring_drive_bench [--drives N] [--area-scale S] [--map MAP]... [--tree GAME_TREE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    long drives = 1000;
    float areaScale = 1.0f;
    std::string tree = GAME_TREE_DIR;
    std::vector<std::string> maps;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        errno = 0;
        if (!std::strcmp(argv[i], "--drives") && i + 1 < argc) {
            drives = std::strtol(argv[++i], &end, 10);
            if (errno || *end || drives < 1 || drives > 1000000)
                return usage();
        } else if (!std::strcmp(argv[i], "--area-scale") && i + 1 < argc) {
            areaScale = std::strtof(argv[++i], &end);
            if (errno || *end || !(areaScale >= 0.1f && areaScale <= 10.0f))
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
    if (maps.empty()) {
        for (const auto& entry : std::filesystem::directory_iterator(tree + "/Data/Scenes"))
            if (entry.is_directory())
                maps.push_back(entry.path().filename().string());
        std::sort(maps.begin(), maps.end());
    }
    for (const std::string& map : maps)
        if (map.empty() || map.find('/') != std::string::npos ||
            !std::filesystem::exists(tree + "/Data/Scenes/" + map)) {
            std::fprintf(stderr, "ring_drive_bench: no map '%s' in %s\n", map.c_str(), tree.c_str());
            return 2;
        }
    std::filesystem::current_path(tree + "/Bin/Game");
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const std::string media =
        (std::filesystem::temp_directory_path() / ("ring_drive_bench_" + std::to_string(::getpid()))).string();
    int status = 0;
    long faults = 0, held = 0, total = 0;
    float farthest = 0.0f;
    double seconds = 0.0;
    for (const std::string& map : maps) {
        HeadlessWorld::Options options;
        options.gameTree = tree;
        options.mediaDir = media;
        options.logName = "ring_drive_bench.log";
        options.map = map;
        options.playAreaScale = areaScale;
        HeadlessWorld headless(options);
        PlayWorld& world = *headless.world;
        const Ogre::Vector4 area = options.playArea * areaScale;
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
                status = 2;
                break;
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
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const long bad = r.beyond + r.heldInPlace + r.heldTurning;
                faults += r.beyond;
                held += r.heldInPlace + r.heldTurning;
                total += r.drives;
                farthest = std::max(farthest, r.farthest);
                std::printf("%s, %s, %s: %d drives, %d contacts, %d beyond the ring, %d held in place, %d held "
                            "turning, farthest %.1f from the play area%s%s\n",
                            map.c_str(), vehicle, m.name, r.drives, r.contacts, r.beyond, r.heldInPlace,
                            r.heldTurning, static_cast<double>(r.farthest), bad ? "; first: " : "",
                            r.firstFault.c_str());
            }
        }
    }
    if (faults || held)
        status = std::max(status, 1);
    std::printf("ring drives: %ld drives over %zu maps, %ld beyond the ring, %ld held contacts, farthest %.1f from "
                "the play area, %.3f ms a drive\n",
                total, maps.size(), faults, held, static_cast<double>(farthest),
                total ? seconds * 1000.0 / static_cast<double>(total) : 0.0);
    std::error_code ec;
    std::filesystem::remove_all(media, ec);
    return status;
}
