/*
 * Builds and runs the hovering air enemy. The constructor fills data_, builds the node tree,
 * entities, reactors and animations, makes the weapon on the cannon node and stands the Ovni on
 * the projectile floor. update runs once a tick in a fixed order: hit reaction, levitation and
 * wobble, spawn effect, the death or retreat checks, then animations, turret, weapon, critical
 * damage, flight and hover height. The shake value set by hits delays death and retreat. Every
 * step that moves the main node ends in reportMove, so the damage registry keeps the actor body
 * current. The destructor leaves the reactors burning in the world and tears the nodes down
 * child-first.
 */
#include "world/objects/Ovni.h"
#include "world/scene/SceneItems.h"

#include "core/GamePlayData.h"
#include "core/RandomGenerator.h"
#include "core/SceneContext.h"
#include "core/Utilities.h"
#include "definitions/OvniParams.h"
#include "world/collision/ActorBodies.h"
#include "world/collision/CollisionRays.h"
#include "world/collision/DamageRegistry.h"
#include "world/effects/FxPool.h"
#include "world/effects/VirtualReactor.h"
#include "world/objects/GameObjectData.h"
#include "world/weapons/Weapon.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>
#include <OgreStringConverter.h>

#include <algorithm>
#include <cmath>

namespace {

// A single space counts as blank as well as the empty string; the turret mesh name is checked the
// same way.
bool isBlankAnimation(const std::string& name) { return name.empty() || name == " "; }

// A named state of the entity, or null when the name is blank or the entity has no such state.
Ogre::AnimationState* findAnimation(Ogre::Entity* entity, const std::string& name)
{
    // The state is looked up only after hasAnimationState confirms it, so a name the entity lacks
    // yields null and every later use is guarded by a null check.
    if (isBlankAnimation(name) || !entity->hasAnimationState(name))
        return nullptr;
    return entity->getAnimationState(name);
}

// The node is taken by reference and nulled, so a second call on the same member does nothing.
// Child nodes go before the node itself.
void destroyAndClearNode(Ogre::SceneManager* scene, Ogre::SceneNode*& node)
{
    if (!node)
        return;
    node->removeAndDestroyAllChildren();
    scene->destroySceneNode(node);
    node = nullptr;
}

}  // namespace

// data_ must be set before buildScene, because entity names come from data_->name. makeMainWeapon
// needs the cannonNode_ that buildScene creates. Placement comes last, once the bodies are
// registered.
Ovni::Ovni(const GameObjectHandles& handles, OvniParams* definition, uint32_t objectId, uint32_t team,
           const std::string& name3, const std::string& name4)
    : AirObject(Unbuilt{}, handles, definition, objectId), ovniParams_(definition)
{
    data_ = GameObjectData::forDefinition(GameObjectKind::Ovni, objectId, *definition, name3, name4, team);
    Ovni::buildScene();
    moneyGain_ = definition->MoneyGain;
    experienceGain_ = definition->ExperienceGain;
    makeMainWeapon(cannonNode_);
    createSubObjects(weaponContext_);
    placeOnFloor();
}

Ovni::~Ovni()
{
    // These states belong to the entities destroyed below.
    idleAnim_ = turnAnim_ = fireAnim_ = hitAnim_ = nullptr;
    // The reactors burn on where the Ovni was; the pool keeps them.
    for (VirtualReactor* reactor : reactors_)
        if (reactor)
            reactor->detachToWorld();
    reactors_.clear();
    // The weapon was made on the cannon node, so it is released before that node is destroyed.
    mainWeapon_.reset();
    destroyAndClearNode(scene_, cannonNode_);
    // The aim node is gone with this: the GameObject teardown must not touch it again.
    destroyAndClearNode(scene_, aimNode_);
    // The turret node is a child of the model node. removeAndDestroyAllChildren destroys child
    // nodes but not their entities, so the turret entity must be destroyed here first. The same
    // holds for modelNode_ before bodyNode_.
    destroyNodeWithEntities(turretNode_);
    turretEntity_ = nullptr;
    destroyNodeWithEntities(modelNode_);
    entity_ = nullptr;
    destroyAndClearNode(scene_, bodyNode_);
    destroyAndClearNode(scene_, headingNode_);
}

void Ovni::destroyNodeWithEntities(Ogre::SceneNode*& node)
{
    if (!node)
        return;
    // Index 0 is detached again and again until no object remains; each detached object is
    // destroyed through the scene manager.
    while (node->numAttachedObjects() > 0)
        scene_->destroyMovableObject(node->detachObject(static_cast<unsigned short>(0)));
    destroyAndClearNode(scene_, node);
}

