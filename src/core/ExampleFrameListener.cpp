/*
 * Drives a camera from OIS keyboard and mouse state each frame, watches the window's close button,
 * quit signals and size changes, and saves screenshots under numbered names. The constructor opens
 * OIS on the render window's native handle, creates keyboard, mouse and an optional joystick,
 * wraps them in a FrameInput and registers for window events; windowClosed, also run by the
 * destructor, tears all of that down again. frameStarted first checks everything that ends the
 * game, then captures input, clears the per-frame motion, lets the key and mouse handlers fill it
 * and applies it to the camera's parent node. frameEnded refreshes the debug overlay's statistics
 * captions. mCloseRequested is the shared flag that ends rendering, since frameStarted returning
 * false stops the engine's loop.
 */
#include "core/ExampleFrameListener.h"

#include "core/FrameInput.h"
#include "platform/Platform.h"
#include "platform/SessionEnd.h"

#include <OIS/OIS.h>
#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
const char* const kShotPrefix = "screenshot_";
const char* const kShotSuffix = ".png";

// The highest n of the "screenshot_<n>.png" names in the folder (whatever they are), 0 for none.
uint64_t highestScreenshotNumber(const std::string& folder)
{
    // A name must be longer than prefix plus suffix to hold at least one digit, so
    // "screenshot_.png" is skipped.
    const size_t prefix = std::strlen(kShotPrefix), suffix = std::strlen(kShotSuffix);
    uint64_t highest = 0;
    for (const std::string& name : platform::listDirectory(folder)) {
        if (name.size() <= prefix + suffix || name.compare(0, prefix, kShotPrefix) != 0 ||
            name.compare(name.size() - suffix, suffix, kShotSuffix) != 0)
            continue;
        // For "screenshot_12.png" the digits are "12".
        const std::string digits = name.substr(prefix, name.size() - prefix - suffix);
        // Numbers past 18 digits are nobody's count; they cannot push the next one to overflow.
        if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // At most 18 decimal digits always fit in uint64_t, so stoull cannot go out of range here;
        // "screenshot_007.png" counts as 7.
        highest = std::max<uint64_t>(highest, std::stoull(digits));
    }
    return highest;
}

// Repeats write until every byte is out, resuming after partial writes and retrying calls
// interrupted by a signal; any other error, or a write of zero bytes, gives false.
bool writeWhole(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Saves the window under the next screenshot number of the working directory: one past the
// highest there, so the shots of earlier sessions are never replaced. The picture is written to a
// new temporary file and given its name only where no file of that name exists (in any form: a
// link planted there is neither followed nor replaced); a name taken meanwhile moves it on to the
// next number. The name used, or "" (with one warning) when it could not be saved.
std::string saveScreenshot(Ogre::RenderWindow* window)
{
    // The image takes the window's own suggested pixel format and full size, so the copy below
    // needs no conversion of layout.
    Ogre::Image image(window->suggestPixelFormat(), window->getWidth(), window->getHeight());
    window->copyContentsToMemory(Ogre::Box(0, 0, window->getWidth(), window->getHeight()), image.getPixelBox());
    // The whole PNG is encoded in memory before any file is created.
    const std::string png = image.encode("png")->getAsString();

    std::string temp;
    int fd = -1;
    // Up to 100 temporary names "screenshot.tmp.<pid>.<k>" are tried; the process id keeps two
    // running games apart, and only EEXIST moves on to the next k, while any other error stops at
    // once.
    for (int k = 0; k < 100 && fd < 0; ++k) {
        temp = "screenshot.tmp." + std::to_string(::getpid()) + "." + std::to_string(k);
        fd = platform::createNewFile(temp);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        // errno still holds the last creation failure, EEXIST when all 100 names were taken.
        platform::showWarning("Could not write a screenshot: " + std::string(std::strerror(errno)));
        return "";
    }
    const bool written = writeWhole(fd, png);
    // close is checked even after a failed write, and in both cases the temporary file is removed.
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        platform::showWarning("Could not write a screenshot: " + temp);
        return "";
    }
    // The number is chosen only after the picture is on disk, from the folder as it is now; with
    // screenshot_3.png and screenshot_10.png present, first is 11.
    const uint64_t first = highestScreenshotNumber(".") + 1;
    platform::RenameResult result = platform::RenameResult::TargetExists;
    // Up to 1000 numbers are tried, but only TargetExists moves on; any other rename result leaves
    // the loop and the temporary file is removed.
    for (uint64_t n = first; n < first + 1000 && result == platform::RenameResult::TargetExists; ++n) {
        const std::string name = kShotPrefix + std::to_string(n) + kShotSuffix;
        result = platform::renameNoReplace(temp, name);
        if (result == platform::RenameResult::Done)
            return name;
    }
    ::unlink(temp.c_str());
    platform::showWarning("Could not name a screenshot " + std::string(kShotPrefix) + std::to_string(first) +
                          kShotSuffix + " or after");
    return "";
}
}  // namespace

