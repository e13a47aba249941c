// Aimed fire in the running game, with scripted input only: the pointer kept on an Ovni in front
// of the tank and the fire button held. The cannon destroys it within ten seconds of play, the
// Kills row counts it and the score rises; in Arcade at 60 frames a second (a wisp, then a
// monolith when the mode has one up) and in the first challenge at 15. The conveyor chase's
// saucer shot down at 15 clears that challenge.
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/Utilities.h"
#include "definitions/GameObjectKind.h"
#include "definitions/OvniParams.h"
#include "definitions/goParams.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "play/Priget_EndPlayMenu.h"
#include "play/Priget_GameHUD.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"

#include <MyGUI.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace fire_whole_game {

using testsupport::GameHarness;
using testsupport::HarnessOptions;
using testsupport::Screenshot;

namespace {

// The live Ovni of that definition, null when none is up.
Ovni* findOvni(GS_PlayOnly* play, const std::string& name)
{
    for (const GameObjectManager::Slot& slot : play->objects->slots())
        if (auto* ovni = slot.free ? nullptr : dynamic_cast<Ovni*>(slot.object))
            if (ovni->getParams() && ovni->getParams()->getName() == name)
                return ovni;
    return nullptr;
}

bool alive(GS_PlayOnly* play, const GameObject* object, uint32_t id)
{
    const auto& slots = play->objects->slots();
    return id < slots.size() && !slots[id].free && slots[id].object == object;
}

// The target 30 units in front of the tank, every other Ovni far behind it, so that nothing else
// stands in the line of fire when the shooting starts.
void setTheScene(GS_PlayOnly* play, Ovni* target)
{
    Ogre::SceneNode* tank = play->playerVehicle()->getMainNode();
    const Ogre::Vector3 ahead = tank->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
    for (const GameObjectManager::Slot& slot : play->objects->slots())
        if (auto* ovni = slot.free ? nullptr : dynamic_cast<Ovni*>(slot.object)) {
            const float along = ovni == target ? 30.0f : -120.0f;
            Ogre::Vector3 at = tank->getPosition() + ahead * along;
            at.y = ovni->getMainNode()->getPosition().y;
            ovni->getMainNode()->setPosition(at);
        }
}

// The centre of the target's body on screen.
Ogre::Vector2 onScreen(GameHarness& game, const Ovni* target)
{
    Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
    return testsupport::toScreen(camera, target->getCollisionEntity()->getWorldBoundingBox(true).getCenter(),
                                 static_cast<int>(game.window()->getWidth()),
                                 static_cast<int>(game.window()->getHeight()));
}

struct Outcome {
    bool destroyed = false;
    float seconds = 0.0f;
    bool roundSeen = false;
};

// Every frame the pointer on the target and the fire button down, until it is destroyed or the
// time is up; screenshots of a round in flight and of the kill are kept as `name`_*. The aim is
// taken from the world through the camera, so only one frame a second is drawn from here on, and
// the frames whose pictures are read or kept.
Outcome shootDown(GameHarness& game, GS_PlayOnly* play, Ovni* target, float frameTime, float seconds,
                  const std::string& name)
{
    const int drawEvery = std::max(1, static_cast<int>(std::lround(1.0f / frameTime)));
    game.setDrawEvery(drawEvery);
    Outcome out;
    const uint32_t id = target->getObjectId();
    Ogre::Vector2 last = onScreen(game, target);
    game.moveMouseTo(static_cast<int>(last.x), static_cast<int>(last.y));
    game.mouseDown();
    bool roundShotDue = false;
    while (out.seconds < seconds) {
        game.frame();
        out.seconds += frameTime;
        if (!alive(play, target, id)) {
            out.destroyed = true;
            break;
        }
        if (roundShotDue) {
            testsupport::keepShot(game.screenshot(), name + "_round");
            roundShotDue = false;
            game.setDrawEvery(drawEvery);
        }
        if (!out.roundSeen && testsupport::playerRoundInView(game, play)) {
            out.roundSeen = true;
            if (game.lastFrameDrawn()) {
                testsupport::keepShot(game.screenshot(), name + "_round");
            } else {
                roundShotDue = true;  // the next frame drawn, for a look at the round
                game.setDrawEvery(1);
            }
        }
        last = onScreen(game, target);
        game.moveMouseTo(static_cast<int>(last.x), static_cast<int>(last.y));
    }
    game.mouseUp();
    game.setDrawEvery(drawEvery);
    if (out.destroyed) {
        // The Ovni goes out in a flash where it was: a tenth of a second of it, at any frame rate.
        game.runFramesDrawingLast(std::max(1, static_cast<int>(std::lround(0.1f / frameTime))));
        const Screenshot kill = game.screenshot();
        testsupport::keepShot(kill, name + "_kill");
        // The same view once the flash is out: the tank stands and the pointer stays put.
        game.runFramesDrawingLast(std::max(1, static_cast<int>(std::lround(1.0f / frameTime))));
        const Screenshot faded = game.screenshot();
        testsupport::keepShot(faded, name + "_faded");
        const int flash = testsupport::ovniFlashPixels(play, kill, faded, last, 50);
        EXPECT_GT(flash, 10) << name << ": no fire where the Ovni was, at " << last.x << "," << last.y;
    }
    return out;
}

std::string caption(MyGUI::TextBox* text) { return text ? text->getCaption().asUTF8() : ""; }

// What the play had booked before a shot: its kills, the player's kills of the target's type (the
// target's mode row, kept: the object goes with its kill) and the score the HUD showed.
struct Booked {
    uint32_t kills = 0;
    uint32_t targetRow = 0;
    uint32_t targetTypeKills = 0;
    long score = 0;
};

uint32_t playerKillsOfRow(GS_PlayOnly* play, uint32_t row)
{
    const std::vector<OvniSpawnType>& types = play->playData->ovniTypes;
    return row > 0 && row <= types.size() ? types[row - 1].playerKills : 0;
}

Booked booked(GS_PlayOnly* play, const Ovni* target)
{
    Booked b;
    b.kills = play->playData->totalKills();
    b.targetRow = target->getParams()->mechanicsRow;
    b.targetTypeKills = playerKillsOfRow(play, b.targetRow);
    b.score = std::atol(caption(play->rules->hud->scoreRow.value).c_str());
    return b;
}

// The kill shows on the HUD: the target's type counts the player's kill, the Kills row counts
// every kill booked (in Arcade's crowd one shot's blast may take a second saucer beside the
// target) and the score is up.
void expectBooked(GameHarness& game, GS_PlayOnly* play, const Booked& before)
{
    Priget_GameHUD* hud = play->rules->hud.get();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(before.targetRow, 0u);
    EXPECT_GE(playerKillsOfRow(play, before.targetRow), before.targetTypeKills + 1) << "the target's kill is the player's";
    EXPECT_TRUE(game.runUntil(
        [&] {
            const uint32_t kills = play->playData->totalKills();
            return kills > before.kills && caption(hud->killsRow.value) == std::to_string(kills);
        },
        60))
        << "Kills " << caption(hud->killsRow.value) << ", booked " << play->playData->totalKills() << ", before "
        << before.kills;
    game.runFrames(30);  // the count-up of the score settles
    EXPECT_GT(std::atol(caption(hud->scoreRow.value).c_str()), before.score) << caption(hud->scoreRow.value);
}

TEST(FireWholeGame, ArcadeCannonDestroysAWispThenAMonolith)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    GameHarness game;
    GS_PlayOnly* play = testsupport::startFreePlay(game);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->playerVehicle(), nullptr);
    EXPECT_EQ(game.session()->getLevelName(), "ArcadeMode");

    Ovni* wisp = findOvni(play, "wisp");
    ASSERT_NE(wisp, nullptr);
    setTheScene(play, wisp);
    game.runFrames(2);
    const Booked before = booked(play, wisp);
    const Outcome shot = shootDown(game, play, wisp, 1.0f / 60.0f, 10.0f, "fire_arcade_wisp");
    ASSERT_TRUE(shot.destroyed) << "the wisp lived through " << shot.seconds << " s of aimed fire";
    EXPECT_TRUE(shot.roundSeen);
    expectBooked(game, play, before);

    // Arcade lists monoliths but draws them seldom: when none is up, one comes as the spawner
    // brings its Ovni, from the mode's own type.
    Ovni* monolith = findOvni(play, "monolith");
    if (!monolith) {
        OvniParams* type = nullptr;
        for (const OvniSpawnType& t : play->playData->ovniTypes)
            if (t.name == "monolith")
                type = t.definition;
        ASSERT_NE(type, nullptr) << "Arcade lists no monolith";
        GameObject* spawned = play->objects->spawn(type, GameObjectKind::Ovni, Ogre::Vector3(0, 35, 0), 2);
        ASSERT_NE(spawned, nullptr);
        play->objects->attachAI(spawned);
        monolith = static_cast<Ovni*>(spawned);
        monolith->placeOnFloor();
    }
    setTheScene(play, monolith);
    game.runFrames(2);
    const Booked second = booked(play, monolith);
    const Outcome heavy = shootDown(game, play, monolith, 1.0f / 60.0f, 10.0f, "fire_arcade_monolith");
    ASSERT_TRUE(heavy.destroyed) << "the monolith lived through " << heavy.seconds << " s of aimed fire";
    expectBooked(game, play, second);
}