void Ovni::buildScene()
{
    const OvniParams& def = *ovniParams_;
    // Entity names must be unique in the scene manager, hence the object id and the "col" and
    // "tur" suffixes.
    const std::string name = data_->name + Ogre::StringConverter::toString(objectId_);
    entity_ = scene_->createEntity(name, def.meshName);
    collisionEntity_ = scene_->createEntity(name + "col", def.collisionMeshName);
    // The collision entity hangs on the main node, not the body or model node, so bobbing and
    // wobble never move it.
    collisionEntity_->setVisible(false);

    mainNode_ = scene_->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    mainNode_->attachObject(collisionEntity_);
    bodyNode_ = mainNode_->createChildSceneNode();
    modelNode_ = bodyNode_->createChildSceneNode();
    modelNode_->attachObject(entity_);

    turretNode_ = modelNode_->createChildSceneNode();
    // A fixed Y yaw axis keeps yaw and lookAt from tilting the turret, cannon, aim and heading
    // nodes.
    turretNode_->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    turretNode_->setPosition(def.TurPos);
    if (def.HasTurret && !isBlankAnimation(def.TurMesh)) {
        turretEntity_ = createEntityOrNull(scene_, name + "tur", def.TurMesh, "Ovni");
        if (turretEntity_)
            turretNode_->attachObject(turretEntity_);
    }
    cannonNode_ = turretNode_->createChildSceneNode();
    cannonNode_->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    cannonNode_->setPosition(def.TurCannPos);
    aimNode_ = turretNode_->createChildSceneNode();
    aimNode_->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);

    headingNode_ = mainNode_->createChildSceneNode();
    headingNode_->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    // The heading starts pointing straight ahead along local -Z.
    headingNode_->lookAt(Ogre::Vector3(0, 0, -300), Ogre::Node::TS_LOCAL, Ogre::Vector3::NEGATIVE_UNIT_Z);

    registerBodies(5);
    loadAirEffects();

    // The vector is pre-sized with nulls, so reactors_[i] always matches def.Reactors[i], even
    // when a spawn fails or there is no fx_.
    reactors_.assign(def.Reactors.size(), nullptr);
    for (size_t i = 0; i < def.Reactors.size() && fx_; ++i) {
        VirtualReactor* reactor = fx_->spawnReactor(modelNode_, def.Reactors[i].Name);
        if (!reactor)
            continue;
        reactor->setEmitterPosition(def.Reactors[i].Pos);
        reactor->setState(2);
        reactors_[i] = reactor;
    }
    setupAnimations(entity_, turretEntity_);
}

void Ovni::setupAnimations(Ogre::Entity* body, Ogre::Entity* turret)
{
    const OvniParams& def = *ovniParams_;
    if (def.HasTurret && turret && turret->hasSkeleton()) {
        turret->getSkeleton()->setBlendMode(Ogre::ANIMBLEND_CUMULATIVE);
        // The fire animation rests at its end until a shot restarts it.
        if ((fireAnim_ = findAnimation(turret, def.TurAnim))) {
            fireAnim_->setEnabled(true);
            fireAnim_->setLoop(false);
            // Same scheme as the hit animation below: a non-looping state parked at its end plays
            // nothing until its time is set back to 0.
            fireAnim_->setTimePosition(fireAnim_->getLength());
        }
    }
    if (!body->hasSkeleton())
        return;
    body->getSkeleton()->setBlendMode(Ogre::ANIMBLEND_CUMULATIVE);
    idleAnim_ = findAnimation(body, def.IdleAnim);
    turnAnim_ = findAnimation(body, def.TurnAnim);
    // Idle and turn loop endlessly; their speeds come from updateAnimations and aimTurret.
    for (Ogre::AnimationState* looping : {idleAnim_, turnAnim_}) {
        if (looping) {
            looping->setEnabled(true);
            looping->setLoop(true);
        }
    }
    if ((hitAnim_ = findAnimation(body, def.HitAnim))) {
        hitAnim_->setEnabled(true);
        hitAnim_->setLoop(false);
        hitAnim_->setTimePosition(hitAnim_->getLength());
    }
}