ExampleFrameListener::ExampleFrameListener(Ogre::RenderWindow* window, Ogre::Camera* camera)
    : mCamera(camera), mWindow(window)
{
    // The overlay may be absent; every later use checks mDebugOverlay first.
    mDebugOverlay = Ogre::OverlayManager::getSingleton().getByName("Core/DebugOverlay");

    Ogre::LogManager::getSingleton().logMessage("*** Initializing OIS ***");
    OIS::ParamList params;
    size_t handle = 0;
    // The native window id is passed to OIS as a decimal string under "WINDOW".
    window->getCustomAttribute("WINDOW", &handle);
    params.insert(std::make_pair(std::string("WINDOW"), std::to_string(handle)));
    // OIS is told neither to grab nor hide the pointer, nor to grab the keyboard.
    params.insert(std::make_pair(std::string("x11_mouse_grab"), std::string("false")));
    params.insert(std::make_pair(std::string("x11_mouse_hide"), std::string("false")));
    params.insert(std::make_pair(std::string("x11_keyboard_grab"), std::string("false")));
    mInputManager = OIS::InputManager::createInputSystem(params);

    mKeyboard = static_cast<OIS::Keyboard*>(mInputManager->createInputObject(OIS::OISKeyboard, true));
    mMouse = static_cast<OIS::Mouse*>(mInputManager->createInputObject(OIS::OISMouse, true));
    // A joystick is optional: creating one throws when none is present, and every later use of
    // mJoy checks for null.
    try {
        mJoy = static_cast<OIS::JoyStick*>(mInputManager->createInputObject(OIS::OISJoyStick, true));
    } catch (...) {
        mJoy = nullptr;
    }

    // The mouse state's extents are set to the window size before FrameInput starts reading it.
    windowResized(mWindow);
    mInput = std::make_unique<FrameInput>(mKeyboard, mMouse, mJoy);
    void* display = nullptr;
    window->getCustomAttribute("XDISPLAY", &display);
    // The same display and window id are polled again in frameStarted for the close button and
    // size changes.
    platform::offerWindowClose(display, handle);
    platform::watchWindowSize(display, handle);
    if (mDebugOverlay)
        mDebugOverlay->hide();
    OgreBites::WindowEventUtilities::addWindowEventListener(mWindow, this);
}

ExampleFrameListener::~ExampleFrameListener()
{
    // Unregistering first means no window event reaches the object while it is being torn down.
    OgreBites::WindowEventUtilities::removeWindowEventListener(mWindow, this);
    // If the window was already closed, windowClosed only drops mInput and returns, as
    // mInputManager is then null.
    windowClosed(mWindow);
}

void ExampleFrameListener::useInputDevices(OIS::Keyboard* keyboard, OIS::Mouse* mouse, OIS::JoyStick* joystick)
{
    // The old FrameInput goes before the device pointers change, and a new one is built over the
    // devices the caller supplies.
    mInput.reset();
    mKeyboard = keyboard;
    mMouse = mouse;
    mJoy = joystick;
    windowResized(mWindow);
    mInput = std::make_unique<FrameInput>(mKeyboard, mMouse, mJoy);
}

bool ExampleFrameListener::windowClosing(Ogre::RenderWindow* rw)
{
    if (rw == mWindow)
        mCloseRequested = true;
    // Returning false keeps the window open; the close takes effect in frameStarted, which ends
    // the loop.
    return false;
}

