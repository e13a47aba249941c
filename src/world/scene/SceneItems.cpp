/*
 * Wraps two engine calls that can throw, so a bad name costs only that one item: a failed entity
 * creation becomes a logged null, and a failed mesh load becomes false.
 */
#include "world/scene/SceneItems.h"

#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>

Ogre::Entity* createEntityOrNull(Ogre::SceneManager* scene, const std::string& entityName,
                                 const std::string& meshName, const std::string& who)
{
    try {
        return scene->createEntity(entityName, meshName);
    } catch (const Ogre::Exception& e) {
        // getSingletonPtr is null before the log manager exists; then the failure goes unlogged
        // but still yields null.
        if (auto* log = Ogre::LogManager::getSingletonPtr())
            log->logMessage(who + ": cannot create '" + entityName + "' from '" + meshName +
                            "'; it goes on without it: " + e.getDescription());
        return nullptr;
    }
}

bool meshAvailable(const std::string& meshName)
{
    if (meshName.empty())
        return false;
    try {
        return bool(Ogre::MeshManager::getSingleton().load(meshName, Ogre::RGN_AUTODETECT));
    } catch (const Ogre::Exception&) {
        return false;
    }
}
