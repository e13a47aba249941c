// Every enemy opens fire only from where the player sees it: with a mode's own follow camera over
// the player's vehicle, every place an enemy can lock on from lies in the view. A lock holds while
// the player is within the reach of the firing point (a sphere); at each height the enemy's body
// spans, the circle where that sphere meets the height must show whole.
//  - Ovni (the mode's spawn table): the main gun's LockRange times the body's LockRangeVar, at the
//    heights its body hovers at;
//  - ground vehicles and aircraft: the same reach, from the ground up to the turret, or around the
//    height an aircraft flies at (its groundOffset);
//  - ground objects: each armed part's own lockRange around the part.
// Vehicles, aircraft and ground objects are in no spawn table: they are held to every mode's camera.
// The files are read as the data builder reads them.
#include "core/Utilities.h"
#include "headless/MapPlays.h"
#include "play/PlayCamera.h"
#include "support/TestSupport.h"
#include "world/objects/GameObject.h"
#include "world/objects/GameObjectManager.h"

#include <OgreCamera.h>
#include <OgreConfigFile.h>
#include <OgreManualObject.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using SC = Ogre::StringConverter;

const std::string kGamePlay = std::string(REPO_DATA_DIR) + "/game/Data/GamePlay/";

// The player's vehicle stands on the floor with its body here: the point the enemies lock on.
constexpr float kPlayerHeight = 0.45f;

std::string setting(const std::string& file, const std::string& section, const std::string& key)
{
    Ogre::ConfigFile config;
    config.loadDirect(kGamePlay + file + ".ini", "\t:=", true);
    return stripQuotes(config.getSetting(key, section, ""));
}

float real(const std::string& file, const std::string& section, const std::string& key)
{
    return SC::parseReal(setting(file, section, key));
}

// One place an enemy fires from: its reach and the lowest and highest heights of that place.
struct Gun {
    std::string who;
    float reach = 0.0f;
    float low = 0.0f;
    float high = 0.0f;
};

float mainGunReach(const std::string& name)
{
    const std::string gun = setting(name, "Weapons", "MainWeapon");
    return real(gun, "Data", "LockRange") * real(name, "Specs", "LockRangeVar");
}

// Every gun of one definition, by its class; an unarmed or unknown definition has none.
std::vector<Gun> gunsOf(const std::string& name)
{
    const std::string kind = setting(name, "Build", "Class");
    const bool armed = SC::parseBool(setting(name, "Weapons", "HasMainWeapon"));
    const float offset = SC::parseVector3(setting(name, "Data", "groundOffset")).y;
    std::vector<Gun> guns;
    if (kind == "OvniParams" && armed) {
        // A wisp's body spans about 1 to 3.5 over the floor, a monolith's a little more.
        guns.push_back({name, mainGunReach(name), 1.0f, 4.0f});
    } else if (kind == "GroundVehiParams" && armed) {
        const float turret = SC::parseVector3(setting(name, "Turret", "TurretPos")).y;
        guns.push_back({name, mainGunReach(name), offset, offset + turret + 1.0f});
    } else if (kind == "AirObjParams" && armed) {
        guns.push_back({name, mainGunReach(name), offset - 2.0f, offset + 2.0f});
    } else if (kind == "GroundObjParams") {
        if (armed)
            guns.push_back({name, mainGunReach(name), offset, offset + 3.0f});
        const unsigned parts = SC::parseUnsignedInt(setting(name, "SubObjData", "numGoSubObjs"));
        for (unsigned n = 1; n <= parts; ++n) {
            const std::string part = "SubObjData_" + std::to_string(n);
            if (setting(name, part, "MainWeapName").empty())
                continue;
            const float y = offset + SC::parseVector3(setting(name, part, "ObjPos")).y;
            guns.push_back({name + " " + part, real(name, part, "lockRange"), y - 1.5f, y + 1.5f});
        }
    }
    return guns;
}

struct Mode {
    std::string name;
    float zoom = 0.0f;
    std::vector<std::string> ovni;
};

struct Files {
    std::vector<Mode> modes;
    std::vector<std::string> others;  // enemies outside the spawn tables
};

