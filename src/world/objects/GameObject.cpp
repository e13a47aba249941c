/*
 * Implements the shared life of a battle object: construction registers it with the damage and
 * target registries, each update tick plays the spawn effect once, checks for death and refreshes
 * the hit marker, and destruction releases everything in reverse. Health is never stored as a
 * single value: it is the data's HP minus the damage taken recorded in the object's damage
 * registry entry, so healing, damage, death, retreat and critical-damage decisions all read that
 * entry. The parts live in slots owned by this object and are deleted with it.
 */
#include "world/objects/GameObject.h"

#include "core/RandomGenerator.h"
#include "core/Utilities.h"
#include "definitions/FxParamsLibrary.h"
#include "definitions/goParams.h"
#include "world/collision/DamageRegistry.h"
#include "world/collision/TargetRegistry.h"
#include "world/effects/FxPool.h"
#include "world/effects/VirtualReactor.h"
#include "world/objects/GO_subObj.h"
#include "world/objects/GameObjectData.h"
#include "world/weapons/Weapon.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>

namespace {

// Removes and destroys the node's children, then the node.
void destroyNode(Ogre::SceneManager* scene, Ogre::SceneNode* node)
{
    // The destructor passes the aim and main nodes even when no scene was built, so a null node is
    // skipped.
    if (!node)
        return;
    node->removeAndDestroyAllChildren();
    scene->destroySceneNode(node);
}

}  // namespace

// Only copies the handles; data_, the nodes and the registry slots stay empty until the subclass
// builds them.
GameObject::GameObject(const GameObjectHandles& h, goParams* definition, uint32_t objectId)
    : playData_(h.playData),
      scene_(h.scene),
      damage_(h.damage),
      targets_(h.targets),
      fx_(h.fx),
      definition_(definition),
      sounds_(h.sounds),
      projectiles_(h.projectiles),
      sceneContext_(h.sceneContext),
      difficulty_(h.difficulty),
      random_(h.random),
      weaponContext_(h.weaponContext),
      objectId_(objectId)
{
}

// The data must exist before setupScene, which names both entities after data_->name and registers
// data_.get() with both registries.
GameObject::GameObject(const GameObjectHandles& h, const std::string& meshName, const std::string& name,
                       uint32_t objectId, uint32_t team, const std::string& name3, const std::string& name4,
                       uint32_t hitPoints)
    : GameObject(h, nullptr, objectId)
{
    // No definition: no absorb-splash, no collision with actors, no effects, no parts.
    data_ = std::make_unique<GameObjectData>(GameObjectData::objectName(GameObjectKind::Plain, objectId), name,
                                             name3, name4, GameObjectData::categoryOf(GameObjectKind::Plain),
                                             GameObjectData::behaviourKindOf(GameObjectKind::Plain), team,
                                             hitPoints, false);
    data_->objectId = objectId;
    // Passing damage_ itself means setupScene's reassignment keeps the same registry.
    setupScene(meshName, damage_);
    moneyGain_ = 100;
    experienceGain_ = 10;
    // The node was just created at ZERO, so the cache starts at ZERO.
    positionCache_ = mainNode_->getPosition();
    // Returns at once: this object has no definition.
    createSubObjects(nullptr);
}

GameObject::~GameObject()
{
    // The reactor is detached before the main node it sits under is destroyed.
    if (criticalReactor_) {
        criticalReactor_->detachToWorld();
        criticalReactor_ = nullptr;
    }
    // Parts are deleted before the nodes and data they were built on.
    destroySubObjects();
    // Registry entries hold data_.get(), so the slots are removed before the data is reset.
    if (damage_)
        damage_->remove(damageSlot_);
    if (targets_)
        targets_->remove(ownTargetSlot_);
    data_.reset();
    if (mainNode_) {
        // Each detach of index 0 shifts the next attached object down, so the loop destroys every
        // one.
        while (mainNode_->numAttachedObjects() > 0)
            scene_->destroyMovableObject(mainNode_->detachObject(static_cast<unsigned short>(0)));
    }
    entity_ = nullptr;
    collisionEntity_ = nullptr;
    destroyNode(scene_, aimNode_);
    aimNode_ = nullptr;
    destroyNode(scene_, mainNode_);
    mainNode_ = nullptr;
}

void GameObject::setupScene(const std::string& meshName, DamageRegistry* damage)
{
    entity_ = scene_->createEntity(data_->name, meshName);
    // The "col" suffix keeps the hidden collision entity's name distinct from the visible one.
    collisionEntity_ = scene_->createEntity(data_->name + "col", meshName);
    collisionEntity_->setVisible(false);
    mainNode_ = scene_->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    mainNode_->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    mainNode_->attachObject(entity_);
    mainNode_->attachObject(collisionEntity_);
    aimNode_ = mainNode_->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    aimNode_->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    // Set before registerBodies, which reads damage_.
    damage_ = damage;
    registerBodies(3);
    loadEffects();
}

