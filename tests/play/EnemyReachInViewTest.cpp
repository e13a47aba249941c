// Every mode's Ovni open fire only from where the player sees them: with the mode's own follow
// camera over the player's vehicle, every place an Ovni can lock on from (its gun's LockRange times
// its LockRangeVar, all around the vehicle, at the heights its body hovers at) lies in the view.
// The mode, Ovni and weapon files are read as the data builder reads them.
#include "core/Utilities.h"
#include "play/PlayCamera.h"
#include "support/TestSupport.h"
#include "world/objects/GameObject.h"

#include <OgreCamera.h>
#include <OgreConfigFile.h>
#include <OgreManualObject.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

const std::string kGamePlay = std::string(REPO_DATA_DIR) + "/game/Data/GamePlay/";

std::string setting(const std::string& file, const std::string& section, const std::string& key)
{
    Ogre::ConfigFile config;
    config.loadDirect(kGamePlay + file + ".ini", "\t:=", true);
    return stripQuotes(config.getSetting(key, section, ""));
}

class EnemyReachInView : public ::testing::Test {
protected:
    EnemyReachInView()
    {
        scene = engine.root()->createSceneManager();
        Ogre::ManualObject box("reach_box");
        box.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        box.position(-1, 0, -1);
        box.position(1, 0, -1);
        box.position(0, 1, 1);
        box.end();
        box.convertToMesh("reach_box.mesh");
        handles.scene = scene;
    }

    testsupport::HeadlessOgre engine;
    Ogre::SceneManager* scene = nullptr;
    GameObjectHandles handles;
};

}  // namespace

TEST_F(EnemyReachInView, EveryModesOvniLockOnlyFromInsideTheView)
{
    bool closest = false;  // CloseCombat has the closest camera
    for (const auto& entry : std::filesystem::directory_iterator(kGamePlay)) {
        const std::string mode = entry.path().stem().string();
        if (entry.path().extension() != ".ini" || setting(mode, "CAMERA", "camZoom").empty())
            continue;
        closest = closest || mode == "CloseCombat";
        const float zoom = Ogre::StringConverter::parseReal(setting(mode, "CAMERA", "camZoom"));
        const unsigned types = Ogre::StringConverter::parseUnsignedInt(setting(mode, "OVNI", "NumOvniTypes"));
        for (unsigned n = 1; n <= types; ++n) {
            const std::string ovni = setting(mode, "OVNI", "Ovni_" + std::to_string(n) + "_Name");
            const std::string gun = setting(ovni, "Weapons", "MainWeapon");
            ASSERT_FALSE(gun.empty()) << mode << ": " << ovni;
            const float reach = Ogre::StringConverter::parseReal(setting(gun, "Data", "LockRange")) *
                                Ogre::StringConverter::parseReal(setting(ovni, "Specs", "LockRangeVar"));
            ASSERT_GT(reach, 0.0f) << mode << ": " << ovni;

            // The vehicle on the ground at the arena's middle; window shapes from 5:4 to 16:9.
            for (float aspect : {5.0f / 4.0f, 4.0f / 3.0f, 16.0f / 9.0f}) {
                SCOPED_TRACE(mode + ": " + ovni + " at aspect " + std::to_string(aspect));
                PlayCamera cam(nullptr, scene, nullptr, nullptr);
                auto car = std::make_unique<GameObject>(handles, "reach_box.mesh", "car", 7, 1, "", "", 100);
                car->getMainNode()->setPosition(0, 0.45f, 0);
                cam.target = car.get();
                cam.setZoom(zoom);
                cam.setStyle(1);
                cam.updateView(0.0f);
                cam.update();
                cam.followCam->setAspectRatio(aspect);
                scene->getRootSceneNode()->_update(true, false);
                // A wisp's body spans about 1 to 3.5 over the floor, a monolith's a little more; a
                // little beyond the reach, so that the whole body shows.
                bool seen = true;
                Ogre::Vector3 hidden;
                for (float height : {1.0f, 4.0f})
                    for (int degrees = 0; degrees < 360 && seen; degrees += 5) {
                        const Ogre::Radian a{Ogre::Degree(static_cast<float>(degrees))};
                        const float r = reach + 1.5f;
                        hidden = Ogre::Vector3(r * Ogre::Math::Cos(a), height, r * Ogre::Math::Sin(a));
                        seen = cam.followCam->isVisible(hidden);
                    }
                EXPECT_TRUE(seen) << "reach " << reach << ", out of view at " << hidden;
            }
        }
    }
    EXPECT_TRUE(closest) << "no mode read from " << kGamePlay;
}
