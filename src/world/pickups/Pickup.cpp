/*
 * Builds a pickup's scene nodes and entity, drops it onto the projectile floor, and then ages and
 * animates it each tick until it expires or an item-picking object with HP left comes within its
 * collect range. The root node holds the world position found by the floor ray, and the model node
 * below it takes the yaw and the levitation height, so the animation never undoes the floor drop.
 * isCollected stores the picker's id, and each subclass's apply reads it back through picker(), so
 * apply is only meaningful right after isCollected returned true, as update arranges.
 */
#include "world/pickups/Pickup.h"

#include "core/GamePlayData.h"
#include "definitions/PickupParams.h"
#include "definitions/goParams.h"
#include "world/collision/CollisionRays.h"
#include "world/collision/DamageRegistry.h"
#include "world/collision/TargetRegistry.h"
#include "world/objects/GameObject.h"
#include "world/objects/GameObjectData.h"

#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>

namespace {

// Height above the pickup from which the floor ray starts.
constexpr float kFloorRayLift = 10.0f;

}  // namespace

Pickup::Pickup(const PickupContext& context, PickupParams* definition, uint32_t pickupId,
               const Ogre::Vector3& position)
    : context_(context), definition_(definition), pickupId_(pickupId)
{
    Ogre::SceneNode* root = context_.scene->getRootSceneNode();
    // The model node is a child of the root, so the height animateIdle sets on it is measured from
    // the root's floor position.
    rootNode_ = root->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    modelNode_ = rootNode_->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    // Ogre needs entity names to be unique within the scene manager; a name clash throws like a
    // missing mesh and is caught below.
    const std::string name = "pickup" + Ogre::StringConverter::toString(pickupId_);
    try {
        entity_ = context_.scene->createEntity(name, definition_->meshName);
        modelNode_->attachObject(entity_);
    } catch (const Ogre::Exception& e) {
        Ogre::LogManager::getSingleton().logMessage("pickup: cannot create '" + name + "' from '" +
                                                    definition_->meshName + "': " + e.getDescription());
        // A null entity tells the destructor there is nothing to detach; the pickup still ticks
        // and can still be collected.
        entity_ = nullptr;
    }
    // The position must be set before dropToFloor, which casts its ray from the root's current
    // position.
    rootNode_->setPosition(position);
    dropToFloor();
}

Pickup::~Pickup()
{
    // Only an entity that was created is detached and destroyed; both nodes are destroyed either
    // way.
    if (entity_) {
        modelNode_->detachObject(entity_);
        context_.scene->destroyEntity(entity_);
    }
    modelNode_->removeAndDestroyAllChildren();
    context_.scene->destroySceneNode(modelNode_);
    rootNode_->removeAndDestroyAllChildren();
    context_.scene->destroySceneNode(rootNode_);
}

void Pickup::dropToFloor()
{
    Ogre::Vector3 hit;
    float distance = -1.0f;
    // The ray starts kFloorRayLift above the pickup, so a floor a little above it is still found.
    // For a pickup spawned at y=5 over a floor at y=2, the ray starts at 15, distance is 13, and
    // the translation is -(13-10) = -3, which puts it at y=2.
    if (raycastProjFloor(context_.damage, rootNode_->getPosition() + Ogre::Vector3(0, kFloorRayLift, 0),
                         Ogre::Vector3::NEGATIVE_UNIT_Y, distance, hit))
        rootNode_->translate(0, -(distance - kFloorRayLift), 0, Ogre::Node::TS_PARENT);
}

bool Pickup::update(float dt)
{
    // A TimeLive of zero or less means the pickup never expires, and its age is not counted.
    // Expiry is tested before collection, so a pickup touched on the tick its life runs out goes
    // without any effect. For example, with TimeLive 5, age 4.98 and dt 0.03, age becomes 5.01 and
    // update returns false.
    if (definition_->TimeLive > 0.0f) {
        age_ += dt;
        if (definition_->TimeLive <= age_)
            return false;
    }
    if (isCollected()) {
        // apply runs exactly once, because returning false makes the manager delete the pickup.
        apply();
        return false;
    }
    animateIdle(dt);
    return true;
}

// Uses the same test as update, so after update returns false the manager can tell expiry from
// collection: a collected pickup always has age below a positive TimeLive.
bool Pickup::hasExpired() const { return definition_->TimeLive > 0.0f && definition_->TimeLive <= age_; }

