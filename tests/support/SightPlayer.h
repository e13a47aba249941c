#pragma once
// Two players who play by sight, keys and the mouse all they use:
// - SightPlayer, the player of most whole-game tests: each frame it reads the world through the
//   play camera (what the camera's view holds, where its tank stands and which way it faces) and
//   acts on it at once.
// - BeginnerPlayer, the player of beginner_tries_bench and of the whole-campaign test: it plays
//   as a person new to the game does, from the drawn picture alone.
// Both pick the nearest living enemy that shows in the window (a saucer, a vehicle, an aircraft),
// put the pointer on it and hold fire, the secondary button too while its bought or picked-up
// weapon has rounds. They drive toward that enemy; with none in view they let go of fire and drive
// on (in a race, the way the briefing points). A marked ring on the ground that shows in the
// window is a beacon: they drive into it and hold there, shooting at what they see.
#include <OISKeyboard.h>
#include <OgreVector.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

class GS_PlayOnly;
class GameObject;
class GroundVehicle;
namespace Ogre {
class Camera;
class Entity;
class Mesh;
}

namespace testsupport {

class GameHarness;
struct HarnessOptions;

// A small window for minutes of play (the 4:3 shape of 800 x 600) that draws one frame in four:
// a SightPlayer reads the world through the camera, not from pixels.
HarnessOptions sightPlayWindow(float frameTime);

// A beginner's hands, seeded so that a play can be repeated: a decision at most `decisionsPerSecond`
// times a second (between decisions the keys, the buttons and the pointer stay as they are), taken on
// the view of `reaction` seconds before, and a pointer put anywhere on the part of the target that
// shows in the window. It sees fifteen pictures a second of play at any frame rate (the window
// draws one frame in four at 60 frames a second, each frame at 15, while it plays).
struct BeginnerHands {
    uint32_t seed = 1;
    float decisionsPerSecond = 8.0f;
    float reaction = 0.25f;
};

// What both players share: the keys, the buttons and the pointer, the race's way, the targets
// admitted, and backing off when stuck.
class SightPlayerBase {
public:
    virtual ~SightPlayerBase() = default;
    SightPlayerBase(const SightPlayerBase&) = delete;
    SightPlayerBase& operator=(const SightPlayerBase&) = delete;

    // A race: it drives the way the briefing points, as the window shows it (x right, y down;
    // up and to the right is (1, -1)), whatever shows, shooting at what it sees on the way
    // instead of chasing it, until the goal's ring shows.
    void raceToward(const Ogre::Vector2& inWindow)
    {
        raceWay_ = inWindow.normalisedCopy();
        racing_ = true;
    }

    // Only enemies this admits are targets (where: the pointer's place on it); all are without one.
    using TargetFilter = std::function<bool(const GameObject& enemy, const Ogre::Vector2& where)>;
    void setTargetFilter(TargetFilter filter) { filter_ = std::move(filter); }

    // Input for the next frame, from what the window shows.
    virtual void decide() = 0;
    // Every key and both buttons up.
    void letGo();

    // Where `point` shows in the window of `camera`; false when it does not.
    bool pointInView(Ogre::Camera* camera, const Ogre::Vector3& point, Ogre::Vector2& where) const;

protected:
    SightPlayerBase(GameHarness& game, GS_PlayOnly* play, float frameTime, float targetNear);

    // What either player sees of its tank and its target at one moment.
    struct Sight {
        bool alive = false;  // the player's tank is there and whole
        bool secondaryRounds = false;
        bool target = false;
        Ogre::Vector2 pointer = Ogre::Vector2::ZERO;  // the middle of the target's body in the window
        Ogre::Vector2 reach = Ogre::Vector2::ZERO;    // half the width and height of its body there
        bool beacon = false;
    };

    Ogre::Camera* camera() const;
    int windowWidth() const;
    int windowHeight() const;
    // Its tank, when there and whole: `sight` told so and whether its secondary weapon has rounds.
    GroundVehicle* lookAtTank(Sight& sight) const;
    // The pointer on the target and the triggers held while there is one; false (all let go) when
    // the tank is down.
    bool aimAndFire(const Sight& sight, const Ogre::Vector2& pointer);
    // Backing off or the straight run after it, while one is under way.
    bool unsticking(float elapsed);
    void key(OIS::KeyCode code, bool down);
    void drive(bool forward, bool back, bool left, bool right);
    void trigger(bool main, bool secondary);

