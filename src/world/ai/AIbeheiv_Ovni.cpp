/*
 * Drives AI kind 5, which serves Ovni and other air objects. update freezes an Ovni while it is
 * shaken, advances the record's timers and mood, runs a wait-turn-fly wander cycle for Ovni whose
 * MoveType is 1, and then dispatches on the record's state. The fight cycle runs from state 0
 * through think to approach in state 2, which finds a target, rests, and locks on until lock and
 * gun alignment both hold. Attack in state 1 then fires once and rests in state 15, and the rest
 * length comes from restTime.
 */
#include "world/ai/AIbeheiv_Ovni.h"

#include "core/Utilities.h"
#include "definitions/DificultyData.h"
#include "definitions/OvniParams.h"
#include "world/ai/AIdata.h"
#include "world/collision/TargetRegistry.h"
#include "world/objects/GameObject.h"
#include "world/objects/GameObjectData.h"
#include "world/objects/Ovni.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>

namespace {

// A negative slot wraps to a large unsigned index.
uint32_t slotIndex(int32_t slot) { return static_cast<uint32_t>(slot); }

// The gun points straight ahead of the turret: the aim node's own z axis (it looks along -Z)
// has next to no sideways part. An air object's gun sits on the aim node itself.
bool gunOnTarget(const GameObject* obj)
{
    // Non-Ovni objects count as always aligned.
    if (!dynamic_cast<const Ovni*>(obj))
        return true;
    const Ogre::Vector3 z = obj->getAimNode()->getOrientation().zAxis();
    // |z.x| < 0.02 allows roughly 1.15 degrees of yaw: at 1 degree, z.x is about 0.0175 and
    // passes; at 2 degrees it is about 0.035 and fails. The check z.z > 0 excludes the mirrored
    // heading.
    return std::fabs(z.x) < 0.02f && z.z > 0.0f;
}

}  // namespace

AIbeheiv_Ovni::AIbeheiv_Ovni(DificultyData* difficulty, DamageRegistry* damage, TargetRegistry* targets,
                             RandomGenerator* rng)
    : AIbeheiv_AirObj(difficulty, damage, targets, rng)
{
    kind_ = 5;
}

void AIbeheiv_Ovni::update(float dt, GameObject* obj, AIdata* rec)
{
    Ovni* ovni = dynamic_cast<Ovni*>(obj);
    const OvniParams* params = ovni ? ovni->getOvniParams() : nullptr;
    // Shaken (just hit, or just arrived): hold still and give up the move under way.
    if (ovni && ovni->shake > 0.0f) {
        ovni->speedFactor = 0.0f;
        rec->moveTimer = 0.0f;
        rec->legStarted = 0;
        return;
    }
    updateRecordTimers(dt, rec);
    if (ovni) {
        // Both requests are zeroed every tick, so a move lasts only while the leg below keeps
        // setting speedFactor.
        ovni->speedFactor = 0.0f;
        ovni->turnRate = 0.0f;
        if (params && params->MoveType == 1) {
            rec->moveTimer += dt;
            if (rec->legStarted) {
                // The leg's last tick still flies, because speedFactor is set after the leg ends.
                // For example, with MoveInterval 3 and MoveDuration 2, the Ovni waits about 3 s,
                // turns, flies about 2 s, and repeats.
                if (rec->moveTimer > params->MoveDuration) {
                    rec->legStarted = 0;
                    rec->moveTimer = 0.0f;
                }
                ovni->speedFactor = 1.0f;
            } else if (rec->moveTimer > params->MoveInterval) {
                // A random yaw of up to 1000 degrees, more than two full turns, so any heading can
                // come out.
                ovni->getTurretNode()->yaw(Ogre::Degree(drawUnit() * 1000.0f));
                rec->moveTimer = 0.0f;
                rec->legStarted = 1;
            }
        }
        if (!params || !params->HasTurret)
            return;  // an Ovni without a turret never fights
    }
    // State 0 and any unlisted state fall through to think, which sets state 2, so a rest always
    // leads back to approach.
    switch (rec->state) {
    case 1:
    case 22:
        attack(dt, obj, rec);
        break;
    case 2:
        approach(dt, obj, rec);
        break;
    case 15:
        // The trigger set by attack is released on the very next tick, so each shot holds the
        // trigger for one tick only.
        obj->setTrigger(false);
        if (rec->restTime <= 0.0f)
            rec->state = 0;
        break;
    default:
        think(dt, obj, rec);
        break;
    }
}

