// The game-object manager in a headless play over Town: slots and kinds, the player, the
// slow-time factor, and the bookkeeping of kills, departures and lost parts.
#include "GameObjectTestWorld.h"

#include "definitions/AirObjParams.h"
#include "definitions/DefinitionCache.h"
#include "definitions/DificultyData.h"
#include "definitions/GOParamsLibrary.h"
#include "definitions/GroundVehiParams.h"
#include "definitions/OvniParams.h"
#include "world/ai/AIManager.h"
#include "world/objects/AirObject.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace game_object_manager {

namespace {

using Ogre::Vector3;
// One tick at 60 frames a second, used wherever the tests step the world.
constexpr float kDt = 1.0f / 60.0f;

// One mecha variable per event, each raised by 1 per event (Live by the seconds).
enum Var { SpawnVar, LiveVar, PlayerKillVar, EnemyKillVar, LeaveVar, VarCount };

// The headless world of the object tests, plus a definition library, a difficulty table, an AI
// manager and the manager under test, which is handed pointers to all of them.
class ObjectManager : public ::testing::Test, public gotest::ObjectWorld {
public:
    ObjectManager()
    {
        // The manager reads the scene context through a pointer, so the player's team is set
        // before any object is made.
        sceneContext().playerTeam = GameObjectManager::kPlayerTeam;
        objects = makeManager();
    }
    // The objects go first, before any member or base part of the world that they point into.
    ~ObjectManager() override { objects.reset(); }

    std::unique_ptr<GameObjectManager> makeManager()
    {
        // The manager gets every shared part of the play by pointer and owns none of them.
        return std::make_unique<GameObjectManager>(&playData, scene, &sounds, &random, damage.get(), manager.get(),
                                                   pool.get(), &targets, &stats, &library, &context, &ai,
                                                   &difficulty, &sceneContext());
    }
    // The scene context of the shot test world, reached by its qualified name.
    SceneContext& sceneContext() { return shottest::World::context; }

    // A mode table of `types` Ovni types, each with the event rows above and colour 7 + index.
    void useMechanics(uint32_t types)
    {
        // Every variable is put back to its default, so each call, and each kill case that calls
        // it, starts from zero.
        playData.mechaVars.assign(VarCount, MechaVariable{});
        playData.ovniTypes.assign(types, OvniSpawnType{});
        for (uint32_t t = 0; t < types; ++t) {
            std::vector<OvniMechaEffects> rows(VarCount);
            rows[SpawnVar].Spawn = 1;
            rows[LiveVar].Live = 1;
            rows[PlayerKillVar].pKill = 1;
            rows[EnemyKillVar].eKill = 1;
            rows[LeaveVar].Leave = 1;
            playData.ovniTypes[t].rows = rows;
            // Type 0 gets colour 7, which the kill cases expect as the reported kill colour.
            playData.ovniTypes[t].colourIndex = 7 + t;
        }
    }
    // The current value of one variable, indexed by the Var enum above.
    float var(Var v) const { return playData.mechaVars[v].value; }

    goParams* def(const char* name, GameObjectKind kind)
    {
        // A null result is reported as a test failure but is still returned to the caller.
        goParams* d = library.getParams(name, kind);
        EXPECT_NE(d, nullptr) << name;
        return d;
    }
    GameObject* spawn(const char* name, GameObjectKind kind, const Vector3& at, uint32_t team = 2)
    {
        // The object is spawned by name, then refresh() is called, as after every change to the
        // objects in this file.
        GameObject* o = objects->spawnByName(name, at, team, kind);
        EXPECT_NE(o, nullptr) << name;
        refresh();
        return o;
    }
    // A plain object (razor hull) of one hit point, the middle of its hull at the point.
    GameObject* fragile(const Vector3& at, uint32_t team)
    {
        // Made from the bastion definition as the plain kind, so the object is a bare GameObject
        // with one hull.
        GameObject* o = objects->spawn(bastionDef(), GameObjectKind::Plain, at, team);
        // The bounding box centre is offset from the node, so subtracting it puts the middle of
        // the hull at the asked point rather than at the node.
        o->setPosition(at - o->getCollisionEntity()->getBoundingBox().getCenter());
        // With one hit point, any hit that does damage kills it.
        o->setHP(1.0f);
        refresh();
        return o;
    }
    goParams* bastionDef() { return def("bastion", GameObjectKind::GroundObject); }
    // The AI entries in use, and whose objects they drive.
    std::vector<const GameObject*> aiObjects() const
    {
        std::vector<const GameObject*> used;
        // Entries are scanned by index, so the list comes out in entry order; the tests compare it
        // as an ordered vector.
        for (uint32_t i = 0; i < ai.getEntryCount(); ++i)
            if (!ai.getEntry(i).free)
                used.push_back(ai.getEntry(i).object);
        return used;
    }
    // A freed slot holds no object.
    bool isFree(uint32_t slot) const { return objects->getObject(slot) == nullptr; }
    // Ticks the world until the slot is freed; false when it never is.
    bool runUntilFreed(uint32_t slot, int maxTicks = 180)
    {
        // Each tick steps the projectiles, then the objects; 180 ticks is three seconds of play at
        // kDt.
        for (int i = 0; i < maxTicks && !isFree(slot); ++i) {
            manager->update(kDt);
            objects->updateAll(kDt);
            refresh();
        }
        return isFree(slot);
    }
    // The entry is looked up by damage slot, which need not equal the object id (see
    // PlayerAfterBastion).
    DamageEntry& entryOf(const GameObject& o) { return *damage->getEntry(o.getDamageSlot()); }

