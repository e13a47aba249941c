/*
 * Runs one play as a game state: it builds the world, cameras and panels, steers each frame by the
 * play phase, and leaves by setting done and the next state's id. The constructor makes the pause,
 * briefing and end panels and binds their buttons. update spends its first four frames on set-up
 * in runFirstFrame, then goes from the briefing to the countdown, to play with its pause and hold
 * sequence, and on to the end of play. Edge-triggered keys share confirmLatch across phases, while
 * the pause menu uses the session's inputLatch. The destructor removes the rules and panels before
 * the world they point into.
 */
#include "play/GS_PlayOnly.h"

#include "audio/Sound.h"
#include "core/EngineRandom.h"
#include "core/FadeOverlay.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/GlobalSounds.h"
#include "core/RandomGenerator.h"
#include "core/SceneContext.h"
#include "core/SharedBlock.h"
#include "core/Utilities.h"
#include "definitions/DificultyData.h"
#include "definitions/FxParamsLibrary.h"
#include "definitions/GOParamsLibrary.h"
#include "definitions/GameObjectKind.h"
#include "definitions/ProjectileDefRegistry.h"
#include "definitions/WarheadDefRegistry.h"
#include "play/GameRulesManager.h"
#include "play/PlayCamera.h"
#include "play/Priget_EndPlayMenu.h"
#include "play/Priget_GameHUD.h"
#include "play/Priget_PlayMissInfo.h"
#include "play/Priget_PlayPause.h"
#include "play/RecordListManager.h"
#include "play/RecordTable.h"
#include "world/PlayWorld.h"
#include "world/collision/CollisionRays.h"
#include "world/collision/DamageRegistry.h"
#include "world/collision/TargetRegistry.h"
#include "world/effects/FxPool.h"
#include "world/effects/VirtualReactor.h"
#include "world/objects/GameObject.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/scene/SceneCreator.h"
#include "world/weapons/ProjectileManager.h"
#include "world/weapons/WeaponContext.h"

#include <MyGUI.h>
#include <OIS/OIS.h>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <cmath>

namespace {

// Pad button 0 confirms and pad button 7 toggles the pause. A stick axis counts as moved only
// beyond ±4000 of its signed 16-bit range.
constexpr int kPadConfirm = 0;
constexpr int kPadPause = 7;
constexpr int kStickDeadZone = 4000;

Ogre::SceneNode* makeNode(Ogre::SceneManager* scene)
{
    Ogre::SceneNode* node =
        scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    node->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    return node;
}

Ogre::SceneNode* makeChildNode(Ogre::SceneNode* parent)
{
    Ogre::SceneNode* node = parent->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    node->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    return node;
}

Ogre::Camera* makeCamera(Ogre::SceneManager* scene, const char* name, Ogre::Viewport* viewport)
{
    // A new camera already faces -Z, towards (0, 0, -300).
    Ogre::Camera* cam = scene->createCamera(name);
    cam->setNearClipDistance(5.0f);
    // The aspect ratio is set only for a viewport with a height, which keeps a zero height out of
    // the division.
    if (viewport && viewport->getActualHeight() > 0)
        cam->setAspectRatio(static_cast<float>(viewport->getActualWidth()) /
                            static_cast<float>(viewport->getActualHeight()));
    return cam;
}

void destroyNodeTree(Ogre::SceneManager* scene, Ogre::SceneNode*& node)
{
    // Children go first, then the node itself; the caller's pointer is cleared, so a second call
    // does nothing.
    if (!node)
        return;
    node->removeAndDestroyAllChildren();
    scene->destroySceneNode(node);
    node = nullptr;
}

int axisValue(OIS::JoyStick* joystick, size_t axis)
{
    const OIS::JoyStickState& state = joystick->getJoyStickState();
    // A pad with fewer axes reads 0 for the missing ones, which lies inside the dead zone.
    return axis < state.mAxes.size() ? state.mAxes[axis].abs : 0;
}

bool outsideDeadZone(int value) { return value < -kStickDeadZone || value > kStickDeadZone; }

void destroyWidget(MyGUI::Gui* gui, MyGUI::Widget*& widget)
{
    if (widget && gui)
        gui->destroyWidget(widget);
    // The pointer is cleared even when there is no GUI to destroy the widget with.
    widget = nullptr;
}

template <class W>
void destroyTyped(MyGUI::Gui* gui, W*& widget)
{
    // destroyWidget takes a Widget pointer by reference, so the typed pointer is copied into one
    // and then cleared here as well.
    MyGUI::Widget* w = widget;
    destroyWidget(gui, w);
    widget = nullptr;
}

}  // namespace