    GameHarness& game_;
    GS_PlayOnly* play_;
    float dt_;
    float targetNear_;
    bool racing_ = false;
    Ogre::Vector2 raceWay_ = Ogre::Vector2::ZERO;
    TargetFilter filter_;
    float stuck_ = 0.0f, backing_ = 0.0f;

private:
    bool firing_ = false, firingSecondary_ = false;
    float detour_ = 0.0f;
};

// The player of most whole-game tests: it reads the world through the play camera each frame and
// acts at once. An enemy shows when its middle lies in the camera's view, a beacon when the
// ring's middle or a point of its rim does; it steers by where its tank stands and faces, toward
// the middle of the square when nothing shows.
class SightPlayer final : public SightPlayerBase {
public:
    // It drives on toward a target farther than `targetNear`, and toward the middle while that is
    // farther than `homeNear`.
    SightPlayer(GameHarness& game, GS_PlayOnly* play, float frameTime, float targetNear, float homeNear);

    // It backs away from a target nearer than `distance` to its middle (a tank under a big
    // saucer's rim fires from inside its hull, where its rounds hit nothing); 0, the default, never.
    void keepOffTargetsBy(float distance) { standOff_ = distance; }

    void decide() override;

private:
    // What the camera shows at one moment: the player's tank, the nearest enemy in view and a
    // beacon's ring.
    struct View : Sight {
        Ogre::Vector3 at = Ogre::Vector3::ZERO, heading = Ogre::Vector3::NEGATIVE_UNIT_Z;
        float speed = 0.0f;
        Ogre::Vector3 targetAt = Ogre::Vector3::ZERO;  // where the target stands, to drive toward
        Ogre::Vector3 beaconCentre = Ogre::Vector3::ZERO;
        float beaconRadius = 0.0f;
    };

    View look() const;
    void act(const View& view, float elapsed);
    const GameObject* nearestEnemyInView(const View& view, Ogre::Vector2& pointer) const;
    // Half the width and height of the part of the window that `o`'s body covers.
    Ogre::Vector2 reachInView(Ogre::Camera* camera, const GameObject& o) const;
    // A ring marked on the ground in the camera's view (its centre or any point of its rim);
    // false when none is.
    bool beaconInView(Ogre::Vector3& centre, float& radius) const;
    void steer(const View& view, const Ogre::Vector3& goal, float near, float elapsed);
    void backAwayFrom(const View& view, const Ogre::Vector3& from);

    float homeNear_;
    Ogre::Vector3 home_ = Ogre::Vector3::ZERO;
    float standOff_ = 0.0f;
    Ogre::Vector3 stuckFrom_ = Ogre::Vector3::ZERO;
};

// The player of beginner_tries_bench and of the whole-campaign test, with a beginner's hands: it
// decides a few times a second, on what it saw a moment before, and its pointer lands anywhere on
// the part of the target that shows. It sees an enemy, or a beacon's ring, only where it shows in
// the drawn picture: what a house, a prop or the ground hides is not seen, whatever the camera's
// view holds. It drives by the window alone, never by where its tank stands or faces: it tells
// which way it faces from the way the ground slid past and the turns it has held since; it drives
// into a beacon's ring where it shows, turns away from the arena's orange fence when that shows
// near, turns toward a saucer that shows farther off than its approach distance from the saucer's
// edge (nearer, it brakes to a stand and shoots), and otherwise drives on. While it plays the
// window draws fifteen pictures a second of play; as often as before once it is gone.
class BeginnerPlayer final : public SightPlayerBase {
public:
    // It drives on toward a target that shows farther than `targetNear` units from its tank.
    BeginnerPlayer(GameHarness& game, GS_PlayOnly* play, float frameTime, float targetNear,
                   const BeginnerHands& hands = {});
    ~BeginnerPlayer() override;

