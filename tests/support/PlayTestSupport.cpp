/*
 * Implements the play tests' helpers: pixel checks for an Ovni's flash that leave the HUD out, and
 * drivers that run a GameHarness from the title, a menu or any state into a play's Playing phase.
 * ovniFlashPixels and clearOfHud both take their HUD areas from hudRects, so the two measures
 * leave the same widgets out. The start helpers all end in playUntilPlaying, and those that run
 * many frames hold a GameHarness::UndrawnWalk while they do. The rest reach into the play's
 * projectile and object managers to spawn a rocket, wait for a wisp or move Ovnis aside.
 */
#include "support/PlayTestSupport.h"

#include "definitions/GameObjectKind.h"
#include "definitions/ProjectileDefRegistry.h"
#include "definitions/WarHeadParams.h"
#include "definitions/WarheadDefRegistry.h"
#include "definitions/goParams.h"
#include "definitions/projParams.h"
#include "core/GamePlayData.h"
#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/ZV_GameState.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "play/Priget_GameHUD.h"
#include "support/CampaignWalker.h"
#include "support/GameHarness.h"
#include "support/ScreenColour.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"
#include "world/weapons/Projectile.h"
#include "world/weapons/ProjectileManager.h"

#include <MyGUI.h>
#include <OISKeyboard.h>
#include <gtest/gtest.h>
#include <Ogre.h>

#include <algorithm>

#include <set>
#include <vector>

