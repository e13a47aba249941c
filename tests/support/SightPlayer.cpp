#include "support/SightPlayer.h"

#include "core/GameSettings.h"
#include "play/AreaTrigger.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "play/Priget_GameHUD.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/ScreenColour.h"
#include "world/collision/CollisionRays.h"
#include "world/objects/GameObjectData.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/weapons/PickUpWeapon.h"

#include <GL/gl.h>
#include <MyGUI.h>
#include <Ogre.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace testsupport {

namespace {

// The play camera's rig follows the tank on the ground: its root, the node just under the scene's
// root, is where the tank shows in the window.
Ogre::Vector3 rigOnTheGround(const Ogre::Camera* camera)
{
    const Ogre::Node* node = camera->getParentNode();
    while (node && node->getParent() && node->getParent()->getParent())
        node = node->getParent();
    return node ? node->_getDerivedPosition() : camera->getDerivedPosition();
}

// The arena's fence is striped orange and amber, glowing through what lies behind it.
bool fenceColoured(const Rgb& c)
{
    // Most of the window is darker than that: its brightest channel alone rules it out.
    if (std::max({c.r, c.g, c.b}) / 255.0 < 0.45)
        return false;
    const Hsv hsv = toHsv(c);
    return hsv.h >= 8.0 && hsv.h <= 48.0 && hsv.s >= 0.45 && hsv.v >= 0.45;
}

// Marks the window's pixels that the HUD's widgets and the aim pointer cover: they stay put while the ground slides,
// and their orange figures are no fence.
void markWidget(const MyGUI::Widget* widget, int w, int h, std::vector<uint8_t>& mask)
{
    if (!widget || !widget->getInheritedVisible())
        return;
    for (size_t i = 0; i < widget->getChildCount(); ++i)
        markWidget(widget->getChildAt(i), w, h, mask);
    // The HUD's root spans the window and shows nothing of its own.
    const MyGUI::IntCoord c = widget->getAbsoluteCoord();
    if (c.width * c.height * 2 > w * h)
        return;
    // Its edges (3 pixels wide) stay put, marked 2; inside, the ground shows through its shade,
    // marked 1 where nothing marked it 2. Row by row: every frame of a play comes here.
    const int x0 = std::max(0, c.left), x1 = std::min(w, c.left + c.width);
    if (x0 >= x1)
        return;
    const int innerLeft = std::min(x1, std::max(x0, c.left + 3)),
              innerRight = std::max(innerLeft, std::min(x1, c.left + c.width - 3));
    for (int y = std::max(0, c.top); y < std::min(h, c.top + c.height); ++y) {
        uint8_t* row = mask.data() + static_cast<size_t>(y) * w;
        if (y - c.top < 3 || c.top + c.height - 1 - y < 3) {
            std::fill(row + x0, row + x1, uint8_t{2});
            continue;
        }
        std::fill(row + x0, row + innerLeft, uint8_t{2});
        for (uint8_t* m = row + innerLeft; m < row + innerRight; ++m)
            *m |= static_cast<uint8_t>(*m == 0);
        std::fill(row + innerRight, row + x1, uint8_t{2});
    }
}

// A HUD figure's pixel: bright or coloured, where the shaded ground is dim and grey-green.
bool hudFigure(const Rgb& c)
{
    const Hsv hsv = toHsv(c);
    return hsv.v > 0.55 || (hsv.s > 0.5 && hsv.v > 0.3);
}

bool insidePolygon(const std::vector<Ogre::Vector2>& corners, const Ogre::Vector2& p)
{
    bool in = false;
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Ogre::Vector2 &a = corners[i], &b = corners[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

constexpr int kGlimpseCell = 4;  // window pixels to a side of one cell of a glimpse
// How long the ground is watched to tell which way the tank goes: long enough to slide a few cells.
constexpr float kSlideSeconds = 0.2f;
// About how many pixels a unit on the ground near the tank spans, for each pixel of the window's
// height: the play camera shows some seventy-five units from top to bottom.
constexpr float kPixelsPerUnit = 1.0f / 75.0f;
// Degrees a second the tank turns with a turn key held, as a player soon learns.
constexpr float kTurnRate = 95.0f;
// Pictures a second of play a beginner sees, at any frame rate.
constexpr float kPicturesASecond = 15.0f;
// Rays a side of the grid laid over an enemy's outline to find where its body shows; a small
// body is sampled at every pixel. A beacon's ring, a flat disc often wider than the window, takes
// a finer grid.
constexpr int kBodyRays = 9, kRingRays = 16;
// How much nearer than the body the picture's depth may lie where the body still shows: the
// depth buffer's rounding, far below the thinnest wall or roof.
constexpr float kDepthSlack = 0.25f;

}  // namespace

HarnessOptions sightPlayWindow(float frameTime)
{
    HarnessOptions options;
    options.frameTime = frameTime;
    options.width = 320;
    options.height = 240;
    options.adjustSettings = [](GameSettings& settings) { settings.WorldQuality = 3; };
    options.drawEvery = 4;
    return options;
}

// ---- what both players share ----

SightPlayerBase::SightPlayerBase(GameHarness& game, GS_PlayOnly* play, float frameTime, float targetNear)
    : game_(game), play_(play), dt_(frameTime), targetNear_(targetNear)
{
}

Ogre::Camera* SightPlayerBase::camera() const { return game_.window()->getViewport(0)->getCamera(); }

int SightPlayerBase::windowWidth() const { return static_cast<int>(game_.window()->getWidth()); }

int SightPlayerBase::windowHeight() const { return static_cast<int>(game_.window()->getHeight()); }

GroundVehicle* SightPlayerBase::lookAtTank(Sight& sight) const
{
    GroundVehicle* tank = play_->playerVehicle();
    if (!tank || !(tank->getHP() > 0.0f))
        return nullptr;
    sight.alive = true;
    const PickUpWeapon* weapon = tank->getPickUpWeapon();
    sight.secondaryRounds = weapon && (weapon->getAmmo() > 0 || weapon->getUnlimitedAmmo());
    return tank;
}

bool SightPlayerBase::aimAndFire(const Sight& sight, const Ogre::Vector2& pointer)
{
    if (!sight.alive) {
        letGo();
        return false;
    }
    if (sight.target) {
        game_.moveMouseTo(static_cast<int>(pointer.x), static_cast<int>(pointer.y));
        trigger(true, sight.secondaryRounds);
    } else {
        trigger(false, false);
    }
    return true;
}

void SightPlayerBase::letGo()
{
    drive(false, false, false, false);
    trigger(false, false);
}

bool SightPlayerBase::pointInView(Ogre::Camera* camera, const Ogre::Vector3& point, Ogre::Vector2& where) const
{
    const int w = static_cast<int>(game_.window()->getWidth()), h = static_cast<int>(game_.window()->getHeight());
    where = toScreen(camera, point, w, h);
    return camera->isVisible(point) && where.x >= 0 && where.y >= 0 && where.x < w && where.y < h;
}

bool SightPlayerBase::unsticking(float elapsed)
{
    if (backing_ > 0.0f) {
        backing_ -= elapsed;
        drive(false, true, true, false);
        if (backing_ <= 0.0f)
            detour_ = 1.0f;
        return true;
    }
    if (detour_ > 0.0f) {
        detour_ -= elapsed;
        drive(true, false, false, false);
        return true;
    }
    return false;
}

void SightPlayerBase::key(OIS::KeyCode code, bool down)
{
    if (down && !game_.keyboard().isKeyDown(code))
        game_.press(code);
    else if (!down && game_.keyboard().isKeyDown(code))
        game_.release(code);
}

void SightPlayerBase::drive(bool forward, bool back, bool left, bool right)
{
    key(OIS::KC_W, forward);
    key(OIS::KC_S, back);
    key(OIS::KC_A, left);
    key(OIS::KC_D, right);
}

void SightPlayerBase::trigger(bool main, bool secondary)
{
    if (main != firing_) {
        if (main)
            game_.mouseDown(OIS::MB_Left);
        else
            game_.mouseUp(OIS::MB_Left);
    }
    if (secondary != firingSecondary_) {
        if (secondary)
            game_.mouseDown(OIS::MB_Right);
        else
            game_.mouseUp(OIS::MB_Right);
    }
    firing_ = main;
    firingSecondary_ = secondary;
}

// ---- SightPlayer: the world through the camera ----

SightPlayer::SightPlayer(GameHarness& game, GS_PlayOnly* play, float frameTime, float targetNear, float homeNear)
    : SightPlayerBase(game, play, frameTime, targetNear), homeNear_(homeNear)
{
}

void SightPlayer::decide() { act(look(), dt_); }

SightPlayer::View SightPlayer::look() const
{
    View view;
    GroundVehicle* tank = lookAtTank(view);
    if (!tank)
        return view;
    view.at = tank->getMainNode()->_getDerivedPosition();
    view.heading = tank->getMainNode()->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
    view.speed = tank->getSpeed();
    if (const GameObject* target = nearestEnemyInView(view, view.pointer)) {
        view.target = true;
        view.targetAt = target->getMainNode()->_getDerivedPosition();
        view.reach = reachInView(camera(), *target);
    }
    view.beacon = beaconInView(view.beaconCentre, view.beaconRadius);
    return view;
}

void SightPlayer::act(const View& view, float elapsed)
{
    if (!aimAndFire(view, view.pointer))
        return;
    if (view.beacon) {
        // Into the ring and stay there: well inside it the tank brakes to a stand and only shoots
        // (a tank left to roll carries on through the ring and out).
        Ogre::Vector3 toBeacon = view.beaconCentre - view.at;
        toBeacon.y = 0.0f;
        if (toBeacon.length() > view.beaconRadius * 0.8f)
            steer(view, view.beaconCentre, view.beaconRadius * 0.8f, elapsed);
        else
            drive(view.speed < -3.0f, view.speed > 3.0f, false, false);
    } else if (view.target && !racing_) {
        Ogre::Vector3 toTarget = view.targetAt - view.at;
        toTarget.y = 0.0f;
        if (toTarget.length() < standOff_)
            backAwayFrom(view, view.targetAt);
        else
            steer(view, view.targetAt, targetNear_, elapsed);
    } else if (racing_) {
        // The window's right and up, laid on the ground.
        const Ogre::Camera* eye = camera();
        Ogre::Vector3 right = eye->getDerivedRight(), up = eye->getDerivedUp();
        right.y = up.y = 0.0f;
        const Ogre::Vector3 way = right.normalisedCopy() * raceWay_.x - up.normalisedCopy() * raceWay_.y;
        steer(view, view.at + way * 1000.0f, homeNear_, elapsed);
    } else {
        steer(view, home_, homeNear_, elapsed);
    }
}

const GameObject* SightPlayer::nearestEnemyInView(const View& view, Ogre::Vector2& pointer) const
{
    Ogre::Camera* camera = this->camera();
    const GameObject* best = nullptr;
    float bestDistance = 1e9f;
    for (const GameObjectManager::Slot& slot : play_->objects->slots()) {
        const GameObject* o = slot.free ? nullptr : slot.object;
        if (!o || !o->getData() || o->getData()->team == GameObjectManager::kPlayerTeam || !o->getCollisionEntity() ||
            !(o->getHP() > 0.0f))
            continue;
        Ogre::Vector2 where;
        const Ogre::Vector3 body = o->getCollisionEntity()->getWorldBoundingBox(true).getCenter();
        if (!pointInView(camera, body, where) || (filter_ && !filter_(*o, where)))
            continue;
        const float d = o->getMainNode()->_getDerivedPosition().distance(view.at);
        if (d < bestDistance) {
            bestDistance = d;
            best = o;
            pointer = where;
        }
    }
    return best;
}

Ogre::Vector2 SightPlayer::reachInView(Ogre::Camera* camera, const GameObject& o) const
{
    const int w = static_cast<int>(game_.window()->getWidth()), h = static_cast<int>(game_.window()->getHeight());
    Ogre::Vector2 low, high;
    // A body reaching behind the camera has no outline: the pointer goes on its middle.
    if (!screenRect(camera, o.getCollisionEntity()->getWorldBoundingBox(true), w, h, low, high))
        return Ogre::Vector2::ZERO;
    return (high - low) * 0.5f;
}

bool SightPlayer::beaconInView(Ogre::Vector3& centre, float& radius) const
{
    if (!play_->rules)
        return false;
    Ogre::Camera* camera = this->camera();
    for (const auto& area : play_->rules->areas) {
        if (!area || !area->getEntity() || !area->getEntity()->isVisible())
            continue;
        const Ogre::Vector3 c = area->getPosition();
        const float r = area->getRadius();
        Ogre::Vector2 where;
        bool seen = pointInView(camera, c, where);
        for (int i = 0; i < 8 && !seen; ++i) {
            const Ogre::Radian a(Ogre::Math::TWO_PI * static_cast<float>(i) / 8.0f);
            seen = pointInView(camera, c + Ogre::Vector3(Ogre::Math::Cos(a) * r, 0.0f, Ogre::Math::Sin(a) * r), where);
        }
        if (seen) {
            centre = c;
            radius = r;
            return true;
        }
    }
    return false;
}

// Turn toward the goal, drive on while it is farther than `near` and roughly ahead; a tank that
// stands still for a second under a held forward key backs off turning, then drives straight on
// for a moment to get round what held it, as a player would.
void SightPlayer::steer(const View& view, const Ogre::Vector3& goal, float near, float elapsed)
{
    const Ogre::Vector3 at = view.at;
    Ogre::Vector3 heading = view.heading;
    Ogre::Vector3 toGoal = goal - at;
    heading.y = toGoal.y = 0.0f;
    const float angle = Ogre::Math::ATan2(heading.crossProduct(toGoal).y, heading.dotProduct(toGoal)).valueDegrees();
    if (unsticking(elapsed))
        return;
    const bool onward = toGoal.length() > near && std::fabs(angle) < 60.0f;
    drive(onward, false, angle > 6.0f, angle < -6.0f);
    // Held against a wall the tank bounces back and forth: it is stuck when a second and a half
    // of driving on took it less than three units.
    if (!onward || stuck_ == 0.0f)
        stuckFrom_ = at;
    stuck_ = onward ? stuck_ + elapsed : 0.0f;
    if (stuck_ > 1.5f) {
        if (at.distance(stuckFrom_) < 3.0f)
            backing_ = 0.8f;
        stuck_ = 0.0f;
    }
}

// Straight away from `from`: back when it lies ahead, on when it lies behind.
void SightPlayer::backAwayFrom(const View& view, const Ogre::Vector3& from)
{
    const bool ahead = view.heading.dotProduct(from - view.at) > 0.0f;
    drive(!ahead, ahead, false, false);
}

// ---- BeginnerPlayer: the drawn picture alone, with a beginner's hands ----

BeginnerPlayer::BeginnerPlayer(GameHarness& game, GS_PlayOnly* play, float frameTime, float targetNear,
                               const BeginnerHands& hands)
    : SightPlayerBase(game, play, frameTime, targetNear), drawEveryBefore_(game.drawEvery()), hands_(hands),
      random_(hands.seed)
{
    // It reads the window's pictures: as many a second of play at 15 frames a second as at 60.
    game_.setDrawEvery(std::max(1, static_cast<int>(std::lround(1.0f / (kPicturesASecond * dt_)))));
}

BeginnerPlayer::~BeginnerPlayer() { game_.setDrawEvery(drawEveryBefore_); }

// A decision is taken on the view of a reaction's time before, and nothing changes between decisions.
void BeginnerPlayer::decide()
{
    clock_ += dt_;
    // What its hands did: the turns it held since the ground last showed the way it went.
    turns_.emplace_back(clock_, game_.keyboard().isKeyDown(OIS::KC_A) ? 1 : game_.keyboard().isKeyDown(OIS::KC_D) ? -1 : 0);
    while (!turns_.empty() && clock_ - turns_.front().first > 3.0f)
        turns_.pop_front();
    seen_.push_back(look());
    seen_.back().time = clock_;
    readWindow(seen_.back());
    const float seenAt = clock_ - hands_.reaction;
    // The one view to act on next is the latest at or before `seenAt`; older ones go.
    while (seen_.size() > 1 && seen_[1].time <= seenAt + 1e-4f)
        seen_.pop_front();
    if (decided_ && clock_ - lastDecision_ < 1.0f / hands_.decisionsPerSecond - 1e-4f)
        return;
    if (seen_.front().time > seenAt + 1e-4f)
        return;  // nothing seen long enough ago yet
    const View& view = seen_.front();
    const float elapsed = decided_ ? clock_ - lastDecision_ : dt_;
    lastDecision_ = clock_;
    decided_ = true;
    act(view, view.target ? anywhereOn(view.shows) : view.pointer, elapsed);
}

Ogre::Vector2 BeginnerPlayer::anywhereOn(const std::vector<Ogre::Vector2>& shows)
{
    if (shows.empty())
        return Ogre::Vector2::ZERO;
    std::uniform_int_distribution<size_t> pick(0, shows.size() - 1);
    return shows[pick(random_)];
}

BeginnerPlayer::View BeginnerPlayer::look() const
{
    // It sees neither where its tank stands nor which way it faces, and finds its enemies and the
    // beacon in the drawn picture: readWindow tells.
    View view;
    if (!lookAtTank(view))
        return view;
    Ogre::Camera* camera = this->camera();
    view.self = toScreen(camera, rigOnTheGround(camera), windowWidth(), windowHeight());
    return view;
}

bool BeginnerPlayer::nearestEnemyShowing(View& view)
{
    Ogre::Camera* camera = game_.window()->getViewport(0)->getCamera();
    float bestDistance = 1e9f;
    bool found = false;
    std::vector<Ogre::Vector2> shows;
    for (const GameObjectManager::Slot& slot : play_->objects->slots()) {
        const GameObject* o = slot.free ? nullptr : slot.object;
        if (!o || !o->getData() || o->getData()->team == GameObjectManager::kPlayerTeam || !o->getEntity() ||
            !o->getEntity()->isVisible() || !(o->getHP() > 0.0f))
            continue;
        bodyShowing(camera, o->getEntity(), kBodyRays, false, shows);
        if (shows.empty())
            continue;
        Ogre::Vector2 low = shows.front(), high = shows.front(), sum = Ogre::Vector2::ZERO;
        for (const Ogre::Vector2& p : shows) {
            low.makeFloor(p);
            high.makeCeil(p);
            sum += p;
        }
        const Ogre::Vector2 middle = sum / static_cast<float>(shows.size());
        if (filter_ && !filter_(*o, middle))
            continue;
        // It takes the one that shows nearest its tank.
        const float d = middle.distance(view.self);
        if (d < bestDistance) {
            bestDistance = d;
            found = true;
            view.pointer = middle;
            view.reach = (high - low) * 0.5f;
            view.shows.swap(shows);
        }
    }
    return found;
}

void BeginnerPlayer::bodyShowing(Ogre::Camera* camera, const Ogre::Entity* body, int rays, bool wholeWindowWhenBehind,
                              std::vector<Ogre::Vector2>& shows)
{
    shows.clear();
    const int w = static_cast<int>(game_.window()->getWidth()), h = static_cast<int>(game_.window()->getHeight());
    const Ogre::Node* node = body->getParentNode();
    if (!node || !body->getMesh())
        return;
    Ogre::Vector2 low, high;
    if (!screenRect(camera, body->getWorldBoundingBox(true), w, h, low, high)) {
        // Reaching behind the camera it has no outline: a ring the tank stands in may still show
        // anywhere in the window.
        if (!wholeWindowWhenBehind)
            return;
        low = Ogre::Vector2::ZERO;
        high = Ogre::Vector2(static_cast<float>(w - 1), static_cast<float>(h - 1));
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(low.x))), x1 = std::min(w - 1, static_cast<int>(std::ceil(high.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(low.y))), y1 = std::min(h - 1, static_cast<int>(std::ceil(high.y)));
    if (x0 > x1 || y0 > y1)
        return;
    const std::vector<Ogre::Vector3>& triangles = trianglesOf(body->getMesh().get());
    const Ogre::AxisAlignedBox& bounds = body->getMesh()->getBounds();
    // Rays in the mesh's own space: the same parameter along them as in the world.
    const Ogre::Quaternion unturn = node->_getDerivedOrientation().Inverse();
    const Ogre::Vector3 place = node->_getDerivedPosition(), scale = node->_getDerivedScale();
    const Ogre::Matrix4 view = camera->getViewMatrix();
    const int step = std::max(1, (std::max(x1 - x0, y1 - y0) + rays - 1) / rays);
    for (int y = y0 + step / 2; y <= y1; y += step)
        for (int x = x0 + step / 2; x <= x1; x += step) {
            const Ogre::Ray ray = camera->getCameraToViewportRay((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                                                                 (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
            const Ogre::Ray local((unturn * (ray.getOrigin() - place)) / scale, (unturn * ray.getDirection()) / scale);
            if (!Ogre::Math::intersects(local, bounds).first)
                continue;
            float nearest = -1.0f;
            for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
                const auto hit = Ogre::Math::intersects(local, triangles[i], triangles[i + 1], triangles[i + 2], true, true);
                if (hit.first && hit.second >= 0.0f && (nearest < 0.0f || hit.second < nearest))
                    nearest = hit.second;
            }
            if (nearest < 0.0f)
                continue;
            const float away = -(view * ray.getPoint(nearest)).z;
            if (depth_[static_cast<size_t>(y) * w + x] >= away - kDepthSlack)
                shows.emplace_back(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        }
}

bool BeginnerPlayer::readDepth(Ogre::Camera* camera)
{
    const int w = static_cast<int>(game_.window()->getWidth()), h = static_cast<int>(game_.window()->getHeight());
    std::vector<float> raw(static_cast<size_t>(w) * h, 1.0f);
    // Read right after the colours: the picture the window shows is still in the drawing buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, raw.data());
    if (glGetError() != GL_NO_ERROR)
        return false;
    // From the depth the drawing kept (0 to 1, rows bottom first) to distances along the camera's
    // axis, through the projection that drew it.
    const Ogre::Matrix4& projection = camera->getProjectionMatrix();
    const bool perspective = camera->getProjectionType() == Ogre::PT_PERSPECTIVE;
    depth_.resize(raw.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = raw[static_cast<size_t>(h - 1 - y) * w + x];
            const float ndc = 2.0f * d - 1.0f;
            float& away = depth_[static_cast<size_t>(y) * w + x];
            if (d >= 1.0f)
                away = std::numeric_limits<float>::infinity();
            else if (perspective)
                away = projection[2][3] / (ndc + projection[2][2]);
            else
                away = (projection[2][3] - ndc) / projection[2][2];
        }
    return true;
}

const std::vector<Ogre::Vector3>& BeginnerPlayer::trianglesOf(const Ogre::Mesh* mesh)
{
    // By name: a play's meshes may be unloaded and others loaded at the same address.
    auto found = meshTriangles_.find(mesh->getName());
    if (found != meshTriangles_.end())
        return found->second;
    size_t vertexCount = 0, indexCount = 0;
    std::vector<Ogre::Vector3> vertices;
    std::vector<uint32_t> indices;
    getMeshInformation(mesh, vertexCount, vertices, indexCount, indices, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                       Ogre::Vector3::UNIT_SCALE);
    std::vector<Ogre::Vector3>& corners = meshTriangles_[mesh->getName()];
    corners.reserve(indices.size());
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        if (std::max({indices[i], indices[i + 1], indices[i + 2]}) < vertices.size())
            corners.insert(corners.end(), {vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]});
    return corners;
}

bool BeginnerPlayer::beaconShowing(View& view)
{
    if (!play_->rules)
        return false;
    Ogre::Camera* camera = game_.window()->getViewport(0)->getCamera();
    const int w = static_cast<int>(game_.window()->getWidth()), h = static_cast<int>(game_.window()->getHeight());
    std::vector<Ogre::Vector2> shows;
    for (const auto& area : play_->rules->areas) {
        if (!area || !area->getEntity() || !area->getEntity()->isVisible())
            continue;
        bodyShowing(camera, area->getEntity(), kRingRays, true, shows);
        if (shows.empty())
            continue;
        Ogre::Vector2 sum = Ogre::Vector2::ZERO;
        for (const Ogre::Vector2& p : shows)
            sum += p;
        view.beaconSeen = sum / static_cast<float>(shows.size());
        // Well inside: within four fifths of the ring as the window shows it.
        std::vector<Ogre::Vector2> rim;
        for (int i = 0; i < 16; ++i) {
            const Ogre::Radian a(Ogre::Math::TWO_PI * static_cast<float>(i) / 16.0f);
            rim.push_back(toScreen(camera,
                                   area->getPosition() + Ogre::Vector3(Ogre::Math::Cos(a), 0.0f, Ogre::Math::Sin(a)) *
                                                             area->getRadius() * 0.8f,
                                   w, h));
        }
        view.inBeacon = insidePolygon(rim, view.self);
        return true;
    }
    return false;
}

void BeginnerPlayer::readWindow(View& view)
{
    view.heldForward = game_.keyboard().isKeyDown(OIS::KC_W);
    view.heldBack = game_.keyboard().isKeyDown(OIS::KC_S);
    Ogre::Camera* camera = game_.window()->getViewport(0)->getCamera();
    const int w = static_cast<int>(game_.window()->getWidth()), h = static_cast<int>(game_.window()->getHeight());
    // Between drawn frames the window keeps the last picture: what it showed still holds.
    if (!game_.lastFrameDrawn() && !glimpses_.empty()) {
        view.target = lastRead_.target;
        view.pointer = lastRead_.pointer;
        view.reach = lastRead_.reach;
        view.shows = lastRead_.shows;
        view.beacon = lastRead_.beacon;
        view.beaconSeen = lastRead_.beaconSeen;
        view.inBeacon = lastRead_.inBeacon;
        view.fence = lastRead_.fence;
        view.fenceAt = lastRead_.fenceAt;
        view.courseKnown = lastRead_.courseKnown;
        view.course = lastRead_.course;
        view.courseTime = lastRead_.courseTime;
        view.motion = lastRead_.motion;
        view.still = lastRead_.still;
        return;
    }
    // Every pixel is visited below, fifteen pictures a second of play: read straight from the
    // bytes, into buffers kept from picture to picture.
    game_.readPixels(pixels_);
    const uint8_t* const bytes = pixels_.data();
    const auto pixel = [bytes, w](int x, int y) {
        const uint8_t* p = bytes + (static_cast<size_t>(y) * w + x) * 3;
        return Rgb{p[0], p[1], p[2]};
    };
    std::vector<uint8_t>& hud = hud_;
    hud.assign(static_cast<size_t>(w) * h, 0);
    if (play_->rules && play_->rules->hud && play_->rules->hud->hudRoot)
        markWidget(play_->rules->hud->hudRoot, w, h, hud);
    if (play_->rules) {
        markWidget(play_->rules->aimPointer, w, h, hud);
        markWidget(play_->rules->weaponArrow, w, h, hud);
    }
    if (view.alive && readDepth(camera)) {
        view.target = nearestEnemyShowing(view);
        view.beacon = beaconShowing(view);
    }
    // The fence: enough of its orange, away from the tank (whose shots flash orange too) and near
    // enough to matter (the window's top looks far ahead).
    const float tankReach = static_cast<float>(h) / 8.0f, fenceReach = 0.45f * static_cast<float>(h);
    int fencePixels = 0, nearPixels = 0, sampled = 0;
    Ogre::Vector2 fenceSum = Ogre::Vector2::ZERO, fenceSquares = Ogre::Vector2::ZERO, nearSum = Ogre::Vector2::ZERO;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            ++sampled;
            if (hud[static_cast<size_t>(y) * w + x] || !fenceColoured(pixel(x, y)))
                continue;
            const Ogre::Vector2 p(static_cast<float>(x), static_cast<float>(y));
            const float away = p.distance(view.self);
            if (away > tankReach) {
                ++fencePixels;
                fenceSum += p;
                fenceSquares += p * p;
                if (away < fenceReach) {
                    ++nearPixels;
                    nearSum += p;
                }
            }
        }
    // A fire's orange is a blob; the fence runs across the window in a long thin arc.
    const Ogre::Vector2 mean = fencePixels > 0 ? fenceSum / static_cast<float>(fencePixels) : Ogre::Vector2::ZERO;
    const Ogre::Vector2 spread =
        fencePixels > 0 ? fenceSquares / static_cast<float>(fencePixels) - mean * mean : Ogre::Vector2::ZERO;
    view.fence = fencePixels * 200 >= sampled && nearPixels * 400 >= sampled &&
                 std::sqrt(std::max(0.0f, spread.x + spread.y)) >= 0.1f * static_cast<float>(w);
    view.fenceAt = nearPixels > 0 ? nearSum / static_cast<float>(nearPixels) : mean;

    Glimpse glimpse;
    glimpse.time = view.time;
    const int gw = w / kGlimpseCell, gh = h / kGlimpseCell;
    glimpse.grey.assign(static_cast<size_t>(gw) * gh, 0.0f);
    glimpse.hud.assign(static_cast<size_t>(gw) * gh, 0);
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
            float sum = 0.0f;
            uint8_t& cellHud = glimpse.hud[static_cast<size_t>(gy) * gw + gx];
            for (int y = 0; y < kGlimpseCell; ++y)
                for (int x = 0; x < kGlimpseCell; ++x) {
                    const int px = gx * kGlimpseCell + x, py = gy * kGlimpseCell + y;
                    const Rgb c = pixel(px, py);
                    const uint8_t m = hud[static_cast<size_t>(py) * w + px];
                    if (!cellHud && (m == 2 || (m == 1 && hudFigure(c))))
                        cellHud = 1;
                    sum += 0.3f * static_cast<float>(c.r) + 0.59f * static_cast<float>(c.g) + 0.11f * static_cast<float>(c.b);
                }
            glimpse.grey[static_cast<size_t>(gy) * gw + gx] = sum / (kGlimpseCell * kGlimpseCell);
        }
    // Less the shade of its surroundings: the haze darkens the far ground toward the window's top,
    // a shade that stays put while the ground slides under it.
    std::vector<float> rows(glimpse.grey.size(), 0.0f), local(glimpse.grey.size(), 0.0f);
    constexpr int kAround = 3;
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
            float sum = 0.0f;
            for (int x = std::max(0, gx - kAround); x <= std::min(gw - 1, gx + kAround); ++x)
                sum += glimpse.grey[static_cast<size_t>(gy) * gw + x];
            rows[static_cast<size_t>(gy) * gw + gx] = sum / static_cast<float>(std::min(gw - 1, gx + kAround) - std::max(0, gx - kAround) + 1);
        }
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
            float sum = 0.0f;
            for (int y = std::max(0, gy - kAround); y <= std::min(gh - 1, gy + kAround); ++y)
                sum += rows[static_cast<size_t>(y) * gw + gx];
            local[static_cast<size_t>(gy) * gw + gx] = sum / static_cast<float>(std::min(gh - 1, gy + kAround) - std::max(0, gy - kAround) + 1);
        }
    for (size_t i = 0; i < glimpse.grey.size(); ++i)
        glimpse.grey[i] -= local[i];
    view.courseKnown = lastRead_.courseKnown;
    view.course = lastRead_.course;
    view.courseTime = lastRead_.courseTime;
    view.motion = lastRead_.motion;
    view.still = lastRead_.still;
    if (view.time - lastSlide_ >= kSlideSeconds) {
        // Against the newest picture of at least a moment before.
        const Glimpse* before = nullptr;
        for (const Glimpse& g : glimpses_)
            if (view.time - g.time >= kSlideSeconds - 1e-4f)
                before = &g;
        if (before) {
            const Ogre::Vector2 slid = slide(*before, glimpse, view.self);
            const float seconds = view.time - before->time;
            view.motion = -slid / seconds;  // the tank goes against the ground
            view.still = view.motion.length() < 0.1f * static_cast<float>(h);
            lastSlide_ = view.time;
            // Driving on, the tank faces the way it goes.
            if (view.heldForward && !view.heldBack && view.motion.length() > 0.1f * static_cast<float>(h)) {
                view.course = view.motion.normalisedCopy();
                view.courseKnown = true;
                view.courseTime = view.time - seconds * 0.5f;
            }
        }
    }
    glimpses_.push_back(std::move(glimpse));
    while (glimpses_.size() > 1 && view.time - glimpses_[1].time >= kSlideSeconds)
        glimpses_.pop_front();
    lastRead_ = view;
}

