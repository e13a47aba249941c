/*
 * Sets up a small headless play for the AI tests. World builds an Ogre scene, a damage registry, a
 * target registry, a seeded generator and a difficulty, and bundles them into handles for new
 * objects. stub() creates an owned StubObject from those handles, places it and refreshes the
 * scene graph, and destroy() erases it again. StubObject is a game object whose weapon answers
 * come from public fields a test sets, and its aim call only records the point. record() makes an
 * AIdata on the same difficulty and generator, so draws made by behaviours and records come from
 * one sequence.
 */
#pragma once
// A small headless play for AI tests: a scene, both registries, the play's generator and
// difficulty, and a stub object: a kind-1 game object whose weapon values (lock range, lock
// speed, readiness, aim result) the test sets, with an optional definition of its own for its
// sensors, and that counts its aim calls.
#include "world/collision/RayFixtures.h"

#include "core/GamePlayData.h"
#include "core/RandomGenerator.h"
#include "core/SceneContext.h"
#include "definitions/DificultyData.h"
#include "definitions/goParams.h"
#include "support/TestSupport.h"
#include "world/ai/AIdata.h"
#include "world/collision/DamageRegistry.h"
#include "world/collision/TargetRegistry.h"
#include "world/objects/GameObject.h"
#include "world/objects/GameObjectData.h"

#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <memory>
#include <string>

namespace aitest {

class StubObject : public GameObject {
public:
    // category 3 counts as an air target, 1 as a ground one.
    StubObject(const GameObjectHandles& handles, goParams* definition, uint32_t id, uint32_t team, uint32_t aiKind = 1,
               uint32_t category = 3)
        : GameObject(handles, definition, id)
    {
        // The game data takes category, AI kind and team from the constructor arguments, plus a
        // fixed 100 and false. objectId is then set to the id as well, so the manager can remove
        // the stub by that id.
        data_ = std::make_unique<GameObjectData>("stub_" + std::to_string(id), "", "", "", category, aiKind, team,
                                                 100u, false);
        data_->objectId = id;
        // Uses the mesh that World's constructor registers through makeFloor before any stub
        // exists.
        setupScene("ai_stub.mesh", handles.damage);
    }

    // Fixed at 1, so the lock range the behaviour sees is lockRange itself: 50 by default.
    float getLockRangeVar() const override { return 1.0f; }
    float getGroundLockVar() const override { return groundLockVar; }
    float getAirLockVar() const override { return airLockVar; }
    bool isMainWeaponReady() const override { return ready; }
    float getMainWeaponLockRange() const override { return lockRange; }
    float getMainWeaponLockSpeed() const override { return lockSpeed; }
    // Aims at nothing. It counts the call, keeps the point for tests to compare, and returns
    // whatever aimResult is set to.
    bool aimMainWeaponAt(const Ogre::Vector3& point) override
    {
        ++aimCalls;
        lastAim = point;
        return aimResult;
    }

    float lockRange = 50.0f;
    float lockSpeed = 1.0f;
    float groundLockVar = 1.0f;
    float airLockVar = 1.0f;
    bool ready = true;
    bool aimResult = true;
    int aimCalls = 0;
    Ogre::Vector3 lastAim = Ogre::Vector3::ZERO;
};

class World {
public:
    // makeFloor registers the stub mesh before anything uses it. The damage registry is built only
    // after the scene and the seed, since it takes both.
    World()
    {
        rayfixture::makeFloor("ai_stub.mesh", 1.0f);
        scene = engine.root()->createSceneManager();
        random.seed(5);
        damage = std::make_unique<DamageRegistry>(&playData, scene, &random, &difficulty, &context, nullptr);
        handles.playData = &playData;
        handles.random = &random;
        handles.damage = damage.get();
        handles.targets = &targets;
        handles.difficulty = &difficulty;
        handles.sceneContext = &context;
        handles.scene = scene;
    }
    // Stubs are erased before the damage registry they were set up with is reset.
    ~World()
    {
        objects.clear();
        damage.reset();
    }

    // A sensor definition: seen by every radar (stealth 0) with the given resolution and range.
    goParams* sensors(float tgtStealthRes = 0.0f, float radarStealth = 0.0f, float radarRange = 1000.0f)
    {
        // The definition's name carries the current list size, so each call gets a distinct name.
        definitions.push_back(std::make_unique<goParams>("ai_sensors_" + std::to_string(definitions.size())));
        goParams* d = definitions.back().get();
        d->TgtStealthRes = tgtStealthRes;
        d->RadarStealth = radarStealth;
        d->RadarRange = radarRange;
        return d;
    }
    StubObject& stub(uint32_t id, uint32_t team, const Ogre::Vector3& at, goParams* def = nullptr, uint32_t aiKind = 1,
                     uint32_t category = 3)
    {
        // Without a definition, a stub gets fresh default sensors: resolution 0, stealth 0, range
        // 1000.
        objects.push_back(std::make_unique<StubObject>(handles, def ? def : sensors(), id, team, aiKind, category));
        objects.back()->setPosition(at);
        // Refreshes the scene graph so the new world position is current when the AI reads it.
        scene->getRootSceneNode()->_update(true, false);
        return *objects.back();
    }
    // Erases only the first owned stub at that address. Any other object leaves the list
    // unchanged.
    void destroy(const GameObject& o)
    {
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if (it->get() == &o) {
                objects.erase(it);
                return;
            }
    }
    // Each record uses the world's difficulty and generator, with a null second handle.
    AIdata record(uint32_t aiKind = 1) { return AIdata(&difficulty, nullptr, &random, aiKind); }

    testsupport::HeadlessOgre engine;
    Ogre::SceneManager* scene = nullptr;
    GamePlayData playData;
    SceneContext context{nullptr};
    RandomGenerator random;
    DificultyData difficulty;
    TargetRegistry targets;
    std::unique_ptr<DamageRegistry> damage;
    GameObjectHandles handles;
    std::vector<std::unique_ptr<goParams>> definitions;
    std::vector<std::unique_ptr<StubObject>> objects;
};

}  // namespace aitest
