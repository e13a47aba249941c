// Loading each map of the game tree against loading Town, side by side in one run: the scene
// creator's loadScene of the map from its cache (lights, sky, nodes and their meshes, the map's
// reactors in the core's effect pool, static batches, collision bodies) on a headless engine. The
// maps take turns, N loads each, each load timed alone into an empty scene by a new creator;
// between loads, untimed, the creator goes with its map, the effect pool runs until the map's
// reactors it let go have finished (as the frames after a play do; their particle systems go back
// to the pool's stock for the next load), and every mesh and skeleton no entity holds is unloaded,
// so each load reads its meshes from their files as the first play on a map does (from the
// system's file cache after the first round). After every load the map must stand whole, or the
// program fails: every node its cache names with each of its entities, every static batch's mesh
// and every collision body it names. A line per map gives its median against Town's, and its first
// load (its reactors' particle systems copied from their templates; Town's first also pays what
// the process does once, so it is no base to compare with); the last line the slowest ratio.
//   map_load_bench [--loads N] [--tree GAME_TREE]
#include "audio/SoundManager.h"
#include "core/GameCore.h"
#include "core/GamePlayData.h"
#include "core/GameSettings.h"
#include "core/RandomGenerator.h"
#include "core/SceneContext.h"
#include "definitions/FxParamsLibrary.h"
#include "headless/HeadlessWorld.h"
#include "world/effects/FxPool.h"
#include "world/scene/SceneCreator.h"

#include <OgreMeshManager.h>
#include <OgreRoot.h>
#include <OgreSkeletonManager.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: map_load_bench [--loads N] [--tree GAME_TREE]\n");
    return 2;
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

