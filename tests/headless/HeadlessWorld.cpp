/*
 * Builds a play's world on a headless engine that is either borrowed or owned. A shared engine can
 * serve many worlds. The constructor runs its steps in order: scene manager, play settings, the
 * beforeMap hook, the optional core effect pool, the scene creator and its map, the play-area
 * scale, a scene update, and finally the PlayWorld. That PlayWorld gets pointers to the members,
 * so those members must outlive it, and the destructor therefore tears things down in reverse.
 */
#include "headless/HeadlessWorld.h"

#include "core/GameCore.h"

#include <Ogre.h>

#include <filesystem>

HeadlessWorld::Engine::Engine(const std::string& gameTree, const std::string& mediaDir, const std::string& logName)
    : gameTree_(gameTree), engine_(logName)
{
    // The effects go in their own group before the meshes are added to the default group.
    loadHeadlessEffects(engine_.root(), &affectors_, gameTree, mediaDir, "HeadlessFx");
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(gameTree + "/Data/Meshes", "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
}

void HeadlessWorld::Engine::loadMeshes()
{
    // Loading by file name alone works because the Meshes folder is a location of the default
    // group.
    for (const auto& entry : std::filesystem::directory_iterator(gameTree_ + "/Data/Meshes"))
        if (entry.path().extension() == ".mesh")
            Ogre::MeshManager::getSingleton().load(entry.path().filename().string(), Ogre::RGN_DEFAULT);
}

// ownEngine_ and ownSounds_ are declared before the engine and sounds references, so those
// references bind to objects that already exist.
HeadlessWorld::HeadlessWorld(const Options& options)
    : ownEngine_(options.engine ? nullptr
                                : std::make_unique<Engine>(options.gameTree, options.mediaDir, options.logName)),
      ownSounds_(options.sounds ? nullptr : std::make_unique<audio::SoundManager>()),
      engine(options.engine ? *options.engine : *ownEngine_),
      sounds(options.sounds ? *options.sounds : *ownSounds_),
      context(options.sceneContextHasSounds ? &sounds : nullptr)
{
    scene = engine.root()->createSceneManager();
    if (options.loadPlaySettings)
        playData.loadSettings();
    if (options.beforeMap)
        options.beforeMap(*this);

    if (options.coreRandom) {
        coreFxLibrary = std::make_unique<FxParamsLibrary>();
        coreFx = makeCoreFxPool(scene, coreFxLibrary.get(), &sounds, options.coreRandom);
    }
    GamePlayData* mapData = options.mapTakesPlayData ? &playData : nullptr;
    // With mapFromIni the creator gets "" and reads no cache; the map's ini is parsed just below
    // instead.
    creator = std::make_unique<SceneCreator>(mapData, scene, nullptr, nullptr, &settings,
                                             options.mapFromIni ? "" : options.map, &context, coreFx.get());
    if (options.mapFromIni && !options.map.empty())
        creator->parseMapIni(options.map);
    // An empty playMap loads nothing over the first map.
    creator->loadScene(options.playMap);
    context.playArea = options.playArea;
    // The border grows with the play area, as the rules scale it at the start of a play.
    context.playAreaScale = options.playAreaScale;
    // With a scale of 0.5 the border node becomes 0.5 on every axis; a scale of 1 leaves it
    // untouched.
    if (context.borderNode && options.playAreaScale != 1.0f)
        context.borderNode->setScale(options.playAreaScale, options.playAreaScale, options.playAreaScale);
    // The scene is updated so that ray queries made while the world is built see the map's nodes
    // where they were placed.
    settle();

    PlayWorld::Borrowed borrowed;
    borrowed.root = engine.root();
    borrowed.scene = scene;
    borrowed.sounds = &sounds;
    borrowed.playData = &playData;
    borrowed.sharedBlock = &sharedBlock;
    borrowed.sceneContext = &context;
    borrowed.sceneCreator = creator.get();
    borrowed.globalSounds = options.globalSounds;
    world = std::make_unique<PlayWorld>(borrowed, options.seed);
}

HeadlessWorld::~HeadlessWorld()
{
    // The world goes first because it holds pointers to the creator, scene, sounds and play data.
    world.reset();
    creator.reset();
    // Its live effects borrow the library's definitions.
    coreFx.reset();
    coreFxLibrary.reset();
    // An engine of one's own takes its scene with it; a lent one outlives this world.
    if (!ownEngine_)
        engine.root()->destroySceneManager(scene);
}

// Updates every node's derived transform below the root.
void HeadlessWorld::settle() { scene->getRootSceneNode()->_update(true, false); }