void Ovni::placeOnFloor()
{
    // Without a projectile floor no ray can ever hit: the Ovni keeps its place.
    if (!sceneContext_ || !sceneContext_->projectileFloor) {
        return;
    }
    // Without play data the Ovni sits directly on the floor.
    const float hover = playData_ ? playData_->ovniHoverHeight() : 0.0f;
    // The first attempt uses the current position; at most kMaxPlacementRetries random positions
    // follow, 65 rays in all.
    for (int attempt = 0;; ++attempt) {
        Ogre::Vector3 hit;
        float closest = -1.0f;
        // The ray starts 10 units up, so a floor at the node's own height is still hit.
        if (raycastProjFloor(damage_, mainNode_->getPosition() + Ogre::Vector3(0, 10, 0),
                             Ogre::Vector3::NEGATIVE_UNIT_Y, closest, hit)) {
            mainNode_->setPosition(hit + Ogre::Vector3(0, hover, 0));
            reportMove();
            return;
        }
        // A floor that misses the whole border rectangle must not hang the game.
        if (attempt == kMaxPlacementRetries || !random_) {
            // Even after giving up, the position it ended at is reported.
            reportMove();
            return;
        }
        const Ogre::Vector4 border = sceneContext_->getScaledBorder();
        const float u1 = static_cast<float>(random_->nextUnit());
        const float u2 = static_cast<float>(random_->nextUnit());
        // The point is inset 10 from each border edge, at height 35. For example, with border.x 0,
        // border.z 100 and u1 0.5, x = 10 + 0.5 * 80 = 50.
        mainNode_->setPosition(border.x + 10 + u1 * ((border.z - border.x) - 20), 35,
                               border.y + 10 + u2 * ((border.w - border.y) - 20));
    }
}

void Ovni::reactToHits()
{
    // The total is read before takeNewDamage; it becomes the new hitMarker_ below.
    const float taken = damageTaken();
    const float d = takeNewDamage();
    if (!(d > 0.0f))
        return;
    // mechanicsRow is 1-based; 0 means no mechanics row.
    const uint32_t row = ovniParams_->mechanicsRow;
    if (row > 0 && playData_) {
        playData_->onOvniHit(row - 1);
        playData_->onOvniDamage(row - 1, d);
    }
    // An Ovni whose definition HP is below 1 has HP 0: it still takes hits while it shakes.
    const uint32_t hp = hitPoints();
    // This is integer division: with hp 100 and a marker of 40 it adds 0, so shake rises by 0.5.
    // Only a marker at or over hp adds 1 or more. The result is then capped at 1.
    shake += 0.5f + static_cast<float>(hp ? hitMarker_ / hp : 0u);
    hitMarker_ = GameObjectData::hitPointsFromFloat(taken);
    shake = std::min(shake, 1.0f);
    if (hitAnim_)
        hitAnim_->setTimePosition(0.0f);
}

// Returns false only when a destroyed Ovni has stopped shaking and checkDeath ran, or when
// updateRetreat reports true; otherwise it returns true.
bool Ovni::update(float dt)
{
    reactToHits();
    updateLevitation(dt);
    playSpawnEffectOnce();
    if (isDestroyed()) {
        // A destroyed Ovni shakes on until its shake falls below 0.4, then explodes.
        if (shake >= 0.4f)
            return true;
        checkDeath();
        return false;
    }
    // Retreat is considered only once shake has decayed to exactly 0, which the max in
    // updateLevitation reaches.
    if (shake == 0.0f && updateRetreat(dt))
        return false;
    updateAnimations(dt);
    aimTurret(dt);
    updateMainWeapon(dt, 0.0f);
    rollCriticalDamage();
    updateFlight(dt);
    updateHoverHeight(dt);
    return true;
}

void Ovni::updateLevitation(float dt)
{
    const OvniParams& def = *ovniParams_;
    levitationPhase_ += dt;
    if (levitationPhase_ > 360.0f)
        levitationPhase_ -= 360.0f;
    // Only y is animated; x and z of the body node are reset to 0 each tick.
    bodyNode_->setPosition(
        0, Ogre::Math::Cos(Ogre::Radian(def.Lev_Amplitude * levitationPhase_)) * def.Lev_Range + def.Lev_Offset, 0);
    // Shake falls by 1 a second and stops at 0.
    shake = std::max(shake - dt, 0.0f);
    wobbleA_ += 60.0f * dt;
    wobbleB_ += 50.0f * dt;
    if (wobbleA_ > 360.0f)
        wobbleA_ -= 360.0f;
    if (wobbleB_ > 360.0f)
        wobbleB_ -= 360.0f;
    // The orientation is reset before roll and pitch, so the wobble never accumulates. It swings
    // up to 20 and 22 degrees at shake 1 and is flat at shake 0.
    modelNode_->resetOrientation();
    modelNode_->roll(Ogre::Degree(Ogre::Math::Cos(Ogre::Radian(wobbleA_)) * shake * 20.0f), Ogre::Node::TS_LOCAL);
    modelNode_->pitch(Ogre::Degree(Ogre::Math::Cos(Ogre::Radian(wobbleB_)) * shake * 22.0f), Ogre::Node::TS_LOCAL);
}