// What is missing of the map the creator holds against its cache; "" when it stands whole.
std::string missing(const SceneCreator& creator, const SceneContext& context, const std::string& map,
                    const MapData& expected)
{
    if (creator.currentMap() != map)
        return "the creator holds '" + creator.currentMap() + "'";
    const std::vector<SceneNodeRecord>& nodes = creator.nodeRecords();
    if (nodes.size() != expected.nodes.size())
        return std::to_string(nodes.size()) + " nodes of " + std::to_string(expected.nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].node)
            return "node " + nodes[i].name + " not made";
        if (nodes[i].meshes.size() != expected.nodes[i].meshes.size())
            return "node " + nodes[i].name + " has " + std::to_string(nodes[i].meshes.size()) + " meshes";
        for (const SceneMeshSlot& slot : nodes[i].meshes)
            if (!slot.entity)
                return "no entity of " + slot.meshName + " on node " + nodes[i].name;
    }
    const std::vector<StaticGeometryRecord>& statics = creator.staticRecords();
    if (statics.size() != expected.statics.size())
        return std::to_string(statics.size()) + " static batches of " + std::to_string(expected.statics.size());
    for (const StaticGeometryRecord& s : statics)
        if (!s.geometry || !s.templateEntity)
            return "static batch of " + s.meshName + " not made";
    for (int i = 0; i < 7; ++i)
        if (!expected.collisionMeshes[i].empty() && !creator.collisionEntity(i))
            return std::string("no collision body ") + SceneCreator::kCollisionEntityNames[i];
    if (!context.moveFloors[0] || !context.projectileFloor)
        return "no floor for the play";
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    long loads = 20;
    std::string tree = GAME_TREE_DIR;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        errno = 0;
        if (!std::strcmp(argv[i], "--loads") && i + 1 < argc) {
            loads = std::strtol(argv[++i], &end, 10);
            if (errno || *end || loads < 1 || loads > 100000)
                return usage();
        } else if (!std::strcmp(argv[i], "--tree") && i + 1 < argc) {
            tree = argv[++i];
        } else {
            return usage();
        }
    }
    if (!std::filesystem::exists(tree + "/Data/Scenes/Town")) {
        std::fprintf(stderr, "map_load_bench: no game tree with Town at %s\n", tree.c_str());
        return 2;
    }
    tree = std::filesystem::absolute(tree).string();
    std::filesystem::current_path(tree + "/Bin/Game");
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    std::vector<std::string> maps{"Town"};
    for (const auto& entry : std::filesystem::directory_iterator(tree + "/Data/Scenes"))
        if (entry.is_directory() && entry.path().filename() != "Town")
            maps.push_back(entry.path().filename().string());
    std::sort(maps.begin() + 1, maps.end());

    const std::string media =
        (std::filesystem::temp_directory_path() / ("map_load_bench_" + std::to_string(::getpid()))).string();
    int status = 0;
    {
        HeadlessWorld::Engine engine(tree, media, "map_load_bench.log");
        audio::SoundManager sounds;
        Ogre::SceneManager* scene = engine.root()->createSceneManager();
        RandomGenerator random;
        random.seed(1);
        FxParamsLibrary fxLibrary;
        std::unique_ptr<FxPool> fx = makeCoreFxPool(scene, &fxLibrary, &sounds, &random);
        GamePlayData playData;
        playData.loadSettings();
        GameSettings settings;
        SceneContext context(&sounds);
        std::map<std::string, MapData> expected;
        for (const std::string& map : maps) {
            std::string problem;
            if (!SceneCreator::readMapCache(SceneCreator::cachePath(map), expected[map], &problem)) {
                std::fprintf(stderr, "map_load_bench: the cache of %s: %s\n", map.c_str(), problem.c_str());
                status = 1;
            }
        }
        std::map<std::string, std::vector<double>> times;
        for (long round = 0; round < loads && status == 0; ++round)
            for (const std::string& map : maps) {
                Ogre::MeshManager::getSingleton().unloadUnreferencedResources();
                Ogre::SkeletonManager::getSingleton().unloadUnreferencedResources();
                {
                    SceneCreator creator(&playData, scene, nullptr, nullptr, &settings, "", &context, fx.get());
                    const auto start = std::chrono::steady_clock::now();
                    creator.loadScene(map);
                    const auto end = std::chrono::steady_clock::now();
                    times[map].push_back(std::chrono::duration<double, std::milli>(end - start).count());
                    const std::string fault = missing(creator, context, map, expected[map]);
                    if (!fault.empty()) {
                        std::fprintf(stderr, "map_load_bench: %s loaded wrong: %s\n", map.c_str(), fault.c_str());
                        status = 1;
                        break;
                    }
                }
                // A minute of frames at most: a reactor let go that never finishes is the pool's fault.
                for (int frame = 0; frame < 3600 && fx->liveReactorCount() > 0; ++frame)
                    fx->update(1.0f / 60.0f);
                if (fx->liveReactorCount() > 0) {
                    std::fprintf(stderr, "map_load_bench: %zu reactors of %s still burn a minute after it went\n",
                                 fx->liveReactorCount(), map.c_str());
                    status = 1;
                    break;
                }
            }
        if (status == 0) {
            const double town = median(times["Town"]);
            std::string slowest = "Town";
            double worst = 1.0;
            for (const std::string& map : maps) {
                const double m = median(times[map]);
                const double ratio = town > 0.0 ? m / town : 0.0;
                size_t bodies = 0, reactors = 0;
                for (const std::string& mesh : expected[map].collisionMeshes)
                    bodies += mesh.empty() ? 0 : 1;
                for (const MapData::Node& node : expected[map].nodes)
                    reactors += node.reactors.size();
                std::printf("map load: %s median %.3f ms over %ld loads, %.2fx Town's; first %.3f ms (%zu nodes, "
                            "%zu reactors, %zu static batches, %zu collision bodies)\n",
                            map.c_str(), m, loads, ratio, times[map].front(), expected[map].nodes.size(), reactors,
                            expected[map].statics.size(), bodies);
                if (ratio > worst) {
                    worst = ratio;
                    slowest = map;
                }
            }
            std::printf("map load: %zu maps, slowest %s at %.2fx Town's median load\n", maps.size(), slowest.c_str(),
                        worst);
        }
        // The pool's effects live in the scene: they go first.
        fx.reset();
        engine.root()->destroySceneManager(scene);
    }
    std::error_code ec;
    std::filesystem::remove_all(media, ec);
    return status;
}
