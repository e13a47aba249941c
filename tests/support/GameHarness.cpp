/*
 * Pixel helpers (channel tolerance, sRGB luminance, contrast ratio), counting over screenshots,
 * camera helpers, and the harness that runs the real game in-process. The constructor's start()
 * builds the engine and the game as MainApplication does, then hands both to a Listener that puts
 * scripted devices and a fixed frame time under the real frame listener. Every frame goes through
 * frame(), which draws it with renderOneFrame or runs it undrawn through frameWithoutDrawing, as
 * drawEvery and the count of live UndrawnWalks decide; undrawn_ counts the frames the window is
 * behind. drawNow brings the window up to date without running a frame, and reads call it first
 * when drawEvery is 0.
 */
#include "support/GameHarness.h"

#include "core/MainApplication.h"

#include "audio/SoundManager.h"
#include "core/ConfigManager.h"
#include "core/GameCore.h"
#include "core/GameSettings.h"
#include "core/InterpolationAffector.h"
#include "core/MainFrameListener.h"
#include "core/ZV_GameState.h"
#include "platform/Platform.h"
#include "core/GameSession.h"
#include "screens/GS_Menu.h"
#include "screens/Priget_ProfileLoad.h"
#include "world/PlayWorld.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <MyGUI.h>
#include <Ogre.h>
#include <Overlay/OgreOverlaySystem.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <exception>
#include <stdexcept>

