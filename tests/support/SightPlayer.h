#pragma once
// A player who plays by sight, as a beginner does: each frame it picks the nearest living Ovni
// that shows in the window, puts the pointer on it, holds fire and drives toward it; with none in
// view it lets go of fire and heads for the middle of the square. Keys and the mouse are all it
// uses.
#include <OISKeyboard.h>
#include <OgreVector.h>

class GS_PlayOnly;
class GroundVehicle;
class Ovni;
namespace Ogre {
class Camera;
}

namespace testsupport {

class GameHarness;
struct HarnessOptions;

// A small window for minutes of play (the 4:3 shape of 800 x 600) that draws one frame in four:
// a sight player reads the world through the camera, not from pixels.
HarnessOptions sightPlayWindow(float frameTime);

class SightPlayer {
public:
    // It drives on toward a target farther than `targetNear`, and toward the middle while that is
    // farther than `homeNear`.
    SightPlayer(GameHarness& game, GS_PlayOnly* play, float frameTime, float targetNear, float homeNear);

    // Input for the next frame, from what the window shows.
    void decide();
    // Every key and the fire button up.
    void letGo();

    // Where `point` shows in the window of `camera`; false when it does not.
    bool pointInView(Ogre::Camera* camera, const Ogre::Vector3& point, Ogre::Vector2& where) const;

private:
    const Ovni* nearestInView(const Ogre::Vector3& at, Ogre::Vector2& pointer) const;
    void steer(const GroundVehicle& tank, const Ogre::Vector3& goal, float near);
    void key(OIS::KeyCode code, bool down);
    void drive(bool forward, bool back, bool left, bool right);
    void trigger(bool down);

    GameHarness& game_;
    GS_PlayOnly* play_;
    float dt_;
    float targetNear_, homeNear_;
    bool firing_ = false;
    float stuck_ = 0.0f, backing_ = 0.0f;
};

}  // namespace testsupport