void Ovni::updateAnimations(float dt)
{
    if (fireAnim_)
        fireAnim_->addTime(dt);
    if (hitAnim_)
        hitAnim_->addTime(dt);
    if (idleAnim_)
        idleAnim_->addTime(ovniParams_->IdleAnimSpd * dt);
    if (turnAnim_)
        turnAnim_->addTime(ovniParams_->TurnAnim_Tspd * dt);
}

void Ovni::aimTurret(float dt)
{
    // The aim node is a child of the turret node, so this axis is the aim direction relative to
    // the turret.
    const Ogre::Vector3 z = aimNode_->getOrientation().zAxis();
    const float s = ovniParams_->TurTurnSpeed;
    const float m = ovniParams_->TurnAnim_Mspd;
    // A step never turns past the aim: at low frame rates the full step of a fast turret would
    // swing it to the other side, and the swing would grow instead of settling.
    const float left = std::fabs(Ogre::Math::ATan2(z.x, z.z).valueDegrees());
    const auto yaw = [&](float degrees) {
        turretNode_->yaw(Ogre::Degree(std::clamp(degrees, -left, left)), Ogre::Node::TS_LOCAL);
    };
    const auto advance = [&](float t) {
        if (turnAnim_)
            turnAnim_->addTime(t);
    };
    // In front (z.z >= 0), the speed of both the turn and its animation scales down linearly
    // inside 0.1 of z.x = 0. For example, z.x 0.05 gives k 0.5, so half speed. Behind, the turret
    // turns at full speed and the turn animation does not advance.
    if (z.z >= 0.0f) {
        if (z.x > 0.0f && z.x < 0.1f) {
            const float k = remapLinear(0.1f, 0.0f, z.x, 1.0f, 0.0f);
            advance(k * m * dt);
            yaw(k * s * dt);
        } else if (z.x >= 0.1f) {
            advance(m * dt);
            yaw(s * dt);
        } else if (z.x < 0.0f && z.x > -0.1f) {
            const float k = remapLinear(-0.1f, 0.0f, z.x, 1.0f, 0.0f);
            advance(-(k * m * dt));
            yaw(-(k * s * dt));
        } else if (z.x <= -0.1f) {
            advance(-(m * dt));
            yaw(-(s * dt));
        }
    } else if (z.x > 0.0f) {
        yaw(s * dt);
    } else if (z.x < 0.0f) {
        yaw(-(s * dt));
    }
}

void Ovni::updateMainWeapon(float dt, float)
{
    if (!mainWeapon_)
        return;
    // A shot can leave only when the trigger is held and the cooldown is 0; the fire animation
    // restarts then.
    if (fireAnim_ && trigger_ && mainWeapon_->getCoolDown() == 0.0f)
        fireAnim_->setTimePosition(0.0f);
    if (hasTarget_)
        mainWeapon_->tick(dt, 0.0f, trigger_ != 0, true, static_cast<int32_t>(targetSlot_));
    else
        mainWeapon_->tick(dt, 0.0f, trigger_ != 0, false, 0);
}

void Ovni::updateFlight(float dt)
{
    // turnRate is in half-turns a second: a rate of 1 yaws 180 degrees a second.
    headingNode_->yaw(Ogre::Degree(turnRate * dt * 180.0f), Ogre::Node::TS_LOCAL);
    // Along the heading as the world sees it: the main node may be turned (the rules give each
    // new Ovni a random yaw), and the heading's own axes are relative to it.
    const float move = ovniParams_->MoveSpeed * speedFactor * dt;
    const Ogre::Vector3 from = mainNode_->getPosition();
    mainNode_->translate(headingNode_->_getDerivedOrientation() * Ogre::Vector3(0, 0, -move), Ogre::Node::TS_WORLD);
    // A stopped Ovni skips the border clamp and the actor check, but its position is still
    // reported.
    if (speedFactor != 0.0f) {
        clampToBorder();
        keepOffGroundActors(from);
    }
    reportMove();
}

