#include "fuzz/HeadlessPlay.h"

#include "audio/SoundManager.h"
#include "core/CampaignData.h"
#include "core/ConfigManager.h"
#include "core/GameCore.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/GlobalSounds.h"
#include "core/KeyBindings.h"
#include "core/PlayerProfile.h"
#include "core/RandomGenerator.h"
#include "cutscenes/CutsceneSequence.h"
#include "definitions/DefinitionCache.h"
#include "definitions/GameObjectKind.h"
#include "definitions/OvniParams.h"
#include "definitions/PickupParamsLibrary.h"
#include "play/GameRulesManager.h"
#include "play/RecordTable.h"
#include "world/objects/GameObject.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/pickups/PickupManager.h"

#include <Ogre.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

std::vector<std::string> cacheNames(const std::string& treeRoot, const std::string& extension)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(treeRoot + "/Data/System"))
        if (entry.path().extension() == "." + extension)
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

int objectKindOf(const std::string& name)
{
    switch (readDefinitionTypeCode(definition_families::GameObject, name)) {
    case 2: return static_cast<int>(GameObjectKind::GroundObject);
    case 3: return static_cast<int>(GameObjectKind::GroundVehicle);
    case 4: {
        // Air objects and Ovni share the code; only an Ovni cache reads whole as an Ovni.
        OvniParams ovni(name);
        return static_cast<int>(ovni.cacheLoaded() ? GameObjectKind::Ovni : GameObjectKind::AirObject);
    }
    default: return 0;
    }
}

namespace {

// The processor time of this thread: a busy machine does not make a tick slow, only the tick's
// own work does.
double cpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1.0e-9;
}

}  // namespace

PlayOptions shippedContent(const std::string& treeRoot)
{
    PlayOptions options;
    for (const std::string& name : cacheNames(treeRoot, "ZVO"))
        if (const int kind = objectKindOf(name))
            options.objects.emplace_back(name, kind);
    options.pickups = cacheNames(treeRoot, "ZVP");
    options.effects = cacheNames(treeRoot, "ZVE");
    options.reactors = cacheNames(treeRoot, "ZVR");
    options.cutscenes = cacheNames(treeRoot, "ZVN");
    return options;
}