Files readFiles()
{
    Files f;
    for (const auto& entry : std::filesystem::directory_iterator(kGamePlay)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".ini")
            continue;
        const std::string kind = setting(name, "Build", "Class");
        if (!setting(name, "CAMERA", "camZoom").empty()) {
            Mode m{name, real(name, "CAMERA", "camZoom"), {}};
            const unsigned types = SC::parseUnsignedInt(setting(name, "OVNI", "NumOvniTypes"));
            for (unsigned n = 1; n <= types; ++n)
                m.ovni.push_back(setting(name, "OVNI", "Ovni_" + std::to_string(n) + "_Name"));
            f.modes.push_back(m);
        } else if ((kind == "GroundVehiParams" || kind == "AirObjParams" || kind == "GroundObjParams") &&
                   name != GameObjectManager::kPlayerVehicle) {
            f.others.push_back(name);
        }
    }
    std::sort(f.modes.begin(), f.modes.end(), [](const Mode& a, const Mode& b) { return a.name < b.name; });
    std::sort(f.others.begin(), f.others.end());
    return f;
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

    // Whether, with the camera of `zoom` over the vehicle at the arena's middle, the whole of what
    // `gun` can fire from shows in windows from 5:4 to 16:9; `hidden` names a place that does not.
    bool inView(float zoom, const Gun& gun, Ogre::Vector3& hidden)
    {
        return inEveryWindow(zoom, Ogre::Vector3::ZERO, [&](Ogre::Camera* view) {
            for (float height = gun.low; height <= gun.high + 0.01f; height += 0.5f) {
                const float rise = height - kPlayerHeight;
                if (std::fabs(rise) >= gun.reach)
                    continue;  // nothing at this height is within reach
                // A little beyond the reach, so that the whole body shows.
                const float r = std::sqrt(gun.reach * gun.reach - rise * rise) + 1.5f;
                for (int degrees = 0; degrees < 360; degrees += 5) {
                    const Ogre::Radian a{Ogre::Degree(static_cast<float>(degrees))};
                    hidden = Ogre::Vector3(r * Ogre::Math::Cos(a), height, r * Ogre::Math::Sin(a));
                    if (!view->isVisible(hidden))
                        return false;
                }
            }
            return true;
        });
    }

    // Whether, with the camera of `zoom` over the vehicle at `at`, every place an Ovni flies in
    // over the rectangle (min x, min z, max x, max z) shows, in windows from 5:4 to 16:9; `hidden`
    // names a place that does not.
    bool showsWhole(float zoom, const Ogre::Vector3& at, const Ogre::Vector4& area, Ogre::Vector3& hidden)
    {
        return inEveryWindow(zoom, at, [&](Ogre::Camera* view) {
            for (float height : {1.0f, 4.0f})
                for (float t = 0.0f; t <= 1.0f; t += 0.125f)
                    for (const Ogre::Vector3& p :
                         {Ogre::Vector3(area.x + t * (area.z - area.x), height, area.y),
                          Ogre::Vector3(area.x + t * (area.z - area.x), height, area.w),
                          Ogre::Vector3(area.x, height, area.y + t * (area.w - area.y)),
                          Ogre::Vector3(area.z, height, area.y + t * (area.w - area.y))})
                        if (!view->isVisible(p)) {
                            hidden = p;
                            return false;
                        }
            return true;
        });
    }

    // Whether `allShow` holds for the mode camera of `zoom` over a vehicle at `at` (on the floor), in
    // windows of 5:4, 4:3 and 16:9.
    template <class Check>
    bool inEveryWindow(float zoom, const Ogre::Vector3& at, Check&& allShow)
    {
        for (float aspect : {5.0f / 4.0f, 4.0f / 3.0f, 16.0f / 9.0f}) {
            PlayCamera cam(nullptr, scene, nullptr, nullptr);
            auto car = std::make_unique<GameObject>(handles, "reach_box.mesh", "car", 7, 1, "", "", 100);
            car->getMainNode()->setPosition(at.x, kPlayerHeight, at.z);
            cam.target = car.get();
            cam.setZoom(zoom);
            cam.setStyle(1);
            cam.updateView(0.0f);
            cam.update();
            cam.followCam->setAspectRatio(aspect);
            scene->getRootSceneNode()->_update(true, false);
            if (!allShow(cam.followCam))
                return false;
        }
        return true;
    }

    testsupport::HeadlessOgre engine;
    Ogre::SceneManager* scene = nullptr;
    GameObjectHandles handles;
};

}  // namespace

TEST_F(EnemyReachInView, EveryEnemyLocksOnlyFromInsideEveryCameraItMeets)
{
    const Files files = readFiles();
    ASSERT_TRUE(std::any_of(files.modes.begin(), files.modes.end(),
                            [](const Mode& m) { return m.name == "CloseCombat"; }))
        << "the closest camera's mode not read from " << kGamePlay;
    // Every kind of enemy is read: saucers, ground vehicles, aircraft and armed ground objects.
    for (const char* kind : {"wisp", "monolith", "marauder", "kestrel", "bastion"})
        EXPECT_FALSE(gunsOf(kind).empty()) << kind << " has no gun read";

    for (const Mode& mode : files.modes) {
        std::vector<std::string> enemies = mode.ovni;
        enemies.insert(enemies.end(), files.others.begin(), files.others.end());
        for (const std::string& enemy : enemies) {
            ASSERT_FALSE(setting(enemy, "Build", "Class").empty()) << mode.name << ": no definition " << enemy;
            for (const Gun& gun : gunsOf(enemy)) {
                ASSERT_GT(gun.reach, 0.0f) << mode.name << ": " << gun.who;
                Ogre::Vector3 hidden;
                EXPECT_TRUE(inView(mode.zoom, gun, hidden))
                    << mode.name << " (camZoom " << mode.zoom << "): " << gun.who << " reaches " << gun.reach
                    << " but " << hidden << " is out of view";
            }
        }
    }
}

// A challenge that clears only when particular Ovni are wrecks keeps them where a player finds
// them: the whole rectangle its Ovni fly in (the play area as the mode scales it, less the edge
// they are held off) shows from the middle of the square, with the mode's own camera.
TEST_F(EnemyReachInView, TheOvniAChallengeNeedsShowFromTheMiddleOfTheSquare)
{
    struct Case {
        const char* level;
        const char* needs;
    };
    for (const Case& c : {Case{"Ch1_ScrapRun", "its twelve drones, every one a wreck"},
                          Case{"Ch2_ConveyorChase", "its one saucer a wreck"},
                          Case{"Ch2_Meltdown", "its mothership a wreck"}}) {
        SCOPED_TRACE(c.level);
        ASSERT_FALSE(setting(c.level, "CAMERA", "camZoom").empty()) << "no rules file";
        const float scale = testsupport::modeMap(kGamePlay + c.level + ".ini").borderScale;
        const Ogre::Vector4 area(-80.0f * scale + 4.0f, -55.0f * scale + 4.0f, 80.0f * scale - 4.0f,
                                 55.0f * scale - 4.0f);
        Ogre::Vector3 hidden;
        EXPECT_TRUE(showsWhole(real(c.level, "CAMERA", "camZoom"), Ogre::Vector3::ZERO, area, hidden))
            << "it clears with " << c.needs << ", but at BorderScale " << scale << " one can fly at " << hidden
            << ", out of view";
    }
}