namespace testsupport {

// Each channel may differ by at most `tolerance`, ends included: with 6, {77, 20, 20} is near {83,
// 14, 26} but not near {84, 20, 20}.
bool Rgb::near(const Rgb& other, int tolerance) const
{
    return std::abs(r - other.r) <= tolerance && std::abs(g - other.g) <= tolerance &&
           std::abs(b - other.b) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb toRgb(const MyGUI::Colour& colour)
{
    // Clamps to [0, 1] before scaling and rounds to nearest, so 0.5 gives 127.5 and then 128, and
    // out-of-range values give 0 or 255.
    auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return Rgb{channel(colour.red), channel(colour.green), channel(colour.blue)};
}

double luminance(const Rgb& c)
{
    // Undoes the sRGB curve: straight below 0.04045, a 2.4 power above it; 128 gives s ≈ 0.502 and
    // a linear value of about 0.216.
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The weights sum to 1, so white gives 1 and black 0.
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrastRatio(const Rgb& a, const Rgb& b)
{
    const double la = luminance(a), lb = luminance(b);
    // Putting the larger luminance on top keeps the ratio at 1 or more whatever the argument
    // order; white against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Screenshot::Screenshot(int width, int height, std::vector<uint8_t> rgb)
    : width_(width), height_(height), rgb_(std::move(rgb))
{
}

Rgb Screenshot::at(int x, int y) const
{
    // Out-of-range pixels throw rather than reading past the buffer.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("pixel outside the window");
    // The size_t cast comes before the multiply, so the row offset is not worked out in int; (2,
    // 1) in a picture 4 wide starts at (4 + 2) * 3 = 18.
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
    return Rgb{rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

int Screenshot::countNear(const Rgb& colour, int x, int y, int w, int h, int tolerance) const
{
    return countWhere(x, y, w, h, [&](const Rgb& c) { return c.near(colour, tolerance); });
}

int Screenshot::countWhere(int x, int y, int w, int h, const std::function<bool(const Rgb&)>& test) const
{
    int count = 0;
    // Both ranges are clipped to the picture, so a rectangle partly outside counts only its inner
    // pixels, and one wholly outside, or with a width or height of 0 or less, gives 0.
    for (int py = std::max(y, 0); py < std::min(y + h, height_); ++py)
        for (int px = std::max(x, 0); px < std::min(x + w, width_); ++px)
            if (test(at(px, py)))
                ++count;
    return count;
}

int Screenshot::countChanged(const Screenshot& before, int cx, int cy, int half, int tolerance) const
{
    int count = 0;
    // Bounds are inclusive, giving a square 2 * half + 1 wide, clipped to the smaller of the two
    // pictures so `before.at` never throws; cx = 0 with half = 2 visits columns 0 to 2.
    for (int y = std::max(cy - half, 0); y <= std::min(cy + half, std::min(height_, before.height()) - 1); ++y)
        for (int x = std::max(cx - half, 0); x <= std::min(cx + half, std::min(width_, before.width()) - 1); ++x)
            if (!at(x, y).near(before.at(x, y), tolerance))
                ++count;
    return count;
}

void keepShot(const Screenshot& shot, const std::string& name)
{
    // With the variable unset nothing is written; create_directories makes any missing parent
    // folders too.
    if (const char* dir = std::getenv("VANTOREL_SHOT_DIR")) {
        std::filesystem::create_directories(dir);
        shot.savePng(std::string(dir) + "/" + name + ".png");
    }
}

Ogre::Vector2 toScreen(Ogre::Camera* camera, const Ogre::Vector3& point, int w, int h)
{
    // View, then projection; Ogre's Matrix4 * Vector3 divides by w, giving coordinates in [-1, 1]
    // for points in view. x maps to [0, w]; y is flipped because screen rows grow downward, so ndc
    // (0, 0) lands at (w / 2, h / 2) and ndc.y = 1 at row 0.
    const Ogre::Vector3 ndc = camera->getProjectionMatrix() * (camera->getViewMatrix() * point);
    return {(ndc.x * 0.5f + 0.5f) * w, (0.5f - ndc.y * 0.5f) * h};
}

Ogre::Camera* showTestCamera(Ogre::SceneManager* scene, Ogre::Viewport* viewport, const std::string& name,
                             const Ogre::Vector3& eye, const Ogre::Vector3& target)
{
    Ogre::Camera* camera = scene->createCamera(name);
    camera->setNearClipDistance(0.5f);
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(eye);
    node->attachObject(camera);
    // With a fixed yaw axis, lookAt turns the node without rolling it, so the camera stays
    // upright.
    node->setFixedYawAxis(true);
    node->lookAt(target, Ogre::Node::TS_WORLD);
    viewport->setCamera(camera);
    // The aspect ratio is taken from the viewport so the picture is not stretched.
    camera->setAspectRatio(float(viewport->getActualWidth()) / float(viewport->getActualHeight()));
    return camera;
}

void Screenshot::savePng(const std::string& path) const
{
    Ogre::Image image;
    // Ogre's API takes a non-const pointer; the image only wraps the bytes to save them.
    image.loadDynamicImage(const_cast<uint8_t*>(rgb_.data()), width_, height_, 1, Ogre::PF_BYTE_RGB);
    image.save(path);
}


// The real frame listener with the scripted devices in place of the X ones and a fixed frame time.
class GameHarness::Listener : public MainFrameListener {
public:
    // The base constructor makes the real devices first; they are kept here and the scripted ones
    // put in their place.
    Listener(Ogre::RenderWindow* window, ConfigManager* configManager, Ogre::Camera* camera,
             Ogre::SceneManager* sceneManager, audio::SoundManager* soundManager, Ogre::Root* root,
             GameSettings* settings, OIS::Keyboard* keyboard, OIS::Mouse* mouse, OIS::JoyStick* joystick,
             float frameTime)
        : MainFrameListener(window, configManager, camera, sceneManager, soundManager, root, settings),
          frameMicroseconds_(static_cast<uint32_t>(std::lround(frameTime * 1e6)))
    {
        realKeyboard_ = mKeyboard;
        realMouse_ = mMouse;
        realJoy_ = mJoy;
        // Their events reach the game as the real devices' do.
        useInputDevices(keyboard, mouse, joystick);
    }

    ~Listener() override
    {
        // The input system destroys only the devices it made.
        mKeyboard = realKeyboard_;
        mMouse = realMouse_;
        mJoy = realJoy_;
    }

protected:
    // Each frame reports the same elapsed time, whatever the wall clock did, so the game moves the
    // same amount per frame.
    uint32_t frameTimerMicroseconds() override { return frameMicroseconds_; }

private:
    uint32_t frameMicroseconds_;
    OIS::Keyboard* realKeyboard_ = nullptr;
    OIS::Mouse* realMouse_ = nullptr;
    OIS::JoyStick* realJoy_ = nullptr;
};

GameHarness::GameHarness(HarnessOptions options) : options_(std::move(options))
{
    // A start that throws (a damaged archive, say) must not leave the engine behind.
    try {
        start();
    } catch (...) {
        release();
        // Rethrown after the engine is released, so the caller sees the original error.
        throw;
    }
}

void GameHarness::start()
{
    // Entered before anything else, so the relative paths below (plugins.cfg, resources.cfg,
    // config.ini, Ogre.log) resolve in the copied tree.
    workDirScope_ = std::make_unique<ScopedWorkDir>(tree_.workDir());
    if (options_.prepareTree)
        options_.prepareTree(tree_.workDir());

    // The devices are made before the listener, which takes them as raw pointers; the joystick
    // stays null without the option.
    keyboard_ = std::make_unique<ScriptedKeyboard>();
    mouse_ = std::make_unique<ScriptedMouse>();
    if (options_.joystick)
        joystick_ = std::make_unique<ScriptedJoyStick>(options_.joystickVendor);

    // Engine, as MainApplication starts it; the log goes to the file only.
    logManager_ = new Ogre::LogManager();
    logManager_->createLog("Ogre.log", true, false, false);
    // Empty config and log file names: no ogre.cfg is read, and the log manager made above is the
    // one used.
    root_ = new Ogre::Root("plugins.cfg", "", "");
    overlaySystem_ = new Ogre::OverlaySystem();

    Ogre::ConfigFile resources;
    // Each setting's name is the archive type and its value the path; its section names the
    // resource group.
    resources.load("resources.cfg", "\t:=", true);
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const auto& section : resources.getSettingsBySection())
        for (const auto& setting : section.second)
            groups.addResourceLocation(setting.second, setting.first, section.first);

    const Ogre::RenderSystemList& renderers = root_->getAvailableRenderers();
    // This throw, like any other in start(), reaches the constructor's catch, which releases what
    // was made so far.
    if (renderers.empty())
        throw std::runtime_error("no render system: check plugins.cfg");
    root_->setRenderSystem(renderers.front());
    // false: no window is made here; the one below takes its size from the settings.
    root_->initialise(false, "OGRE Render Window");

    settings_ = new GameSettings();
    auto configManager = std::make_unique<ConfigManager>(settings_, "config.ini");
    configManager->readConfigIni();
    // The harness's size overrides config.ini's but comes before adjustSettings, which may change
    // it again.
    settings_->width = options_.width;
    settings_->height = options_.height;
    settings_->fullscreen = false;
    if (options_.adjustSettings)
        options_.adjustSettings(*settings_);
    window_ = root_->createRenderWindow("Vantorel", settings_->width, settings_->height, false,
                                        &settings_->renderOptions);

    sceneManager_ = root_->createSceneManager("OctreeSceneManager");
    // As a render queue listener the overlay system draws the overlays (the fade among them) into
    // the scene's frames.
    sceneManager_->addRenderQueueListener(overlaySystem_);
    camera_ = sceneManager_->createCamera("MenuCam");
    Ogre::SceneNode* node = sceneManager_->getRootSceneNode()->createChildSceneNode("MenuCamNode");
    node->attachObject(camera_);
    node->setPosition(0, 0, 500);
    node->lookAt(Ogre::Vector3(0, 0, -300), Ogre::Node::TS_WORLD);
    camera_->setNearClipDistance(5);
    // One viewport over the whole window, z-order 0, with a black background.
    Ogre::Viewport* viewport = window_->addViewport(camera_, 0, 0, 0, 1, 1);
    viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));
    camera_->setAspectRatio(Ogre::Real(viewport->getActualWidth()) / Ogre::Real(viewport->getActualHeight()));
    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);

    affectorFactory_ = new InterpolationAffectorFactory();
    Ogre::ParticleSystemManager::getSingleton().addAffectorFactory(affectorFactory_);
    addGameArchives();
    // The resource groups are initialised only after the game's archives are added, so those
    // archives are included.
    groups.initialiseAllResourceGroups();

    auto soundManager = std::make_unique<audio::SoundManager>(options_.soundDevice, 100);
    mouse_->setArea(static_cast<int>(window_->getWidth()), static_cast<int>(window_->getHeight()));
    // The listener takes the sound manager and the configuration manager.
    listener_ = new Listener(window_, configManager.release(), camera_, sceneManager_, soundManager.release(), root_, settings_,
                             keyboard_.get(), mouse_.get(), joystick_.get(), options_.frameTime);
    // Registered with the root, the listener runs in renderOneFrame and in the events
    // frameWithoutDrawing fires.
    root_->addFrameListener(listener_);
}

GameHarness::~GameHarness()
{
    release();
}

// Also runs on a partly made harness: deleting a null pointer does nothing, and the listener is
// removed only when both it and the root exist. The listener goes before the root it uses, the log
// manager last, and the working directory is left at the end.
void GameHarness::release()
{
    // The listener does this on its way out; a start that failed never made one.
    platform::keepGraphicsDriverLoaded();
    if (root_ && listener_)
        root_->removeFrameListener(listener_);
    delete listener_;
    listener_ = nullptr;
    delete overlaySystem_;
    overlaySystem_ = nullptr;
    delete root_;
    root_ = nullptr;
    // Particle systems hand their affectors back to the factory when the engine goes.
    delete affectorFactory_;
    affectorFactory_ = nullptr;
    delete settings_;
    settings_ = nullptr;
    delete logManager_;
    logManager_ = nullptr;
    workDirScope_.reset();
}

bool GameHarness::frame()
{
    if (loopEnded_)
        return false;
    // Window events are pumped on every frame, drawn or not.
    OgreBites::WindowEventUtilities::messagePump();
    // Undrawn while a walk lives, when drawEvery is 0, or on all but every nth frame: with
    // drawEvery 3, undrawn_ goes 0 → 1 → 2 undrawn, then 2 + 1 < 3 fails and the third frame
    // draws. With 1 every frame draws.
    if (undrawnWalks_ > 0 || options_.drawEvery == 0 || (options_.drawEvery > 1 && undrawn_ + 1 < options_.drawEvery)) {
        ++undrawn_;
        if (!frameWithoutDrawing())
            loopEnded_ = true;
        return !loopEnded_;
    }
    undrawn_ = 0;
    // renderOneFrame returns false once a listener ends the loop; no frame runs after that.
    if (!root_->renderOneFrame(options_.frameTime))
        loopEnded_ = true;
    return !loopEnded_;
}

// The engine's frame as renderOneFrame runs it, with what drawing does for the game kept (every
// node's place, the controllers that age particles and fades) and the drawing left out.
bool GameHarness::frameWithoutDrawing()
{
    Ogre::FrameEvent event;
    // The same times renderOneFrame would give the listener.
    event.timeSinceLastFrame = event.timeSinceLastEvent = options_.frameTime;
    if (!root_->_fireFrameStarted(event))
        return false;
    // Without a render, the controllers (particle ageing, fades) have to be run here.
    Ogre::ControllerManager::getSingleton().updateAllControllers();
    for (const auto& entry : root_->getSceneManagers())
        entry.second->getRootSceneNode()->_update(true, false);
    if (!root_->_fireFrameRenderingQueued(event))
        return false;
    return root_->_fireFrameEnded(event);
}

namespace {

// The frame number the engine's controllers last ran for (the manager keeps it to itself).
struct ControllerClock : Ogre::ControllerManager {
    // The protected field is reached by naming it through a derived class; the reference lets
    // drawNow both read and set it.
    static unsigned long& lastRun(Ogre::ControllerManager& m) { return m.*(&ControllerClock::mLastFrameNumber); }
};

}  // namespace

// The drawing half of renderOneFrame. The game runs in the frame's start and the engine's
// controllers (particles, texture animations) already ran for the last frame, so the picture is
// the one that frame would have drawn. The controllers are kept from running again while it draws:
// they would draw the next frame's particles, and that frame would then not move them.
void GameHarness::drawNow() const
{
    Ogre::RenderSystem* renderSystem = root_->getRenderSystem();
    unsigned long& controllersRan = ControllerClock::lastRun(Ogre::ControllerManager::getSingleton());
    const unsigned long ran = controllersRan;
    // Marked as already run for the frame being drawn, so the update inside the draw leaves them
    // alone.
    controllersRan = root_->getNextFrameNumber();
    // false: no buffer swap inside the update; the swap follows explicitly.
    renderSystem->_updateAllRenderTargets(false);
    renderSystem->_swapAllRenderTargetBuffers();
    // Put back so the next frame runs the controllers as usual.
    controllersRan = ran;
    // Reset so lastFrameDrawn holds and the next read does not draw again.
    undrawn_ = 0;
}

GameHarness::UndrawnWalk::UndrawnWalk(GameHarness& game) : game_(game)
{
    ++game_.undrawnWalks_;
}

GameHarness::UndrawnWalk::~UndrawnWalk()
{
    // Only the outermost walk draws, and not when reads draw (drawEvery 0), when nothing is
    // behind, when the loop has ended, or while an exception unwinds the stack.
    if (--game_.undrawnWalks_ == 0 && game_.options_.drawEvery != 0 && game_.undrawn_ > 0 && !game_.loopEnded_ &&
        std::uncaught_exceptions() == 0)
        game_.drawNow();
}

int GameHarness::runFrames(int count)
{
    int run = 0;
    // Stops at the first frame that reports the loop ended, leaving that frame uncounted.
    while (run < count && frame())
        ++run;
    return run;
}

void GameHarness::drawIfLeftForTheRead() const
{
    if (options_.drawEvery == 0 && undrawn_ > 0 && !loopEnded_)
        drawNow();
}

void GameHarness::setDrawEvery(int every)
{
    // Frames left undrawn for a read to draw: the window is brought up to the last one first, so
    // that it shows what lastFrameDrawn() says from here on.
    if (every != 0)
        drawIfLeftForTheRead();
    options_.drawEvery = every;
    undrawn_ = 0;
}

int GameHarness::runFramesDrawingLast(int count)
{
    if (options_.drawEvery == 0)
        return runFrames(count);  // the next read draws the last
    const int every = options_.drawEvery;
    // One draw in `count`, with undrawn_ reset: for 30, frames 1 to 29 run undrawn and the 30th
    // draws. The old rate goes back afterwards; that call finds nothing behind, since the last
    // frame was drawn.
    setDrawEvery(count);
    const int run = runFrames(count);
    setDrawEvery(every);
    return run;
}

bool GameHarness::runUntil(const std::function<bool()>& done, int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        // When the loop ends, the answer is whatever `done` says about the state the game stopped
        // in.
        if (!frame())
            return done();
        if (done())
            return true;
    }
    return false;
}

bool GameHarness::runUntilWithin(const std::function<bool()>& done, double seconds)
{
    // A deadline on the steady clock; `done` is checked after each frame, not before the first.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (!frame())
            return done();
        if (done())
            return true;
    }
    return false;
}

