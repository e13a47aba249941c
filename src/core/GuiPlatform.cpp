/*
 * Owns MyGUI's log, data and render managers for their whole life: they are made in the
 * constructor, shut down if still running, and freed in reverse order in the destructor.
 * initialise and shutdown each act only on a change of state, guarded by initialised_, and advance
 * hands a frame time to the running GUI.
 */
#include "core/GuiPlatform.h"

#include <MyGUI.h>
#include <MyGUI_OgrePlatform.h>

namespace {

// Draws as MyGUI's renderer does, but keeps its clock out of the GUI.
class GameTimeRenderManager : public MyGUI::OgreRenderManager {
protected:
    void onFrameEvent(float) override {}
};

}  // namespace

GuiPlatform::GuiPlatform()
{
    logManager_ = new MyGUI::LogManager();
    dataManager_ = new MyGUI::OgreDataManager();
    renderManager_ = new GameTimeRenderManager();
}

GuiPlatform::~GuiPlatform()
{
    // The managers are stopped before they are freed.
    if (initialised_)
        shutdown();
    delete renderManager_;
    delete dataManager_;
    delete logManager_;
}

void GuiPlatform::initialise(Ogre::RenderWindow* window, Ogre::SceneManager* scene, const std::string& group,
                             const std::string& logName)
{
    if (initialised_)
        return;
    initialised_ = true;
    if (!logName.empty())
        MyGUI::LogManager::getInstance().createDefaultSource(logName);
    dataManager_->initialise(group);
    renderManager_->initialise(window, scene);
}

void GuiPlatform::shutdown()
{
    if (!initialised_)
        return;
    initialised_ = false;
    renderManager_->shutdown();
    dataManager_->shutdown();
}

void GuiPlatform::advance(float seconds)
{
    // Before the GUI exists, or once it is gone, this does nothing.
    if (MyGUI::Gui* gui = MyGUI::Gui::getInstancePtr())
        gui->frameEvent(seconds);
}
