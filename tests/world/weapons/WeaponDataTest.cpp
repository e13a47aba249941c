// The game tree's weapons: each cache builds the weapon its source builds.
#include "WeaponTestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace weapon_data {

namespace {

// Each test gets a fresh WeaponWorld, so every weapon is checked in its own private tree.
class DataBuilder : public ::testing::Test, public weapontest::WeaponWorld {};

TEST_F(DataBuilder, EveryWeaponSourceHasACacheThatBuildsTheSameWeapon)
{
    // Each pair is a weapon source name and whether it is built as a pick-up weapon. The flag
    // picks the factory and the value expected at cache byte 8.
    const std::pair<const char*, bool> weapons[] = {
        {"abrams_cannon", false}, {"autocannon_light", false}, {"WeapTwinCannon", true}, {"WeapRocketPod", true},
        {"WeapArcCoil", true},    {"WeapMortar", true},        {"WeapPlasmaLance", true},
        {"ovni_blaster", false},  {"ovni_blaster_slow", false}, {"ovni_plasma", false}, {"rocket_pod", false},
    };
    // The weapon sources read their projectiles' types from the projectile sources.
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::gameTreeDir() + "/Data/GamePlay"))
        if (entry.path().filename().string().rfind("proj_", 0) == 0)
            std::filesystem::copy_file(entry.path(), tree.path("Data/GamePlay/" + entry.path().filename().string()));
    // For each weapon, one copy is built from its cache and another from its source. Both write a
    // cache, and the two files must match byte for byte.
    for (const auto& [name, pickUpKind] : weapons) {
        SCOPED_TRACE(name);
        const std::string source = std::string(name) + ".ini";
        std::filesystem::copy_file(testsupport::gameTreeDir() + "/Data/GamePlay/" + source,
                                   tree.path("Data/GamePlay/" + source));
        // Reads the cache already in the private tree. It must exceed 12 bytes so that byte 8 can
        // be checked.
        const std::vector<uint8_t> cache = cacheBytes(name);
        ASSERT_GT(cache.size(), 12u);
        // The expected value is 4 for pick-up weapons and 3 for ground weapons.
        EXPECT_EQ(cache[8], pickUpKind ? 4u : 3u);

        IniSource ini;
        ASSERT_TRUE(ini.load(tree.path("Data/GamePlay/" + source)));
        // Both writeCache calls below get this mesh name, so it cannot be the cause of a
        // difference.
        const std::string mesh = weaponIniText(ini, "Data", "WeaponMesh");
        std::unique_ptr<GroundWeapon> fromCache, fromSource;
        if (pickUpKind) {
            fromCache = pickUp(name, 1);
            // No cache file has this name, so this weapon gets its data only from readIni below.
            fromSource = pickUp("no_cache_of_this", 2);
        } else {
            fromCache = ground(name, 1);
            fromSource = ground("no_cache_of_this", 2);
        }
        // Loads the weapon from its own source by name, using the registries and the carrier node.
        ASSERT_TRUE(fromSource->readIni(name, &projectileDefs, &warheadDefs, carrier, Ogre::Vector3::ZERO,
                                        Ogre::Vector3::ZERO));
        EXPECT_NE(fromSource->getProjectile(), nullptr);
        EXPECT_GT(fromCache->getAmmo(), 0u);
        EXPECT_NE(fromCache->getProjectile(), nullptr);
        EXPECT_NE(fromCache->getWarhead(), nullptr);
        EXPECT_NE(fromCache->getFireSound(), nullptr);
        EXPECT_NE(fromCache->getFireReactor(), nullptr);
        if (pickUpKind) {
            EXPECT_NE(static_cast<PickUpWeapon&>(*fromCache).getWeaponEntity(), nullptr);
        }

        // Both caches go to the same file. The first is read back before the second overwrites it,
        // so the order of these steps matters.
        ASSERT_TRUE(fromCache->writeCache("compare", mesh));
        const std::vector<uint8_t> again = cacheBytes("compare");
        ASSERT_TRUE(fromSource->writeCache("compare", mesh));
        const std::vector<uint8_t> fromSourceBytes = cacheBytes("compare");
        // Sizes are checked first so the byte loop stays in range, and a failure names the first
        // differing offset.
        ASSERT_EQ(fromSourceBytes.size(), again.size());
        for (size_t i = 0; i < again.size(); ++i)
            ASSERT_EQ(fromSourceBytes[i], again[i]) << "at byte " << i;
    }
}

}  // namespace

}  // namespace weapon_data