TEST(FireWholeGame, FirstChallengeCannonDestroysAWispAtFifteenFramesASecond)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    HarnessOptions options;
    options.frameTime = 1.0f / 15.0f;
    GameHarness game(options);
    GS_PlayOnly* play = testsupport::startFirstChallenge(game);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(game.session()->getLevelName(), "Ch1_FirstContact");

    Ovni* wisp = findOvni(play, "wisp");
    ASSERT_NE(wisp, nullptr);
    setTheScene(play, wisp);
    game.runFrames(1);
    const Booked before = booked(play, wisp);
    const Outcome shot = shootDown(game, play, wisp, options.frameTime, 10.0f, "fire_challenge_wisp");
    ASSERT_TRUE(shot.destroyed) << "the wisp lived through " << shot.seconds << " s of aimed fire";
    expectBooked(game, play, before);
}

// The conveyor chase's lone saucer shot down by aimed fire at 15 frames a second: the Kills row
// reads 1 before the play ends, the play clears within the test second that follows, and the end
// panel shows the clock's time with the medal it won. The kill, not an empty yard, clears it.
TEST(FireWholeGame, ConveyorChaseClearsOnTheSaucersKillThatTheHudCounts)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    HarnessOptions options;
    options.frameTime = 1.0f / 15.0f;
    GameHarness game(options);
    ASSERT_TRUE(game.enterMainMenu());
    ASSERT_NE(testsupport::enterChallenge(game, 1, 1, false), nullptr);
    GS_PlayOnly* play = testsupport::playUntilPlaying(game);
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(game.session()->getLevelName(), "Ch2_ConveyorChase");
    Priget_GameHUD* hud = play->rules->hud.get();
    ASSERT_NE(hud, nullptr);

    // The chase's runner: armoured and darting, it takes the first cannon well over ten seconds,
    // but falls within the bronze time.
    Ovni* saucer = findOvni(play, "wisp_runner");
    ASSERT_NE(saucer, nullptr);
    const ChallengeDef* chase = game.session()->campaign->getChallenge(1, 1);
    ASSERT_NE(chase, nullptr);
    setTheScene(play, saucer);
    game.runFrames(1);
    EXPECT_EQ(caption(hud->killsRow.value), "0");
    const Outcome shot =
        shootDown(game, play, saucer, options.frameTime, chase->bronzeThreshold - 5.0f, "fire_chase_saucer");
    ASSERT_TRUE(shot.destroyed) << "the saucer lived through " << shot.seconds << " s of aimed fire";
    EXPECT_EQ(play->playData->ovniTypes.at(0).playerKills, 1u);
    // Seen while the play still runs, or in its first frame of the end (the HUD fades after it).
    EXPECT_EQ(caption(hud->killsRow.value), "1");
    ASSERT_TRUE(game.runUntil([&] { return play->playData->playPhase != PLAYPHASE_PLAYING; }, 30));
    EXPECT_EQ(play->playData->playPhase, static_cast<uint32_t>(PLAYPHASE_CLEARED));
    EXPECT_EQ(caption(hud->killsRow.value), "1");
    ASSERT_TRUE(game.runUntil([&] { return play->endStage >= 3; }, 15 * 15));
    EXPECT_EQ(play->medalWon, 1) << play->playData->resultValue << " s";
    EXPECT_TRUE(play->endMenu->resultBox->getVisible());
    EXPECT_EQ(caption(play->endMenu->resultValue), formatRaceTime(play->playData->resultValue));
}

}  // namespace

}  // namespace fire_whole_game
