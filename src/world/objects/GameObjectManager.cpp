/*
 * Keeps game objects in a growable vector of slots. spawn picks a free slot and make builds the
 * object of the requested kind from its definition and the shared handles; the slot is marked used
 * only once an object exists. updateAll walks the slots each tick with the slow-time factor and
 * updates parts. Dead non-player objects are booked by onObjectDestroyed and then removed. The
 * kill bookkeeping reads a damage entry's attacker as a slot index. remove, destroyAll and
 * attachAI keep each AI entry paired with a used slot.
 */
#include "world/objects/GameObjectManager.h"

#include "core/GamePlayData.h"
#include "core/SceneContext.h"
#include "definitions/AirObjParams.h"
#include "definitions/GOParamsLibrary.h"
#include "definitions/GroundObjParams.h"
#include "definitions/GroundVehiParams.h"
#include "definitions/OvniParams.h"
#include "world/ai/AIManager.h"
#include "world/collision/DamageRegistry.h"
#include "world/objects/AirObject.h"
#include "world/objects/GO_subObj.h"
#include "world/objects/GameObjectData.h"
#include "world/objects/GroundObject.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"
#include "world/scene/SceneItems.h"
#include "world/weapons/SlowTime.h"

#include <OgreLogManager.h>
#include <OgreSceneNode.h>

namespace {

// Teams and categories are compared on their low 16 bits.
uint16_t low16(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFFu); }

// These are compared against low 16 bits: 3 is the category GameObjectData gives air objects and
// Ovni, and 5 is their behaviour kind. A hit type of 1 counts as a bullet kill, any other as a
// missile kill.
constexpr uint32_t kAirCategory = 3;
constexpr uint32_t kAirBehaviour = 5;
constexpr uint32_t kBulletHit = 1;

// The kind-1 object's fixed looks and hit points.
constexpr const char* kPlainMesh = "razor.mesh";
constexpr const char* kPlainName = "TEST";
constexpr uint32_t kPlainHitPoints = 1000;

}  // namespace

GameObjectManager::GameObjectManager(GamePlayData* playData, Ogre::SceneManager* scene, audio::SoundManager* sounds,
                                     RandomGenerator* random, DamageRegistry* damage, ProjectileManager* projectiles,
                                     FxPool* fx, TargetRegistry* targets, ShotStatistics* statistics,
                                     GOParamsLibrary* library, WeaponContext* weaponContext, AIManager* ai,
                                     DificultyData* difficulty, SceneContext* sceneContext)
    : playData_(playData),
      statistics_(statistics),
      library_(library),
      weaponContext_(weaponContext),
      fx_(fx),
      ai_(ai),
      sceneContext_(sceneContext),
      difficulty_(difficulty),
      random_(random),
      slots_(kInitialSlots),
      scene_(scene),
      damage_(damage),
      sounds_(sounds),
      projectiles_(projectiles),
      targets_(targets)
{
    // Every object built by make receives this bundle, so it is filled here before any spawn;
    // nothing in this class changes it later.
    handles_.playData = playData_;
    handles_.random = random_;
    handles_.damage = damage_;
    handles_.targets = targets_;
    handles_.sounds = sounds_;
    handles_.projectiles = projectiles_;
    handles_.fx = fx_;
    handles_.weaponContext = weaponContext_;
    handles_.difficulty = difficulty_;
    handles_.sceneContext = sceneContext_;
    handles_.scene = scene_;
}

GameObjectManager::~GameObjectManager() { destroyAll(); }

uint32_t GameObjectManager::findFreeSlot()
{
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].free)
            return i;
    const uint32_t n = static_cast<uint32_t>(slots_.size());
    // Growth happens only when every slot is used, e.g. 50 used slots grow to 76 and slot 50 is
    // returned; the scan above reuses the lowest free slot first. The new slots are
    // default-constructed free.
    slots_.resize(n + n / 2 + 1);
    return n;
}

GameObject* GameObjectManager::getObject(uint32_t slot) const
{
    // Out-of-range and free slots both give null, so callers may pass any attacker id.
    return slot < slots_.size() && !slots_[slot].free ? slots_[slot].object : nullptr;
}

uint32_t GameObjectManager::liveCount() const
{
    uint32_t n = 0;
    for (const Slot& s : slots_)
        n += s.free ? 0 : 1;
    return n;
}