void GameObject::registerBodies(uint32_t bodyKind)
{
    const uint8_t actorColide = definition_ && definition_->ActorColide ? 1 : 0;
    // Without a registry the slot stays 0 yet is still copied into the data below.
    if (damage_)
        damageSlot_ = damage_->add(collisionEntity_, data_.get(), bodyKind, actorColide, data_->team, objectId_, 0, 0);
    if (targets_)
        ownTargetSlot_ = targets_->add(mainNode_, entity_, data_.get(), definition_, 0, 0);
    data_->damageSlot = damageSlot_;
    data_->targetSlot = ownTargetSlot_;
}

const EffectsParams* GameObject::effectParams(const std::string& name) const
{
    // "" and " " both mean no effect.
    if (name.empty() || name == " " || !fx_ || !fx_->getLibrary())
        return nullptr;
    return fx_->getLibrary()->getEffectParams(name);
}

void GameObject::loadEffects()
{
    if (!definition_)
        return;
    deathEffect_ = effectParams(definition_->Death_Effect);
    explodeEffect_ = definition_->Explode ? effectParams(definition_->ExplodeEffect) : nullptr;
    spawnEffect_ = effectParams(definition_->Spawn_Effect);
    retreatEffect_ = effectParams(definition_->Retreat_Effect);
}

void GameObject::spawnCriticalReactor()
{
    // A one-character reactor name counts as none.
    if (definition_ && fx_ && definition_->CriticalDam_Reactor.size() > 1)
        criticalReactor_ = fx_->spawnReactor(mainNode_, definition_->CriticalDam_Reactor);
}

void GameObject::createSubObjects(WeaponContext* context)
{
    if (!definition_)
        return;
    const uint32_t count = definition_->getNumSubObjs();
    // Slots are reset first, then each one is marked used as its part is made.
    subObjects_.assign(count, SubObjectSlot());
    for (uint32_t i = 0; i < count; ++i) {
        SubObjectSlot& slot = subObjects_[i];
        slot.free = false;
        const uint32_t type = definition_->subObjs[i].subObj_Type;
        // Each part receives its index i, which matches its entry in definition_->subObjs.
        if (type == 1)
            slot.object = new GO_subFreeDef(scene_, damage_, targets_, definition_, mainNode_, data_.get(), sounds_,
                                            projectiles_, fx_, context, difficulty_, sceneContext_, i);
        else if (type == 2)
            slot.object = new GO_subConeDef(scene_, damage_, targets_, definition_, mainNode_, data_.get(), sounds_,
                                            projectiles_, fx_, context, difficulty_, sceneContext_, i);
        else
            slot.object = new GO_subObj(scene_, damage_, targets_, definition_, mainNode_, data_.get(), sounds_,
                                        projectiles_, fx_, context, difficulty_, sceneContext_, i);
    }
}

GO_subObj* GameObject::getSubObject(uint32_t index) const
{
    // A freed slot holds null, so a lost part and an out-of-range index read the same.
    return index < subObjects_.size() ? subObjects_[index].object : nullptr;
}

void GameObject::destroySubObject(uint32_t index)
{
    // Guards against deleting the same part twice.
    if (index >= subObjects_.size() || subObjects_[index].free)
        return;
    delete subObjects_[index].object;
    // A free slot is skipped by the destructor and by later calls.
    subObjects_[index] = SubObjectSlot();
    const subObjParams& part = definition_->subObjs[index];
    // With HP 500, a critical part adds 500 damage, so the next checkDeath finds HP <= damage
    // unless the object was over-healed.
    const float amount = part.Critical ? static_cast<float>(hitPoints()) : static_cast<float>(part.KillDmgParent);
    if (damage_)
        damage_->addDamage(damageSlot_, amount, 1, -1);
}

void GameObject::destroySubObjects()
{
    for (SubObjectSlot& slot : subObjects_) {
        if (!slot.free)
            delete slot.object;
        slot = SubObjectSlot();
    }
    subObjects_.clear();
    subObjects_.shrink_to_fit();
}

bool GameObject::update(float)
{
    // Runs before the death check, so an object that dies on its first tick still shows its spawn
    // effect.
    playSpawnEffectOnce();
    // On death the hit marker is left as it was.
    if (checkDeath())
        return false;
    updateHitMarker();
    return true;
}

void GameObject::playSpawnEffectOnce()
{
    if (!spawnEffectPending_)
        return;
    if (spawnEffect_ && fx_)
        fx_->spawnEffect(spawnEffect_, mainNode_->getPosition(), mainNode_->getOrientation().zAxis());
    // Cleared even when there is no effect, so only the first tick can play it.
    spawnEffectPending_ = 0;
}