namespace testsupport {

bool ovniFlash(const Rgb& c)
{
    const Hsv hsv = toHsv(c);
    // The hue range wraps round 0, so it runs from 345 through red to 50; the saturation floor
    // drops white and grey (pure white has s 0), and the value floor drops dark shades.
    return (hsv.h <= 50.0 || hsv.h >= 345.0) && hsv.s >= 0.35 && hsv.v >= 0.7;
}

namespace {

// The window rectangles of a widget and its shown children; the HUD's root spans the window and
// shows nothing of its own.
void widgetRects(const MyGUI::Widget* widget, int w, int h, std::vector<MyGUI::IntCoord>& out)
{
    // A hidden widget hides its whole subtree, so the walk stops there and none of its children
    // are collected.
    if (!widget || !widget->getInheritedVisible())
        return;
    // Children are collected before their parent, so the list runs from the deepest widgets up.
    for (size_t i = 0; i < widget->getChildCount(); ++i)
        widgetRects(widget->getChildAt(i), w, h, out);
    const MyGUI::IntCoord c = widget->getAbsoluteCoord();
    // Only widgets of at most half the window's area are kept: in 1024x768 a full-window root (2 x
    // 786432 > 786432) is dropped, while a 300x200 panel is kept.
    if (c.width * c.height * 2 <= w * h)
        out.push_back(c);
}

// The HUD's widgets, as widgetRects gives them, for the play's window of that size.
std::vector<MyGUI::IntCoord> hudRects(GS_PlayOnly* play, int width, int height)
{
    std::vector<MyGUI::IntCoord> hud;
    // With no rules or no HUD the list is empty, so no pixel counts as under the HUD.
    if (play && play->rules && play->rules->hud)
        widgetRects(play->rules->hud->hudRoot, width, height, hud);
    return hud;
}

bool underAny(const std::vector<MyGUI::IntCoord>& rects, int x, int y)
{
    return std::any_of(rects.begin(), rects.end(), [&](const MyGUI::IntCoord& r) {
        // The rectangle is half-open: a pixel on its right or bottom edge lies outside it.
        return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
    });
}

}  // namespace

int ovniFlashPixels(GS_PlayOnly* play, const Screenshot& shot, const Screenshot& faded,
                    const Ogre::Vector2& where, int half)
{
    const std::vector<MyGUI::IntCoord> hud = hudRects(play, shot.width(), shot.height());
    const int cx = static_cast<int>(where.x), cy = static_cast<int>(where.y);
    int count = 0;
    // The bounds are clipped to both shots, so shots of different sizes are compared only over
    // their common area; a square wholly off the window gives 0.
    for (int y = std::max(cy - half, 0); y <= std::min({cy + half, shot.height() - 1, faded.height() - 1}); ++y)
        for (int x = std::max(cx - half, 0); x <= std::min({cx + half, shot.width() - 1, faded.width() - 1}); ++x) {
            const Rgb c = shot.at(x, y);
            // A flash-coloured pixel still within 24 of the faded view, as Rgb::near measures it,
            // did not change and is skipped.
            if (!ovniFlash(c) || c.near(faded.at(x, y), 24))
                continue;
            count += underAny(hud, x, y) ? 0 : 1;
        }
    return count;
}

double clearOfHud(GS_PlayOnly* play, int width, int height, const Ogre::Vector2& where, int half)
{
    const std::vector<MyGUI::IntCoord> hud = hudRects(play, width, height);
    const int cx = static_cast<int>(where.x), cy = static_cast<int>(where.y);
    int clear = 0;
    // Unlike ovniFlashPixels, the full square is walked, so pixels beyond the window count in the
    // denominator: half 2 at (0,0) gives 9 of 25 pixels inside, 0.36 with no HUD there.
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            clear += x >= 0 && y >= 0 && x < width && y < height && !underAny(hud, x, y) ? 1 : 0;
    return static_cast<double>(clear) / ((2.0 * half + 1.0) * (2.0 * half + 1.0));
}

GS_PlayOnly* playUntilPlaying(GameHarness& game)
{
    // With no play running, null is returned before any frame runs.
    auto* play = game.stateAs<GS_PlayOnly>();
    if (!play)
        return nullptr;
    // The start and the countdown run on the frame time: only the first frame of play is drawn.
    GameHarness::UndrawnWalk walk(game);
    game.moveMouseTo(5, 5);
    // Six frames run before the phase is read, so a mission info screen has shown and is then
    // confirmed with one Return.
    game.runFrames(6);
    if (play->playData->playPhase == PLAYPHASE_MISSION_INFO)
        game.tapKey(OIS::KC_RETURN);
    // runUntil's result is not used; the phase is read again afterwards, so after 400 frames
    // without Playing the result is null.
    game.runUntil([&] { return play->playData->playPhase == PLAYPHASE_PLAYING; }, 400);
    return play->playData->playPhase == PLAYPHASE_PLAYING ? play : nullptr;
}

GS_PlayOnly* startFreePlay(GameHarness& game, const char* profile)
{
    GameHarness::UndrawnWalk walk(game);
    if (!game.enterMainMenu(profile))
        return nullptr;
    game.tapKey(OIS::KC_RETURN);
    return playUntilPlaying(game);
}

GS_PlayOnly* startFirstChallenge(GameHarness& game)
{
    GameHarness::UndrawnWalk walk(game);
    if (!game.enterMainMenu("Pilot"))
        return nullptr;
    game.runFrames(20);
    // The challenges are the sixth item of the title menu.
    for (int i = 0; i < 9 && game.session()->selectedIndex != 6; ++i)
        game.tapKey(OIS::KC_DOWN);
    if (game.session()->selectedIndex != 6)
        return nullptr;
    game.tapKey(OIS::KC_RETURN);
    game.runFrames(20);
    game.moveMouseTo(5, 5);
    game.tapKey(OIS::KC_RETURN);
    // Each frame that still shows no play taps Return again, passing the screens between the list
    // and the play, for at most 300 frames.
    const bool playing = game.runUntil(
        [&] {
            if (game.stateAs<GS_PlayOnly>())
                return true;
            game.tapKey(OIS::KC_RETURN);
            return false;
        },
        300);
    return playing ? playUntilPlaying(game) : nullptr;
}

GS_PlayOnly* nextPlayFromEndPanel(GameHarness& game, MyGUI::Button* button, float frameTime)
{
    // A hidden or disabled button is never clicked.
    if (!button->getVisible() || !button->getEnabled())
        return nullptr;
    const MyGUI::IntCoord c = button->getAbsoluteCoord();
    const int w = static_cast<int>(game.window()->getWidth()), h = static_cast<int>(game.window()->getHeight());
    // The button is clipped to the window, where at narrow widths the panel is wider than the
    // view: left -40 and width 100 in a 320-wide window give 0 to 60, clicked at 30.
    const int left = std::max(c.left, 0), right = std::min(c.left + c.width, w - 1);
    const int top = std::max(c.top, 0), bottom = std::min(c.top + c.height, h - 1);
    // A button wholly outside the window leaves an empty range, and null.
    if (left >= right || top >= bottom)
        return nullptr;
    const auto nextPlay = [&] {
        const auto* now = game.stateAs<GS_PlayOnly>();
        return now && now->endStage == 0;  // the old play stays at 3 until it is gone
    };
    {
        GameHarness::UndrawnWalk walk(game);
        game.click((left + right) / 2, (top + bottom) / 2);
        // The wait is about ten seconds of game time: a frameTime of 1/60 gives 600 frames,
        // stopping early on a new play or once no play runs.
        game.runUntil([&] { return nextPlay() || !game.stateAs<GS_PlayOnly>(); }, static_cast<int>(10.0f / frameTime));
    }
    // Not a play: the story between (drawn, as its screens wait on their own animations).
    if (!nextPlay())
        CampaignWalker(game, frameTime).passStory(nextPlay);
    return nextPlay() ? playUntilPlaying(game) : nullptr;
}

bool playerRoundInView(GameHarness& game, GS_PlayOnly* play)
{
    // With no player vehicle there is no round to look for.
    const GroundVehicle* player = play->playerVehicle();
    if (!player)
        return false;
    Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
    // Every slot is checked; a round counts only when owned by the player, flying, visible and
    // inside the camera's view.
    for (uint32_t i = 0; i < play->projectiles->slotCount(); ++i) {
        const Projectile* p = play->projectiles->projectileInSlot(i);
        if (p && p->getRecord()->ownerId == player->getObjectId() && p->getRecord()->state == ProjectileState_Flying &&
            p->isVisible() && camera->isVisible(p->getNode()->_getDerivedPosition()))
            return true;
    }
    return false;
}

Projectile* launchRocket(GS_PlayOnly* play, const Ogre::Vector3& from)
{
    // Both definitions are looked up by name; when either is missing nothing is spawned.
    projParams* rocket = play->projectileDefs->getParams("proj_rocket", ProjectileKind_Rocket);
    WarHeadParams* explosive = play->warheadDefs->getParams("wh_explosive");
    if (!rocket || !explosive)
        return nullptr;
    // The occupants before the spawn are recorded, null slots included, so the new rocket is the
    // one pointer not seen before.
    std::set<Projectile*> flying;
    for (uint32_t slot = 0; slot < play->projectiles->slotCount(); ++slot)
        flying.insert(play->projectiles->projectileInSlot(slot));
    const uint8_t noTracking = 0;
    // The rotation turns the -z facing onto +x, so the rocket flies along +x; team 2 is the enemy
    // team, and tracking is off through a pointer to 0.
    play->projectiles->spawn(2, ProjectileKind_Rocket, from,
                             Ogre::Vector3::NEGATIVE_UNIT_Z.getRotationTo(Ogre::Vector3::UNIT_X), 0, 0, 900,
                             rocket->Damage, rocket, explosive, &noTracking, 0, nullptr);
    for (uint32_t slot = 0; slot < play->projectiles->slotCount(); ++slot)
        if (Projectile* p = play->projectiles->projectileInSlot(slot); p && !flying.count(p))
            return p;
    return nullptr;
}

Ovni* awaitWisp(GameHarness& game, GS_PlayOnly* play)
{
    // Free slots are skipped before the cast; the first live Ovni whose params are named "wisp" is
    // taken.
    const auto firstWisp = [play]() -> Ovni* {
        for (const GameObjectManager::Slot& slot : play->objects->slots())
            if (auto* ovni = slot.free ? nullptr : dynamic_cast<Ovni*>(slot.object))
                if (ovni->getParams() && ovni->getParams()->getName() == "wisp")
                    return ovni;
        return nullptr;
    };
    // When a wisp is already there, no frames run.
    Ovni* wisp = firstWisp();
    GameHarness::UndrawnWalk walk(game);
    if (!wisp)
        game.runUntil([&] { return (wisp = firstWisp()) != nullptr; }, 1800);
    return wisp;
}

void leaveStateFor(GameHarness& game, uint32_t next)
{
    ZV_GameState* old = game.state();
    // The running state is marked done with `next` as its successor; the harness then has up to 10
    // frames to switch.
    old->nextStateId = next;
    old->done = 1;
    game.runUntil([&] { return game.state() != old; }, 10);
}

GS_PlayOnly* enterChallenge(GameHarness& game, uint32_t tier, uint32_t challenge, bool continued)
{
    GameSession* session = game.session();
    // The campaign is loaded from "TcData" only when none is loaded yet.
    if (!session->campaign)
        session->loadCampaign("TcData");
    session->selectChallenge(tier, challenge, 0, continued ? 1 : 0);
    // The cleared cutscene request keeps a cutscene from running before the play.
    session->setCutsceneRequest(false, "", "");
    const ZV_GameState* old = game.state();
    leaveStateFor(game, GAMESTATE_PLAY);
    // Null when the state did not change within leaveStateFor's frames, or the new state is not a
    // play.
    return game.state() != old ? game.stateAs<GS_PlayOnly>() : nullptr;
}

CampaignData* openWholeCampaign(GameHarness& game)
{
    GameSession* session = game.session();
    if (!session->campaign)
        session->loadCampaign("TcData");
    CampaignData* campaign = session->campaign;
    // When loading fails, nothing is set and null is returned.
    if (campaign) {
        campaign->pointsEarned = 1000;
        campaign->stepReached = 99;
    }
    return campaign;
}

GS_PlayOnly* playChallenge(GameHarness& game, uint32_t tier, uint32_t challenge)
{
    GameHarness::UndrawnWalk walk(game);
    return enterChallenge(game, tier, challenge, false) ? playUntilPlaying(game) : nullptr;
}

void sendOthersAway(GS_PlayOnly* play, const Ovni* keep, const Ogre::Vector3& tank)
{
    // Only live Ovnis other than `keep` move, and only in x and z; their height stays. A tank at
    // (30, 0, -5) sends them to x -110, z 110, and a coordinate of exactly 0 sends them to +110.
    for (const GameObjectManager::Slot& slot : play->objects->slots())
        if (auto* ovni = slot.free ? nullptr : dynamic_cast<Ovni*>(slot.object))
            if (ovni != keep) {
                Ogre::Vector3 at = ovni->getMainNode()->getPosition();
                at.x = tank.x > 0.0f ? -110.0f : 110.0f;
                at.z = tank.z > 0.0f ? -110.0f : 110.0f;
                ovni->getMainNode()->setPosition(at);
            }
}

void chooseMenuItem(GameHarness& game, uint32_t item)
{
    GameHarness::UndrawnWalk walk(game);
    // At most nine Down presses are tried.
    for (int i = 0; i < 9 && game.session()->selectedIndex != item; ++i)
        game.tapKey(OIS::KC_DOWN);
    // On a mismatch the assertion fails the test and returns from this function before Return is
    // pressed.
    ASSERT_EQ(game.session()->selectedIndex, item);
    game.tapKey(OIS::KC_RETURN);
    game.runFrames(2);
}

}  // namespace testsupport
