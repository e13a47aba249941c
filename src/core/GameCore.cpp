/*
 * Builds and owns the game's long-lived services, runs them every frame and replaces the current
 * game state when that state finishes. The constructor makes them in dependency order, ends with
 * the title menu as the first state, and starts a worker thread that calls the score client's
 * workerStep about every 100 ms until stopped. update pumps the services in a fixed order, then
 * the state; when the state's update returns false, the core swaps in credits, a cutscene or the
 * state its nextStateId names. The destructor stops and joins the worker before deleting anything,
 * then deletes the objects it made in a fixed order.
 */
#include "core/GameCore.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "core/ConfigManager.h"
#include "core/FadeOverlay.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/GlobalSounds.h"
#include "core/KeyBindings.h"
#include "core/PlayerProfile.h"
#include "core/RandomGenerator.h"
#include "core/SaveFailures.h"
#include "core/SceneContext.h"
#include "core/ZV_GameState.h"
#include "cutscenes/GS_Cutscene.h"
#include "world/scene/SceneCreator.h"
#include "definitions/FxParamsLibrary.h"
#include "platform/SessionEnd.h"
#include "play/GS_PlayOnly.h"
#include "play/ScoreTableClient.h"
#include "screens/GS_ChallCampSel.h"
#include "screens/GS_Credits.h"
#include "screens/GS_ListChall.h"
#include "screens/GS_Menu.h"
#include "screens/GS_Options.h"
#include "world/effects/FxPool.h"

#include <Ogre.h>

#include <chrono>

// Quality 0 and any value not listed give 8x anisotropic; 3 gives trilinear with anisotropy 1.
TextureFilteringChoice textureFilteringFor(int textureQuality)
{
    switch (textureQuality) {
    case 1: return {Ogre::TFO_ANISOTROPIC, 4};
    case 2: return {Ogre::TFO_ANISOTROPIC, 1};
    case 3: return {Ogre::TFO_TRILINEAR, 1};
    case 4: return {Ogre::TFO_BILINEAR, 1};
    default: return {Ogre::TFO_ANISOTROPIC, 8};
    }
}

GameCore::GameCore(Ogre::RenderWindow* window, Ogre::SceneManager* sceneManager, audio::SoundManager* soundManager,
                   SharedBlock* block, ConfigManager* configManager, Ogre::Root* root, GameSettings* settings,
                   MyGUI::Gui* gui, Ogre::Viewport* viewport)
{
    window_ = window;
    sceneManager_ = sceneManager;
    soundManager_ = soundManager;
    sharedBlock_ = block;
    configManager_ = configManager;
    root_ = root;
    settings_ = settings;
    viewport_ = viewport;

    // The quit flag is cleared before the worker can read it.
    scoreWorkerQuit_ = false;

    randomGenerator_ = new RandomGenerator();
    // The generator is seeded before the session, effect pool and others that take it are made.
    randomGenerator_->seed(chooseSeed());
    // The core deletes what it made by hand, in its fixed order.
    session_ = makeCoreSession(randomGenerator_, settings_, configManager_).release();

    // Without settings the score client gets an empty server address.
    scoreClient_ = new ScoreTableClient(session_, settings_ ? settings_->ScoreServer : std::string());

    keyBindings_ = new KeyBindings();
    KeyBindings::load(configManager_, keyBindings_);

    gui_ = gui;
    // The save notice exists only with a GUI; update checks for it.
    if (gui_)
        saveNotice_ = std::make_unique<SaveFailureNotice>(gui_);
    createResourceGroups();
    applyTextureFiltering();

    fadeOverlay_ = new FadeOverlay();
    globalSounds_ = makeCoreGlobalSounds(soundManager_).release();

    // A smoothing period of 0 makes each frame's time its own, unaveraged.
    root_->setFrameSmoothingPeriod(0.0f);

    playData_ = new GamePlayData();
    sceneContext_ = new SceneContext(soundManager_);
    fxParamsLibrary_ = new FxParamsLibrary();
    fxPool_ = makeCoreFxPool(sceneManager_, fxParamsLibrary_, soundManager_, randomGenerator_).release();
    // The scene creator starts on the menu map the first state shows.
    sceneCreator_ = new SceneCreator(playData_, sceneManager_, window_, viewport_, settings_, SceneCreator::kMenuMap, sceneContext_,
                                     fxPool_);
    // The sound listener rides on the scene creator's anchor node, so sounds are heard from there.
    if (soundManager_ && soundManager_->getListener())
        sceneCreator_->anchorNode()->attachObject(soundManager_->getListener());

    currentState_ = new GS_Menu(window_, sceneManager_, soundManager_, sharedBlock_, configManager_, root_,
                                settings_, keyBindings_, gui_, fadeOverlay_, session_, globalSounds_, viewport_,
                                sceneCreator_);

    // Alive is set before the thread starts, so it never reads false while the worker can still
    // run; the worker clears it as it returns.
    scoreWorkerAlive_->store(true);
    scoreWorker_ = std::thread(&GameCore::scoreWorkerMain, this);

    // A lost display ends the program where it stands; the player's files are written first.
    platform::setSaveOnConnectionLoss([this] { session_->saveForQuit(); });
}