    GOParamsLibrary library{engine.root()};
    DificultyData difficulty;
    // The AI manager shares the world's damage and target registries and the fixture's random
    // generator and difficulty.
    AIManager ai{damage.get(), &targets, &random, &difficulty, nullptr};
    std::unique_ptr<GameObjectManager> objects;
};

TEST_F(ObjectManager, EachKindMakesItsClassWithItsSlotAsId)
{
    struct Case {
        GameObjectKind kind;
        const char* definition;
        bool (*isClass)(GameObject*);
    };
    const Case cases[] = {
        {GameObjectKind::Plain, "bastion",
         [](GameObject* o) { return typeid(*o) == typeid(::GameObject) && o->getParams() == nullptr; }},
        {GameObjectKind::GroundObject, "bastion",
         [](GameObject* o) { return typeid(*o) == typeid(::GroundObject); }},
        {GameObjectKind::GroundVehicle, "marauder",
         [](GameObject* o) { return typeid(*o) == typeid(::GroundVehicle); }},
        {GameObjectKind::AirObject, "kestrel", [](GameObject* o) { return typeid(*o) == typeid(::AirObject); }},
        {GameObjectKind::Ovni, "wisp", [](GameObject* o) { return typeid(*o) == typeid(::Ovni); }},
    };
    // Each spawn takes the lowest free slot, starting at 0, so this counter is also the expected
    // id.
    uint32_t slot = 0;
    for (const Case& c : cases) {
        // The plain kind has no library kind: it is made from any definition.
        goParams* d = def(c.definition, c.kind == GameObjectKind::Plain ? GameObjectKind::GroundObject : c.kind);
        // x = 20 * slot - 40: slots 0 to 4 stand at x -40, -20, 0, 20 and 40 along z 30.
        const Vector3 at(20.0f * slot - 40.0f, 3.0f, 30.0f);
        GameObject* o = objects->spawn(d, c.kind, at, 2);
        ASSERT_NE(o, nullptr) << static_cast<int>(c.kind);
        EXPECT_TRUE(c.isClass(o)) << static_cast<int>(c.kind);
        EXPECT_EQ(o->getObjectId(), slot);
        EXPECT_EQ(o->getData()->objectId, slot);
        EXPECT_EQ(objects->getObject(slot), o);
        // Placed where asked (ground and air kinds then settle vertically on their own).
        EXPECT_FLOAT_EQ(o->getWorldPosition().x, at.x);
        EXPECT_FLOAT_EQ(o->getWorldPosition().z, at.z);
        ++slot;
    }
    // One spawn for each of the five cases.
    EXPECT_EQ(objects->getSpawnCount(), 5u);

    // Kind 6 makes nothing and keeps its slot free, though it counts as a spawn.
    EXPECT_EQ(objects->spawn(bastionDef(), static_cast<GameObjectKind>(6), Vector3::ZERO, 2), nullptr);
    // The spawn count rises even when nothing is made, but the live count does not.
    EXPECT_EQ(objects->getSpawnCount(), 6u);
    // Slot 5 would have been the next one and stays free for the following attempts.
    EXPECT_TRUE(isFree(5));
    EXPECT_EQ(objects->liveCount(), 5u);
    // A definition of another kind's class makes nothing either.
    EXPECT_EQ(objects->spawn(def("wisp", GameObjectKind::Ovni), GameObjectKind::GroundVehicle, Vector3::ZERO, 2),
              nullptr);
    EXPECT_TRUE(isFree(5));
    // A null definition also makes nothing.
    EXPECT_EQ(objects->spawn(nullptr, GameObjectKind::GroundObject, Vector3::ZERO, 2), nullptr);

    // Blank and unknown names change nothing.
    const uint32_t spawned = objects->getSpawnCount();
    for (const char* name : {"", " ", "no_such_object"})
        EXPECT_EQ(objects->spawnByName(name, Vector3::ZERO, 2, GameObjectKind::GroundObject), nullptr) << name;
    // Blank and unknown names are refused before anything is counted.
    EXPECT_EQ(objects->getSpawnCount(), spawned);
    EXPECT_EQ(objects->liveCount(), 5u);
    // Five objects fit in the initial table, so it has not grown.
    EXPECT_EQ(objects->getSlotCount(), GameObjectManager::kInitialSlots);
}

TEST_F(ObjectManager, TheFiftyFirstObjectGrowsTheSlotsAndFreedSlotsAreReused)
{
    for (uint32_t i = 0; i < 51; ++i) {
        // Spread 2 units apart along x at z -300, so no two share a place.
        GameObject* o = objects->spawn(bastionDef(), GameObjectKind::Plain, Vector3(2.0f * i, 0, -300), 2);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getObjectId(), i);
    }
    // The fifty-first object makes the table grow to 76 slots.
    EXPECT_EQ(objects->getSlotCount(), 76u);
    EXPECT_NE(objects->getObject(50), nullptr);
    // Removing slot 10 frees it, and the next spawn takes it, the lowest free slot, rather than
    // slot 51.
    objects->remove(10);
    EXPECT_TRUE(isFree(10));
    EXPECT_EQ(objects->spawn(bastionDef(), GameObjectKind::Plain, Vector3::ZERO, 2)->getObjectId(), 10u);
    EXPECT_EQ(objects->liveCount(), 51u);
    // destroyAll empties every slot.
    objects->destroyAll();
    EXPECT_EQ(objects->liveCount(), 0u);
}