GameObject* GameObjectManager::make(goParams* definition, GameObjectKind kind, uint32_t slot, uint32_t team)
{
    // An object is its body and its collision body: without either mesh there is nothing to
    // spawn. Other parts (turrets, treads, sub-objects) go missing on their own.
    if (kind != GameObjectKind::Plain && definition) {
        // The visual mesh and the collision mesh are both checked, and the first missing one ends
        // the attempt, leaving the slot free in spawn.
        for (const std::string* mesh : {&definition->meshName, &definition->collisionMeshName}) {
            if (!meshAvailable(*mesh)) {
                // A message is logged only when an Ogre log manager exists.
                if (auto* log = Ogre::LogManager::getSingletonPtr())
                    log->logMessage("Game object '" + definition->getName() + "' not spawned: no mesh '" + *mesh +
                                    "'");
                return nullptr;
            }
        }
    }
    // A definition of another class than the kind asks for makes nothing.
    switch (kind) {
    case GameObjectKind::Plain:
        // The plain kind ignores its definition and uses the fixed mesh, name and hit points
        // above, with empty third and fourth names.
        return new GameObject(handles_, kPlainMesh, kPlainName, slot, team, "", "", kPlainHitPoints);
    case GameObjectKind::GroundObject:
        // dynamic_cast yields null when the definition's class does not match the kind, and make
        // then returns null.
        if (auto* d = dynamic_cast<GroundObjParams*>(definition))
            return new GroundObject(handles_, d, slot, team);
        return nullptr;
    case GameObjectKind::GroundVehicle:
        if (auto* d = dynamic_cast<GroundVehiParams*>(definition))
            return new GroundVehicle(handles_, d, slot, team);
        return nullptr;
    case GameObjectKind::AirObject:
        if (auto* d = dynamic_cast<AirObjParams*>(definition))
            return new AirObject(handles_, d, slot, team);
        return nullptr;
    case GameObjectKind::Ovni:
        if (auto* d = dynamic_cast<OvniParams*>(definition))
            return new Ovni(handles_, d, slot, team);
        return nullptr;
    }
    return nullptr;
}

GameObject* GameObjectManager::spawn(goParams* definition, GameObjectKind kind, const Ogre::Vector3& position,
                                     uint32_t team)
{
    if (!definition)
        return nullptr;
    // The slot is only chosen here; it stays free until an object is stored in it, so a failed
    // make takes no slot.
    const uint32_t slot = findFreeSlot();
    GameObject* object = make(definition, kind, slot, team);
    // The count rises for every non-null definition, whether or not an object is made.
    ++spawnCount_;
    if (!object)
        return nullptr;
    slots_[slot].object = object;
    object->setPosition(position);
    // The slot is marked used only after the position is set, so getObject sees the object only
    // once it is placed.
    slots_[slot].free = 0;
    // Mechanics rows are 1-based and 0 means none; row 3 is booked as index 2.
    if (definition->mechanicsRow > 0 && playData_)
        playData_->onOvniSpawn(definition->mechanicsRow - 1);
    return object;
}

GameObject* GameObjectManager::spawnByName(const std::string& name, const Ogre::Vector3& position, uint32_t team,
                                           GameObjectKind kind)
{
    // A single space is rejected like the empty name.
    if (name.empty() || name == " " || !library_)
        return nullptr;
    return spawn(library_->getParams(name, kind), kind, position, team);
}

GameObject* GameObjectManager::spawnPlayer()
{
    // spawn takes the first free slot, the one the player gets.
    GameObject* player = spawnByName(kPlayerVehicle, Ogre::Vector3(0.0f, 2.0f, 0.0f), kPlayerTeam,
                                     GameObjectKind::GroundVehicle);
    if (!player)
        return nullptr;
    // An object's id is its slot index, so this records the player's slot.
    playerSlot_ = player->getObjectId();
    playerSpawned_ = true;
    return player;
}

uint32_t GameObjectManager::mechanicsRowOf(const GameObject& object)
{
    return object.getParams() ? object.getParams()->mechanicsRow : 0;
}

