// A trigger-area disc drawn by the GL renderer on the virtual display, with the game's own mesh,
// material and textures: stripes in its free colour inside a bright rim.
#include "play/AreaTrigger.h"
#include "support/TestSupport.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>

// The display is software GL, so the counts below test colour classes with wide margins rather
// than exact pixel values.
TEST(AreaTriggerRender, TheDiscShowsItsStripesInItsFreeColour)
{
    // Each library is opened with RTLD_NODELETE, so it stays mapped for the rest of the process
    // even after a dlclose; a failed dlopen is ignored and the test goes on.
    for (const char* lib : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    constexpr unsigned kWidth = 320, kHeight = 240;
    // Made before the Root and outliving its inner scope. The log is the default one, with
    // debugger output off and file output suppressed.
    Ogre::LogManager logs;
    logs.createLog("area_render_test.log", true, false, true);
    {
        // The inner scope destroys the Root before the LogManager above it.
        Ogre::Root root(testsupport::gameTreeDir() + "/Bin/Game/plugins.cfg", "", "");
        root.setRenderSystem(root.getRenderSystemByName("OpenGL Rendering Subsystem"));
        // No automatic window: the one below is made by hand at the size the pixel buffer expects.
        root.initialise(false);
        Ogre::RenderWindow* window = root.createRenderWindow("area test", kWidth, kHeight, false);
        auto& groups = Ogre::ResourceGroupManager::getSingleton();
        for (const char* folder : {"Data/Meshes", "Data/Materials", "Data/Textures"})
            groups.addResourceLocation(testsupport::gameTreeDir() + "/" + folder, "FileSystem", "AreaTest");
        // The group must be initialised before the AreaTrigger loads its mesh, material and
        // textures.
        groups.initialiseResourceGroup("AreaTest");

        Ogre::SceneManager* scene = root.createSceneManager();
        scene->setAmbientLight(Ogre::ColourValue::White);
        Ogre::Camera* camera = scene->createCamera("cam");
        camera->setNearClipDistance(0.5f);
        // The eye sits 18 up and 14 back and looks at the origin, where the unplaced disc sits.
        Ogre::SceneNode* eye = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 18, 14));
        eye->attachObject(camera);
        eye->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
        window->addViewport(camera)->setBackgroundColour(Ogre::ColourValue(0.1f, 0.12f, 0.16f));
        camera->setAspectRatio(float(kWidth) / float(kHeight));
        {
            // Area number 0 with no game data, only the scene.
            AreaTrigger area(nullptr, scene, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
            ASSERT_FALSE(area.getMaterialName().empty());
            root.renderOneFrame();
            // Three bytes a pixel for PF_BYTE_RGB: 320 x 240 x 3 = 230400 bytes.
            std::vector<uint8_t> pixels(kWidth * kHeight * 3);
            Ogre::PixelBox box(kWidth, kHeight, 1, Ogre::PF_BYTE_RGB, pixels.data());
            window->copyContentsToMemory(box, box);
            if (const char* shot = std::getenv("VANTOREL_AREA_SHOT"))
                window->writeContentsToFile(shot);

            // The disc: yellow-tinted pixels (the background is bluish); its stripes stand out
            // from its fill. Round it the rim, pale cyan and bright whatever the light.
            int disc = 0, stripes = 0, fill = 0, rim = 0;
            for (size_t i = 0; i < pixels.size(); i += 3) {
                const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
                // The rim is counted before the disc filter, so a rim pixel never needs to pass
                // it.
                rim += r > 150 && g > 200 && b > 200 ? 1 : 0;
                // Skips dark pixels, bluish ones (blue above 0.8 of red) and any whose red and
                // green differ by more than 20. The background, about (26, 31, 41), fails on blue:
                // 205 > 104.
                if (r <= 25 || b * 5 > r * 4 || std::abs(r - g) > 20)
                    continue;
                ++disc;
                // Red 51 to 60 counts as neither stripe nor fill.
                stripes += r > 60 ? 1 : 0;
                fill += r <= 50 ? 1 : 0;
            }
            // 76800 pixels: the disc needs over 9600, stripes and rim over 3840 each, fill over
            // 1920.
            const int frame = int(kWidth * kHeight);
            EXPECT_GT(disc, frame / 8);
            EXPECT_GT(stripes, frame / 20);
            EXPECT_GT(fill, frame / 40);
            EXPECT_GT(rim, frame / 20);
            const uint8_t* corner = pixels.data();  // top left
            // The background's red is 0.1 x 255, about 26.
            EXPECT_LT(corner[0], 30);  // background
        }
        // Viewports hold the scene's camera, so they go before the scene manager is destroyed.
        window->removeAllViewports();
        root.destroySceneManager(scene);
    }
}