// The shift of `after` against `before` that matches best, coarse then fine; the tank's own spot,
// which stays put, is left out.
Ogre::Vector2 BeginnerPlayer::slide(const Glimpse& before, const Glimpse& after, const Ogre::Vector2& self) const
{
    const int w = static_cast<int>(game_.window()->getWidth()) / kGlimpseCell,
              h = static_cast<int>(game_.window()->getHeight()) / kGlimpseCell;
    if (before.grey.size() != after.grey.size() || after.grey.size() != static_cast<size_t>(w) * h)
        return Ogre::Vector2::ZERO;
    const Ogre::Vector2 tank = self / static_cast<float>(kGlimpseCell);
    const float tankReach = static_cast<float>(h) / 8.0f + 2.0f;
    // The cells of `after` left out at every shift: the HUD's and the tank's.
    std::vector<uint8_t> leftOut(after.hud);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Ogre::Vector2(static_cast<float>(x), static_cast<float>(y)).distance(tank) < tankReach)
                leftOut[static_cast<size_t>(y) * w + x] = 1;
    // The mean difference with `after` shifted by (dx, dy), over every `step`-th cell.
    const auto mismatch = [&](int dx, int dy, int step) {
        float sum = 0.0f;
        int count = 0;
        for (int y = std::max(0, dy); y < std::min(h, h + dy); y += step)
            for (int x = std::max(0, dx); x < std::min(w, w + dx); x += step) {
                if (leftOut[static_cast<size_t>(y) * w + x] || before.hud[static_cast<size_t>(y - dy) * w + (x - dx)])
                    continue;
                sum += std::fabs(after.grey[static_cast<size_t>(y) * w + x] -
                                 before.grey[static_cast<size_t>(y - dy) * w + (x - dx)]);
                ++count;
            }
        return count > w * h / 20 ? sum / static_cast<float>(count) : 1e9f;
    };
    const int reach = std::max(2, h / 5);
    int bx = 0, by = 0;
    float best = mismatch(0, 0, 2);
    for (int dy = -reach; dy <= reach; dy += 2)
        for (int dx = -reach; dx <= reach; dx += 2) {
            const float m = mismatch(dx, dy, 2);
            if (m < best) {
                best = m;
                bx = dx;
                by = dy;
            }
        }
    int fx = bx, fy = by;
    best = mismatch(bx, by, 1);
    for (int dy = by - 1; dy <= by + 1; ++dy)
        for (int dx = bx - 1; dx <= bx + 1; ++dx) {
            const float m = mismatch(dx, dy, 1);
            if (m < best) {
                best = m;
                fx = dx;
                fy = dy;
            }
        }
    // A parabola through the neighbours places the match between cells.
    const auto between = [](float left, float middle, float right) {
        const float curve = left - 2.0f * middle + right;
        return curve > 1e-6f ? Ogre::Math::Clamp(0.5f * (left - right) / curve, -0.5f, 0.5f) : 0.0f;
    };
    const float ox = between(mismatch(fx - 1, fy, 1), best, mismatch(fx + 1, fy, 1));
    const float oy = between(mismatch(fx, fy - 1, 1), best, mismatch(fx, fy + 1, 1));
    return Ogre::Vector2(static_cast<float>(fx) + ox, static_cast<float>(fy) + oy) * static_cast<float>(kGlimpseCell);
}

