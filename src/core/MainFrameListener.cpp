/*
 * Runs the game once per engine frame. The constructor builds the shared block, the frame timer,
 * the GUI and then the game core, which is handed the GUI. frameStarted turns the timer's reading
 * into a clamped frame time, splits it over the frame's input steps and then advances the GUI by
 * the whole frame. The destructor releases the owned objects, the GUI before the platform whose
 * managers it uses.
 */
#include "core/MainFrameListener.h"

#include "audio/SoundManager.h"
#include "core/ConfigManager.h"
#include "core/ControllerSmoothCaption.h"
#include "core/FrameInput.h"
#include "core/GameCore.h"
#include "core/GuiPlatform.h"
#include "core/SharedBlock.h"
#include "core/ZV_GameState.h"
#include "platform/Platform.h"

#include <MyGUI.h>
#include <OIS/OIS.h>
#include <Ogre.h>
#include <Overlay/OgreOverlay.h>

float frameTimeFromMicroseconds(uint32_t microseconds)
{
    // A zero reading becomes one microsecond, so the time is never zero. A stall of 2,000,000 µs
    // is cut to 0.25 s, so one frame cannot throw the game far ahead.
    float dt = static_cast<float>(microseconds) * 1e-6f;
    if (microseconds == 0)
        dt = 1e-6f;
    if (dt > 0.25f)
        dt = 0.25f;
    return dt;
}

MainFrameListener::MainFrameListener(Ogre::RenderWindow* window, ConfigManager* configManager,
                                     Ogre::Camera* camera, Ogre::SceneManager* sceneManager,
                                     audio::SoundManager* soundManager, Ogre::Root* root,
                                     GameSettings* settings)
    : ExampleFrameListener(window, camera), mSceneMgr(sceneManager), mSoundManager(soundManager)
{
    mSharedBlock = new SharedBlock();
    mRoot = root;
    mSettings = settings;
    mFrameTimer = new Ogre::Timer();
    mConfigManager = configManager;
    // The configuration manager learns the shared block before the game core is built with both.
    mConfigManager->setSharedBlock(mSharedBlock);
    if (mDebugOverlay)
        mDebugOverlay->hide();
    // Must come before GameCore, which takes mGui and would otherwise get null.
    initialiseGui();
    mGameCore = new GameCore(mWindow, mSceneMgr, mSoundManager, mSharedBlock, mConfigManager, mRoot,
                             mSettings, mGui, mCamera->getViewport());
}

MainFrameListener::~MainFrameListener()
{
    platform::keepGraphicsDriverLoaded();
    delete mConfigManager;
    mConfigManager = nullptr;
    delete mGameCore;
    mGameCore = nullptr;
    if (mSoundManager) {
        mSoundManager->pauseAllSounds();
        mSoundManager->destroyAllSounds();
    }
    delete mSoundManager;
    mSoundManager = nullptr;
    delete mFrameTimer;
    mFrameTimer = nullptr;
    if (mGui) {
        // This undoes the registration made in initialiseGui while the GUI is still up.
        MyGUI::FactoryManager::getInstance().unregisterFactory<ControllerSmoothCaption>("Controller");
        mGui->shutdown();
        delete mGui;
        mGui = nullptr;
    }
    if (mPlatform) {
        mPlatform->shutdown();
        delete mPlatform;
        mPlatform = nullptr;
    }
    delete mSharedBlock;
    mSharedBlock = nullptr;
}

void MainFrameListener::initialiseGui()
{
    mPlatform = new GuiPlatform();
    // MyGUI.log keeps the GUI's lines; the terminal stays for the game's own.
    MyGUI::LogManager::getInstance().setSTDOutputEnabled(false);
    // The platform's managers must exist before the Gui object initialises on top of them.
    mPlatform->initialise(mWindow, mSceneMgr, Ogre::RGN_DEFAULT, "MyGUI.log");
    mGui = new MyGUI::Gui();
    mGui->initialise("core.xml");
    // The render-to-texture layer of the old GUI is gone; only the caption controller remains.
    MyGUI::FactoryManager::getInstance().registerFactory<ControllerSmoothCaption>("Controller");
    MyGUI::ResourceManager::getInstance().load("Layers.xml");
}

void MainFrameListener::windowResized(Ogre::RenderWindow* rw)
{
    ExampleFrameListener::windowResized(rw);
    // A zero side would give a division by zero in the aspect. Other windows get only the base
    // handling.
    if (rw != mWindow || rw->getWidth() == 0 || rw->getHeight() == 0)
        return;
    // Every camera of the game fills the window, whichever the viewport shows now.
    const Ogre::Real aspect = Ogre::Real(rw->getWidth()) / Ogre::Real(rw->getHeight());
    if (mSceneMgr)
        for (const auto& camera : mSceneMgr->getCameras())
            camera.second->setAspectRatio(aspect);
    if (mGui && MyGUI::RenderManager::getInstancePtr())
        MyGUI::RenderManager::getInstance().setViewSize(static_cast<int>(rw->getWidth()),
                                                        static_cast<int>(rw->getHeight()));
}

bool MainFrameListener::frameStarted(const Ogre::FrameEvent& evt)
{
    if (!ExampleFrameListener::frameStarted(evt))
        return false;

    const float dt = frameTimeFromMicroseconds(frameTimerMicroseconds());
    // The timer is reset right after it is read, so the next frame measures from this point.
    mFrameTimer->reset();
    // One update per step of the frame's input, sharing the frame's time, so that a press
    // released within the frame is still seen once.
    const size_t steps = mInput->stepCount();
    for (size_t i = 0; i < steps; ++i) {
        mInput->applyStep(i);
        // For example, 0.03 s over 3 steps gives each update 0.01 s.
        mGameCore->update(dt / static_cast<float>(steps), mInput->keyboard(), mInput->joystick(), mInput->mouse());
        // Once quit is asked for, the frame's remaining steps are skipped.
        if (mGameCore->currentState()->quitRequested)
            break;
    }
    // The GUI's animations run on the frame's time, as the game does, drawn or not.
    if (mGui)
        GuiPlatform::advance(dt);
    mQuit = mGameCore->currentState()->quitRequested ? 1 : 0;
    return true;
}

uint32_t MainFrameListener::frameTimerMicroseconds()
{
    return static_cast<uint32_t>(mFrameTimer->getMicroseconds());
}
