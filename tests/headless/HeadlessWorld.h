#pragma once
// A play's world on the headless engine, for the tests and the benchmarks: the game's effects,
// sounds and meshes from a laid-out game tree, a scene with a map built by the scene creator, and
// the play's world over it (registries, managers, weapon context, effect pool, random generator).
// The working directory must already be a game tree's Bin/Game (its caches and maps are read
// from there); each user keeps only what is its own (test meshes, a map file, play values, the
// rules or the objects it plays with).
#include "audio/SoundManager.h"
#include "core/GamePlayData.h"
#include "core/GameSettings.h"
#include "headless/HeadlessEngine.h"
#include "core/InterpolationAffector.h"
#include "core/SceneContext.h"
#include "core/SharedBlock.h"
#include "definitions/FxParamsLibrary.h"
#include "world/PlayWorld.h"
#include "world/effects/FxPool.h"
#include "world/scene/SceneCreator.h"

#include <OgreVector.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class GlobalSounds;
class RandomGenerator;

class HeadlessWorld {
public:
    // The engine with the game's particle scripts and sounds, and its meshes found; a world makes
    // its own, or borrows one that outlives many worlds.
    class Engine {
    public:
        Engine(const std::string& gameTree, const std::string& mediaDir, const std::string& logName = "headless.log");
        Engine(const Engine&) = delete;
        Engine& operator=(const Engine&) = delete;
        Ogre::Root* root() const { return engine_.root(); }
        // Every mesh of the game tree loaded now rather than when an entity first needs it.
        void loadMeshes();

    private:
        std::string gameTree_;
        InterpolationAffectorFactory affectors_;  // outlives the engine's particle systems
        HeadlessEngine engine_;
    };

    struct Options {
        std::string gameTree;  // where the meshes, particle scripts and sounds come from
        std::string mediaDir;  // a scratch folder for the particle scripts' stand-ins
        std::string logName = "headless.log";
        // Lent by a user that builds many worlds in turn; null: the world makes its own.
        Engine* engine = nullptr;
        audio::SoundManager* sounds = nullptr;
        std::string map = "Town";  // a map of Data/Scenes; "" builds none
        bool mapFromIni = false;   // read the map's map.ini rather than its cache
        // A map loaded over the first before the world, as a play loads its mode's map ("" none).
        std::string playMap;
        // The scene creator takes the play data (the map then sets its spawn points and border).
        bool mapTakesPlayData = true;
        bool loadPlaySettings = true;  // the game's play settings before the map is built
        bool sceneContextHasSounds = true;
        Ogre::Vector4 playArea{-80.0f, -55.0f, 80.0f, 55.0f};  // what every play uses
        float playAreaScale = 1.0f;  // the play area and the map's border scaled alike
        uint32_t seed = 1;
        // The game core's random generator: when given, the scene has the core's effect pool,
        // made with it, and the map's effects play there.
        RandomGenerator* coreRandom = nullptr;
        GlobalSounds* globalSounds = nullptr;  // the core's, lent to the world
        // After the engine and its resources, before the map: test meshes, a map file of one's
        // own, play values the map or the world reads.
        std::function<void(HeadlessWorld&)> beforeMap;
    };

    explicit HeadlessWorld(const Options& options);
    // The world first, then the map, the core's effect pool, the scene, then the engine.
    ~HeadlessWorld();
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    // Moves the scene graph on, as a rendered frame would (scene-query rays need it).
    void settle();

private:
    std::unique_ptr<Engine> ownEngine_;
    std::unique_ptr<audio::SoundManager> ownSounds_;

public:
    Engine& engine;
    audio::SoundManager& sounds;
    GameSettings settings;
    GamePlayData playData;
    SceneContext context;
    SharedBlock sharedBlock;
    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<FxParamsLibrary> coreFxLibrary;
    std::unique_ptr<FxPool> coreFx;
    std::unique_ptr<SceneCreator> creator;
    std::unique_ptr<PlayWorld> world;
};