void Pickup::animateIdle(float dt)
{
    if (definition_->Rotate)
        modelNode_->yaw(Ogre::Degree(definition_->Rotate_Speed * dt), Ogre::Node::TS_LOCAL);
    if (definition_->Levitate) {
        // The phase grows by Lev_Amplitude per second and is wrapped by subtracting 360 once per
        // tick. The height is cos(phase * Lev_Range) + Lev_Offset, so it swings between
        // Lev_Offset-1 and Lev_Offset+1 around the root; at phase 0 it is Lev_Offset+1.
        levitationPhase_ += definition_->Lev_Amplitude * dt;
        if (levitationPhase_ > 360.0f)
            levitationPhase_ -= 360.0f;
        Ogre::Vector3 p = modelNode_->getPosition();
        p.y = Ogre::Math::Cos(levitationPhase_ * definition_->Lev_Range) + definition_->Lev_Offset;
        modelNode_->setPosition(p);
    }
}

bool Pickup::isCollected()
{
    // Without a target registry or an object lookup, nothing can collect the pickup, and it stays
    // until it expires.
    if (!context_.targets || !context_.objects)
        return false;
    const std::vector<TargetEntry>& entries = context_.targets->entries();
    uint32_t slot = 0;
    const bool found = context_.targets->findFirstNear(
        slot, rootNode_->getPosition(), definition_->ColectRange, [&](uint32_t i) {
            // The lookup returns null for an object that has left its slot, so a stale target
            // entry is skipped.
            GameObject* object = context_.objects(entries[i].ownerData->objectId);
            // A dead object (killed after its own update this tick, or the parked player whose
            // parts stay targetable) must not be repaired by what it drives over.
            return object && object->getParams() && object->getParams()->ItemPicker && object->getHP() > 0.0f;
        });
    // pickerId_ changes only on a hit, which is the only case in which update calls apply.
    if (found)
        pickerId_ = entries[slot].ownerData->objectId;
    return found;
}

// The picker is looked up by id when needed instead of being kept as a pointer, so an object
// removed in the meantime comes back as null.
GameObject* Pickup::picker() const { return context_.objects ? context_.objects(pickerId_) : nullptr; }

void HeathPickup::apply()
{
    // If the definition is not of the expected class, apply returns before touching the object or
    // the play data.
    auto* def = dynamic_cast<HealthPickupParams*>(definition_);
    GameObject* object = picker();
    if (!def)
        return;
    // The damage entry comes from the picker's damage slot. Without an entry there is no repair,
    // but the play data below is still told.
    DamageEntry* entry = object && context_.damage ? context_.damage->getEntry(object->getDamageSlot()) : nullptr;
    if (entry) {
        if (def->Function == 1) {
            const float hp = object->getData() ? static_cast<float>(object->getData()->hitPoints) : 0.0f;
            // With Perc set, Value is a fraction of the object's hitPoints: Value 0.25 with 400
            // hitPoints gives 100. heal then gets the damage left after the repair, so 150 damage
            // taken becomes 50. With no object data, hp is 0 and a percentage repair gives
            // nothing.
            const float amount = def->Perc ? def->Value * hp : def->Value;
            object->heal(entry->damageTaken - amount, def->OverHeal);
        } else if (def->Function == 2) {
            // Function 2 clears all damage. Any other Function value leaves the object untouched.
            entry->damageTaken = 0.0f;
        }
    }
    if (context_.playData) {
        // Only the sign of Value decides the flag: a negative value sets playerHit, a positive one
        // sets healed, and zero sets neither. The flags are set for whatever object picked the
        // item, whatever the Function is.
        if (def->Value < 0.0f)
            context_.playData->playerHit = 1;
        else if (def->Value > 0.0f)
            context_.playData->healed = 1;
    }
}

void GoEffPickup::apply()
{
    auto* def = dynamic_cast<GoEffPickupParams*>(definition_);
    GameObject* object = picker();
    // Both effects set flags in the object's data, so a picker without data gets nothing.
    if (!def || !object || !object->getData())
        return;
    if (def->TurboMode) {
        object->getData()->turbo = true;
        // Time is added to what is left: 3 s remaining plus an AddTurbo of 5 gives 8 s.
        object->setTurboTime(object->getTurboTime() + def->AddTurbo);
        if (context_.playData) {
            context_.playData->turboStartRequest = 1;
            context_.playData->turboPickup = 1;
        }
    }
    if (def->NoDamageMode) {
        object->getData()->noDamage = true;
        object->setNoDamageTime(object->getNoDamageTime() + def->AddNoDamage);
    }
}

void WeaponPickup::apply()
{
    auto* def = dynamic_cast<PickWeapParams*>(definition_);
    GameObject* object = picker();
    if (def && object)
        object->giveWeapon(def->getWeapName());
}