GS_PlayOnly::GS_PlayOnly(GamePlayData* playData_, Ogre::RenderWindow* window_, Ogre::SceneManager* sceneManager_,
                         audio::SoundManager* soundManager_, SharedBlock* block, ConfigManager* configManager_,
                         Ogre::Root* root_, GameSettings* settings_, KeyBindings* keyBindings_, MyGUI::Gui* gui_,
                         FadeOverlay* fadeOverlay_, GameSession* session_, GlobalSounds* globalSounds_,
                         Ogre::Viewport* viewport_, SceneCreator* sceneCreator_, SceneContext* sceneContext_)
    : playData(playData_), configManager(configManager_), settings(settings_), sceneContext(sceneContext_),
      keyBindings(keyBindings_), root(root_)
{
    window = window_;
    sceneManager = sceneManager_;
    soundManager = soundManager_;
    sharedBlock = block;
    gui = gui_;
    fadeOverlay = fadeOverlay_;
    session = session_;
    globalSounds = globalSounds_;
    viewport = viewport_;
    sceneCreator = sceneCreator_;
    mouseWasDown = 1;
    // firstFrame together with startStep 0 makes update run the set-up steps of runFirstFrame
    // before any phase.
    firstFrame = 1;
    startStep = 0;
    stateId = GAMESTATE_PLAY;
    nextStateId = 0;
    done = 0;
    quitRequested = 0;
    name = "";

    if (session) {
        // The pause menu starts on entry 0, which handlePauseMenu treats as resume.
        session->selectedIndex = 0;
        session->menuPhase = 0;
    }
    if (fadeOverlay)
        fadeOverlay->setAlpha(1.0f);
    if (sharedBlock)
        sharedBlock->clear();
    // The border waits below the ground until the countdown raises it.
    if (sceneContext && sceneContext->borderNode)
        sceneContext->borderNode->setPosition(0.0f, -30.0f, 0.0f);

    if (gui) {
        pausePanel = new Priget_PlayPause(session, gui, globalSounds);
        pausePanel->reset(false);
        clicks_.bind(pausePanel->resumeButton(), [this](MyGUI::Widget* w) { onResumeClicked(w); });
        clicks_.bind(pausePanel->retryButton(), [this](MyGUI::Widget* w) { onRetryClicked(w); });
        clicks_.bind(pausePanel->quitButton(), [this](MyGUI::Widget* w) { onQuitClicked(w); });
        missionInfo = new Priget_PlayMissInfo(session, gui, globalSounds);
        endMenu = new Priget_EndPlayMenu(session, gui, globalSounds);
        endMenu->setVisible(false);
        // Retry and Quit on both panels reach the same retry and quit as the keyboard and pad
        // choices.
        clicks_.bind(endMenu->retryButton(), [this](MyGUI::Widget* w) { onRetryClicked(w); });
        clicks_.bind(endMenu->quitButton(), [this](MyGUI::Widget* w) { onQuitClicked(w); });
        clicks_.bind(endMenu->continueButton(), [this](MyGUI::Widget* w) { onContinueClicked(w); });
    }
    if (fadeOverlay)
        fadeOverlay->setAlpha(1.0f);
}

GS_PlayOnly::~GS_PlayOnly()
{
    // The shared play data is left in the intro phase.
    if (playData)
        playData->playPhase = PLAYPHASE_INTRO;
    if (sceneCreator && sceneCreator->anchorNode())
        sceneCreator->anchorNode()->setPosition(Ogre::Vector3::ZERO);
    if (bubbleReactor) {
        bubbleReactor->detachToWorld();
        bubbleReactor = nullptr;
    }
    delete pausePanel;
    pausePanel = nullptr;
    delete missionInfo;
    missionInfo = nullptr;
    delete endMenu;
    endMenu = nullptr;
    if (sceneContext && sceneContext->borderNode)
        sceneContext->borderNode->setVisible(false, true);
    if (playData && playData->bubble.entity)
        playData->bubble.entity->setVisible(false);
    // The viewport goes back to the menu's camera before the play cameras are destroyed, so it
    // never points at a destroyed camera.
    if (viewport && sceneManager && sceneManager->hasCamera("MenuCam"))
        viewport->setCamera(sceneManager->getCamera("MenuCam"));
    destroyCamera(playCam, playCamNode, playCamBase);
    destroyCamera(endCam, endCamNode, endCamBase);

    // The rules, record table, record list and camera hold pointers into the world, so they are
    // deleted before world.reset.
    delete rules;
    rules = nullptr;
    delete recordList;
    recordList = nullptr;
    delete recordTable;
    recordTable = nullptr;
    delete camera;
    camera = nullptr;

    destroyTyped(gui, countdownText);
    destroyTyped(gui, introPanel);
    introShade = nullptr;
    bigCogImage = smallCogImage = nullptr;
    bigCog = smallCog = nullptr;
    destroyTyped(gui, endBand);
    destroyTyped(gui, endVeil);
    destroyTyped(gui, endBonus);
    destroyTyped(gui, endCaption);

    // The world goes last, in its own teardown order: pickups, objects, AI, projectiles, targets,
    // effects, damage registry, definitions, libraries, difficulty, random generator.
    pickups = nullptr;
    // These pointers are views into world and are cleared before it is reset, so none of them
    // outlives what it names; engineRandom goes after the world.
    objects = nullptr;
    ai = nullptr;
    worldHandles = nullptr;
    projectiles = nullptr;
    targets = nullptr;
    fxPool = nullptr;
    damageRegistry = nullptr;
    warheadDefs = nullptr;
    projectileDefs = nullptr;
    fxLibrary = nullptr;
    goLibrary = nullptr;
    difficulty = nullptr;
    random = nullptr;
    world.reset();
    engineRandom.reset();
}

void GS_PlayOnly::destroyCamera(Ogre::Camera*& cam, Ogre::SceneNode*& node, Ogre::SceneNode*& base)
{
    if (!sceneManager)
        return;
    if (cam) {
        // A camera that is still attached is detached before it is destroyed; the child node is
        // destroyed before its base.
        if (cam->getParentSceneNode())
            cam->getParentSceneNode()->detachObject(cam);
        sceneManager->destroyCamera(cam);
        cam = nullptr;
    }
    destroyNodeTree(sceneManager, node);
    destroyNodeTree(sceneManager, base);
}

// ---- frames ----