TEST_F(ObjectManager, SpawnBooksTheRowOnlyForAMadeObject)
{
    useMechanics(1);
    goParams* d = bastionDef();
    // Rows count from 1: row 1 is the first Ovni type; row 0 and rows past the table book nothing
    // (see the kill cases).
    d->mechanicsRow = 1;
    // The unknown kind fails after it counts as a spawn, yet the row's Spawn effect is not
    // applied.
    EXPECT_EQ(objects->spawn(d, static_cast<GameObjectKind>(6), Vector3::ZERO, 2), nullptr);
    EXPECT_FLOAT_EQ(var(SpawnVar), 0.0f);
    ASSERT_NE(objects->spawn(d, GameObjectKind::GroundObject, Vector3(0, 0, 40), 2), nullptr);
    EXPECT_FLOAT_EQ(var(SpawnVar), 1.0f);
    // The spawn group is the definition's mechanics row, so group 1 holds the one bastion and
    // group 2 holds nothing.
    EXPECT_EQ(objects->countInSpawnGroup(1), 1);
    EXPECT_EQ(objects->countInSpawnGroup(2), 0);
}

TEST_F(ObjectManager, ThePlayerIsTheAbramsInTheFirstFreeSlot)
{
    // The bastion takes slot 0, so the player lands in slot 1.
    spawn("bastion", GameObjectKind::GroundObject, Vector3(40, 0, 40));
    GameObject* player = objects->spawnPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(typeid(*player), typeid(::GroundVehicle));
    EXPECT_EQ(player->getParams()->getName(), "abrams");
    EXPECT_EQ(player->getObjectId(), 1u);
    EXPECT_EQ(objects->getPlayerSlot(), 1u);
    EXPECT_EQ(objects->getPlayer(), player);
    // The player is always put on team 1, the manager's player team.
    EXPECT_EQ(player->getData()->team, 1u);
    // The player is placed at the origin across the ground.
    EXPECT_FLOAT_EQ(player->getWorldPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(player->getWorldPosition().z, 0.0f);
}

TEST_F(ObjectManager, WithoutTheAbramsNoPlayerIsMadeAndNoSlotTaken)
{
    // Moving the abrams cache aside hides it from the library; it is moved back right after the
    // call, so later tests find it again.
    const std::string cache = definitionCachePath(definition_families::GameObject, "abrams");
    std::filesystem::rename(cache, cache + ".away");
    EXPECT_EQ(objects->spawnPlayer(), nullptr);
    std::filesystem::rename(cache + ".away", cache);
    EXPECT_EQ(objects->getPlayer(), nullptr);
    EXPECT_EQ(objects->getPlayerSlot(), 0u);
    EXPECT_EQ(objects->liveCount(), 0u);
    // The failed player spawn took no slot, so slot 0 is still the first free one.
    EXPECT_EQ(objects->findFreeSlot(), 0u);
    // Ticking an empty play is harmless.
    objects->updateAll(kDt);
}

TEST_F(ObjectManager, TheSlowTimeBubbleScalesObjectsInsideItButNotItsOwner)
{
    useMechanics(1);
    goParams* d = bastionDef();
    d->mechanicsRow = 1;
    GameObject* o = spawn("bastion", GameObjectKind::GroundObject, Vector3(60, 0, 60));
    Ogre::SceneNode* centre = scene->getRootSceneNode()->createChildSceneNode();
    // The bubble lives in the play data, where updateAll reads it on every call.
    SlowTimeBubble& bubble = playData.bubble;
    bubble.ownerNode = centre;
    bubble.radius = 5.0f;
    // Its reach is radius times scale, 5 x 2 = 10: 9.9 and exactly 10.0 are inside, 10.2 is
    // outside.
    bubble.scale = 2.0f;  // radius 10
    bubble.timeFactor = 0.25f;
    struct Case {
        const char* what;
        bool active;
        int32_t ownerKey;
        float distance;
        float factor;
    };
    // An owner key equal to the object's id makes this object the bubble's owner, which is not
    // slowed.
    const int32_t self = static_cast<int32_t>(o->getObjectId());
    const Case cases[] = {
        {"inside", true, 40, 9.9f, 0.25f},
        {"on the edge", true, 40, 10.0f, 0.25f},
        {"the owner inside", true, self, 1.0f, 1.0f},
        {"outside", true, 40, 10.2f, 1.0f},
        {"bubble off", false, 40, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        bubble.active = c.active ? 1 : 0;
        bubble.ownerKey = c.ownerKey;
        // The centre stands the given distance along +x from the object.
        centre->setPosition(o->getWorldPosition() + Vector3(c.distance, 0, 0));
        const float before = var(LiveVar);
        // The Live row raises LiveVar by the object's own elapsed time: 0.1 outside the bubble,
        // and 0.1 x 0.25 = 0.025 inside it.
        objects->updateAll(0.1f);
        EXPECT_NEAR(var(LiveVar) - before, 0.1f * c.factor, 1e-6f) << c.what;
        // The manager's own time factor stays 1; the bubble slows objects one by one.
        EXPECT_FLOAT_EQ(objects->getTimeFactor(), 1.0f) << c.what;
    }
    // Reset so the play data does not keep the bubble's node or settings after this test.
    bubble = SlowTimeBubble{};
}

TEST_F(ObjectManager, CountsAirObjectsAndKeepsOneAIEntryPerObject)
{
    GameObject* wisp = spawn("wisp", GameObjectKind::Ovni, Vector3(-30, 0, 30));
    spawn("kestrel", GameObjectKind::AirObject, Vector3(30, 0, 30));
    spawn("bastion", GameObjectKind::GroundObject, Vector3(40, 0, 40));
    GameObject* marauder = spawn("marauder", GameObjectKind::GroundVehicle, Vector3(-40, 2, -40));
    // The count takes in both air kinds: the wisp (Ovni) and the kestrel (AirObject) make 2.
    EXPECT_EQ(objects->countOvnis(), 2);

    objects->attachAI(wisp);
    // Attaching the same object twice still leaves it with a single entry.
    objects->attachAI(wisp);
    objects->attachAI(marauder);
    EXPECT_EQ(aiObjects(), (std::vector<const GameObject*>{wisp, marauder}));
    // An object the manager does not hold gets nothing.
    ::GameObject stranger(handles, "razor.mesh", "", 90, 2, "", "", 10);
    objects->attachAI(&stranger);
    EXPECT_EQ(aiObjects().size(), 2u);
    // Removing an object frees its AI entry along with its slot.
    objects->remove(wisp->getObjectId());
    EXPECT_EQ(aiObjects(), (std::vector<const GameObject*>{marauder}));
    EXPECT_EQ(objects->countOvnis(), 1);
    // destroyAll frees every AI entry as well.
    objects->destroyAll();
    EXPECT_TRUE(aiObjects().empty());
}

// ---- kills ----

class KillBookkeeping : public ObjectManager {};

TEST_F(KillBookkeeping, DeparturesKillsAndWhoMadeThem)
{
    useMechanics(1);
    GameObject* player = objects->spawnPlayer();
    ASSERT_NE(player, nullptr);
    const int32_t playerId = static_cast<int32_t>(player->getObjectId());
    // Two one-hit-point objects far off: an ally on team 2 and a foe on team 3, used as attackers.
    GameObject* ally = fragile(Vector3(-60, 0, -60), 2);
    GameObject* foe = fragile(Vector3(-70, 0, -60), 3);
    const int32_t allyId = static_cast<int32_t>(ally->getObjectId());
    const int32_t foeId = static_cast<int32_t>(foe->getObjectId());

    struct Expect {
        uint32_t leaves, playerKills, otherKills;
        float leaveVar, playerKillVar, enemyKillVar;
        uint8_t killReported;
        uint32_t colour;
        uint32_t bulletKills, missileKills, groundKills, airKills;
    };
    struct Case {
        const char* what;
        bool air;          // the victim: a wisp (air) or a bastion (ground)
        uint32_t row;      // its mechanics row
        bool retreating;   // alive with a retreat time
        uint32_t victimTeam;
        int32_t attacker;
        uint32_t hitType;
        Expect expect;
    };
    // Expect reads: leaves, player kills, other kills, the three variables, kill reported, colour,
    // then bullet, missile, ground and air kill counts. Hit type 1 counts as a bullet, 2 and 3 as
    // missiles, and the victim's kind decides ground or air. A departure books only the leave;
    // another team's attacker books only the report; row 0 and row 4 still count in the stats but
    // book nothing by type and give no colour.
    const Case cases[] = {
        {"departure", false, 1, true, 2, playerId, 1, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"player bullet on ground", false, 1, false, 2, playerId, 1, {0, 1, 0, 0, 1, 0, 1, 7, 1, 0, 1, 0}},
        {"player missile on ground", false, 1, false, 2, playerId, 3, {0, 1, 0, 0, 1, 0, 1, 7, 0, 1, 1, 0}},
        {"player bullet on air", true, 1, false, 2, playerId, 1, {0, 1, 0, 0, 1, 0, 1, 7, 1, 0, 0, 1}},
        {"player missile on air", true, 1, false, 2, playerId, 2, {0, 1, 0, 0, 1, 0, 1, 7, 0, 1, 0, 1}},
        {"same team", false, 1, false, 2, allyId, 1, {0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {"same team as the player's", false, 1, false, 1, playerId + 100, 1, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"other team", false, 1, false, 2, foeId, 1, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"no attacker", false, 1, false, 2, -1, 1, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"attacker past the slots", false, 1, false, 2, 500, 1, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"row 0", false, 0, false, 2, playerId, 1, {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0}},
        {"row beyond the table", false, 4, false, 2, playerId, 1, {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        // Counters and variables accumulate across cases, so they are reset at the start of each
        // one.
        useMechanics(1);
        stats.clear();
        playData.killReported = 0;
        playData.killColour = 0;
        goParams* d = c.air ? def("wisp", GameObjectKind::Ovni) : bastionDef();
        d->mechanicsRow = c.row;
        // These fields are set on the library's shared definition, so every case sets both afresh.
        d->RetreatTime = c.retreating ? 30.0f : 0.0f;
        GameObject* victim = objects->spawnByName(c.air ? "wisp" : "bastion", Vector3(50, 0, -50), c.victimTeam,
                                                  c.air ? GameObjectKind::Ovni : GameObjectKind::GroundObject);
        ASSERT_NE(victim, nullptr) << c.what;
        // The ally of the player's team case is another team-1 object.
        int32_t attacker = c.attacker;
        GameObject* teamMate = nullptr;
        // playerId + 100 is only a marker: it is replaced by a real team-1 object made for this
        // case alone.
        if (attacker == playerId + 100) {
            teamMate = fragile(Vector3(-80, 0, -60), 1);
            attacker = static_cast<int32_t>(teamMate->getObjectId());
        }
        DamageEntry& entry = entryOf(*victim);
        // The victim's damage entry is filled in by hand, as a hit would leave it.
        entry.lastAttackerId = attacker;
        entry.lastHitType = c.hitType;
        const uint32_t slot = victim->getObjectId();
        // The event is booked while the victim still holds its slot, and only then is the slot
        // freed.
        objects->onObjectDestroyed(slot);
        objects->remove(slot);
        if (teamMate)
            objects->remove(teamMate->getObjectId());

        const Expect& e = c.expect;
        // Only one type exists, so every booking lands in type 0.
        const OvniSpawnType& type = playData.ovniTypes[0];
        EXPECT_EQ(type.leaves, e.leaves) << c.what;
        EXPECT_EQ(type.playerKills, e.playerKills) << c.what;
        EXPECT_EQ(type.otherKills, e.otherKills) << c.what;
        EXPECT_FLOAT_EQ(var(LeaveVar), e.leaveVar) << c.what;
        EXPECT_FLOAT_EQ(var(PlayerKillVar), e.playerKillVar) << c.what;
        EXPECT_FLOAT_EQ(var(EnemyKillVar), e.enemyKillVar) << c.what;
        EXPECT_EQ(playData.killReported, e.killReported) << c.what;
        EXPECT_EQ(playData.killColour, e.colour) << c.what;
        EXPECT_EQ(stats.bulletKills, e.bulletKills) << c.what;
        EXPECT_EQ(stats.missileKills, e.missileKills) << c.what;
        EXPECT_EQ(stats.groundKills, e.groundKills) << c.what;
        EXPECT_EQ(stats.airKills, e.airKills) << c.what;
    }
}

// The player spawned after a bastion, whose parts take damage slots: the player's damage slot is
// not its id, yet its weapons' shots are booked to it.
class PlayerAfterBastion : public ObjectManager {
public:
    PlayerAfterBastion()
    {
        // The bastion spawns first; its parts take damage slots, so the player's damage slot
        // differs from its id (checked in the first test).
        bastion = spawn("bastion", GameObjectKind::GroundObject, Vector3(60, 0, -60));
        player = dynamic_cast<GroundVehicle*>(objects->spawnPlayer());
        refresh();
    }

    // A fragile target 12 units ahead of the muzzle, then one shot; true when the target died.
    bool shootDown(GroundWeapon& weapon, uint32_t targetTeam)
    {
        // The target stands 12 units ahead of the muzzle along the muzzle's own -z.
        Ogre::SceneNode* muzzle = weapon.getMuzzleNode();
        const Vector3 at = muzzle->_getDerivedPosition() + muzzle->_getDerivedOrientation() * Vector3(0, 0, -12);
        GameObject* target = fragile(at, targetTeam);
        // One round, fired by a single tick with the trigger held.
        weapon.setAmmo(1);
        weapon.tick(kDt, 0.0f, true, false, 0);
        // The kill is confirmed by the target's slot being freed within three seconds.
        return runUntilFreed(target->getObjectId());
    }
    uint32_t kills() const { return stats.bulletKills + stats.missileKills; }

    GameObject* bastion = nullptr;
    GroundVehicle* player = nullptr;
};

TEST_F(PlayerAfterBastion, ShotsOfBothPlayerWeaponsAreThePlayersKills)
{
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->getDamageSlot(), player->getObjectId());
    const int32_t id = static_cast<int32_t>(player->getObjectId());
    ASSERT_NE(player->getMainWeapon(), nullptr);
    // The weapon books its shots to the player's object id, not to its damage slot.
    EXPECT_EQ(player->getMainWeapon()->getOwnerSlot(), id);
    ASSERT_TRUE(shootDown(*player->getMainWeapon(), 2));
    EXPECT_EQ(kills(), 1u);
    EXPECT_EQ(playData.killReported, 1);

    // A picked-up weapon is owned by the player as well, and its kills count the same way.
    player->giveWeapon("WeapTwinCannon");
    ASSERT_NE(player->getPickUpWeapon(), nullptr);
    EXPECT_EQ(player->getPickUpWeapon()->getOwnerSlot(), id);
    ASSERT_TRUE(shootDown(*player->getPickUpWeapon(), 2));
    EXPECT_EQ(kills(), 2u);
    // Neither weapon's shots hurt the player itself.
    EXPECT_EQ(entryOf(*player).damageTaken, 0.0f);
}

TEST_F(PlayerAfterBastion, AnEnemyShotIsNeverThePlayers)
{
    ASSERT_NE(player, nullptr);
    // An enemy on team 2 with a gun of its own; its target is on team 3.
    GameObject* enemy = fragile(Vector3(-60, 0, 60), 2);
    std::unique_ptr<GroundWeapon> gun(makeGroundWeapon(&context, "abrams_cannon", enemy->getMainNode(), 0,
                                                       static_cast<int32_t>(enemy->getObjectId()), 2,
                                                       Vector3::ZERO, Vector3::ZERO));
    ASSERT_TRUE(shootDown(*gun, 3));
    EXPECT_EQ(kills(), 0u);
    // The kill is still reported, but it is not booked as the player's.
    EXPECT_EQ(playData.killReported, 1);
}

TEST_F(PlayerAfterBastion, ItsOwnShotsPassItsBody)
{
    ASSERT_NE(player, nullptr);
    // On the open road south of the fountain at the origin, whose blocker would stop the round.
    player->setPosition(Vector3(0, 2, 40));
    refresh();
    // A bullet (9 units a tick) flying along -z from behind the hull: after its first step it is
    // one unit short of the hull, which its ray then meets, then a target beyond.
    const Ogre::AxisAlignedBox hull = player->getCollisionEntity()->getWorldBoundingBox(true);
    const Vector3 middle = hull.getCenter();
    // The target stands 12 units beyond the hull's far side along -z.
    GameObject* target = fragile(Vector3(middle.x, middle.y, hull.getMinimum().z - 12), 2);
    projParams* bullet = projectileDefs.getParams("proj_bullet", ProjectileKind_Bullet);
    WarHeadParams* warhead = warheadDefs.getParams("wh_bullet");
    ASSERT_NE(bullet, nullptr);
    // The geometry below relies on this speed, so it is asserted first.
    ASSERT_FLOAT_EQ(bullet->Speed, 9.0f);
    // Starting 10 units behind the hull and flying along -z, the first 9-unit step leaves the
    // bullet 1 unit short, so its next ray crosses the hull before it reaches the target.
    manager->spawn(1, ProjectileKind_Bullet, Vector3(middle.x, middle.y, hull.getMaximum().z + 10),
                   Ogre::Quaternion::IDENTITY, 0, 0, player->getObjectId(), 50, bullet, warhead, nullptr, 0, nullptr);
    ASSERT_TRUE(runUntilFreed(target->getObjectId()));
    EXPECT_EQ(entryOf(*player).damageTaken, 0.0f);
    EXPECT_EQ(kills(), 1u);
}

TEST_F(PlayerAfterBastion, APartShotOffByThePlayerIsOneKillAndThePlayersPartsStay)
{
    ASSERT_NE(player, nullptr);
    GO_subObj* part = bastion->getSubObject(0);
    ASSERT_NE(part, nullptr);
    // Overwhelming damage to one part, hit type 3 (a missile), with the player as the attacker.
    damage->addDamage(part->getDamageSlot(), 1e6f, 3, static_cast<int32_t>(player->getObjectId()));
    objects->updateAll(kDt);
    EXPECT_EQ(bastion->getSubObject(0), nullptr);
    // The part is not critical, so the bastion stays in its slot.
    EXPECT_NE(objects->getObject(bastion->getObjectId()), nullptr);  // a part that is not critical
    EXPECT_EQ(stats.missileKills, 1u);
    EXPECT_EQ(stats.groundKills, 1u);
    // A second tick books nothing more: the lost part is counted once.
    objects->updateAll(kDt);
    EXPECT_EQ(stats.missileKills, 1u);
}

TEST_F(ObjectManager, ThePlayersPartsAreNeverShotOff)
{
    // An abrams carrying one of the bastion's parts.
    goParams* abrams = def("abrams", GameObjectKind::GroundVehicle);
    // The part is added to the library's shared abrams definition, so the player spawned next
    // carries it.
    abrams->subObjs.push_back(bastionDef()->subObjs[0]);
    GameObject* player = objects->spawnPlayer();
    refresh();
    ASSERT_NE(player, nullptr);
    GO_subObj* part = player->getSubObject(0);
    ASSERT_NE(part, nullptr);
    // Overwhelming bullet damage to the part from the object in slot 5.
    damage->addDamage(part->getDamageSlot(), 1e6f, 1, 5);
    objects->updateAll(kDt);
    // The same part is still in place, and no kill was booked for it.
    EXPECT_EQ(player->getSubObject(0), part);
    EXPECT_EQ(stats.bulletKills, 0u);
}

}  // namespace

namespace {

// Definitions whose mesh names point nowhere (as a damaged cache can have them): without its body
// or collision mesh nothing is spawned; without a part's mesh the object goes on without that
// part. Each refusal is one line in the log, and the play goes on.
TEST_F(ObjectManager, MeshNamesThatPointNowhereCostThePartOrTheSpawnNotThePlay)
{
    // The listener gathers every line written to the default log, so the refusals can be counted.
    fxtest::LogLines log;
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&log);
    auto* shipped = dynamic_cast<GroundVehiParams*>(library.getParams("abrams", GameObjectKind::GroundVehicle));
    ASSERT_NE(shipped, nullptr);
    ASSERT_TRUE(shipped->hasTurret);
    ASSERT_GT(shipped->getNumTreads(), 0u);

    // A member pointer picks the field to break: first the body mesh, then the collision mesh.
    for (std::string GroundVehiParams::*mesh : {&GroundVehiParams::meshName, &GroundVehiParams::collisionMeshName}) {
        // Each attempt breaks a copy, so the shipped definition stays whole.
        GroundVehiParams def = *shipped;
        def.*mesh = "nowhere.mesh";
        log.lines.clear();
        EXPECT_EQ(objects->spawn(&def, GameObjectKind::GroundVehicle, Vector3(0, 2, 0), 2), nullptr);
        EXPECT_EQ(log.countContaining("'nowhere.mesh'"), 1u);
        // A refused spawn leaves every slot free.
        for (const GameObjectManager::Slot& slot : objects->slots())
            EXPECT_TRUE(slot.free);
    }

    GroundVehiParams partsGone = *shipped;
    // Only the turret and the first tread point nowhere; the body and collision meshes stay valid.
    partsGone.TurretMesh = "nowhere_turret.mesh";
    partsGone.Treads[0].Mesh = "nowhere_tread.mesh";
    log.lines.clear();
    auto* vehicle = dynamic_cast<GroundVehicle*>(
        objects->spawn(&partsGone, GameObjectKind::GroundVehicle, Vector3(0, 2, 0), 2));
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->getTurretEntity(), nullptr);
    EXPECT_EQ(vehicle->getTreads()[0].entity, nullptr);
    EXPECT_EQ(log.countContaining("'nowhere_turret.mesh'"), 1u);
    EXPECT_EQ(log.countContaining("'nowhere_tread.mesh'"), 1u);

    // A copy of the world's bastion definition, whose first part is made to point nowhere.
    GroundObjParams partless = bastion;
    ASSERT_FALSE(partless.subObjs.empty());
    partless.subObjs[0].MeshName = "nowhere_part.mesh";
    // The part is marked as a collision object whose collision mesh is also missing.
    partless.subObjs[0].isColObj = true;
    partless.subObjs[0].CollName = "nowhere_part_col.mesh";
    GameObject* tower = objects->spawn(&partless, GameObjectKind::GroundObject, gotest::kGroundCentre, 2);
    ASSERT_NE(tower, nullptr);
    GO_subObj* part = tower->getSubObject(0);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getEntity(), nullptr);
    EXPECT_EQ(part->getCollisionEntity(), nullptr);
    EXPECT_FALSE(part->hasDamageBody());
    EXPECT_FALSE(part->isTarget());

    // A few seconds of play with both objects as they are.
    for (int i = 0; i < 120; ++i) {
        // The trigger is held on every tick, so the vehicle keeps firing during the run.
        vehicle->setTrigger(true);
        objects->updateAll(kDt);
        refresh();
    }
    EXPECT_TRUE(tower->getSubObject(0) == part);  // nothing else's damage reached the part
    // The objects point at the definitions above: they go first.
    objects->destroyAll();
    // The log is a local object, so its listener is removed before the test ends.
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&log);
}

}  // namespace

}  // namespace game_object_manager
