/*
 * Checks the record that describes a game object. Built from a definition, the object kind picks
 * the name prefix, the category and the behaviour number; the rest comes from the definition and
 * the arguments, with hit points cut to a whole number. Built directly, the record keeps the
 * values it is handed. setHitPoints turns a float into the stored unsigned count by the rules the
 * second test traces case by case.
 */
#include "definitions/GroundVehiParams.h"
#include "definitions/OvniParams.h"
#include "world/objects/GameObjectData.h"

#include <gtest/gtest.h>

#include <limits>

// One definition is used for every kind, so any difference between the cases comes from the kind
// alone.
TEST(GameObjectData, FromDefinitionByKind)
{
    // No cache is found for these names: the definitions keep their constructor defaults.
    GroundVehiParams def("no_such_vehicle");
    def.gameName = "Abrams";
    def.HP = 250.9f;
    def.AbsorbSplash = true;

    const struct {
        GameObjectKind kind;
        const char* name;
        uint32_t category, behaviour;
    } cases[] = {
        {GameObjectKind::Plain, "go_17", 3, 1},
        {GameObjectKind::GroundObject, "GrndO_17", 1, 3},
        {GameObjectKind::GroundVehicle, "GrndO_17", 1, 3},
        {GameObjectKind::AirObject, "AirO_17", 3, 5},
        {GameObjectKind::Ovni, "Ovni_17", 3, 5},
    };
    for (const auto& c : cases) {
        const auto data = GameObjectData::forDefinition(c.kind, 17, def, "three", "four", 2);
        EXPECT_EQ(data->name, c.name);
        EXPECT_EQ(data->name2, "Abrams");
        EXPECT_EQ(data->name3, "three");
        EXPECT_EQ(data->name4, "four");
        EXPECT_EQ(data->category, c.category) << c.name;
        EXPECT_EQ(data->behaviourKind, c.behaviour) << c.name;
        EXPECT_EQ(data->objectId, 17u);
        EXPECT_EQ(data->team, 2u);
        // 250.9 is stored as 250: the fraction is dropped, not rounded.
        EXPECT_EQ(data->hitPoints, 250u);
        EXPECT_TRUE(data->absorbSplash);
        EXPECT_FALSE(data->turbo);
        EXPECT_FALSE(data->noDamage);
        // A fresh record has no target or damage slot and no records yet; the manager assigns
        // those later.
        EXPECT_EQ(data->targetSlot, 0u);
        EXPECT_EQ(data->damageSlot, 0u);
        EXPECT_EQ(data->getRecordCount(), 0u);
    }

    // Built directly, with no definition: name2 is the second argument, and hit points are given
    // as a whole number.
    const GameObjectData plain("go_1", "crate", "", "", 3, 1, 0, 40, false);
    EXPECT_EQ(plain.name2, "crate");
    EXPECT_EQ(plain.hitPoints, 40u);
    EXPECT_EQ(plain.objectId, 0u);
}

TEST(GameObjectData, HitPointsFromFloats)
{
    const struct {
        float hp;
        uint32_t stored;
    } cases[] = {
        {99.9f, 99u},
        {0.0f, 0u},
        {-0.5f, 0u},
        {-1.0f, 4294967295u},  // wraps as an unsigned number: remaining hit points stay large
        {-5.7f, 4294967291u},
        {std::numeric_limits<float>::quiet_NaN(), 0u},
        {1e20f, 4294967295u},
        {-1e20f, 2147483648u},
    };
    // The cases run in order on one record, so each one also shows that nothing carries over from
    // the value set before it.
    GameObjectData data("go_1", "", "", "", 3, 1, 0, 0, false);
    for (const auto& c : cases) {
        // Negative values that reach -1 or below wrap round as unsigned numbers, while NaN and
        // values above -1 that are not positive store 0.
        data.setHitPoints(c.hp);
        EXPECT_EQ(data.hitPoints, c.stored) << c.hp;
    }
}