    // Every frame is seen and kept a moment; a decision comes when its time has come.
    void decide() override;

private:
    // What the window shows at one moment, all in window pixels: the player's tank, the nearest
    // enemy that shows, a beacon's ring, the fence and how the ground slides.
    struct View : Sight {
        float time = 0.0f;
        std::vector<Ogre::Vector2> shows;  // the pixels where the target's body shows
        Ogre::Vector2 self = Ogre::Vector2::ZERO;  // where its tank shows
        Ogre::Vector2 beaconSeen = Ogre::Vector2::ZERO;  // the middle of what shows of the beacon's ring
        bool inBeacon = false;  // its tank shows well inside the beacon's ring
        bool fence = false;     // the arena's fence shows
        Ogre::Vector2 fenceAt = Ogre::Vector2::ZERO;  // the middle of what shows of it
        bool courseKnown = false;  // the way its tank faces, from the ground sliding past as it drove on
        Ogre::Vector2 course = Ogre::Vector2::ZERO;
        float courseTime = 0.0f;  // when it faced that way
        Ogre::Vector2 motion = Ogre::Vector2::ZERO;  // how fast the tank goes across the ground, per second
        bool still = true;  // the ground barely slid under it a moment ago
        bool heldForward = false, heldBack = false;
    };

    // A small grey copy of the window, to see the ground slide.
    struct Glimpse {
        float time = 0.0f;
        std::vector<float> grey;
        std::vector<uint8_t> hud;  // cells the HUD covers
    };

    View look() const;
    // What only the pixels show: the target, the beacon, the fence, and how the ground slid since
    // a moment before.
    void readWindow(View& view);
    // How far the ground slid, in window pixels, from `before` to `after`.
    Ogre::Vector2 slide(const Glimpse& before, const Glimpse& after, const Ogre::Vector2& self) const;
    // Keys, buttons and pointer from `view`; `elapsed` is the time since the last decision.
    void act(const View& view, const Ogre::Vector2& pointer, float elapsed);
    // Turn toward `way` (in the window) from the way the tank is seen to drive, always driving on.
    void steerInWindow(const View& view, const Ogre::Vector2& way, float elapsed, bool driveOn = true);
    // One of the pixels where the target shows, any of them alike.
    Ogre::Vector2 anywhereOn(const std::vector<Ogre::Vector2>& shows);

    // On a drawn picture: the enemy whose body shows nearest its tank, with the pixels where it
    // shows; false when none shows.
    bool nearestEnemyShowing(View& view);
    // On a drawn picture: a beacon's ring that shows, where the middle of what shows of it lies
    // and whether its tank stands well inside it; false when none shows.
    bool beaconShowing(View& view);
    // The pixels of the picture where the drawn `body` is the nearest thing drawn: rays from the
    // camera through a grid over its outline, `rays` a side, meet its mesh, and the depth the
    // picture holds there is no nearer than that. A body reaching behind the camera has no
    // outline: the grid then spans the whole window when `wholeWindowWhenBehind`, else it is not seen.
    void bodyShowing(Ogre::Camera* camera, const Ogre::Entity* body, int rays, bool wholeWindowWhenBehind,
                     std::vector<Ogre::Vector2>& shows);
    // The drawn picture's depth, as distances from the camera along its axis; false when it could
    // not be read.
    bool readDepth(Ogre::Camera* camera);
    // A mesh's triangles in its own space, three corners each, read once.
    const std::vector<Ogre::Vector3>& trianglesOf(const Ogre::Mesh* mesh);

    int drawEveryBefore_;  // the window's drawing before it played
    BeginnerHands hands_;
    std::mt19937 random_;
    std::deque<View> seen_;  // the views of the last moments, oldest first
    float clock_ = 0.0f, lastDecision_ = 0.0f;
    bool decided_ = false;
    std::deque<Glimpse> glimpses_;  // the last moment's pictures, oldest first
    std::vector<uint8_t> pixels_, hud_;  // the last picture read and the HUD's cells on it
    std::vector<float> depth_;  // the last picture's depth, window rows top first
    std::map<std::string, std::vector<Ogre::Vector3>> meshTriangles_;  // by mesh name
    View lastRead_;  // what the last drawn picture showed
    float lastSlide_ = -1.0f;
    float rolling_ = 0.0f;
    std::deque<std::pair<float, int>> turns_;  // each frame's time and the turn held (1 left, -1 right)
};

}  // namespace testsupport