bool GS_PlayOnly::update(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    if (firstFrame) {
        // While set-up runs, update returns true whatever done holds, so the state cannot end
        // during set-up.
        runFirstFrame();
        return true;
    }
    if (!playData)
        return !done;
    // The engine's last update of particles left its draws on the last system it advanced.
    EngineRandom::drawFromPlay();
    followView();
    switch (playData->playPhase) {
    case PLAYPHASE_MISSION_INFO:
        updateMissionInfo(keyboard, joystick, mouse);
        break;
    case PLAYPHASE_INTRO:
        // The key that closed the briefing latches the pause only while it is still held, so a
        // press on the first frame of play pauses.
        if (!pauseToggleDown(keyboard, joystick))
            confirmLatch = 0;
        updateCountdown(dt, mouse);
        break;
    case PLAYPHASE_PLAYING:
        // While paused, only the pause menu runs; the hold sequence and the world wait.
        if (paused) {
            updatePause(dt, keyboard, joystick, mouse);
        } else {
            updateIntroFade(dt);
            updateHoldSequence(dt);
            // A held world runs no tick and reads neither the pause nor the aim.
            if (holdTime == 0.0f) {
                // holdTime is read after updateHoldSequence, so the frame in which a hold begins
                // already runs no tick.
                playTick(dt, keyboard, joystick, mouse);
                checkPauseAndAim(keyboard, joystick, mouse);
            }
        }
        break;
    case PLAYPHASE_CLEARED:
    case PLAYPHASE_LOST:
        updateEndOfPlay(dt, keyboard, joystick, mouse);
        break;
    default:
        break;
    }
    return !done;
}

void GS_PlayOnly::runFirstFrame()
{
    // Four calls in all: startStep goes 0 (black screen), 1 (startPlay), 2 (startSequenceA, which
    // sets 3 so the increment below makes 4), then any value from 3 up runs startSequenceC, which
    // ends set-up.
    switch (startStep) {
    case 0:
        break;  // the first frame shows the black screen
    case 1:
        startPlay();
        break;
    case 2:
        startSequenceA();
        break;
    default:
        startSequenceC();
        break;
    }
    startStep += 1;
}

void GS_PlayOnly::startSequenceA()
{
    if (fadeOverlay)
        fadeOverlay->setAlpha(1.0f);
    if (GroundVehicle* vehicle = playerVehicle())
        vehicle->snapToGround();
    if (sceneContext && sceneContext->ambientSound)
        sceneContext->ambientSound->play();
    if (objects)
        objects->callAllSlot32();
    startStep = 3;
}

void GS_PlayOnly::startSequenceC()
{
    if (fadeOverlay) {
        fadeOverlay->setAlpha(1.0f);
        fadeOverlay->startFadeIn(1.0);
    }
    if (camera)
        camera->update();
    if (globalSounds)
        globalSounds->playRandomMusic();
    if (sceneContext && sceneContext->borderEntity)
        sceneContext->borderEntity->setVisible(true);
    setPointerShown(false);
    // Every challenge opens on its briefing, started from the challenge list as from Continue,
    // but for a retry that its ending came before.
    const bool briefing = session && (session->showMissionInfo || session->challengeMode) && !session->skipNextBriefing;
    if (session)
        session->skipNextBriefing = 0;
    if (briefing) {
        if (session->challengeMode && missionInfo && missionInfo->infoBox)
            missionInfo->infoBox->setVisible(true);
        if (camera)
            camera->updateIntro();
        if (countdownText)
            countdownText->setVisible(false);
        if (playData)
            playData->playPhase = PLAYPHASE_MISSION_INFO;
    }
    // Only from here does update leave the set-up path and go by the play phase.
    firstFrame = 0;
}

void GS_PlayOnly::updateMissionInfo(OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    // Either confirm or the pause key closes the briefing, and confirmLatch makes a press act
    // once. The latch is still set when the countdown starts, which the intro case reads.
    const bool down = confirmDown(keyboard, joystick, mouse) || pauseToggleDown(keyboard, joystick);
    if (!down) {
        confirmLatch = 0;
        return;
    }
    if (!confirmLatch) {
        if (globalSounds)
            globalSounds->playAccept();
        if (missionInfo && missionInfo->infoBox)
            missionInfo->infoBox->setVisible(false);
        if (countdownText)
            countdownText->setVisible(true);
        playData->playPhase = PLAYPHASE_INTRO;
    }
    confirmLatch = 1;
}