std::string runPlay(PlayEngine& engine, audio::SoundManager& sounds, const PlayOptions& options)
{
    // The game core's long-lived objects, made by its own start-up pieces in its order (the sound
    // manager lives across plays); the world's settings are read before its map is built.
    RandomGenerator random;
    random.seed(7);
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<GameSession> session;
    KeyBindings bindings;
    std::unique_ptr<GlobalSounds> globalSounds = makeCoreGlobalSounds(&sounds);
    HeadlessWorld::Options worldOptions;
    worldOptions.engine = &engine;
    worldOptions.sounds = &sounds;
    worldOptions.coreRandom = &random;
    worldOptions.globalSounds = globalSounds.get();
    // The play state's map: the one the mode names, over the core's.
    worldOptions.playMap = GameRulesManager::sceneOfMode(options.mode);
    worldOptions.seed = 11;
    worldOptions.beforeMap = [&](HeadlessWorld& w) {
        config = std::make_unique<ConfigManager>(&w.settings);
        config->readConfigIni();
        session = makeCoreSession(&random, &w.settings, config.get());
        KeyBindings::load(config.get(), &bindings);
    };
    auto headless = std::make_unique<HeadlessWorld>(worldOptions);
    Ogre::SceneManager* scene = headless->scene;
    GamePlayData& playData = headless->playData;
    PlayWorld* world = headless->world.get();

    // A profile, its campaign and progress, as the title and the challenge screens load them.
    session->setProfileName("Pilot");
    session->recreateProfile();
    session->loadCampaign("TcData");

    // The play state's set-up.
    session->levelName = options.mode;
    auto records = std::make_unique<RecordTable>(session.get(), "Data1.dat");
    records->load();
    auto rules = std::make_unique<GameRulesManager>(
        &playData, nullptr, scene, &sounds, &headless->sharedBlock, config.get(), engine.root(), &headless->settings,
        &bindings, nullptr, session.get(), globalSounds.get(), nullptr, headless->creator.get(), &headless->context,
        &world->difficulty(), &world->random(), &world->fxLibrary(), &world->goLibrary(), &world->projectileDefs(),
        &world->warheadDefs(), &world->damage(), &world->fx(), &world->targets(), &world->projectiles(),
        &world->weaponContext(), &world->ai(), &world->objects(), &world->pickups(), nullptr);
    const std::string reactor = playData.getPlayReactorName();
    if (!isAbsentName(reactor) && playData.bubble.node)
        world->fx().spawnReactor(playData.bubble.node, reactor);
    rules->spawnInitialOvnis();
    playData.playPhase = 1;

    // Everything the game has, about the player: objects with their AI, pickups under the player
    // (weapon pickups arm it), effects, and reactors on a node of their own.
    float angle = 0.0f;
    auto around = [&angle](float radius, float height) {
        angle += 0.7f;
        return Ogre::Vector3(radius * std::cos(angle), height, radius * std::sin(angle));
    };
    for (const auto& [name, kind] : options.objects) {
        const float height = kind == static_cast<int>(GameObjectKind::GroundObject) ||
                                     kind == static_cast<int>(GameObjectKind::GroundVehicle)
                                 ? 2.0f
                                 : 12.0f;
        if (GameObject* object =
                world->objects().spawnByName(name, around(25.0f, height), 2, static_cast<GameObjectKind>(kind)))
            world->objects().attachAI(object);
    }
    for (const std::string& name : options.pickups)
        if (PickupParams* params = world->pickups().getLibrary()->getParams(name, false))
            world->pickups().spawn(params, around(2.0f, 0.5f));
    for (const std::string& name : options.effects)
        world->fx().spawnEffect(world->fxLibrary().getEffectParams(name), around(10.0f, 1.0f), Ogre::Vector3::UNIT_Y);
    Ogre::SceneNode* reactorNode = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(5, 1, 5));
    for (const std::string& name : options.reactors)
        world->fx().spawnReactor(reactorNode, name);

    // Ticks as the play state runs them, the player driving in circles and firing both weapons.
    std::string finding;
    const int ticks = static_cast<int>(options.seconds / options.dt);
    for (int i = 0; i < ticks && finding.empty(); ++i) {
        const double start = cpuSeconds();
        if (GroundVehicle* player = rules->player) {
            player->accelerateInput = 1.0f;
            player->steerInput = (i / 30) % 2 ? 1.0f : -1.0f;
            player->dashInput = i % 45 == 0 ? 1.0f : 0.0f;
            player->setTrigger(true);
            player->secondaryFire = 1;
            player->aimPoint = Ogre::Vector3(30.0f * std::cos(i * 0.1f), 0.0f, 30.0f * std::sin(i * 0.1f));
        }
        world->tick(options.dt, true);
        rules->update(options.dt, nullptr);
        world->objects().serveSpawnRequest(playData.spawnRequest);
        headless->creator->updateAnimations(options.dt);
        headless->coreFx->update(options.dt);
        scene->getRootSceneNode()->_update(true, false);
        const double took = cpuSeconds() - start;
        if (took > 1.0) {
            std::ostringstream text;
            text << "tick " << i << " took " << took << " s of processor time";
            finding = text.str();
        }
    }

    // The cutscene state's first step: the sequence and its entries.
    const uint32_t languages = session->profile ? session->profile->getLanguageCount() : 0;
    for (const std::string& name : options.cutscenes) {
        CutsceneSequence sequence;
        sequence.readSequenceCache(name, languages, &sounds);
    }

    // The play state's teardown, then the core's.
    rules.reset();
    records.reset();
    headless.reset();
    return finding;
}

}  // namespace fuzz