void AIbeheiv_Ovni::updateRecordTimers(float dt, AIdata* rec)
{
    rec->age += dt;
    // All three clocks stop at zero instead of going negative.
    rec->restTime = std::max(rec->restTime - dt, 0.0f);
    rec->retreatTime = std::max(rec->retreatTime - dt, 0.0f);
    rec->evadeTime = std::max(rec->evadeTime - dt, 0.0f);

    // Mood: the level runs down per tick (faster while excited); the end of an excitement starts
    // a calming whose level depends on how often the record has been excited.
    float level = rec->personality(10);
    if (rec->calming) {
        level += dt;
        if (level > 0.0f) {
            level = 0.0f;
            rec->calming = 0;
        }
    } else {
        // The drop is per tick, not per second; an excited level of 10 reaches zero after 100
        // ticks.
        level -= rec->excited ? 0.1f : 0.01f;
        if (level < 0.0f) {
            level = 0.0f;
            if (rec->excited) {
                rec->excited = 0;
                rec->calming = 1;
                // Calmer after repeated excitement: exciteCount 0 gives 8, 5 gives 5, 10 gives 2,
                // and any count above 10 also gives 2. A draw then shifts the value by 2·draw−1.
                level = rec->exciteCount <= 10 ? remapLinear(0.0f, 10.0f, static_cast<float>(rec->exciteCount), 8.0f, 2.0f)
                                               : 2.0f;
                level += 2.0f * rec->draw() - 1.0f;
            }
        }
    }
    rec->setPersonality(10, level);

    if (rec->warned) {
        // While warned, personality 3 sinks by 0.02 per second, down to no less than −1.
        rec->setPersonality(3, std::max(rec->personality(3) - dt * 0.02f, -1.0f));
        rec->warnedTime += dt;
    } else {
        rec->warnedTime = 0.0f;
    }

    if (rec->pursuing) {
        rec->pursueTime += dt;
        rec->pursueLeft = std::max(rec->pursueLeft - dt, 0.0f);
    } else {
        rec->pursueLeft = 0.0f;
    }
}

float AIbeheiv_Ovni::restTime(const AIdata* rec)
{
    // Excitement lengthens the personality term by 25 percent, and calming shortens it by 20
    // percent.
    const float mood = rec->excited ? 1.25f : rec->calming ? 0.8f : 1.0f;
    const float a = 30.0f * rec->personality(20) * rec->personality(9) + rec->personality(5) * mood;
    const DificultyData none;
    // Without difficulty data, a default-constructed DificultyData supplies the scales.
    const DificultyData& d = difficulty_ ? *difficulty_ : none;
    const float x = a * (d.aiOvRestScale + 0.1f);
    const float high = d.aiOvRestFireHadd + d.aiOvRestFireH * drawUnit();
    const float low = d.aiOvRestFireLadd + d.aiOvRestFireL * drawUnit();
    // x is mapped linearly from 0..255 onto low..high without clamping; x = 127.5 gives the
    // midpoint of low and high.
    return remapLinear(0.0f, 255.0f, x, low, high);
}

void AIbeheiv_Ovni::attack(float, GameObject* obj, AIdata* rec)
{
    // The target is lost either by leaving weapon range or by its slot no longer belonging to an
    // enemy.
    if (!holdsTarget(obj, rec, Search::Enemy)) {
        dropTarget(obj);
        rec->state = 0;
        return;
    }
    const uint32_t slot = slotIndex(rec->targetSlot);
    targets_->setTargeted(slot);
    obj->aimMainWeaponAt(targets_->getAimPoint(slot));
    if (obj->isMainWeaponReady()) {
        obj->setTrigger(true);
        rec->restTime = restTime(rec);
        rec->state = 15;
    } else {
        obj->setTrigger(false);
    }
}

void AIbeheiv_Ovni::approach(float dt, GameObject* obj, AIdata* rec)
{
    if (!rec->hasTarget) {
        uint32_t slot = 0;
        const uint32_t self = obj->getData()->targetSlot;
        if (!targets_->findEnemyInRange(slot, &self, static_cast<int32_t>(obj->getData()->team),
                                        obj->getWorldPosition(), weaponRange(obj), rec->excludeSlot != 0,
                                        slotIndex(rec->excludedSlot)))
            return;
        // Finding a target costs a short rest, a tenth of restTime, before locking begins, and
        // lockTime restarts from zero.
        rec->restTime = restTime(rec) * 0.1f;
        rec->state = 15;
        rec->hasTarget = 1;
        rec->targetSlot = static_cast<int32_t>(slot);
        rec->lockTime = 0.0f;
        return;
    }
    if (!holdsTarget(obj, rec, Search::Enemy)) {
        // A lost target gives a fifth of restTime; hasTarget is cleared so the next approach
        // searches again.
        rec->restTime = restTime(rec) * 0.2f;
        rec->state = 15;
        obj->setTrigger(false);
        rec->hasTarget = 0;
        return;
    }
    const uint32_t slot = slotIndex(rec->targetSlot);
    obj->aimMainWeaponAt(targets_->getAimPoint(slot));
    // Lock builds per second at the stealth-dependent rate, so a stealthier target takes longer.
    rec->lockTime += lockRate(obj, slot) * dt;
    targets_->setTargeted(slot);
    if (lockComplete(obj, rec) && gunOnTarget(obj)) {
        // Both lock and gun alignment must hold on the same tick; until then the target stays
        // marked and aimed.
        obj->setTarget(true, slot);
        rec->state = 1;
    }
}