void GS_PlayOnly::updateCountdown(float dt, OIS::Mouse* mouse)
{
    // Each of the marks 3, 2 and 1 plays its sound once, in the frame that crosses it: c = 3.02
    // and dt = 0.03 give next = 2.99, which crosses only 3.
    const float c = countdown;
    const float next = c - dt;
    countdown = next;
    for (float mark : {3.0f, 2.0f, 1.0f}) {
        if (c >= mark && next < mark && globalSounds)
            globalSounds->playColourRed();
    }
    if (rules && rules->aimPointer)
        rules->fadePointerIn(remapClamped(0.0f, 1.0f, c, 1.0f, 0.0f), mouse);
    if (next < 1.5f && rules)
        rules->fadeHudIn(dt);
    // At zero, play begins: the phase becomes PLAYING, the countdown text hides and the intro fade
    // starts from one second.
    if (next <= 0.0f) {
        if (rules && rules->hud)
            rules->hud->fadeIn(1.0f);
        GroundVehicle* vehicle = playerVehicle();
        if (vehicle && vehicle->engineSound)
            vehicle->engineSound->play();
        playData->playPhase = PLAYPHASE_PLAYING;
        if (countdownText)
            countdownText->setVisible(false);
        introFade = 1.0f;
        if (globalSounds)
            GlobalSounds::restart(globalSounds->greenStinger());
    }
    if (next <= 3.0f) {
        // The cogs turn by a step that shrinks towards each whole second: next = 2.9 and dt = 0.02
        // give 0.002, so the big cog gains 0.021 and the small one loses 0.041.
        const float turn = (std::ceil(next) - next) * dt;
        if (bigCog)
            bigCog->setAngle(bigCog->getAngle() + turn * 10.5f);
        if (smallCog)
            smallCog->setAngle(smallCog->getAngle() - turn * 20.5f);
        if (countdownText) {
            // Each number shows at full strength when its second starts and fades during it.
            const float alpha = 1.0f + (next - std::ceil(next));
            // alpha is 1 plus the distance below the next whole number: next = 2.99 gives 0.99 and
            // next = 2.01 gives 0.01. Both show the caption 3, because int(next + 1) is 3 for any
            // next between 2 and 3.
            countdownText->setAlpha(std::min(1.0f, std::max(0.0f, alpha)));
            countdownText->setCaption(std::to_string(static_cast<int>(next + 1.0f)));
        }
    } else if (countdownText) {
        // Above three seconds the number stays hidden.
        countdownText->setAlpha(0.0f);
    }
    if (sceneContext && sceneContext->borderNode)
        sceneContext->borderNode->setPosition(0.0f, remapClamped(1.0f, 2.0f, next, 0.0f, -30.0f), 0.0f);
    if (camera)
        camera->updateView(next);
}

void GS_PlayOnly::updateIntroFade(float dt)
{
    // introFade runs from 1 down to 0 over one second of play; at 0 the fade is over and the call
    // returns at once.
    if (introFade == 0.0f)
        return;
    introFade -= dt;
    if (introFade <= 0.0f) {
        introFade = 0.0f;
        if (introPanel)
            introPanel->setVisible(false);
    }
    // The shade and both cogs go from alpha 0.5 down to 0 along with it: introFade = 0.4 gives
    // 0.2.
    for (MyGUI::Widget* w : {introShade, static_cast<MyGUI::Widget*>(bigCogImage),
                             static_cast<MyGUI::Widget*>(smallCogImage)}) {
        if (w)
            w->setAlpha(introFade * 0.5f);
    }
}

GroundVehicle* GS_PlayOnly::playerVehicle() const { return rules ? rules->player : nullptr; }

// ---- input helpers ----

bool GS_PlayOnly::padButtonDown(OIS::JoyStick* joystick, int button) const
{
    // A disabled gamepad reads as no button pressed, and an index past the pad's buttons reads as
    // released.
    if (!joystick || !session || !session->gamepadEnabled)
        return false;
    const OIS::JoyStickState& state = joystick->getJoyStickState();
    return button < static_cast<int>(state.mButtons.size()) && state.mButtons[button];
}

bool GS_PlayOnly::confirmDown(OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse) const
{
    // Enter, the middle mouse button or pad button 0 count as confirm.
    return (keyboard && keyboard->isKeyDown(OIS::KC_RETURN)) ||
           (mouse && mouse->getMouseState().buttonDown(OIS::MB_Middle)) || padButtonDown(joystick, kPadConfirm);
}

bool GS_PlayOnly::pauseToggleDown(OIS::Keyboard* keyboard, OIS::JoyStick* joystick) const
{
    return (keyboard && keyboard->isKeyDown(OIS::KC_ESCAPE)) || padButtonDown(joystick, kPadPause);
}

void GS_PlayOnly::watchPanelInputs(OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    // inputLatch records whether confirm is held in this frame.
    if (session)
        session->inputLatch = confirmDown(keyboard, joystick, mouse) ? 1 : 0;
    if (pausePanel)
        pausePanel->watchInput(keyboard, joystick, mouse);
    if (endMenu)
        endMenu->watchInput(keyboard, joystick, mouse);
    if (recordList)
        recordList->watchInput(keyboard, joystick);
}

void GS_PlayOnly::setPointerShown(bool on)
{
    // The GUI's pointer manager may not exist; then nothing changes.
    if (auto* pointers = MyGUI::PointerManager::getInstancePtr())
        pointers->setVisible(on);
}

// ---- set-up ----