void ExampleFrameListener::windowResized(Ogre::RenderWindow* rw)
{
    // Before any mouse exists, or after teardown, there are no extents to set.
    if (!mMouse)
        return;
    unsigned width = 0, height = 0, depth = 0;
    int left = 0, top = 0;
    rw->getMetrics(width, height, depth, left, top);
    const OIS::MouseState& ms = mMouse->getMouseState();
    ms.width = static_cast<int>(width);
    ms.height = static_cast<int>(height);
}

void ExampleFrameListener::windowClosed(Ogre::RenderWindow* rw)
{
    // Events of other windows are ignored.
    if (rw != mWindow)
        return;
    // FrameInput is dropped before the devices it reads are destroyed.
    mInput.reset();
    if (!mInputManager)
        return;
    mInputManager->destroyInputObject(mMouse);
    mInputManager->destroyInputObject(mKeyboard);
    if (mJoy)
        mInputManager->destroyInputObject(mJoy);
    OIS::InputManager::destroyInputSystem(mInputManager);
    mMouse = nullptr;
    mKeyboard = nullptr;
    mJoy = nullptr;
    // With all pointers null, frameStarted's keyboard check ends the loop and a second call stops
    // at the mInputManager test.
    mInputManager = nullptr;
}

bool ExampleFrameListener::frameStarted(const Ogre::FrameEvent& evt)
{
    // The window's close button, read here: the engine's own handling of it waits for a
    // protocol atom it never offers.
    void* display = nullptr;
    unsigned long xid = 0;
    mWindow->getCustomAttribute("XDISPLAY", &display);
    mWindow->getCustomAttribute("WINDOW", &xid);
    if (platform::windowCloseRequested(display, xid))
        mCloseRequested = true;
    // A signal to quit (a logout, a shut-down) ends the game as the close button does.
    if (platform::quitSignal() != 0)
        mCloseRequested = true;
    // A window made larger or smaller: the engine renders at its new size and the game follows.
    unsigned width = 0, height = 0;
    // The window is resized only when the platform reports a change and the size differs from what
    // the engine already has.
    if (platform::windowSizeChanged(display, xid, width, height) &&
        (width != mWindow->getWidth() || height != mWindow->getHeight())) {
        mWindow->windowMovedOrResized();
        windowResized(mWindow);
    }
    // A missing keyboard or FrameInput means input was torn down, which ends the loop like a
    // close.
    if (mCloseRequested || mWindow->isClosed() || !mKeyboard || !mInput)
        return false;

    mInput->capture();

    // The cooldown counts down only while not negative, and the screenshot key fires at zero or
    // below.
    if (mTimeUntilNextToggle >= 0)
        mTimeUntilNextToggle -= evt.timeSinceLastFrame;
    // Scaling by frame time keeps speed per second steady: a speed of 100 at a 0.02 s frame moves
    // 2 units.
    mMoveScale = mMoveSpeed * evt.timeSinceLastFrame;
    mRotScale = mRotateSpeed * evt.timeSinceLastFrame;
    // Motion is cleared every frame so nothing carries over; the two handlers fill it afresh.
    mRotX = 0;
    mRotY = 0;
    mTranslateVector = Ogre::Vector3::ZERO;

    if (!processUnbufferedKeyInput(evt))
        return false;
    processUnbufferedMouseInput(evt);

    // A camera with no parent node is not moved; yaw, then pitch, then a translation in the node's
    // own frame.
    if (Ogre::SceneNode* node = mCamera->getParentSceneNode()) {
        node->yaw(Ogre::Radian(mRotX));
        node->pitch(Ogre::Radian(mRotY));
        node->translate(mTranslateVector, Ogre::Node::TS_LOCAL);
    }
    return true;
}

bool ExampleFrameListener::frameEnded(const Ogre::FrameEvent&)
{
    updateStats();
    return true;
}