void GameObjectManager::updateAll(float dt)
{
    // Index loop: removal frees slots as it goes, and nothing here adds any.
    for (uint32_t slot = 0; slot < slots_.size(); ++slot) {
        if (slots_[slot].free)
            continue;
        GameObject* object = slots_[slot].object;
        // The factor is kept in timeFactor_ while this object updates, so it can read it through
        // getTimeFactor; it is reset to 1 right after the update.
        timeFactor_ = slowTimeFactor(playData_, static_cast<int32_t>(slot), object->getWorldPosition());
        const float scaled = dt * timeFactor_;
        const uint32_t row = mechanicsRowOf(*object);
        // A live object of a mechanics row reports its scaled time to the play data on each tick.
        if (row > 0 && playData_)
            playData_->onOvniLive(row - 1, scaled);
        const bool alive = object->update(scaled);
        timeFactor_ = 1.0f;
        if (alive) {
            for (uint32_t i = 0; i < object->getSubObjectCount(); ++i) {
                GO_subObj* part = object->getSubObject(i);
                // Parts get the unscaled dt. A null part is skipped. A part whose update returns
                // false is booked and destroyed, except on the player's object, whose parts are
                // never removed here.
                if (!part || part->update(dt) || isPlayerSlot(slot))
                    continue;
                // The part is booked before destroySubObject, while it and its damage slot can
                // still be read.
                onSubObjectDestroyed(slot, i);
                object->destroySubObject(i);
            }
        } else if (isPlayerSlot(slot)) {
            // The player's object stays in its slot and is only told of its death, so getPlayer
            // keeps returning it.
            object->onDestroyed();
        } else {
            // The object is booked before remove, because remove deletes the object that
            // onObjectDestroyed reads.
            onObjectDestroyed(slot);
            remove(slot);
        }
    }
}

void GameObjectManager::countKill(uint32_t hitType, uint32_t victimCategory)
{
    if (!statistics_)
        return;
    // Example: hit type 1 on a category-3 victim counts one bullet kill and one air kill; hit type
    // 2 on a category-1 victim counts one missile kill and one ground kill.
    if (hitType == kBulletHit)
        ++statistics_->bulletKills;
    else
        ++statistics_->missileKills;
    if (low16(victimCategory) == kAirCategory)
        ++statistics_->airKills;
    else
        ++statistics_->groundKills;
}

void GameObjectManager::onObjectDestroyed(uint32_t slot)
{
    GameObject* object = getObject(slot);
    if (!object || !playData_)
        return;
    const uint32_t row = mechanicsRowOf(*object);
    // Rows are 1-based; one past the mode's table books nothing of its own.
    OvniSpawnType* type = row > 0 && row - 1 < playData_->ovniTypes.size() ? &playData_->ovniTypes[row - 1] : nullptr;
    // A retreating object counts as a departure, not a kill: it raises no kill flag and books no
    // statistics.
    if (object->isRetreating()) {
        if (type)
            ++type->leaves;
        if (row > 0)
            playData_->onOvniLeave(row - 1);
        return;
    }
    // The flag is set for every death that is not a retreat, even when no attacker is found below.
    playData_->killReported = 1;
    const DamageEntry* entry = damage_ ? damage_->getEntry(object->getDamageSlot()) : nullptr;
    if (!entry)
        return;
    const int32_t attacker = entry->lastAttackerId;
    const GameObjectData* victim = object->getData();
    // A negative attacker id means no attacker was recorded.
    if (attacker < 0)
        return;
    // A player kill books the type's colour and player-kill count and the shot statistics; an
    // object of row 0 still counts in the statistics.
    if (isPlayerSlot(static_cast<uint32_t>(attacker))) {
        if (type) {
            playData_->killColour = type->colourIndex;
            ++type->playerKills;
        }
        if (row > 0)
            playData_->onOvniPlayerKill(row - 1);
        countKill(entry->lastHitType, victim->category);
        return;
    }
    // A kill by another object is booked only for a killer that is still held and a victim with a
    // mechanics row, under the team checks that follow; it never reaches the shot statistics.
    const GameObject* killer = getObject(static_cast<uint32_t>(attacker));
    if (!killer || row == 0 || low16(killer->getData()->team) != low16(victim->team))
        return;
    if (sceneContext_ && victim->team == sceneContext_->playerTeam)
        return;
    if (type)
        ++type->otherKills;
    playData_->onOvniEnemyKill(row - 1);
}