void GS_PlayOnly::startPlay()
{
    name = "";
    if (fadeOverlay)
        fadeOverlay->setAlpha(1.0f);
    // The log keeps each play's seed: VANTOREL_SEED set to it plays the play again.
    const uint32_t seed = chooseSeed();
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage("Play seed " + std::to_string(seed));
    // A seed of their own, apart from the play's: the particles draw as many values as the
    // frames ask, and none of them may shift what the play draws. Set before the map's fires and
    // lamps are made, and theirs drawn again for a map that stays from the play before.
    engineRandom = std::make_unique<EngineRandom>(seed ^ 0x9E3779B9u);
    if (session)
        loadScene(session->getLevelName());
    if (sceneCreator)
        sceneCreator->giveParticlesNewStreams();
    createEndCameras();
    // The difficulty, random generator, libraries, registries and managers, each made with the
    // ones before it.
    PlayWorld::Borrowed borrowed;
    borrowed.root = root;
    borrowed.scene = sceneManager;
    borrowed.sounds = soundManager;
    borrowed.playData = playData;
    borrowed.sharedBlock = sharedBlock;
    borrowed.sceneContext = sceneContext;
    borrowed.sceneCreator = sceneCreator;
    borrowed.globalSounds = globalSounds;
    world = std::make_unique<PlayWorld>(borrowed, seed);
    // The pointers taken below are views into world and stay valid until world.reset in the
    // destructor.
    difficulty = &world->difficulty();
    random = &world->random();
    fxLibrary = &world->fxLibrary();
    goLibrary = &world->goLibrary();
    projectileDefs = &world->projectileDefs();
    warheadDefs = &world->warheadDefs();
    damageRegistry = &world->damage();
    fxPool = &world->fx();
    targets = &world->targets();
    projectiles = &world->projectiles();
    worldHandles = &world->weaponContext();
    ai = &world->ai();
    objects = &world->objects();
    pickups = &world->pickups();
    if (sceneContext)
        sceneContext->playArea = Ogre::Vector4(-80.0f, -55.0f, 80.0f, 55.0f);
    buildIntroPanel();
    camera = new PlayCamera(window, sceneManager, sceneContext, viewport);
    recordTable = new RecordTable(session, "Data1.dat");
    recordList = new RecordListManager(gui, recordTable, session);
    // The rules take every piece made above, so they are made after all of them and before the
    // bubble reactor and the first Ovnis.
    rules = new GameRulesManager(playData, window, sceneManager, soundManager, sharedBlock, configManager, root,
                                 settings, keyBindings, gui, session, globalSounds, viewport, sceneCreator,
                                 sceneContext, difficulty, random, fxLibrary, goLibrary, projectileDefs, warheadDefs,
                                 damageRegistry, fxPool, targets, projectiles, worldHandles, ai, objects, pickups,
                                 camera);
    startBubbleReactor();
    rules->spawnInitialOvnis();
    // The effects of the player and the first Ovni are loaded now: their particle systems are
    // copied here, for as many Ovni as the mode holds at once (a mode without a cap: as many as
    // it starts with) and the player, and not in play.
    const size_t ovniAtOnce = rules->SGlobalCap != 0 ? rules->SGlobalCap : static_cast<size_t>(objects->countOvnis());
    world->fillEffectStock(ovniAtOnce + 1);
    if (sharedBlock)
        sharedBlock->playsSetUp += 1;
}

void GS_PlayOnly::loadScene(std::string modeName)
{
    // A missing cache or a short or damaged header names no map: the map loaded before stays.
    const std::string sceneName = GameRulesManager::sceneOfMode(modeName);
    // An empty scene name loads nothing.
    if (!sceneName.empty() && sceneCreator)
        sceneCreator->loadScene(sceneName);
}

void GS_PlayOnly::createEndCameras()
{
    if (!sceneManager)
        return;
    // Each camera hangs on a child node under a base node; the hold sequence slides the play
    // camera's child along the base's local z while the base keeps the view.
    endCam = makeCamera(sceneManager, "ZV_EndCam", viewport);
    endCamBase = makeNode(sceneManager);
    endCamNode = makeChildNode(endCamBase);
    endCamNode->attachObject(endCam);

    playCam = makeCamera(sceneManager, "ZV_playCam", viewport);
    playCamBase = makeNode(sceneManager);
    // The play view looks from (2, 150, 100) along (0, -50, -30), forward and steeply down.
    playCamBase->setPosition(2.0f, 150.0f, 100.0f);
    playCamBase->setDirection(Ogre::Vector3(0.0f, -50.0f, -30.0f), Ogre::Node::TS_LOCAL,
                              Ogre::Vector3::NEGATIVE_UNIT_Z);
    playCamNode = makeChildNode(playCamBase);
    playCamNode->attachObject(playCam);
    // From here the viewport shows the play camera; the destructor gives it back to MenuCam.
    if (viewport)
        viewport->setCamera(playCam);
}

void GS_PlayOnly::startBubbleReactor()
{
    bubbleReactor = nullptr;
    if (!playData || !fxPool)
        return;
    const std::string reactor = playData->getPlayReactorName();
    // An empty name or a single space names no reactor.
    if (reactor != "" && reactor != " ")
        bubbleReactor = fxPool->spawnReactor(playData->bubble.node, reactor);
}

