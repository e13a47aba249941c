/*
 * Shows a ground area as a mesh with its own copy of a material, and counts each frame what stands
 * inside it. The constructor makes the entity and its node, then clones the material under a name
 * made from the number. placeAt and applyScale move and size the area. update counts the player or
 * the registry's targets that lie within radius of the centre on the ground, reports changes of
 * the count to the play data and recolours the material. The destructor destroys the node's
 * objects, the node, the scroll controller and the clone.
 */
#include "play/AreaTrigger.h"

#include "core/GamePlayData.h"
#include "core/SceneContext.h"
#include "definitions/OvniParams.h"
#include "world/collision/TargetRegistry.h"

#include <OgreControllerManager.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgrePredefinedControllers.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>

namespace {
const char* const kMeshName = "ZV_TriggerArea.mesh";
const char* const kMaterialName = "ZV_TriggerAreaM";
const char* const kScrollUnit = "tgteff";
}  // namespace

AreaTrigger::AreaTrigger(GamePlayData* gamePlayData_, Ogre::SceneManager* sceneManager_, RandomGenerator* random_,
                         DamageRegistry* damageRegistry_, TargetRegistry* targetRegistry_,
                         audio::SoundManager* soundManager_, FxPool* fxPool_, SceneContext* sceneContext_,
                         uint32_t number_)
    : gamePlayData(gamePlayData_), sceneManager(sceneManager_), damageRegistry(damageRegistry_),
      targetRegistry(targetRegistry_), fxPool(fxPool_), soundManager(soundManager_), sceneContext(sceneContext_),
      random(random_), number(number_)
{
    // Without a scene manager no entity, node or material is made; the getters then fall back to
    // the stored position and scale fields.
    if (!sceneManager)
        return;
    // createEntity must run first, because setupMaterial sets the cloned material on the entity it
    // makes.
    createEntity();
    setupMaterial();
}

AreaTrigger::~AreaTrigger()
{
    if (node) {
        // Objects are detached from index 0 until none remain, and each is destroyed; the entity
        // is one of them, so it is only forgotten afterwards.
        while (node->numAttachedObjects() > 0) {
            Ogre::MovableObject* object = node->detachObject(static_cast<unsigned short>(0));
            sceneManager->destroyMovableObject(object);
        }
        sceneManager->destroySceneNode(node);
        node = nullptr;
        entity = nullptr;
    }
    if (scroller) {
        Ogre::ControllerManager::getSingleton().destroyController(scroller);
        scroller = nullptr;
    }
    if (material) {
        Ogre::MaterialManager::getSingleton().remove(material);
        material.reset();
    }
}

void AreaTrigger::createEntity()
{
    entity = sceneManager->createEntity(entityName(number), kMeshName);
    node = sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    node->attachObject(entity);
    // The new node sits at the origin, so the centre starts at (0, 0, 0) until placeAt moves it.
    centre = Ogre::Vector3(node->getPosition().x, 0.0f, node->getPosition().z);
}

void AreaTrigger::setupMaterial()
{
    Ogre::MaterialPtr base = Ogre::MaterialManager::getSingleton().getByName(kMaterialName);
    // With no base material, the entity keeps the mesh's own material, material stays empty and no
    // scroller is made.
    if (!base) {
        Ogre::LogManager::getSingleton().logMessage(std::string("Area trigger: material ") + kMaterialName +
                                                    " is missing");
        return;
    }
    materialName = materialNameOf(number);
    material = base->clone(materialName);
    entity->setMaterial(material);
    Ogre::Technique* technique = material->getTechnique(0);
    Ogre::Pass* pass = technique ? technique->getPass(0) : nullptr;
    if (!pass)
        return;
    pass->setDiffuse(0.5f, 0.5f, 0.0f, 0.5f);
    pass->setAmbient(0.5f, 0.5f, 0.0f);
    Ogre::TextureUnitState* unit = pass->getTextureUnitState(kScrollUnit);
    if (!unit)
        return;
    // The scroll cycles once per sequence time; occupied areas scroll faster.
    Ogre::ControllerManager& controllers = Ogre::ControllerManager::getSingleton();
    // The function is kept so that setStateColour can change its sequence time later; frame time
    // drives it, and it moves the named texture unit's coordinates.
    scrollFunction = std::make_shared<Ogre::AnimationControllerFunction>(1.0f);
    scroller = controllers.createController(controllers.getFrameTimeSource(),
                                            std::make_shared<Ogre::TexCoordModifierControllerValue>(unit, true),
                                            scrollFunction);
    static_cast<Ogre::AnimationControllerFunction*>(scrollFunction.get())->setSequenceTime(0.05f);
    scroller->setEnabled(true);
}

