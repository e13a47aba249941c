/*
 * Builds two cameras over one scene and moves them around a target object. The intro camera sits
 * on a base node and a camera node; the base takes the target's place and turn, and the camera
 * node is moved within that frame and aimed at the target. The follow camera sits at the end of a
 * base, arm and camera node chain; the base stays under the target while the arm keeps a fixed
 * height, offset and downward slant. The constructor shows the intro camera first, and updateView
 * hands the viewport to the follow camera once t is at most 1. The destructor removes the cameras,
 * then the nodes.
 */
#include "play/PlayCamera.h"

#include "core/Utilities.h"
#include "world/objects/GameObject.h"

#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

namespace {
// The new node sits at the parent's origin with no turn. The fixed yaw axis keeps later yaw and
// lookAt calls turning about world Y, so a rig never rolls.
Ogre::SceneNode* makeChild(Ogre::SceneNode* parent)
{
    Ogre::SceneNode* node = parent->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    node->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
    return node;
}

// The aspect is set only when the viewport has a positive height, so a zero height can never
// divide. Otherwise the camera keeps its default aspect.
Ogre::Camera* makeCamera(Ogre::SceneManager* scene, const char* name, float nearClip, Ogre::Viewport* viewport)
{
    // A new camera already faces -Z: it looks at (0, 0, -300) from its node.
    Ogre::Camera* cam = scene->createCamera(name);
    cam->setNearClipDistance(nearClip);
    if (viewport && viewport->getActualHeight() > 0)
        cam->setAspectRatio(static_cast<float>(viewport->getActualWidth()) /
                            static_cast<float>(viewport->getActualHeight()));
    return cam;
}
}  // namespace

// Without a scene manager nothing is built, and the destructor's own check then skips all
// teardown.
PlayCamera::PlayCamera(Ogre::RenderWindow* window_, Ogre::SceneManager* sceneManager_, SceneContext* sceneContext_,
                       Ogre::Viewport* viewport_)
    : window(window_), sceneManager(sceneManager_), sceneContext(sceneContext_), viewport(viewport_)
{
    if (!sceneManager)
        return;
    Ogre::SceneNode* root = sceneManager->getRootSceneNode();
    introCam = makeCamera(sceneManager, "ZV_cIntroCam", 1.0f, viewport);
    introBaseNode = makeChild(root);
    introCamNode = makeChild(introBaseNode);
    introCamNode->attachObject(introCam);

    followCam = makeCamera(sceneManager, "ZV_cPCMCam", 5.0f, viewport);
    followBaseNode = makeChild(root);
    followArmNode = makeChild(followBaseNode);
    // These are the arm's numbers at zoom 1; setZoom scales the height and the back offset
    // together.
    followArmNode->setPosition(2.0f, 150.0f, 100.0f);
    // Aims the arm forward and down along (0, -50, -30), so the camera below it sees the base from
    // above and behind.
    followArmNode->setDirection(Ogre::Vector3(0, -50, -30), Ogre::Node::TS_LOCAL, Ogre::Vector3::NEGATIVE_UNIT_Z);
    followCamNode = makeChild(followArmNode);
    followCamNode->attachObject(followCam);

    if (viewport)
        viewport->setCamera(introCam);
}

// Each camera is destroyed before the nodes that carried it, and each camera node before its
// parents.
PlayCamera::~PlayCamera()
{
    if (!sceneManager)
        return;
    if (introCam) {
        sceneManager->destroyCamera(introCam);
        introCam = nullptr;
    }
    destroyNode(introCamNode);
    destroyNode(introBaseNode);
    if (followCam) {
        sceneManager->destroyCamera(followCam);
        followCam = nullptr;
    }
    destroyNode(followCamNode);
    destroyNode(followArmNode);
    destroyNode(followBaseNode);
}

// Children are destroyed first, so no child outlives its parent. The pointer is then nulled, so a
// second call on the same field does nothing.
void PlayCamera::destroyNode(Ogre::SceneNode*& node)
{
    if (!node)
        return;
    node->removeAndDestroyAllChildren();
    sceneManager->destroySceneNode(node);
    node = nullptr;
}

void PlayCamera::setStyle(uint32_t newStyle)
{
    style = newStyle;
    update();
}

void PlayCamera::setZoom(float newZoom)
{
    // A zoom of 0 becomes 1 so the arm never folds onto the base. For example, zoom 2 puts the arm
    // at (2, 300, 200).
    zoom = newZoom == 0.0f ? 1.0f : newZoom;
    if (followArmNode)
        followArmNode->setPosition(2.0f, 150.0f * zoom, 100.0f * zoom);
}

void PlayCamera::update()
{
    // Only styles 1 and 2 follow the target; any other style leaves the base where it is.
    if ((style != 1 && style != 2) || !target || !target->getMainNode() || !followBaseNode)
        return;
    // No lag and no turning: the view keeps the arm's direction whatever the vehicle does.
    const Ogre::Vector3& p = target->getMainNode()->getPosition();
    // Y is held at 0, so the vehicle's height never moves the view; only the arm sets the height.
    followBaseNode->setPosition(p.x, 0.0f, p.z);
}

// The orientation is reset before the yaw so the turn is not added again every frame. For example,
// a target at yaw 30 gives a base at yaw -150, and the camera offsets below are then read in that
// frame.
void PlayCamera::placeIntroFrame()
{
    Ogre::SceneNode* node = target->getMainNode();
    const float yawDegrees = node->getOrientation().getYaw(true).valueDegrees();
    introBaseNode->setOrientation(Ogre::Quaternion::IDENTITY);
    introBaseNode->yaw(Ogre::Degree(yawDegrees - 180.0f), Ogre::Node::TS_LOCAL);
    introBaseNode->setPosition(node->getPosition());
}

void PlayCamera::lookAtTarget()
{
    // Uses -Z as the node's local direction, matching the way a new camera faces.
    introCamNode->lookAt(target->getMainNode()->getPosition(), Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
}

void PlayCamera::updateIntro()
{
    if (!target || !target->getMainNode() || !introCamNode)
        return;
    placeIntroFrame();
    introCamNode->setPosition(10.0f, 1.5f, -3.0f);
    lookAtTarget();
}

void PlayCamera::updateView(float t)
{
    if (followCamNode) {
        // Moves the follow camera node by r on both y and z. r is 0 at t ≤ 0.2 and -10 at t ≥ 1;
        // for example, t = 0.6 gives r = -5.
        const float r = remapClamped(0.2f, 1.0f, t, 0.0f, -10.0f);
        followCamNode->setPosition(0.0f, r, r);
    }
    if (target && target->getMainNode() && introCamNode) {
        placeIntroFrame();
        // A pass along z until t = 2, then a cut to a sideways sweep.
        if (t <= 2.0f)
            introCamNode->setPosition(remapClamped(1.0f, 2.0f, t, 2.0f, -2.0f), 2.5f, 7.0f);
        else
            introCamNode->setPosition(10.0f, 1.5f, remapClamped(2.0f, 3.0f, t, 3.0f, -3.0f));
        lookAtTarget();
    }
    // The viewport is switched only when it does not already show the follow camera, so the switch
    // happens once.
    if (t <= 1.0f && viewport && followCam && viewport->getCamera() != followCam)
        viewport->setCamera(followCam);
}