void GS_PlayOnly::buildIntroPanel()
{
    if (!gui)
        return;
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    const int W = view.width, H = view.height;
    const MyGUI::Align def = MyGUI::Align::Default;

    // Widgets are centred by their size: a 500-wide panel in an 800-wide view starts at 150.
    introPanel = gui->createWidget<MyGUI::Widget>("PanelSkin", (W - 500) / 2, (H - 500) / 2, 500, 500, def, "GameHud");
    introPanel->setInheritsAlpha(false);
    introPanel->setAlpha(0.0f);
    const MyGUI::IntSize panel = introPanel->getSize();
    introShade = introPanel->createWidget<MyGUI::Widget>("WhiteSkin", (panel.width - 100) / 2,
                                                         (panel.height - 100) / 2, 100, 100, def);
    introShade->setInheritsAlpha(false);
    introShade->setAlpha(0.5f);
    introShade->setColour(MyGUI::Colour::Black);
    auto makeCog = [&](int left, int top, int size, const char* texture, MyGUI::RotatingSkin*& skin) {
        auto* image = introPanel->createWidget<MyGUI::ImageBox>("RotatingSkin", left, top, size, size, def);
        image->setInheritsAlpha(false);
        image->setAlpha(0.5f);
        image->setColour(MyGUI::Colour::Black);
        image->setImageTexture(texture);
        skin = image->getSubWidgetMain() ? image->getSubWidgetMain()->castType<MyGUI::RotatingSkin>(false) : nullptr;
        if (skin)
            skin->setCenter(MyGUI::IntPoint(size / 2, size / 2));
        return image;
    };
    bigCogImage = makeCog(128, 128, 128, "hudCogW1.png", bigCog);
    smallCogImage = makeCog(162, 238, 64, "hudCogW2.png", smallCog);

    countdownText =
        gui->createWidget<MyGUI::TextBox>("TextBox", (W - 110) / 2, (H - 40) / 2, 110, 40, def, "GameHud");
    countdownText->setInheritsAlpha(false);
    countdownText->setAlpha(1.0f);
    countdownText->setCaption("3");
    countdownText->setTextColour(MyGUI::Colour::White);
    countdownText->setFontName("ArialBold.24");
    countdownText->setTextAlign(MyGUI::Align::Center);

    // The end band starts at x = W, just past the right edge of the view, and hidden.
    endBand = gui->createWidget<MyGUI::Widget>("WhiteSkin", W, (H - 200) / 2, W, 200, def, "Backgound2");
    endBand->setInheritsAlpha(false);
    endBand->setAlpha(0.5f);
    endBand->setColour(MyGUI::Colour::Black);
    endBand->setVisible(false);
    endVeil = gui->createWidget<MyGUI::Widget>("WhiteSkin", 0, 0, W, H, def, "Backgound2");
    endVeil->setInheritsAlpha(false);
    endVeil->setAlpha(0.0f);
    endVeil->setColour(MyGUI::Colour::Black);
    endVeil->setVisible(false);
    endBonus = gui->createWidget<MyGUI::Widget>("BonusEff", (W - 640) / 2, (H - 90) / 2, 640, 90, def, "Backgound2");
    endBonus->setInheritsAlpha(false);
    endBonus->setAlpha(0.0f);
    endBonus->setVisible(false);
    endCaption =
        gui->createWidget<MyGUI::TextBox>("TextBox", (W - 640) / 2, (H - 90) / 2, 640, 90, def, "Backgound2");
    endCaption->setInheritsAlpha(false);
    endCaption->setAlpha(0.0f);
    endCaption->setCaption("Clear");
    endCaption->setTextColour(MyGUI::Colour::White);
    endCaption->setFontName("ArialBold.24");
    endCaption->setTextAlign(MyGUI::Align::Center);
    endCaption->setVisible(false);

    // The band's place is set every frame while it crosses; off the view it waits anywhere.
    using A = ViewLayout::Anchor;
    viewLayout.follow(introPanel, A::Centre, A::Centre);
    viewLayout.follow(countdownText, A::Centre, A::Centre);
    viewLayout.follow(endBand, A::Stretch, A::Centre);
    viewLayout.follow(endVeil, A::Stretch, A::Stretch);
    viewLayout.follow(endBonus, A::Centre, A::Centre);
    viewLayout.follow(endCaption, A::Centre, A::Centre);
}

void GS_PlayOnly::followView()
{
    // Refitting every frame keeps the widgets in place when the view is resized.
    viewLayout.fit();
    for (Priget* panel : {static_cast<Priget*>(pausePanel), static_cast<Priget*>(missionInfo),
                          static_cast<Priget*>(endMenu), static_cast<Priget*>(rules ? rules->hud.get() : nullptr)})
        if (panel)
            panel->fitToView();
    if (recordList)
        recordList->fitToView();
}

// ---- play tick ----

void GS_PlayOnly::playTick(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    // A tick runs input, world, rules, the spawn request and the bubble in that order, then the
    // camera, so the camera follows where this tick left things.
    if (rules)
        rules->handlePlayerInput(dt, keyboard, mouse, joystick);
    if (world)
        world->tick(dt, playData->playPhase == PLAYPHASE_PLAYING);
    // Read again: a play that ended during the world's tick runs no rules step.
    if (rules && playData->playPhase == PLAYPHASE_PLAYING)
        rules->update(dt, mouse);
    processSpawnRequest();
    updateSlowTimeBubble();
    if (camera)
        camera->update();
    if (pausePanel)
        pausePanel->animate(dt);
}

void GS_PlayOnly::updateSlowTimeBubble()
{
    SlowTimeBubble& bubble = playData->bubble;
    if (!bubble.node)
        return;
    // The scale is set and the reactor switched only when the bubble turns visible, once per
    // activation; its position follows the owner every frame.
    if (bubble.active) {
        if (bubble.entity && !bubble.entity->getVisible()) {
            bubble.node->setScale(bubble.scale, bubble.scale, bubble.scale);
            bubble.entity->setVisible(true);
            if (bubbleReactor)
                bubbleReactor->setState(2);
        }
        if (bubble.ownerNode)
            bubble.node->setPosition(bubble.ownerNode->_getDerivedPosition());
    } else if (bubble.entity && bubble.entity->getVisible()) {
        bubble.entity->setVisible(false);
        if (bubbleReactor)
            bubbleReactor->setState(1);
    }
}

void GS_PlayOnly::processSpawnRequest()
{
    // Without an object manager, a pending spawn request is dropped rather than kept for later.
    if (objects)
        objects->serveSpawnRequest(playData->spawnRequest);
    else
        playData->spawnRequest.pending = 0;
}

void GS_PlayOnly::freezeWorld()
{
    // Projectiles, effects and object sounds stop together; thawWorld resumes the same three.
    if (projectiles)
        projectiles->pauseAll();
    if (fxPool)
        fxPool->pauseAll();
    if (objects)
        objects->pauseAllSounds();
}

void GS_PlayOnly::thawWorld()
{
    if (projectiles)
        projectiles->resumeAll();
    if (fxPool)
        fxPool->resumeAll();
    if (objects)
        objects->resumeAllSounds();
}