// Beacon, fence, race, a saucer farther than `targetNear_`, in that order; else straight on.
void BeginnerPlayer::act(const View& view, const Ogre::Vector2& pointer, float elapsed)
{
    if (!aimAndFire(view, pointer))
        return;
    const float h = static_cast<float>(game_.window()->getHeight());
    if (view.beacon && view.inBeacon) {
        // Well inside the ring it brakes to a stand: against the way the ground shows it going.
        const bool rolling = view.motion.length() > 0.05f * h;
        const bool onward = view.courseKnown && view.motion.dotProduct(view.course) > 0.0f;
        drive(rolling && !onward, rolling && onward, false, false);
        stuck_ = 0.0f;
    } else if (view.beacon) {
        steerInWindow(view, view.beaconSeen - view.self, elapsed);
    } else if (view.fence) {
        steerInWindow(view, view.self - view.fenceAt, elapsed);
    } else if (racing_) {
        steerInWindow(view, raceWay_, elapsed);
    } else if (view.target) {
        // Near enough, it stands and shoots, turning to face it, braking to a stand against the
        // way the ground shows it rolling; near is measured from the body's edge as it shows, so
        // it stops short of a big saucer as of a small one.
        const float reach = std::max(view.reach.x, view.reach.y);
        const bool near = view.pointer.distance(view.self) <= targetNear_ * kPixelsPerUnit * h + reach;
        steerInWindow(view, view.pointer - view.self, elapsed, !near);
        if (near && view.courseKnown && view.motion.length() > 0.05f * h && view.motion.dotProduct(view.course) > 0.0f)
            key(OIS::KC_S, true);
    } else {
        steerInWindow(view, Ogre::Vector2::ZERO, elapsed);
    }
}

