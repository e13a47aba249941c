/*
 * Runs the shared flight and warhead stages of the advanced projectiles. update dispatches on the
 * record's state: normal flight goes to advance, the stage state ticks the warhead's napalm or
 * cluster stage, and the exploded state waits out the impact sound; a false return ends the
 * projectile. startNapalmStage and startClusterStage, which BasicBomb calls on a ground hit, set
 * the stage state, a blast count and a timer. Each stage tick counts the timer down and, at zero,
 * moves the hidden node to the next blast point, damages and detonates there, resets the timer to
 * blastInterval and decrements the count.
 */
#include "world/weapons/Adv_Projectile.h"

#include "core/Utilities.h"
#include "definitions/WarHeadParams.h"
#include "definitions/projParams.h"
#include "world/effects/FxPool.h"
#include "world/effects/VirtualReactor.h"

#include <OgreMath.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <limits>

namespace {

// A blast count from a float: nothing for a negative, NaN or sub-one value, saturating above.
uint32_t blastCount(float value)
{
    // The negated comparison also rejects NaN, which fails every comparison; e.g. 0.7 gives 0 and
    // 3.9 truncates to 3.
    if (!(value >= 1.0f))
        return 0;
    // The float literal rounds to 2^32, so anything at or above it would overflow the cast; such
    // values saturate instead.
    if (value >= 4294967295.0f)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

}  // namespace

Adv_Projectile::~Adv_Projectile()
{
    // Clearing the pointer after detaching keeps getReactor from returning a reactor this
    // projectile no longer holds.
    if (reactor_) {
        reactor_->detachToWorld();
        reactor_ = nullptr;
    }
}

void Adv_Projectile::makeReactor()
{
    const std::string& name = definition_->ReactorName;
    // A single space counts as no reactor, like an empty name; without an effect pool nothing is
    // spawned and reactor_ stays null.
    if (name.empty() || name == " " || !fx_)
        return;
    reactor_ = fx_->spawnReactor(node_, name);
    // spawnReactor may give null; the projectile then flies without a reactor.
    if (reactor_)
        reactor_->setState(2);
}

bool Adv_Projectile::runStage(float dt)
{
    switch (warhead_->getWarheadType()) {
    case NapalmWHParams::kTypeCode:
        return updateNapalmStage(dt);
    case SClusterWHParams::kTypeCode:
        return updateClusterStage(dt);
    default:
        return false;
    }
}

bool Adv_Projectile::update(float dt, bool& hitReport, int& projectileType)
{
    // Both outputs are set on every tick: hitReport is true only on the tick of a hit, and
    // projectileType always reports the definition's type.
    hitReport = false;
    projectileType = static_cast<int>(definition_->ProjectileType);
    switch (record_->state) {
    case ProjectileState_Stage:
        return runStage(dt);
    case ProjectileState_Exploded:
        return impactSoundRunning(dt);
    default:
        return advance(dt, hitReport);
    }
}

bool Adv_Projectile::advance(const float& dt, bool& hitReport)
{
    advanceDistance(dt);
    // The first look and the ray test run after the distance is advanced but before the move, so a
    // hit found this tick detonates at the current position, skips moveForward, and ends the
    // projectile with no warhead stage.
    if (firstLook(dt) || rayHitTest(dt)) {
        hideNode();
        stopLiveSound();
        hitReport = true;
        detonate();
        return false;
    }
    moveForward(dt);
    life_ -= dt;
    accelerate(dt);
    // Life counts down by dt; e.g. life 0.05 with dt 0.1 drops to -0.05 and the projectile ends on
    // that tick.
    return life_ >= 0.0f;
}

bool Adv_Projectile::groundTest(const float& dt, float& hitDistance)
{
    // No floor along the facing ray means no ground hit this tick.
    if (!floorRay(node_->getPosition(), facing(), groundPoint_, hitDistance))
        return false;
    const float reach = window(dt);
    // With a proximity fuse the node is not moved: it fires once the floor is within this tick's
    // reach plus the fuse distance, e.g. reach 20 and fuse 30 trigger at a floor 45 away.
    if (definition_->UseProximityFuse)
        return reach + definition_->ProxFuse_TGTDist > hitDistance;
    // Without a fuse, only a floor within reach counts, and the node snaps onto the floor point so
    // the blast sits on the ground.
    if (reach > hitDistance) {
        node_->setPosition(groundPoint_);
        return true;
    }
    return false;
}

bool Adv_Projectile::updateTrail(const float&) { return false; }

void Adv_Projectile::startNapalmStage()
{
    // The stage state routes later ticks to runStage; the first blast happens here at the impact
    // point and follows the warhead's friendly-fire setting.
    record_->state = ProjectileState_Stage;
    hideNode();
    stopLiveSound();
    areaDamage(node_->getPosition(), warhead_->FriendlyFire);
    detonate();

    const auto* napalm = dynamic_cast<const NapalmWHParams*>(warhead_);
    float spread = 0.0f;
    // A warhead that is not napalm keeps spread 0, so the stage gets no line blasts.
    if (napalm) {
        // The drop height is the launch height minus the impact height, fed to remapLinear over
        // 0..5000 with the two drop-height spreads.
        if (napalm->hasDropHeightInf)
            spread = remapLinear(0.0f, 5000.0f, launchPosition_.y - node_->getPosition().y, napalm->DH_Spread_At_0m,
                                 napalm->DH_Spread_At_5000m);
        if (napalm->hasInertiaSpread) {
            // Inertia scales a base spread (the drop-height value, or MaxDistanceSpread without
            // it) by the angle between the facing's z axis and world up, fed to remapLinear over
            // 0..90 degrees with 0.01 and 1.5; the clamp keeps ACos inside its domain when
            // rounding pushes y past ±1.
            const float base = napalm->hasDropHeightInf ? spread : napalm->MaxDistanceSpread;
            const float y = Ogre::Math::Clamp(node_->getOrientation().zAxis().y, -1.0f, 1.0f);
            const float angle = Ogre::Math::ACos(y).valueDegrees();
            spread = remapLinear(0.0f, 90.0f, angle, 0.01f, 1.5f) * base;
        }
    }

    // The walker faces level along the flight heading.
    Ogre::Vector3 target = node_->getPosition() - 10000.0f * node_->getOrientation().zAxis();
    target.y = node_->getPosition().y;
    // Resetting to identity before lookAt makes the new orientation come only from the level
    // target, so the stage's local forward moves run flat along the flight heading.
    node_->setOrientation(Ogre::Quaternion::IDENTITY);
    node_->lookAt(target, Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);

    // The impact point is the start of the blast line.
    lastPosition_ = node_->getPosition();
    // No blasts for a range of 0 or a negative spread.
    stageCount_ = warhead_->DamageRange > 0.0f ? blastCount(spread / warhead_->DamageRange) : 0;
    // The first line blast comes one blastInterval after the impact blast; e.g. spread 250 with
    // DamageRange 100 gives blastCount(2.5), which is 2 more blasts.
    stageTimer_ = warhead_->blastInterval;
}

bool Adv_Projectile::updateNapalmStage(const float& dt)
{
    // A count of 0 ends the projectile; a line cut short by falling ground ends this way on the
    // following tick.
    if (stageCount_ == 0)
        return false;
    stageTimer_ -= dt;
    // Leftover negative time is not carried over, because the timer is reset to blastInterval
    // after each blast.
    if (stageTimer_ > 0.0f)
        return true;

    const auto* napalm = dynamic_cast<const NapalmWHParams*>(warhead_);
    const float heightOffset = napalm ? napalm->MaxHeightOffset : 0.0f;
    // Each step goes DamageRange forward along the level heading, then up by MaxHeightOffset in
    // parent space, so the floor ray below starts above uneven ground.
    node_->translate(Ogre::Vector3(0, 0, -warhead_->DamageRange), Ogre::Node::TS_LOCAL);
    node_->translate(Ogre::Vector3(0, heightOffset, 0), Ogre::Node::TS_PARENT);

    float hitDistance = -1.0f;
    // A step is kept only if the floor lies less than twice the offset below the raised point, so
    // at most one offset below the last blast; e.g. offset 50 accepts a floor up to 100 down, and
    // offset 0 ends the line at once.
    if (!floorRay(node_->getPosition(), Ogre::Vector3::NEGATIVE_UNIT_Y, stagePoint_, hitDistance) ||
        !(2.0f * heightOffset > hitDistance)) {
        // The ground falls away: the line ends here.
        stageCount_ = 0;
        stageTimer_ = 0.0f;
        return true;
    }
    // Snapping to the floor point puts each blast on the ground, and the next step starts from it.
    node_->setPosition(stagePoint_);
    lastPosition_ = node_->getPosition();
    areaDamage(lastPosition_, warhead_->FriendlyFire);
    detonate();
    stageTimer_ = warhead_->blastInterval;
    --stageCount_;
    return true;
}

void Adv_Projectile::startClusterStage()
{
    // Unlike the napalm stage, the node keeps its flight orientation, which the planar spread
    // below uses as its local axes.
    record_->state = ProjectileState_Stage;
    hideNode();
    stopLiveSound();
    areaDamage(node_->getPosition(), warhead_->FriendlyFire);
    detonate();
    lastPosition_ = node_->getPosition();
    const auto* cluster = dynamic_cast<const SClusterWHParams*>(warhead_);
    // The count is drawn between MinSpreadBlasts and MaxSpreadBlasts, then truncated by
    // blastCount; a warhead without cluster parameters gets 0 blasts.
    stageCount_ = cluster ? blastCount(drawBetween(static_cast<float>(cluster->MinSpreadBlasts),
                                                   static_cast<float>(cluster->MaxSpreadBlasts)))
                          : 0;
    stageTimer_ = warhead_->blastInterval;
}

bool Adv_Projectile::updateClusterStage(const float& dt)
{
    if (stageCount_ == 0)
        return false;
    stageTimer_ -= dt;
    if (stageTimer_ > 0.0f)
        return true;

    const auto* cluster = dynamic_cast<const SClusterWHParams*>(warhead_);
    // Without cluster parameters the spread is 0, so every blast falls on the impact point.
    const float s = cluster ? cluster->SpreadDistance : 0.0f;
    // Drawn one by one, x first: the order of a constructor's arguments is the compiler's.
    const float x = drawBetween(-s, s);
    const float y = drawBetween(-s, s);
    // A planar spread offsets in the node's own x/y plane; otherwise it offsets along world axes,
    // with a z value drawn as well.
    if (cluster && cluster->LimitPlanarSpread)
        node_->translate(Ogre::Vector3(x, y, 0), Ogre::Node::TS_LOCAL);
    else
        node_->translate(Ogre::Vector3(x, y, drawBetween(-s, s)), Ogre::Node::TS_WORLD);
    // p is this blast's point; the node goes back to the centre so the floor ray can start from
    // there.
    const Ogre::Vector3 p = node_->getPosition();
    node_->setPosition(lastPosition_);

    // From 100 units behind the centre toward the blast point: a blast inside the ground lands on it.
    node_->translate(Ogre::Vector3(0, 0, 100), Ogre::Node::TS_LOCAL);
    const Ogre::Vector3 q = node_->getPosition();
    const float length = (p - q).length();
    float hitDistance = -1.0f;
    // If the ray from q meets the floor before reaching p, the blast lands on the floor point; a
    // miss leaves p in open air, where only AirExplosion warheads blast. Cluster blasts always
    // pass false for friendly fire.
    if (floorRay(q, (p - q).normalisedCopy(), stagePoint_, hitDistance)) {
        node_->setPosition(length > hitDistance ? stagePoint_ : p);
        areaDamage(node_->getPosition(), false);
        detonate();
    } else {
        node_->setPosition(p);
        if (cluster && cluster->AirExplosion) {
            areaDamage(p, false);
            detonate();
        }
    }
    // Going back to the centre keeps every offset relative to the impact point rather than to the
    // previous blast.
    node_->setPosition(lastPosition_);
    stageTimer_ = warhead_->blastInterval;
    --stageCount_;
    return true;
}