void GS_PlayOnly::updateHoldSequence(float dt)
{
    GamePlayData& d = *playData;
    // A start request is taken only while no hold runs, and it waits one second: with dt = 0.016
    // the hold begins 63 frames later.
    if (d.turboStartRequest && !d.turboHeld)
        turboDelay = 1.0f;
    if (turboDelay > 0.0f) {
        turboDelay -= dt;
        if (turboDelay < 0.0f) {
            // The hold then lasts one second with the world frozen, and update runs no tick while
            // holdTime is above zero.
            d.turboHeld = 1;
            holdTime = 1.0f;
            freezeWorld();
        }
    }
    if (d.turboHeld && holdTime > 0.0f) {
        holdTime -= dt;
        if (holdTime < 0.0f) {
            d.holdReleased = 1;
            holdTime = 0.0f;
            thawWorld();
        }
        if (holdTime < 0.7f && playCamNode) {
            // The camera moves out along z in the middle of the hold: 0 at holdTime 0.7, 10 at
            // 0.5, and 20 at 0.3 and below.
            const float z = holdTime < 0.3f ? 20.0f : 20.0f * (1.0f - (holdTime - 0.3f) * 2.5f);
            playCamNode->setPosition(0.0f, 0.0f, z);
        }
    }
    if (camReturn > 0.0f) {
        // After an end request the camera comes back over 1.3 seconds: at camReturn = 0.65 it
        // stands at 10.
        camReturn = std::max(0.0f, camReturn - dt);
        if (playCamNode)
            playCamNode->setPosition(0.0f, 0.0f, camReturn / 1.3f * 20.0f);
    }
    // This is set after the step above, so the return starts moving on the next frame.
    if (d.turboEndRequest)
        camReturn = 1.3f;
    // Both requests are cleared here, so each acts in one call only.
    d.turboStartRequest = 0;
    d.turboEndRequest = 0;
}

// ---- pause ----

void GS_PlayOnly::checkPauseAndAim(OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    watchPanelInputs(keyboard, joystick, mouse);
    // The pause opens only on the press itself; holding the key opens it once.
    if (!pauseToggleDown(keyboard, joystick)) {
        confirmLatch = 0;
    } else {
        if (!confirmLatch)
            pausePlay();
        confirmLatch = 1;
    }
    handleMouse(mouse);
    updateAim(joystick, mouse);
}

void GS_PlayOnly::pausePlay()
{
    // The menu opens on entry 0, which is resume.
    if (session)
        session->selectedIndex = 0;
    if (globalSounds)
        globalSounds->playBack();
    paused = 1;
    if (session && session->challengeMode && missionInfo && missionInfo->infoBox)
        missionInfo->infoBox->setVisible(true);
    if (pausePanel)
        pausePanel->show(true);
    // The pause column covers the HUD's rows: the HUD steps aside while paused.
    if (rules && rules->hud)
        rules->hud->setShown(false);
    freezeWorld();
    // The intro's fade does not run while paused: what is left of it goes now, or its cogs would
    // stand over the pause panel.
    if (introFade > 0.0f)
        updateIntroFade(introFade);
    // The GUI's pointer shows for the menu while the game's aim pointer hides; resume swaps them
    // back.
    setPointerShown(true);
    if (rules)
        rules->setPointerVisible(false);
}

void GS_PlayOnly::updatePause(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    if (pausePanel)
        pausePanel->handleInput(dt, keyboard, joystick, mouse);
    handleMouse(mouse);
    // Once confirm is released, inputLatch clears so the next press can make a choice.
    if (!handlePauseMenu(keyboard, joystick, mouse) && session)
        session->inputLatch = 0;
    // A choice may have ended the state or resumed the play in this frame.
    if (done || !paused)
        return;
    if (!pauseToggleDown(keyboard, joystick)) {
        confirmLatch = 0;
        return;
    }
    // The pause key resumes only on a new press; the press that paused stays latched until it is
    // released.
    if (!confirmLatch)
        resume();
    confirmLatch = 1;
}

bool GS_PlayOnly::handlePauseMenu(OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    if (!confirmDown(keyboard, joystick, mouse))
        return false;
    if (!session)
        return true;
    // While the press that made the last choice is still held, nothing more happens.
    if (session->inputLatch)
        return true;
    // Entry 1 retries, entry 2 quits, and any other entry, 0 included, resumes.
    switch (session->selectedIndex) {
    case 1:
        retry();
        break;
    case 2:
        quit();
        break;
    default:
        resume();
        break;
    }
    session->inputLatch = 1;
    return true;
}

void GS_PlayOnly::resume()
{
    // resume undoes pausePlay: it hides the pause and briefing panels, shows the HUD, thaws the
    // world and swaps the pointers back.
    if (globalSounds)
        globalSounds->playAccept();
    paused = 0;
    if (pausePanel)
        pausePanel->show(false);
    if (missionInfo && missionInfo->infoBox)
        missionInfo->infoBox->setVisible(false);
    if (rules && rules->hud)
        rules->hud->setShown(true);
    thawWorld();
    setPointerShown(false);
    if (rules)
        rules->setPointerVisible(true);
}

// ---- aim ----

