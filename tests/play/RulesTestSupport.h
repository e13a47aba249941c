#pragma once
// Rules-engine tests: a private game tree whose mode files a test writes and rebuilds into their
// caches as the data builder does, and the engine made from whichever handles the test has.
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "headless/HeadlessWorld.h"
#include "play/GameRulesManager.h"
#include "world/collision/CollisionRays.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace rulestest {

// The handles a test gives the engine; the rest stay null.
struct Handles {
    GamePlayData* data = nullptr;
    Ogre::SceneManager* scene = nullptr;
    audio::SoundManager* sounds = nullptr;
    MyGUI::Gui* gui = nullptr;
    GameSession* session = nullptr;
    GlobalSounds* globalSounds = nullptr;
    SceneCreator* creator = nullptr;
    SceneContext* context = nullptr;
    RandomGenerator* random = nullptr;
    GOParamsLibrary* goLibrary = nullptr;
    DamageRegistry* damage = nullptr;
    FxPool* fx = nullptr;
    TargetRegistry* targets = nullptr;
    ProjectileManager* projectiles = nullptr;
    AIManager* ai = nullptr;
    GameObjectManager* objects = nullptr;
    PickupManager* pickups = nullptr;
    PlayCamera* camera = nullptr;
};

inline std::unique_ptr<GameRulesManager> makeRules(const Handles& h)
{
    return std::make_unique<GameRulesManager>(
        h.data, nullptr, h.scene, h.sounds, nullptr, nullptr, nullptr, nullptr, nullptr, h.gui, h.session,
        h.globalSounds, nullptr, h.creator, h.context, nullptr, h.random, nullptr, h.goLibrary, nullptr, nullptr,
        h.damage, h.fx, h.targets, h.projectiles, nullptr, h.ai, h.objects, h.pickups, h.camera);
}

// Writes a mode's .ini under the working directory's game tree and builds its cache with an
// engine of its own (Ovni and pickups keep their names).
inline void writeMode(const std::string& name, const std::string& text)
{
    const std::string ini = GameRulesManager::iniPath(name);
    std::filesystem::create_directories(std::filesystem::path(ini).parent_path());
    testsupport::writeTextFile(ini, text);
    GamePlayData data;
    const std::unique_ptr<GameRulesManager> builder = makeRules({&data});
    ASSERT_TRUE(builder->loadIniFile(name)) << builder->problem();
    ASSERT_TRUE(builder->writeCacheFile(name));
}

// Working directory Bin/Game of a temporary tree.
struct ModeFiles {
    testsupport::TempGameTree tree{"Bin/Game/plugins.cfg"};
    testsupport::ScopedWorkDir cwd{tree.workDir()};

    void write(const std::string& name, const std::string& text) const { writeMode(name, text); }
};

// The wall seen from a point at the tank's height, all round: the nearest it stands; -1 beyond the
// wall or with none.
inline float wallRoom(DamageRegistry* damage, const Ogre::Vector3& at)
{
    float nearest = 1e9f;
    for (int k = 0; k < 72; ++k) {
        const float a = Ogre::Math::TWO_PI * static_cast<float>(k) / 72.0f;
        float closest = -10.0f;
        Ogre::Vector3 hit;
        if (!raycastBorder(damage, Ogre::Vector3(at.x, 1.0f, at.z), Ogre::Vector3(std::cos(a), 0, std::sin(a)),
                           closest, hit))
            return -1.0f;
        nearest = std::min(nearest, closest);
    }
    return nearest;
}

// The handles of a play over a headless world and its map, for its rules.
inline Handles worldHandles(HeadlessWorld& headless, GameSession& session)
{
    Handles h;
    h.data = &headless.playData;
    h.scene = headless.scene;
    h.sounds = &headless.sounds;
    h.session = &session;
    h.creator = headless.creator.get();
    h.context = &headless.context;
    PlayWorld& w = *headless.world;
    h.random = &w.random();
    h.goLibrary = &w.goLibrary();
    h.damage = &w.damage();
    h.fx = &w.fx();
    h.targets = &w.targets();
    h.projectiles = &w.projectiles();
    h.ai = &w.ai();
    h.objects = &w.objects();
    h.pickups = &w.pickups();
    return h;
}

}  // namespace rulestest
