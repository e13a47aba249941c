#pragma once
// A window with the engine and the GUI as the game sets them up, for the cutscene players
// (run under Xvfb). It works in a private copy of the parts of the game tree the players read.
#include "ColourVideo.h"
#include "support/GameHarness.h"
#include "support/ScriptedInput.h"
#include "support/TestSupport.h"

#include <OgreLog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Ogre {
class Root;
class RenderWindow;
class LogManager;
}
namespace MyGUI {
class Gui;
class LogManager;
class OgreDataManager;
}

namespace playertest {

class FrameTimeRenderManager;

// The video of known colours (ColourVideo.h), as the players name it and as a path.
inline const char* const kColourVideoFile = "Colours.avi";
inline const char* const kColourVideoPath = "../../Video/Colours.avi";

class CutsceneEngine : public Ogre::LogListener {
public:
    CutsceneEngine(int width = 800, int height = 600);
    ~CutsceneEngine() override;

    MyGUI::Gui* gui() const { return gui_; }
    Ogre::RenderWindow* window() const { return window_; }
    std::string workDir() const { return tree_.workDir(); }
    // Writes ../../Data/Cutscene/<name>.ini.
    void writeSequence(const std::string& name, const std::string& text) const;
    // Writes the video of known colours into ../../Video/ (kColourVideoFile).
    void writeColourVideo() const;
    // Renders one frame. The GUI's clock, which its controllers (the actors' moves) run on,
    // advances by `guiSeconds`, the test's frame time, never by the wall clock.
    void render(float guiSeconds = 0.0f);
    // Advances the GUI's clock by `seconds` as a rendered frame would, drawing nothing.
    void advanceGui(float seconds);
    testsupport::Screenshot screenshot() const;
    // Keeps a screenshot for people to look at: build dir/screenshots/<name>.png.
    static void keep(const testsupport::Screenshot& shot, const std::string& name);
    // Whether some log line of the engine so far holds `part`.
    bool logged(const std::string& part) const;
    // How many log lines so far hold `part`.
    int countLogged(const std::string& part) const;
    // The log lines so far that hold `part`, one a line: what a failed count shows.
    std::string linesLogged(const std::string& part) const;

    testsupport::ScriptedKeyboard keyboard;
    testsupport::ScriptedMouse mouse;
    testsupport::ScriptedJoyStick joystick;
    // Applies the scripted input set since the last call.
    void capture();

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override
    {
        // The engine's work-queue threads log too.
        std::lock_guard<std::mutex> lock(linesMutex_);
        lines_.push_back(message);
    }

private:
    testsupport::TempGameTree tree_;
    testsupport::ScopedWorkDir cwd_;
    Ogre::LogManager* logs_ = nullptr;
    Ogre::Root* root_ = nullptr;
    Ogre::RenderWindow* window_ = nullptr;
    // The GUI's Ogre platform, with a renderer that takes its frame time from render().
    MyGUI::LogManager* guiLog_ = nullptr;
    MyGUI::OgreDataManager* guiData_ = nullptr;
    FrameTimeRenderManager* guiRender_ = nullptr;
    MyGUI::Gui* gui_ = nullptr;
    mutable std::mutex linesMutex_;
    std::vector<std::string> lines_;
};

}  // namespace playertest
