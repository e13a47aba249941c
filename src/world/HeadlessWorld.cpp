/*
 * Sets up an Ogre engine, effects, mesh resources and a scene manager with no window, then builds
 * the map through a SceneCreator and wraps it all in a PlayWorld that borrows these members. The
 * options choose whether play settings load, whether the map comes from an ini file and receives
 * play data, and an optional callback that runs just before the map is built.
 */
#include "world/HeadlessWorld.h"

#include <Ogre.h>

HeadlessWorld::HeadlessWorld(const Options& options)
    : engine(options.logName), context(options.sceneContextHasSounds ? &sounds : nullptr)
{
    loadHeadlessEffects(engine.root(), &affectors, options.gameTree, options.mediaDir, "HeadlessFx");
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(options.gameTree + "/Data/Meshes", "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    scene = engine.root()->createSceneManager();
    if (options.loadPlaySettings)
        playData.loadSettings();
    if (options.beforeMap)
        options.beforeMap(*this);

    GamePlayData* mapData = options.mapTakesPlayData ? &playData : nullptr;
    creator = std::make_unique<SceneCreator>(mapData, scene, nullptr, nullptr, &settings,
                                             options.mapFromIni ? "" : options.map, &context, nullptr);
    if (options.mapFromIni && !options.map.empty())
        creator->parseMapIni(options.map);
    context.playArea = options.playArea;
    // The border grows with the play area, as the rules scale it at the start of a play.
    context.playAreaScale = options.playAreaScale;
    if (context.borderNode && options.playAreaScale != 1.0f)
        context.borderNode->setScale(options.playAreaScale, options.playAreaScale, options.playAreaScale);
    // Updates every scene node's transform once, so the PlayWorld starts from settled positions.
    settle();

    PlayWorld::Borrowed borrowed;
    borrowed.root = engine.root();
    borrowed.scene = scene;
    borrowed.sounds = &sounds;
    borrowed.playData = &playData;
    borrowed.sharedBlock = &sharedBlock;
    borrowed.sceneContext = &context;
    borrowed.sceneCreator = creator.get();
    world = std::make_unique<PlayWorld>(borrowed, options.seed);
}

HeadlessWorld::~HeadlessWorld()
{
    // The PlayWorld is released first because it borrows the creator, the scene and the other
    // members.
    world.reset();
    creator.reset();
}

void HeadlessWorld::settle() { scene->getRootSceneNode()->_update(true, false); }
