/*
 * Builds a real Ogre render window with the MyGUI stack on top, inside a temporary game tree, so
 * cutscene tests can render frames, read pixels back and search the engine's log. The constructor
 * needs the tree and working directory in place first, because every path it passes to Ogre and
 * MyGUI is relative. It then sets up logging, the Ogre root, resources and the window before the
 * GUI, and the destructor tears these down in the reverse order. Log lines may arrive from other
 * threads, so messageLogged and the log queries share one mutex.
 */
#include "CutsceneTestEngine.h"

#include "platform/Platform.h"

#include <MyGUI.h>
#include <MyGUI_OgrePlatform.h>
#include <Ogre.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace playertest {

// MyGUI's Ogre renderer hands the GUI's frame event the wall-clock time since its last frame.
// This one hands it the frame time of the test instead, so that what runs on the GUI's clock
// takes as many frames on a slow machine as on a quick one.
class FrameTimeRenderManager : public MyGUI::OgreRenderManager {
public:
    // Seconds the GUI advances on its next frame event; it goes back to zero after each use, so a
    // frame rendered outside render() advances the GUI by nothing.
    float nextFrameTime = 0.0f;

protected:
    void onFrameEvent(float) override
    {
        // The wall-clock argument is dropped in favour of the test's time.
        MyGUI::OgreRenderManager::onFrameEvent(nextFrameTime);
        nextFrameTime = 0.0f;
    }
};

// Members initialise in declaration order, so tree_ exists before cwd_ switches into it. The
// relative names below ("plugins.cfg", "../../Data/...") then resolve from that working directory.
CutsceneEngine::CutsceneEngine(int width, int height)
    : tree_({"Bin/Game/plugins.cfg", "Data/GUI", "Video", "Data/System/StoryImgs.pak", "Data/System/Char.pak",
             "Data/Cutscene"}),
      cwd_(tree_.workDir())
{
    // The log manager is created before Root so that Root uses it, and this listener sees every
    // line from plugin loading onward.
    logs_ = new Ogre::LogManager();
    // Default log, no debugger output, written to file.
    logs_->createLog("Ogre.log", true, false, false)->addListener(this);
    root_ = new Ogre::Root("plugins.cfg", "", "");
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation("../../Data/GUI", "FileSystem", Ogre::RGN_DEFAULT);
    groups.addResourceLocation("../../Data/System/StoryImgs.pak", "Zip", Ogre::RGN_DEFAULT);
    groups.addResourceLocation("../../Data/System/Char.pak", "Zip", Ogre::RGN_DEFAULT);
    root_->setRenderSystem(root_->getAvailableRenderers().front());
    // false: no automatic window, so the next line can create one at the requested size.
    root_->initialise(false);
    window_ = root_->createRenderWindow("cutscene test", width, height, false);
    platform::keepGraphicsDriverLoaded();
    Ogre::SceneManager* scene = root_->createSceneManager();
    Ogre::Viewport* viewport = window_->addViewport(scene->createCamera("cam"));
    viewport->setBackgroundColour(Ogre::ColourValue(0.25f, 0.25f, 0.25f));
    // Runs only after every location above is added and the window exists.
    groups.initialiseAllResourceGroups();
    // As MyGUI::OgrePlatform sets itself up, with the renderer above.
    guiLog_ = new MyGUI::LogManager();
    guiData_ = new MyGUI::OgreDataManager();
    guiRender_ = new FrameTimeRenderManager();
    MyGUI::LogManager::getInstance().createDefaultSource("MyGUI.log");
    guiData_->initialise(Ogre::RGN_DEFAULT);
    guiRender_->initialise(window_, scene);
    gui_ = new MyGUI::Gui();
    gui_->initialise("core.xml");
    MyGUI::ResourceManager::getInstance().load("Layers.xml");
    // Hidden so that no cursor is drawn into screenshots.
    MyGUI::PointerManager::getInstance().setVisible(false);
    mouse.setArea(width, height);
}

CutsceneEngine::~CutsceneEngine()
{
    // GUI first, then its managers, then Ogre. The listener is removed just before the log manager
    // is deleted, so Root's shutdown lines still reach lines_.
    gui_->shutdown();
    delete gui_;
    guiRender_->shutdown();
    guiData_->shutdown();
    delete guiRender_;
    delete guiData_;
    delete guiLog_;
    delete root_;
    logs_->getDefaultLog()->removeListener(this);
    delete logs_;
}

void CutsceneEngine::writeSequence(const std::string& name, const std::string& text) const
{
    testsupport::writeTextFile(tree_.path("Data/Cutscene/" + name + ".ini"), text);
}

void CutsceneEngine::writeColourVideo() const
{
    const std::string path = tree_.path(std::string("Video/") + kColourVideoFile);
    if (!std::filesystem::exists(path)) {
        ASSERT_TRUE(playertest::writeColourVideo(path)) << path;
    }
}

void CutsceneEngine::render(float guiSeconds)
{
    guiRender_->nextFrameTime = guiSeconds;
    root_->renderOneFrame();
    guiRender_->nextFrameTime = 0.0f;
}

void CutsceneEngine::advanceGui(float seconds)
{
    gui_->frameEvent(seconds);
}

testsupport::Screenshot CutsceneEngine::screenshot() const
{
    const int w = static_cast<int>(window_->getWidth());
    const int h = static_cast<int>(window_->getHeight());
    // Three bytes a pixel: 800 x 600 gives 1,440,000 bytes.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    Ogre::PixelBox box(w, h, 1, Ogre::PF_BYTE_RGB, rgb.data());
    window_->copyContentsToMemory(Ogre::Box(0, 0, w, h), box, Ogre::RenderTarget::FB_AUTO);
    return testsupport::Screenshot(w, h, std::move(rgb));
}

void CutsceneEngine::keep(const testsupport::Screenshot& shot, const std::string& name)
{
    const std::string folder = testsupport::gameTreeDir() + "/../screenshots";
    std::filesystem::create_directories(folder);
    shot.savePng(folder + "/" + name + ".png");
}

bool CutsceneEngine::logged(const std::string& part) const { return countLogged(part) > 0; }

int CutsceneEngine::countLogged(const std::string& part) const
{
    // Locked because messageLogged may append from worker threads while a test reads.
    std::lock_guard<std::mutex> lock(linesMutex_);
    int count = 0;
    for (const std::string& line : lines_)
        if (line.find(part) != std::string::npos)
            ++count;
    return count;
}

std::string CutsceneEngine::linesLogged(const std::string& part) const
{
    std::lock_guard<std::mutex> lock(linesMutex_);
    std::string found;
    for (const std::string& line : lines_)
        if (line.find(part) != std::string::npos)
            found += line + "\n";
    return found;
}

void CutsceneEngine::capture()
{
    keyboard.capture();
    mouse.capture();
    joystick.capture();
}

}  // namespace playertest