void GameHarness::tapKey(OIS::KeyCode key, int holdFrames)
{
    // The press is seen at the next frame; after `holdFrames` frames the release needs one more
    // frame to be seen.
    press(key);
    runFrames(holdFrames);
    release(key);
    frame();
}

void GameHarness::typeText(const std::string& text)
{
    for (const char c : text) {
        const OIS::KeyCode key = ScriptedKeyboard::keyForChar(c);
        // An unmappable character throws before its key goes down; the characters before it were
        // already typed.
        if (key == OIS::KC_UNASSIGNED)
            throw std::invalid_argument(std::string("no key types '") + c + "'");
        // Cast through unsigned char so characters above 127 do not become negative text codes.
        keyboard_->press(key, static_cast<unsigned char>(c));
        frame();
        keyboard_->release(key);
        frame();
    }
}

bool GameHarness::enterMainMenu(const std::string& profileName)
{
    // Frames stay undrawn until return; the walk's end then draws the screen reached once.
    UndrawnWalk walk(*this);
    GameSession* s = session();
    // False whenever the current state is not a GS_Menu; the session pointer is read once, here.
    auto phaseIs = [&](uint32_t phase) { return stateAs<GS_Menu>() && s->menuPhase == phase; };
    // The state starts with its input latched: a press counts after a frame without one.
    runFrames(2);
    if (phaseIs(MENU_SPLASH)) {
        tapKey(OIS::KC_RETURN);
        // At most 200 frames for the splash to give way to the prompt.
        if (!runUntil([&] { return phaseIs(MENU_TITLE_PROMPT); }, 200))
            return false;
    }
    if (phaseIs(MENU_TITLE_PROMPT))
        tapKey(OIS::KC_RETURN);
    // Past the profiles already: success only if this is the main menu.
    if (!phaseIs(MENU_PROFILES))
        return phaseIs(MENU_MAIN);
    Priget_ProfileLoad* panel = stateAs<GS_Menu>()->profilePanel;
    // The list slides in on the game's frame time; its buttons are clicked once it is in place.
    const int viewHeight = MyGUI::RenderManager::getInstance().getViewSize().height;
    const auto listInPlace = [&] {
        const MyGUI::IntCoord list = panel->listPanel->getCoord();
        // In place when centred vertically, integer division included: a list 250 high in a view
        // 600 high has its top at 175.
        return list.top == (viewHeight - list.height) / 2;
    };
    if (!runUntil(listInPlace, 120))
        return false;
    // The first row whose UTF-8 name equals the profile's exactly is loaded.
    for (size_t row = 0; row < panel->profileList->getItemCount(); ++row)
        if (panel->profileList->getItemNameAt(row).asUTF8() == profileName) {
            panel->profileList->setIndexSelected(row);
            clickWidget(panel->loadButton);
            return phaseIs(MENU_MAIN);
        }
    // Not listed: the profile is created by typing its name into the entry.
    clickWidget(panel->createButton);
    clickWidget(panel->nameEdit);
    typeText(profileName);
    clickWidget(panel->entryCreateButton);
    // Off the buttons, so that the keys move the selection.
    moveMouseTo(0, 0);
    frame();
    return phaseIs(MENU_MAIN);
}

