/*
 * Builds an object that stands on the terrain. The full constructor creates its data record, scene
 * nodes and entities, main weapon and parts. Each update runs the death and retreat checks before
 * grounding and firing. Grounding casts a ray straight down through the damage registry and puts
 * the main node at the hit plus the definition's groundOffset. settleToGround is a separate
 * descent driven by a speed that drops by dt on each call.
 */
#include "world/objects/GroundObject.h"

#include "definitions/GroundObjParams.h"
#include "world/collision/CollisionRays.h"
#include "world/objects/GameObjectData.h"
#include "world/weapons/Weapon.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

GroundObject::GroundObject(const GameObjectHandles& handles, GroundObjParams* definition, uint32_t objectId)
    : GameObject(handles, definition, objectId), groundParams_(definition)
{
}

GroundObject::GroundObject(const GameObjectHandles& handles, GroundObjParams* definition, uint32_t objectId,
                           uint32_t team, const std::string& name3, const std::string& name4)
    : GroundObject(handles, definition, objectId)
{
    // data_ must exist before buildScene, which names the entities after it.
    data_ = GameObjectData::forDefinition(GameObjectKind::GroundObject, objectId, *definition, name3, name4, team);
    buildScene();
    moneyGain_ = definition->MoneyGain;
    experienceGain_ = definition->ExperienceGain;
    // Not grounded by this: the object is placed after construction and must land there.
    placeOnGroundBelow();
    // The weapon hangs on the aim node, so it is made after buildScene; it is skipped without a
    // weapon context.
    if (definition->HasMainWeapon && weaponContext_)
        mainWeapon_.reset(makeGroundWeapon(weaponContext_, definition->MainWeapon, aimNode_, 0,
                                           static_cast<int32_t>(objectId_), static_cast<int32_t>(team),
                                           Ogre::Vector3::ZERO, Ogre::Vector3::ZERO));
    createSubObjects(weaponContext_);
    turboTime_ = 0.0f;
    noDamageTime_ = 0.0f;
}

GroundObject::~GroundObject()
{
    mainWeapon_.reset();
}

void GroundObject::buildScene()
{
    // Entity names are the data name plus the id, e.g. "GrndO_7" with id 7 gives "GrndO_77" and
    // "GrndO_77col"; Ogre needs entity names to be unique within a scene manager.
    const std::string name = data_->name + std::to_string(objectId_);
    entity_ = scene_->createEntity(name, definition_->meshName);
    collisionEntity_ = scene_->createEntity(name + "col", definition_->collisionMeshName);
    collisionEntity_->setVisible(false);
    mainNode_ = scene_->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    // Yaw is fixed about world up, so turning the main node keeps the object upright.
    mainNode_->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    mainNode_->attachObject(entity_);
    mainNode_->attachObject(collisionEntity_);
    aimNode_ = mainNode_->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    aimNode_->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    aimNode_->translate(Ogre::Vector3(0, 2, 0), Ogre::Node::TS_PARENT);
    aimNode_->pitch(Ogre::Degree(90));
    registerBodies(4);
    loadEffects();
    spawnCriticalReactor();
}

bool GroundObject::update(float dt)
{
    playSpawnEffectOnce();
    // Death is checked before retreat, and either one ends the update with false, which the
    // manager reads as dead or departed.
    if (checkDeath())
        return false;
    if (updateRetreat(dt))
        return false;
    // Grounding is retried on each update until a ray hits.
    if (!grounded_)
        snapToGround();
    updateMainWeapon(dt);
    rollCriticalDamage();
    updateHitMarker();
    return true;
}

bool GroundObject::placeOnGroundBelow()
{
    Ogre::Vector3 point;
    float distance = 0.0f;
    if (!raycastBelow(damage_, mainNode_->getPosition(), Ogre::Vector3::NEGATIVE_UNIT_Y, point, distance))
        return false;
    mainNode_->setPosition(point + groundParams_->groundOffset);
    return true;
}

void GroundObject::snapToGround()
{
    if (placeOnGroundBelow())
        grounded_ = 1;
}

void GroundObject::settleToGround(float dt)
{
    float& v = settleSpeed_;
    v -= dt;
    // Example with v = 0.5 and dt = 0.1: v becomes 0.4 and the node rises by 0.4. An exact 0
    // waits, and a negative v moves on to the ground check.
    if (v > 0.0f) {
        mainNode_->translate(Ogre::Vector3(0, v, 0), Ogre::Node::TS_PARENT);
        return;
    }
    if (!(v < 0.0f))
        return;
    Ogre::Vector3 point;
    float h = 0.0f;
    // Without ground below, the node stays where it is, and v keeps dropping on later calls.
    if (!raycastBelow(damage_, mainNode_->getPosition(), Ogre::Vector3::NEGATIVE_UNIT_Y, point, h))
        return;
    // h is the hit distance. The step goes on while it fits in the height left above
    // groundOffset.y; otherwise the node lands exactly on the hit plus groundOffset.
    if (Ogre::Math::Abs(dt * v) <= h - groundParams_->groundOffset.y) {
        mainNode_->translate(Ogre::Vector3(0, v, 0), Ogre::Node::TS_PARENT);
    } else {
        mainNode_->setPosition(point + groundParams_->groundOffset);
        v = 0.0f;
        grounded_ = 1;
    }
}

void GroundObject::updateMainWeapon(float dt)
{
    if (mainWeapon_)
        mainWeapon_->tick(dt, 0.0f, trigger_ != 0, hasTarget_ != 0, hasTarget_ ? static_cast<int32_t>(targetSlot_) : 0);
}

int GroundObject::getMainWeaponAmmo() const
{
    // This reader and the ones below hand the main weapon, null when there is none, to the shared
    // GameObject helpers.
    return weaponAmmo(mainWeapon_.get());
}

bool GroundObject::isMainWeaponReady() const
{
    return weaponReady(mainWeapon_.get());
}

float GroundObject::getMainWeaponLockRange() const
{
    return weaponLockRange(mainWeapon_.get());
}

float GroundObject::getMainWeaponLockSpeed() const
{
    return weaponLockSpeed(mainWeapon_.get());
}

float GroundObject::getMainWeaponLockArea() const
{
    return weaponLockArea(mainWeapon_.get());
}

bool GroundObject::aimMainWeaponAt(const Ogre::Vector3& worldPoint)
{
    // This and the aim methods below forward to the shared GameObject aim-node helpers.
    return aimNodeAt(worldPoint);
}

float GroundObject::getAimYaw() const
{
    return aimNodeYaw();
}

float GroundObject::getAimWorldYaw() const
{
    return aimNodeWorldYaw();
}

Ogre::Vector3 GroundObject::getAimFacing() const
{
    return aimNodeFacing();
}

Ogre::Vector3 GroundObject::getAimWorldFacing() const
{
    return aimNodeWorldFacing();
}