std::unique_ptr<GameSession> makeCoreSession(RandomGenerator* random, GameSettings* settings, ConfigManager* config)
{
    auto session = std::make_unique<GameSession>(random, settings);
    // The configuration manager records its failed saves into the session's saveFailures.
    if (config)
        config->setSaveFailures(&session->saveFailures);
    return session;
}

std::unique_ptr<GlobalSounds> makeCoreGlobalSounds(audio::SoundManager* soundManager)
{
    auto sounds = std::make_unique<GlobalSounds>(soundManager);
    // Every sound through this manager plays with a doppler factor of 3; without a manager none is
    // set.
    if (soundManager)
        soundManager->setDopplerFactor(3.0f);
    return sounds;
}

std::unique_ptr<FxPool> makeCoreFxPool(Ogre::SceneManager* sceneManager, FxParamsLibrary* library,
                                       audio::SoundManager* soundManager, RandomGenerator* random)
{
    return std::make_unique<FxPool>(sceneManager, library, soundManager, random, "GMS");
}

GameCore::~GameCore()
{
    // The worker is stopped and waited for first: nothing it uses may go before it.
    stopScoreWorker();

    // The state goes first of everything made here, as it holds pointers to most of it.
    delete currentState_;
    currentState_ = nullptr;
    saveNotice_.reset();
    delete sceneCreator_;
    sceneCreator_ = nullptr;
    // The pool's live effects and reactors borrow the library's definitions.
    delete fxPool_;
    fxPool_ = nullptr;
    delete fxParamsLibrary_;
    fxParamsLibrary_ = nullptr;
    delete sceneContext_;
    sceneContext_ = nullptr;
    delete playData_;
    playData_ = nullptr;
    delete randomGenerator_;
    randomGenerator_ = nullptr;
    delete globalSounds_;
    globalSounds_ = nullptr;
    delete fadeOverlay_;
    fadeOverlay_ = nullptr;
    delete keyBindings_;
    keyBindings_ = nullptr;
    delete scoreClient_;
    scoreClient_ = nullptr;
    // The frame listener deletes the configuration manager before the core; only the options
    // screens, which go with the core, write through it. The session saves as it goes.
    platform::setSaveOnConnectionLoss({});
    // The session goes last, after the connection-loss hook no longer refers to it.
    delete session_;
    session_ = nullptr;
}

void GameCore::createResourceGroups()
{
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    // A second core in the same engine (tests) finds them already there.
    for (const char* group : {"BrefPlaneRG", "LevelRG"})
        if (!groups.resourceGroupExists(group))
            groups.createResourceGroup(group);
}

void GameCore::applyTextureFiltering()
{
    // Without settings quality 0 applies, which is 8x anisotropic.
    applyTextureFilteringFor(settings_ ? settings_->TextureQuality : 0);
}

void applyTextureFilteringFor(int textureQuality)
{
    const TextureFilteringChoice choice = textureFilteringFor(textureQuality);
    auto& materials = Ogre::MaterialManager::getSingleton();
    materials.setDefaultTextureFiltering(choice.filtering);
    materials.setDefaultAnisotropy(choice.anisotropy);
}