bool GameObject::checkDeath()
{
    // Equality counts as death: HP 100 with damage 100 dies, and HP 0 with no damage dies on its
    // first tick.
    if (static_cast<float>(hitPoints()) > damageTaken())
        return false;
    if (deathEffect_ && fx_)
        fx_->spawnEffect(deathEffect_, mainNode_->getPosition(), mainNode_->getOrientation().zAxis());
    explodeOnDeath();
    return true;
}

float GameObject::takeNewDamage()
{
    const float taken = damageTaken();
    const float fresh = taken - damageReported_;
    damageReported_ = taken;
    // Damage 10.5 reported at 0 gives 10.5; a second call at the same damage gives 0; after a heal
    // back to 0 it returns 0 and lowers the mark to 0.
    return fresh > 0.0f ? fresh : 0.0f;
}

void GameObject::updateHitMarker()
{
    const float d = damageTaken() - static_cast<float>(hitMarker_);
    // Damage 7.6 with marker 0 gives 7; the next tick gives 7.6 - 7 = 0.6, which truncates to 0.
    hitMarker_ = d > 0.0f ? static_cast<uint32_t>(d) : 0;
}

void GameObject::setHP(float value, uint32_t)
{
    // The second argument is ignored.
    data_->setHitPoints(value);
}

float GameObject::getHealthPercent() const
{
    // HP 0 would divide by zero: such an object has no health left.
    if (hitPoints() == 0)
        return 0.0f;
    const float hp = static_cast<float>(hitPoints());
    // HP 200 with damage 50 gives 75; an over-heal to damage -20 gives 110.
    return remapLinear(0.0f, hp, hp - damageTaken(), 0.0f, 100.0f);
}

float GameObject::getRadarRange() const
{
    return definition_ ? definition_->RadarRange : 0.0f;
}

float GameObject::getLockRangeVar() const
{
    return definition_ ? definition_->LockRangeVar : 0.0f;
}

float GameObject::getGroundLockVar() const
{
    return definition_ ? definition_->GroundLockVar : 0.0f;
}

float GameObject::getAirLockVar() const
{
    return definition_ ? definition_->AirLockVar : 0.0f;
}

float GameObject::getLockAngleVar() const
{
    return definition_ ? definition_->LockAngleVar : 0.0f;
}

void GameObject::updateMainWeapon(float, float) {}

float GameObject::getYaw() const
{
    return mainNode_->getOrientation().getYaw().valueDegrees();
}

void GameObject::setPosition(const Ogre::Vector3& position)
{
    mainNode_->setPosition(position);
    // The cache is read back from the node, not taken from the argument.
    positionCache_ = mainNode_->getPosition();
}

Ogre::Vector3 GameObject::getWorldPosition() const
{
    // The derived position includes every parent transform.
    return mainNode_->_getDerivedPosition();
}

uint32_t GameObject::hitPoints() const
{
    // 0 while data_ is unset, as it is straight after the protected constructor.
    return data_ ? data_->hitPoints : 0;
}

float GameObject::damageTaken() const
{
    const DamageEntry* entry = damage_ ? damage_->getEntry(damageSlot_) : nullptr;
    return entry ? entry->damageTaken : 0.0f;
}

float GameObject::getHP() const
{
    return static_cast<float>(hitPoints()) - damageTaken();
}

void GameObject::addDamage(float amount)
{
    DamageEntry* entry = damage_ ? damage_->getEntry(damageSlot_) : nullptr;
    if (!entry)
        return;
    // Damage 5 plus -8 ends at 0. From an over-healed -10, a hit of 3 also resets to 0, so the
    // remaining bonus is lost.
    if (entry->damageTaken + amount <= 0.0f)
        entry->damageTaken = 0.0f;
    else
        entry->damageTaken += amount;
}

void GameObject::heal(float value, bool allowOverHeal)
{
    DamageEntry* entry = damage_ ? damage_->getEntry(damageSlot_) : nullptr;
    if (!entry)
        return;
    const float bonus = definition_ ? definition_->OverHPBonus : 0.0f;
    // With OverHPBonus 50, value -80 leaves damage -50 and value -20 leaves -20. Any non-negative
    // value, or no over-heal, fully heals to 0.
    if (allowOverHeal && value < 0.0f)
        entry->damageTaken = std::max(value, -bonus);
    else
        entry->damageTaken = 0.0f;
    // A heal above 30 % switches the reactor back off.
    settleCriticalDamage();
}

