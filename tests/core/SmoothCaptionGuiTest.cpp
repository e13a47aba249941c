// The smooth caption on a real GUI widget (needs an X display: the tests run under Xvfb).
#include "core/ControllerSmoothCaption.h"
#include "support/TestSupport.h"

#include <MyGUI.h>
#include <MyGUI_OgrePlatform.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace smooth_caption_gui {

using testsupport::ScopedWorkDir;

namespace {
// Builds a full Ogre and MyGUI stack for each test and tears it down after, with one TextBox on
// the "Middle" layer for the controller to drive.
class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keep the GL driver loaded to the end, so the leak checker can name (and skip) what it
        // leaks itself; unloaded, its blocks show as an unknown module.
        for (const char* lib : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
        // The log manager comes before the Root, so the Root writes into this log.
        logs_ = new Ogre::LogManager();
        logs_->createLog("caption_test.log", true, false, true);
        root_ = new Ogre::Root("plugins.cfg", "", "");
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation("../../Data/GUI", "FileSystem",
                                                                         Ogre::RGN_DEFAULT);
        // Uses whichever render system plugins.cfg loaded first; a render system must be set
        // before initialise.
        root_->setRenderSystem(root_->getAvailableRenderers().front());
        root_->initialise(false);
        window_ = root_->createRenderWindow("caption test", 160, 120, false);
        Ogre::SceneManager* scene = root_->createSceneManager();
        window_->addViewport(scene->createCamera("cam"));
        // Resource groups are initialised before the MyGUI platform, so the GUI's data files can
        // be found.
        Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
        platform_ = new MyGUI::OgrePlatform();
        platform_->initialise(window_, scene, Ogre::RGN_DEFAULT, "MyGUI.log");
        gui_ = new MyGUI::Gui();
        gui_->initialise("core.xml");
        MyGUI::ResourceManager::getInstance().load("Layers.xml");
        // The factory must be registered before attachController, or createItem finds no type.
        MyGUI::FactoryManager::getInstance().registerFactory<ControllerSmoothCaption>("Controller");
        text_ = gui_->createWidget<MyGUI::TextBox>("TextBox", 0, 0, 150, 20, MyGUI::Align::Default, "Middle");
    }

    void TearDown() override
    {
        // Unregisters the factory first, then shuts down in the reverse order of SetUp.
        MyGUI::FactoryManager::getInstance().unregisterFactory<ControllerSmoothCaption>("Controller");
        gui_->shutdown();
        delete gui_;
        platform_->shutdown();
        delete platform_;
        delete root_;
        delete logs_;
    }

    ControllerSmoothCaption* attachController()
    {
        MyGUI::ControllerItem* item = MyGUI::ControllerManager::getInstance().createItem(
            ControllerSmoothCaption::getClassTypeName());
        // castType with false gives null on a type mismatch instead of throwing, so a wrong
        // factory fails the test's null check.
        auto* caption = item ? item->castType<ControllerSmoothCaption>(false) : nullptr;
        if (caption)
            MyGUI::ControllerManager::getInstance().addItem(text_, caption);
        return caption;
    }

    std::string shown() const { return text_->getCaption().asUTF8(); }

    // Members initialise in declaration order: the temporary tree exists, then cwd_ enters its
    // work dir before SetUp, so "plugins.cfg" and "../../Data/GUI" resolve inside it.
    testsupport::TempGameTree tree_{{"Bin/Game/plugins.cfg", "Data/GUI"}};
    ScopedWorkDir cwd_{tree_.workDir()};
    Ogre::LogManager* logs_ = nullptr;
    Ogre::Root* root_ = nullptr;
    Ogre::RenderWindow* window_ = nullptr;
    MyGUI::OgrePlatform* platform_ = nullptr;
    MyGUI::Gui* gui_ = nullptr;
    MyGUI::TextBox* text_ = nullptr;
};
}  // namespace

TEST_F(GuiFixture, SettingTheCaptionPropertyTypesItOutFrameByFrame)
{
    ControllerSmoothCaption* caption = attachController();
    ASSERT_NE(caption, nullptr);
    EXPECT_STREQ(caption->getTypeName().c_str(), "ControllerSmoothCaption");

    // Both property names must be routed to the controller.
    for (const char* key : {"Widget_Caption", "Caption"}) {
        text_->setProperty(key, "ab");
        // The caption starts empty; the text goes to the typer's target.
        EXPECT_EQ(shown(), "") << key;
        EXPECT_EQ(caption->typer().target(), "ab") << key;
        gui_->frameEvent(0.05f);
        // Each 0.05 s frame adds one letter with " _" trailing, until the whole text stands.
        EXPECT_EQ(shown(), "a _") << key;
        gui_->frameEvent(0.05f);
        EXPECT_EQ(shown(), "ab") << key;
        gui_->frameEvent(0.05f);
        EXPECT_EQ(shown(), "ab") << key;
    }
    // Other properties leave the typing alone.
    text_->setProperty("Colour", "1 0 0");
    EXPECT_EQ(shown(), "ab");
}

TEST_F(GuiFixture, AWidgetOutlivingItsControllerCanStillChangeItsCaption)
{
    ASSERT_NE(attachController(), nullptr);
    MyGUI::ControllerManager::getInstance().removeItem(text_);
    gui_->frameEvent(0.01f);  // the GUI deletes the removed controller here
    // With no controller attached, the property sets the caption at once.
    text_->setProperty("Caption", "after");
    EXPECT_EQ(shown(), "after");
}

}  // namespace smooth_caption_gui