void GameCore::update(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    // The services run before the state, so a state that ends this frame has already seen them
    // updated.
    scoreClient_->pump();
    fadeOverlay_->update(dt);
    globalSounds_->update(dt);
    sceneCreator_->updateAnimations(dt);
    fxPool_->update(dt);
    // Play time grows only while a profile is loaded.
    if (session_->profile)
        session_->profile->playTime += dt;

    // A file that could not be written is told at once, whatever the screen.
    if (saveNotice_)
        saveNotice_->update(dt, session_->saveFailures, session_->profile, settings_ ? settings_->Language : 0);

    // True means the state stays; everything below replaces it.
    if (currentState_->update(dt, keyboard, joystick, mouse))
        return;

    // The camera goes back first: the leaving state may own the camera the viewport shows.
    auto resetCamera = [this] {
        if (viewport_ && sceneManager_ && sceneManager_->hasCamera("MenuCam"))
            viewport_->setCamera(sceneManager_->getCamera("MenuCam"));
    };

    // Credits win over a cutscene, and both over the leaving state's nextStateId.
    if (session_->creditsRequested) {
        // The id is read before the state that holds it is deleted.
        const uint32_t next = currentState_->nextStateId;
        resetCamera();
        delete currentState_;
        currentState_ = nullptr;
        auto* credits = new GS_Credits(window_, sceneManager_, soundManager_, gui_, fadeOverlay_, "", session_,
                                       viewport_, sceneCreator_, globalSounds_);
        // A Retry that brought the last ending waits behind the credits: the player asked to play
        // again. Any other way on ends the game's story at the title menu.
        if (next == GAMESTATE_PLAY)
            credits->leadsTo = GAMESTATE_PLAY;
        currentState_ = credits;
        // The request is cleared so the next swap does not show the credits again.
        session_->creditsRequested = 0;
    } else if (session_->cutsceneRequested) {
        const uint32_t next = currentState_->nextStateId;
        resetCamera();
        delete currentState_;
        currentState_ = nullptr;
        currentState_ = new GS_Cutscene(window_, sceneManager_, soundManager_, gui_, fadeOverlay_, "", session_,
                                        viewport_, sceneCreator_, globalSounds_);
        // The cutscene takes over the leaving state's next id, so play goes on where it would have
        // gone without it.
        currentState_->nextStateId = next;
        session_->setCutsceneRequest(false, "", "");
    } else {
        const uint32_t next = currentState_->nextStateId;
        resetCamera();
        delete currentState_;
        currentState_ = nullptr;
        // An id without a state of its own gives the title menu.
        currentState_ = createStateFor(next);
    }
}

ZV_GameState* GameCore::createStateFor(uint32_t nextStateId)
{
    switch (nextStateId) {
    case GAMESTATE_PLAY:
        return new GS_PlayOnly(playData_, window_, sceneManager_, soundManager_, sharedBlock_, configManager_, root_,
                               settings_, keyBindings_, gui_, fadeOverlay_, session_, globalSounds_, viewport_,
                               sceneCreator_, sceneContext_);
    case GAMESTATE_OPTIONS:
        return new GS_Options(window_, sceneManager_, soundManager_, sharedBlock_, configManager_, root_, settings_,
                              keyBindings_, gui_, fadeOverlay_, session_, globalSounds_, viewport_, sceneCreator_);
    case GAMESTATE_CHALLENGE_LIST:
        return new GS_ListChall(window_, sceneManager_, soundManager_, sharedBlock_, configManager_, gui_,
                                fadeOverlay_, session_, globalSounds_, viewport_);
    case GAMESTATE_CHALLENGE_SELECT:
        return new GS_ChallCampSel(window_, sceneManager_, soundManager_, sharedBlock_, configManager_, gui_,
                                   session_, globalSounds_, viewport_, fadeOverlay_);
    case GAMESTATE_CUTSCENE:
        return new GS_Cutscene(window_, sceneManager_, soundManager_, gui_, fadeOverlay_, "", session_, viewport_,
                               sceneCreator_, globalSounds_);
    case GAMESTATE_CREDITS:
        return new GS_Credits(window_, sceneManager_, soundManager_, gui_, fadeOverlay_, "", session_, viewport_,
                              sceneCreator_, globalSounds_);
    default:
        return new GS_Menu(window_, sceneManager_, soundManager_, sharedBlock_, configManager_, root_, settings_,
                           keyBindings_, gui_, fadeOverlay_, session_, globalSounds_, viewport_, sceneCreator_);
    }
}

void GameCore::scoreWorkerMain()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(scoreWorkerMutex_);
            // Waits up to 100 ms; a true predicate means stop, while a timeout or a spurious wake
            // runs one more step.
            if (scoreWorkerWake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return scoreWorkerQuit_.load(); }))
                break;
        }
        // The step runs outside the lock, so a stop request is never held up by the mutex during
        // it.
        scoreClient_->workerStep();
    }
    scoreWorkerAlive_->store(false);
}

void GameCore::stopScoreWorker()
{
    {
        std::lock_guard<std::mutex> lock(scoreWorkerMutex_);
        // Setting the flag under the mutex keeps it from landing between the worker's check and
        // its wait, where the notify would be lost.
        scoreWorkerQuit_ = true;
    }
    scoreWorkerWake_.notify_all();
    // Joining only a joinable thread makes a second call, or one with no thread, do nothing.
    if (scoreWorker_.joinable())
        scoreWorker_.join();
}