// It drives on (when `driveOn`), turning while the way it faces is more than a few degrees off
// `way` (none: straight on), where it stands while that is far off; it backs off when stuck.
void BeginnerPlayer::steerInWindow(const View& view, const Ogre::Vector2& way, float elapsed, bool driveOn)
{
    if (unsticking(elapsed))
        return;
    float angle = 0.0f;
    if (way != Ogre::Vector2::ZERO && view.courseKnown) {
        // The way the ground last showed, turned on by the turns its hands held since.
        float turned = 0.0f;
        for (size_t i = 1; i < turns_.size(); ++i)
            if (turns_[i].first > view.courseTime)
                turned += static_cast<float>(turns_[i - 1].second) * (turns_[i].first - turns_[i - 1].first);
        const Ogre::Radian a = Ogre::Degree(kTurnRate * turned);
        const Ogre::Vector2 c(view.course.x * Ogre::Math::Cos(a) + view.course.y * Ogre::Math::Sin(a),
                              -view.course.x * Ogre::Math::Sin(a) + view.course.y * Ogre::Math::Cos(a));
        // The window's y points south: the same sense of turning as on the ground seen from above.
        angle = Ogre::Math::ATan2(c.y * way.x - c.x * way.y, c.dotProduct(way)).valueDegrees();
    }
    // Far off its way it turns where it stands.
    const bool onward = driveOn && std::fabs(angle) < 60.0f;
    drive(onward, false, angle > 8.0f, angle < -8.0f);
    if (!onward) {
        stuck_ = 0.0f;
        return;
    }
    // Held against a wall the ground barely slides, or jolts now and then: it is stuck when it
    // slid along for less than half of a second and a half of driving on.
    if (stuck_ == 0.0f)
        rolling_ = 0.0f;
    stuck_ += elapsed;
    if (!view.still)
        rolling_ += elapsed;
    if (stuck_ > 1.5f) {
        if (rolling_ < 0.5f)
            backing_ = 0.8f;
        stuck_ = 0.0f;
    }
}

}  // namespace testsupport