void GS_PlayOnly::updateAim(OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    GroundVehicle* vehicle = playerVehicle();
    // No vehicle (its definition missing): nothing to aim.
    if (!vehicle)
        return;
    // Stick aim stays until the mouse moves; then the mouse takes over in the same frame.
    if (joystickAim) {
        const bool moved = mouse && (mouse->getMouseState().X.rel != 0 || mouse->getMouseState().Y.rel != 0);
        if (moved) {
            rules->setPointerVisible(true);
            joystickAim = 0;
            vehicle->mouseAim = 1;
            aimByMouse(mouse);
        } else {
            aimByJoystick(joystick);
        }
        return;
    }
    // Axes 2 or 3 past the dead zone switch to stick aim and hide the aim pointer.
    const bool stick = joystick && session && session->gamepadEnabled &&
                       (outsideDeadZone(axisValue(joystick, 2)) || outsideDeadZone(axisValue(joystick, 3)));
    if (stick) {
        rules->setPointerVisible(false);
        joystickAim = 1;
        vehicle->mouseAim = 0;
        aimByJoystick(joystick);
    } else {
        aimByMouse(mouse);
    }
}

void GS_PlayOnly::aimByJoystick(OIS::JoyStick* joystick)
{
    GroundVehicle* vehicle = playerVehicle();
    if (!vehicle || !joystick)
        return;
    const int a2 = axisValue(joystick, 2);
    const int a3 = axisValue(joystick, 3);
    // Inside the dead zone the aim vector is zero. Beyond it, axis 3 gives x and axis 2 gives z,
    // each mapped from -32768..32767 onto -10..10, so full deflection on axis 3 gives x = 10.
    if (!outsideDeadZone(a2) && !outsideDeadZone(a3)) {
        vehicle->aimPoint = Ogre::Vector3::ZERO;
        return;
    }
    // An aim vector in the ground plane, not a world point.
    vehicle->aimPoint = Ogre::Vector3(remapLinear(-32768.0f, 32767.0f, static_cast<float>(a3), -10.0f, 10.0f), 0.0f,
                                      remapLinear(-32768.0f, 32767.0f, static_cast<float>(a2), -10.0f, 10.0f));
}

namespace {
// The ray under the mouse through the viewport's camera.
bool mouseRay(Ogre::Viewport* viewport, OIS::Mouse* mouse, Ogre::Ray& ray)
{
    if (!viewport || !viewport->getCamera() || !mouse)
        return false;
    const OIS::MouseState& ms = mouse->getMouseState();
    // A window with no size gives no ray.
    if (ms.width <= 0 || ms.height <= 0)
        return false;
    // Mouse coordinates become 0..1 across the window: X.abs = 400 in a width of 800 gives 0.5.
    const float sx = remapLinear(0.0f, static_cast<float>(ms.width), static_cast<float>(ms.X.abs), 0.0f, 1.0f);
    const float sy = remapLinear(0.0f, static_cast<float>(ms.height), static_cast<float>(ms.Y.abs), 0.0f, 1.0f);
    ray = viewport->getCamera()->getCameraToViewportRay(sx, sy);
    return true;
}
}  // namespace

void GS_PlayOnly::aimByMouse(OIS::Mouse* mouse)
{
    GroundVehicle* vehicle = playerVehicle();
    Ogre::Ray ray;
    if (!vehicle || !damageRegistry || !mouseRay(viewport, mouse, ray))
        return;
    Ogre::Vector3 point;
    // The ray skips the vehicle's own body by its object id; when it hits no damage body, the aim
    // falls back to the picking polygon.
    if (raycastAllDamageBodies(damageRegistry, ray.getOrigin(), ray.getDirection(), point, vehicle->getObjectId()))
        vehicle->aimPoint = point;
    else
        aimByMouseFallback(mouse);
}

void GS_PlayOnly::aimByMouseFallback(OIS::Mouse* mouse)
{
    Ogre::Ray ray;
    if (!damageRegistry || !mouseRay(viewport, mouse, ray))
        return;
    Ogre::Vector3 point;
    float distance = 0.0f;
    uint32_t floor = 0;
    // The fallback casts the mouse ray against the polygon set by pickCorners; a miss leaves
    // aimPoint as it was.
    const bool hit =
        raycastToPolygon(damageRegistry, ray, point, distance, floor, pickCorners[0], pickCorners[1], pickCorners[2]);
    GroundVehicle* vehicle = playerVehicle();
    if (hit && vehicle)
        vehicle->aimPoint = point;
}

// ---- the ways out ----

void GS_PlayOnly::leaveTo(uint32_t next)
{
    if (globalSounds)
        globalSounds->playBack();
    name = "";
    // done makes update return false, which ends the state; nextStateId tells which state comes
    // next.
    nextStateId = next;
    done = 1;
}

void GS_PlayOnly::retry()
{
    // The same selection again. The ending of a first medal plays first: skipped later as seen,
    // it would otherwise never show to a player who retries for a better medal. The retry then
    // starts without the briefing, so the story stands only once between the player and the play.
    if (session && session->challengeMode && medalWon) {
        session->requestOutroCutscene(true);
        // The briefing is skipped only if a cutscene was in fact requested.
        session->skipNextBriefing = session->cutsceneRequested;
    }
    leaveTo(GAMESTATE_PLAY);
}

void GS_PlayOnly::quit()
{
    if (session && session->challengeMode) {
        if (medalWon)
            session->requestOutroCutscene();
        leaveTo(GAMESTATE_CHALLENGE_LIST);
    } else {
        leaveTo(1);
    }
}

void GS_PlayOnly::onResumeClicked(MyGUI::Widget*)
{
    // A click after the state has ended, or on Resume while not paused, is ignored.
    if (paused && !done)
        resume();
}

void GS_PlayOnly::onRetryClicked(MyGUI::Widget*)
{
    if (!done)
        retry();
}

void GS_PlayOnly::onQuitClicked(MyGUI::Widget*)
{
    if (!done)
        quit();
}