void AreaTrigger::applyScale(float s)
{
    scale = s;
    if (node)
        node->setScale(s, s, s);
    // The radius is multiplied, not set, so it scales from its value before this call: radius 2
    // with s = 3 gives 6.
    radius *= s;
}

void AreaTrigger::placeAt(const Ogre::Vector3& p)
{
    position = p;
    if (node)
        node->setPosition(p);
    // The position is read back through getPosition, so the node's position is used whenever there
    // is a node.
    const Ogre::Vector3 at = getPosition();
    centre = Ogre::Vector3(at.x, 0.0f, at.z);
}

Ogre::Vector3 AreaTrigger::getPosition() const { return node ? node->getPosition() : position; }

float AreaTrigger::getScale() const { return node ? node->getScale().x : scale; }

bool AreaTrigger::contains(const Ogre::Vector3& position)
{
    // Heights are dropped, so both points lie at y = 0 and the test is a circle on the ground;
    // probe keeps the last point tested.
    probe = Ogre::Vector3(position.x, 0.0f, position.z);
    return probe.squaredDistance(centre) <= radius * radius;
}

bool AreaTrigger::update(float dt)
{
    uint32_t count = 0;
    // Type 1 counts only the player, type 2 only in-use targets whose definition is an OvniParams,
    // and any other type counts every in-use target.
    if (type == 1) {
        Ogre::SceneNode* playerNode = sceneContext ? sceneContext->playerNode : nullptr;
        if (playerNode && contains(playerNode->_getDerivedPosition()))
            count = 1;
    } else if (targetRegistry) {
        const uint32_t slots = targetRegistry->getNumEntries();
        for (uint32_t slot = 0; slot < slots; ++slot) {
            if (!targetRegistry->inUse(slot))
                continue;
            if (type == 2 && !dynamic_cast<const OvniParams*>(targetRegistry->entries()[slot].definition))
                continue;
            if (contains(targetRegistry->getPosition(slot)))
                ++count;
        }
    }
    countInside = count;
    setStateColour(count > 0);
    if (gamePlayData) {
        // Only the change is reported: a count going from 2 to 3 gives onAreaEnter with 1, and
        // from 3 to 1 gives onAreaLeave with 2; onAreaInside gets the whole count and dt in each
        // frame the count is above zero.
        if (count > countBefore)
            gamePlayData->onAreaEnter(number, count - countBefore);
        else if (count < countBefore)
            gamePlayData->onAreaLeave(number, countBefore - count);
        if (count > 0)
            gamePlayData->onAreaInside(number, count, dt);
    }
    countBefore = count;
    return false;
}

void AreaTrigger::setStateColour(bool occupiedNow)
{
    // Only a change of occupancy touches the material, so the call made every frame does nothing
    // while the state stays the same.
    if (occupied == (occupiedNow ? 1 : 0))
        return;
    occupied = occupiedNow ? 1 : 0;
    Ogre::ColourValue colour;
    if (type == 1)
        colour = occupiedNow ? Ogre::ColourValue(0.0f, 0.0f, 1.0f, 1.0f) : Ogre::ColourValue(0.0f, 0.5f, 0.5f, 0.5f);
    else if (type == 2)
        colour = occupiedNow ? Ogre::ColourValue(1.0f, 0.0f, 0.0f, 1.0f) : Ogre::ColourValue(0.5f, 0.5f, 0.0f, 0.5f);
    else
        colour = occupiedNow ? Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f) : Ogre::ColourValue(0.0f, 0.5f, 0.0f, 0.5f);
    Ogre::Technique* technique = material ? material->getTechnique(0) : nullptr;
    if (Ogre::Pass* pass = technique ? technique->getPass(0) : nullptr) {
        pass->setDiffuse(colour);
        pass->setAmbient(colour);
    }
    // The scroll's sequence time is 0.1 while the area is occupied and 0.05 while it is empty.
    if (scrollFunction)
        static_cast<Ogre::AnimationControllerFunction*>(scrollFunction.get())
            ->setSequenceTime(occupiedNow ? 0.1f : 0.05f);
}