void GameObjectManager::onSubObjectDestroyed(uint32_t slot, uint32_t partIndex)
{
    GameObject* object = getObject(slot);
    const GO_subObj* part = object ? object->getSubObject(partIndex) : nullptr;
    // The part keeps its own damage slot; the data's per-part records are not filled.
    const DamageEntry* entry = part && damage_ ? damage_->getEntry(part->getDamageSlot()) : nullptr;
    if (!entry || entry->lastAttackerId < 0 || !isPlayerSlot(static_cast<uint32_t>(entry->lastAttackerId)))
        return;
    // Only a part last hit by the player counts, and it counts by its parent object's category.
    countKill(entry->lastHitType, object->getData()->category);
}

void GameObjectManager::remove(uint32_t slot)
{
    // An out-of-range or already free slot makes this a no-op, so a slot may be removed twice.
    if (slot >= slots_.size() || slots_[slot].free)
        return;
    // The AI entry is dropped before the object is deleted.
    if (slots_[slot].hasAI && ai_)
        ai_->removeObject(static_cast<int>(slot));
    delete slots_[slot].object;
    slots_[slot].object = nullptr;
    slots_[slot].free = 1;
}

void GameObjectManager::attachAI(GameObject* object)
{
    if (!object || !ai_)
        return;
    // The object's slot is found by pointer, because the AI manager is keyed by slot index.
    for (uint32_t slot = 0; slot < slots_.size(); ++slot) {
        Slot& s = slots_[slot];
        if (s.free || s.object != object)
            continue;
        if (s.hasAI)
            ai_->removeObject(static_cast<int>(slot));
        // An object whose AI kind has no behaviour is refused and keeps no entry.
        s.hasAI = ai_->addObject(object) ? 1 : 0;
        return;
    }
}

void GameObjectManager::serveSpawnRequest(SpawnRequest& request)
{
    if (!request.pending)
        return;
    // An unknown name makes nothing; the request is cleared all the same.
    GameObject* object = spawnByName(request.actorName, request.position, request.actorTeam,
                                     static_cast<GameObjectKind>(request.actorType));
    if (object) {
        if (request.withAI)
            attachAI(object);
        Ogre::SceneNode* node = object->getMainNode();
        const Ogre::Quaternion& q = request.orientation;
        // An all-zero quaternion means no orientation was requested, and the node keeps its own.
        if (q.w != 0.0f || q.x != 0.0f || q.y != 0.0f || q.z != 0.0f)
            node->setOrientation(q);
        // The offset is applied in the node's local space after any new orientation, so it follows
        // the facing just set.
        node->translate(request.offset, Ogre::Node::TS_LOCAL);
    }
    request.pending = 0;
}

int GameObjectManager::countOvnis() const
{
    int n = 0;
    for (const Slot& s : slots_)
        if (!s.free && low16(s.object->getData()->behaviourKind) == kAirBehaviour)
            ++n;
    return n;
}

int GameObjectManager::countInSpawnGroup(uint32_t row) const
{
    int n = 0;
    for (const Slot& s : slots_)
        if (!s.free && s.object->getParams() && s.object->getParams()->mechanicsRow == row)
            ++n;
    return n;
}

void GameObjectManager::pauseAllSounds()
{
    for (const Slot& s : slots_)
        if (!s.free)
            s.object->pauseSounds();
}

void GameObjectManager::resumeAllSounds()
{
    for (const Slot& s : slots_)
        if (!s.free)
            s.object->resumeSounds();
}

void GameObjectManager::callAllSlot32()
{
    for (const Slot& s : slots_)
        if (!s.free)
            s.object->hook32();
}

void GameObjectManager::destroyAll()
{
    for (uint32_t slot = 0; slot < slots_.size(); ++slot) {
        Slot& s = slots_[slot];
        if (s.free)
            continue;
        // No AI entry may outlive its object.
        if (s.hasAI && ai_)
            ai_->removeObject(static_cast<int>(slot));
        delete s.object;
        s.object = nullptr;
    }
    // Afterwards the vector is empty, so a later findFreeSlot grows it from zero to one slot, and
    // the destructor's own call does nothing.
    slots_.clear();
    slots_.shrink_to_fit();
}