bool ExampleFrameListener::processUnbufferedKeyInput(const Ogre::FrameEvent&)
{
    const OIS::Keyboard& kb = *mKeyboard;
    Ogre::SceneNode* node = mCamera->getParentSceneNode();

    // When opposite keys are both down the later test wins, so A with D moves by +mMoveScale.
    if (kb.isKeyDown(OIS::KC_A))
        mTranslateVector.x = -mMoveScale;
    if (kb.isKeyDown(OIS::KC_D))
        mTranslateVector.x = mMoveScale;
    if (kb.isKeyDown(OIS::KC_UP) || kb.isKeyDown(OIS::KC_W))
        mTranslateVector.z = -mMoveScale;
    if (kb.isKeyDown(OIS::KC_DOWN) || kb.isKeyDown(OIS::KC_S))
        mTranslateVector.z = mMoveScale;
    if (kb.isKeyDown(OIS::KC_PGUP))
        mTranslateVector.y = mMoveScale;
    if (kb.isKeyDown(OIS::KC_PGDOWN))
        mTranslateVector.y = -mMoveScale;
    // Arrow turns go straight to the node in degrees of mRotScale, not through mRotX.
    if (node && kb.isKeyDown(OIS::KC_RIGHT))
        node->yaw(Ogre::Degree(-mRotScale));
    if (node && kb.isKeyDown(OIS::KC_LEFT))
        node->yaw(Ogre::Degree(mRotScale));

    if (mQuit)
        return false;

    // A key still held or one FrameInput saw pressed during this frame both count.
    const bool screenshotKey = kb.isKeyDown(OIS::KC_SYSRQ) || (mInput && mInput->pressedInFrame(OIS::KC_SYSRQ));
    // The half-second cooldown starts even when saving failed, so a held key tries at most twice a
    // second.
    if (screenshotKey && mTimeUntilNextToggle <= 0) {
        const std::string name = saveScreenshot(mWindow);
        if (!name.empty()) {
            ++mNumScreenShots;
            mDebugText = "Saved: " + name;
        }
        mTimeUntilNextToggle = 0.5f;
    }
    return true;
}

bool ExampleFrameListener::processUnbufferedMouseInput(const Ogre::FrameEvent&)
{
    const OIS::MouseState& ms = mMouse->getMouseState();
    // With the right button held, motion pans at 0.13 units per pixel and is added to the keys'
    // translation: 10 pixels right adds 1.3 to x. Otherwise it turns at 0.13 degrees per pixel, in
    // radians for frameStarted.
    if (ms.buttonDown(OIS::MB_Right)) {
        mTranslateVector.x += ms.X.rel * 0.13f;
        mTranslateVector.y -= ms.Y.rel * 0.13f;
    } else {
        mRotX = Ogre::Degree(-ms.X.rel * 0.13f).valueRadians();
        mRotY = Ogre::Degree(-ms.Y.rel * 0.13f).valueRadians();
    }
    return true;
}

void ExampleFrameListener::updateStats()
{
    // One try covers every caption, so the first missing element skips all that follow it.
    try {
        auto& om = Ogre::OverlayManager::getSingleton();
        const Ogre::RenderTarget::FrameStats& stats = mWindow->getStatistics();
        om.getOverlayElement("Core/AverageFps")->setCaption("Average FPS: " + Ogre::StringConverter::toString(stats.avgFPS));
        om.getOverlayElement("Core/CurrFps")->setCaption("Current FPS: " + Ogre::StringConverter::toString(stats.lastFPS));
        om.getOverlayElement("Core/BestFps")->setCaption("Best FPS: " + Ogre::StringConverter::toString(stats.bestFPS) + " " +
                                                         Ogre::StringConverter::toString(stats.bestFrameTime) + " ms");
        om.getOverlayElement("Core/WorstFps")->setCaption("Worst FPS: " + Ogre::StringConverter::toString(stats.worstFPS) + " " +
                                                          Ogre::StringConverter::toString(stats.worstFrameTime) + " ms");
        om.getOverlayElement("Core/NumTris")->setCaption("Triangle Count: " + Ogre::StringConverter::toString(stats.triangleCount));
        om.getOverlayElement("Core/NumBatches")->setCaption("Batch Count: " + Ogre::StringConverter::toString(stats.batchCount));
        // Shows mDebugText, such as the name of the last saved screenshot.
        om.getOverlayElement("Core/DebugText")->setCaption(mDebugText);
    } catch (...) {
        // The statistics are a debugging aid; a missing element must not stop the game.
    }
}
