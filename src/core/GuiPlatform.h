#pragma once
// The GUI's Ogre platform as MyGUI's own OgrePlatform sets it up (log, data and render managers),
// with one change: the GUI's time (its controllers' moves, fades and typed captions) is the
// game's frame time, given by advance(), not the wall-clock time the renderer measures between
// drawn frames. A play whose frames run at a fixed time then shows the same GUI at every load,
// and a frame the game runs without drawing moves the GUI on as a drawn one does.
#include <string>

namespace Ogre {
class RenderWindow;
class SceneManager;
}
namespace MyGUI {
class LogManager;
class OgreDataManager;
class OgreRenderManager;
}

class GuiPlatform {
public:
    GuiPlatform();
    ~GuiPlatform();
    GuiPlatform(const GuiPlatform&) = delete;
    GuiPlatform& operator=(const GuiPlatform&) = delete;

    void initialise(Ogre::RenderWindow* window, Ogre::SceneManager* scene, const std::string& group,
                    const std::string& logName);
    void shutdown();

    // One frame of the GUI's time; once per game frame, after the game's update.
    static void advance(float seconds);

private:
    bool initialised_ = false;
    MyGUI::LogManager* logManager_ = nullptr;
    MyGUI::OgreDataManager* dataManager_ = nullptr;
    MyGUI::OgreRenderManager* renderManager_ = nullptr;
};