// Departure: a heavy Ovni's move stops short of the vehicles' bodies, where it would otherwise
// pass into them.
void Ovni::keepOffGroundActors(const Ogre::Vector3& from)
{
    // Only a heavy Ovni is placed: a wisp's slot lists no body.
    const DamageEntry* own = damage_ ? damage_->getEntry(getDamageSlot()) : nullptr;
    // Stops unless the damage slot is this object's own and a body outline could be placed for it.
    if (!own || own->ownerId != objectId_ || !placeActorBody(*damage_, getDamageSlot(), actorSelf_))
        return;
    const Ogre::Vector3 moved = mainNode_->getPosition() - from;
    // Only a body reaching into the box round the Ovni's outline and its margin can come nearer.
    const float reach = actorSelf_.reach + kActorProbeMargin;
    // centre.y of the outline is used as the world z coordinate; the box spans low to high in y.
    const Ogre::Vector3 min(actorSelf_.centre.x - reach, actorSelf_.low, actorSelf_.centre.y - reach);
    const Ogre::Vector3 max(actorSelf_.centre.x + reach, actorSelf_.high, actorSelf_.centre.y + reach);
    const size_t near = placeActorBodiesNear(*damage_, min, max, objectId_, nearActors_);
    for (size_t i = 0; i < near; ++i) {
        const ActorBody& other = nearActors_[i];
        // Air bodies pass each other as before.
        if (!isGroundActorBody(*damage_, other.slot))
            continue;
        const float now = outlineGap(actorSelf_, other);
        // Example: a gap of 0.5 now against 1.2 before the move sends it back. A gap of 0.5 now
        // against 0.3 before keeps the move, because it is moving away.
        if (now < kActorProbeMargin && now < outlineGap(actorSelf_, other, -moved.x, -moved.z)) {
            mainNode_->setPosition(from);
            return;
        }
    }
}

void Ovni::reportMove()
{
    if (damage_)
        damage_->actorBodyMoved(getDamageSlot(), objectId_);
}

void Ovni::clampToBorder()
{
    if (!sceneContext_)
        return;
    const Ogre::Vector4 border = sceneContext_->getScaledBorder();
    const float margin = 4.0f;
    const float minX = border.x + margin, minZ = border.y + margin;
    const float maxX = border.z - margin, maxZ = border.w - margin;
    Ogre::Vector3 p = mainNode_->getPosition();
    // Inside the inset rectangle the node is left untouched.
    if (p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ)
        return;
    // Only x and z are clamped, 4 units inside each edge. For example, with border.x 0, an x of 2
    // becomes 4. y is kept.
    p.x = std::min(std::max(p.x, minX), maxX);
    p.z = std::min(std::max(p.z, minZ), maxZ);
    mainNode_->setPosition(p);
}

void Ovni::updateHoverHeight(float dt)
{
    if (!playData_)
        return;
    const float hover = playData_->ovniHoverHeight();
    const float climb = playData_->ovniHoverSpeed() * dt;
    Ogre::Vector3 hit;
    float closest = -1.0f;
    if (!raycastProjFloor(damage_, mainNode_->getPosition() + Ogre::Vector3(0, 10, 0), Ogre::Vector3::NEGATIVE_UNIT_Y,
                          closest, hit))
        return;
    // closest is measured from 10 units above the node, so h is the height over the floor.
    // Example: hover 20, climb 2. At h 15 it rises 2; at h 19, 19 + 2 passes 20, so it snaps to
    // exactly 20.
    const float h = closest - 10.0f;
    if (h < hover) {
        if (h + climb <= hover)
            mainNode_->translate(0, climb, 0, Ogre::Node::TS_PARENT);
        else
            mainNode_->setPosition(hit + Ogre::Vector3(0, hover, 0));
    } else if (h > hover) {
        if (h - climb >= hover)
            mainNode_->translate(0, -climb, 0, Ogre::Node::TS_PARENT);
        else
            mainNode_->setPosition(hit + Ogre::Vector3(0, hover, 0));
    }
    // Reached only when the ray hit, including when h already equals hover.
    reportMove();
}

bool Ovni::aimTurretAt(const Ogre::Vector3& worldPoint)
{
    // Steers the heading node, not the turret node, and always reports success.
    headingNode_->lookAt(worldPoint, Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
    return true;
}

// Local yaw of the heading relative to the main node; the next line gives its world yaw.
float Ovni::getTurretYaw() const { return headingNode_->getOrientation().getYaw().valueDegrees(); }
float Ovni::getTurretWorldYaw() const { return headingNode_->_getDerivedOrientation().getYaw().valueDegrees(); }
Ogre::Vector3 Ovni::getTurretFacing() const { return headingNode_->_getDerivedOrientation().zAxis(); }
// The derived orientation is already in world space, so both facings are the same.
Ogre::Vector3 Ovni::getTurretWorldFacing() const { return getTurretFacing(); }