void GameHarness::click(int x, int y)
{
    // Each step gets its own frame, so the GUI sees the pointer over the widget before the press.
    moveMouseTo(x, y);
    frame();
    mouseDown();
    frame();
    mouseUp();
    frame();
}

void GameHarness::clickWidget(const MyGUI::Widget* widget)
{
    if (!widget)
        throw std::invalid_argument("no widget to click");
    const MyGUI::IntCoord c = widget->getAbsoluteCoord();
    // The centre of the widget's absolute rectangle: left 100 and width 51 give x = 125.
    click(c.left + c.width / 2, c.top + c.height / 2);
}

MainFrameListener* GameHarness::frameListener() const { return listener_; }
GameCore* GameHarness::core() const { return listener_->gameCore(); }
ZV_GameState* GameHarness::state() const { return core()->currentState(); }
GameSession* GameHarness::session() const { return core()->session(); }
MyGUI::Gui* GameHarness::gui() const { return listener_->gui(); }

Screenshot GameHarness::screenshot() const
{
    std::vector<uint8_t> rgb;
    readPixels(rgb);
    return Screenshot(static_cast<int>(window_->getWidth()), static_cast<int>(window_->getHeight()), std::move(rgb));
}

void GameHarness::readPixels(std::vector<uint8_t>& rgb) const
{
    const int w = static_cast<int>(window_->getWidth());
    const int h = static_cast<int>(window_->getHeight());
    // With drawEvery 0 this draws the last frame first, so the read shows it rather than an older
    // picture.
    drawIfLeftForTheRead();
    // resize keeps the vector's capacity, so repeated reads of one size allocate nothing.
    rgb.resize(static_cast<size_t>(w) * h * 3);
    Ogre::PixelBox box(w, h, 1, Ogre::PF_BYTE_RGB, rgb.data());
    // PF_BYTE_RGB writes three bytes per pixel, row by row: the layout Screenshot expects.
    window_->copyContentsToMemory(Ogre::Box(0, 0, w, h), box, Ogre::RenderTarget::FB_AUTO);
}

