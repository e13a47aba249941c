#pragma once
// A player who plays by sight, as a beginner does: each frame it picks the nearest living enemy
// that shows in the window (a saucer, a vehicle, an aircraft), puts the pointer on it and holds
// fire, the secondary button too while its bought or picked-up weapon has rounds. It drives
// toward that enemy; with none in view it lets go of fire and heads for the middle of the square
// (in a race, toward where the briefing says the goal lies). A marked ring on the ground that shows in the window is
// a beacon: it drives into it and holds there, shooting at what it sees. Keys and the mouse are
// all it uses.
#include <OISKeyboard.h>
#include <OgreVector.h>

#include <functional>

class GS_PlayOnly;
class GameObject;
class GroundVehicle;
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

    // A race: it drives toward `point` (where the briefing says the goal lies) whatever shows,
    // shooting at what it sees on the way, instead of chasing it.
    void raceTo(const Ogre::Vector3& point)
    {
        home_ = point;
        racing_ = true;
    }

    // Only enemies this admits are targets (where: the pointer's place on it); all are without one.
    using TargetFilter = std::function<bool(const GameObject& enemy, const Ogre::Vector2& where)>;
    void setTargetFilter(TargetFilter filter) { filter_ = std::move(filter); }

    // Input for the next frame, from what the window shows.
    void decide();
    // Every key and both buttons up.
    void letGo();

    // Where `point` shows in the window of `camera`; false when it does not.
    bool pointInView(Ogre::Camera* camera, const Ogre::Vector3& point, Ogre::Vector2& where) const;

private:
    const GameObject* nearestEnemyInView(const Ogre::Vector3& at, Ogre::Vector2& pointer) const;
    // A ring marked on the ground that shows in the window (its centre or any point of its rim);
    // false when none does.
    bool beaconInView(Ogre::Vector3& centre, float& radius) const;
    bool hasSecondaryRounds(const GroundVehicle& tank) const;
    void steer(const GroundVehicle& tank, const Ogre::Vector3& goal, float near);
    void key(OIS::KeyCode code, bool down);
    void drive(bool forward, bool back, bool left, bool right);
    void trigger(bool main, bool secondary);

    GameHarness& game_;
    GS_PlayOnly* play_;
    float dt_;
    float targetNear_, homeNear_;
    Ogre::Vector3 home_ = Ogre::Vector3::ZERO;
    bool racing_ = false;
    TargetFilter filter_;
    bool firing_ = false, firingSecondary_ = false;
    float stuck_ = 0.0f, backing_ = 0.0f, detour_ = 0.0f;
    Ogre::Vector3 stuckFrom_ = Ogre::Vector3::ZERO;
};

}  // namespace testsupport