bool GameObject::updateRetreat(float dt)
{
    // A RetreatTime of zero or less means the object never retreats.
    if (!definition_ || !(definition_->RetreatTime > 0.0f))
        return false;
    retreatTimer_ += dt;
    // The timer is never reset here, so once passed, every later call also returns true and plays
    // the effect again.
    if (!(retreatTimer_ > definition_->RetreatTime))
        return false;
    if (retreatEffect_ && fx_)
        fx_->spawnEffect(retreatEffect_, mainNode_->getPosition(), mainNode_->getOrientation().zAxis());
    return true;
}

bool GameObject::isRetreating() const
{
    return definition_ && damageTaken() < static_cast<float>(hitPoints()) && definition_->RetreatTime > 0.0f;
}

void GameObject::rollCriticalDamage()
{
    // Health regained (over time or by a repair) puts the damage smoke out again.
    settleCriticalDamage();
    // Rolls only on ticks where the hit marker is nonzero.
    if (hitMarker_ == 0 || !criticalReactor_ || !definition_)
        return;
    if (!(getHealthPercent() < 30.0f) || !random_)
        return;
    const double r = random_->nextUnit();
    // The draw is scaled by 100 first: with a draw of 0.2 and CriticalDam_Prob 25, 20 < 25 sets
    // state 2.
    if (r * 100.0 < definition_->CriticalDam_Prob)
        criticalReactor_->setState(2);
}

void GameObject::settleCriticalDamage()
{
    if (criticalReactor_ && !(getHealthPercent() < 30.0f))
        criticalReactor_->setState(1);
}

void GameObject::explodeOnDeath()
{
    if (!definition_ || !definition_->Explode || !damage_)
        return;
    const int32_t team = static_cast<int32_t>(data_->team);
    // The blast takes in the dying body too: its own record must still name who killed it, or
    // the kill would be booked to the object itself.
    const DamageEntry* own = damage_->getEntry(damageSlot_);
    // A copy is taken before the blast because applyAreaDamage can also hit this object's own
    // entry.
    const DamageEntry kept = own ? *own : DamageEntry{};
    damage_->applyAreaDamage(mainNode_->getPosition(), definition_->ExplodeDamRange,
                             static_cast<float>(definition_->ExplodeDammage), 0, &team,
                             definition_->ExplodeDamFallOut, true, static_cast<int32_t>(objectId_));
    // The entry is looked up again after the blast and its three fields restored.
    if (DamageEntry* entry = own ? damage_->getEntry(damageSlot_) : nullptr) {
        entry->damageTaken = kept.damageTaken;
        entry->lastHitType = kept.lastHitType;
        entry->lastAttackerId = kept.lastAttackerId;
    }
}

float GameObject::getTiltAngles() const
{
    const Ogre::Vector3 z = aimNode_->getOrientation().zAxis();
    const float a = Ogre::Math::ACos(z.x).valueDegrees();
    const float b = Ogre::Math::ACos(z.y).valueDegrees();
    // z = (0,0,1) gives a = b = 90 and a result of 0; z = (1,0,0) gives a = 0, b = 90 and 8100.
    return (b - 90.0f) * (b - 90.0f) + (a - 90.0f) * (a - 90.0f);
}

// --- shared aim-node and weapon bodies ---

bool GameObject::aimNodeAt(const Ogre::Vector3& worldPoint)
{
    // Turns the node's local -Z toward the point in world space; always reports success.
    aimNode_->lookAt(worldPoint, Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
    return true;
}

float GameObject::aimNodeYaw() const
{
    // Uses the aim node's orientation relative to its parent; aimNodeWorldYaw uses the derived
    // one.
    return aimNode_->getOrientation().getYaw().valueDegrees();
}

float GameObject::aimNodeWorldYaw() const
{
    return aimNode_->_getDerivedOrientation().getYaw().valueDegrees();
}

Ogre::Vector3 GameObject::aimNodeFacing() const
{
    return aimNode_->getOrientation().zAxis();
}

Ogre::Vector3 GameObject::aimNodeWorldFacing() const
{
    return aimNode_->_getDerivedOrientation().zAxis();
}

int GameObject::weaponAmmo(const Weapon* weapon)
{
    // The ammo count is converted to int.
    return weapon ? static_cast<int>(weapon->getAmmo()) : 0;
}

bool GameObject::weaponReady(const Weapon* weapon)
{
    return weapon && weapon->isReady();
}

float GameObject::weaponLockRange(const Weapon* weapon)
{
    return weapon ? weapon->getLockRange() : 0.0f;
}

float GameObject::weaponLockSpeed(const Weapon* weapon)
{
    return weapon ? weapon->getLockSpeed() : 0.0f;
}

float GameObject::weaponLockArea(const Weapon* weapon)
{
    return weapon ? weapon->getLockArea() : 0.0f;
}