std::unique_ptr<PlayWorld> GameHarness::makePlayWorld(uint32_t seed) const
{
    const ZV_GameState* current = state();
    // Every pointer is borrowed from the current state and the core.
    PlayWorld::Borrowed borrowed;
    borrowed.root = root_;
    borrowed.scene = current->sceneManager;
    borrowed.sounds = current->soundManager;
    borrowed.playData = core()->playData();
    borrowed.sharedBlock = current->sharedBlock;
    borrowed.sceneContext = core()->sceneContext();
    borrowed.sceneCreator = current->sceneCreator;
    borrowed.globalSounds = current->globalSounds;
    return std::make_unique<PlayWorld>(borrowed, seed);
}

bool readyToPlayThroughAWindow(const char* program, std::string& tree)
{
    // An empty tree means the built one and skips the check.
    if (!tree.empty()) {
        if (!std::filesystem::is_directory(tree + "/Data/GamePlay")) {
            std::fprintf(stderr, "%s: no game tree at %s\n", program, tree.c_str());
            return false;
        }
        // Made absolute because the harness later changes the working directory.
        tree = std::filesystem::absolute(tree).string();
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "%s: no display (run it under xvfb-run)\n", program);
        return false;
    }
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}

void playTreeData(HarnessOptions& options, const std::string& tree)
{
    if (tree.empty())
        return;
    // The tree is captured by value; from Bin/Game, "../../Data" is the copied tree's own Data,
    // whose files the copy overwrites.
    options.prepareTree = [tree](const std::string& workDir) {
        std::filesystem::copy(tree + "/Data", workDir + "/../../Data",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    };
}

}  // namespace testsupport
