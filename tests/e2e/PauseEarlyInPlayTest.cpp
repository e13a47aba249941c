// Escape pressed in the first second of a play, while the intro's cogs still fade out: the pause
// panel shows without them, and they stay gone once the play resumes. Keys alone drive it, at 60
// frames a second and at 15 (where the press lasts a single long frame).
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_PlayPause.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace pause_early_in_play {

using testsupport::GameHarness;
using testsupport::HarnessOptions;
using testsupport::Rgb;
using testsupport::Screenshot;

namespace {

// What of the intro shows: its panel and either cog with some strength.
bool introShows(const GS_PlayOnly* play)
{
    if (!play->introPanel->getVisible())
        return false;
    for (const MyGUI::Widget* cog : {static_cast<MyGUI::Widget*>(play->bigCogImage),
                                     static_cast<MyGUI::Widget*>(play->smallCogImage)})
        if (cog->getVisible() && cog->getAlpha() > 0.01f)
            return true;
    return false;
}

// Dark pixels where the big cog sits: the cogs are drawn black at half strength.
int darkUnderBigCog(GameHarness& game, const GS_PlayOnly* play)
{
    const MyGUI::IntCoord c = play->bigCogImage->getAbsoluteCoord();
    return game.screenshot().countWhere(c.left, c.top, c.width, c.height,
                                        [](const Rgb& p) { return p.r + p.g + p.b < 120; });
}

}  // namespace

TEST(PauseEarlyInPlay, TheIntroCogsDoNotStayOverThePausePanel)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    for (float frameTime : {1.0f / 60.0f, 1.0f / 15.0f}) {
        const std::string rate = std::to_string(static_cast<int>(std::lround(1.0f / frameTime))) + " fps";
        SCOPED_TRACE(rate);
        HarnessOptions options;
        options.frameTime = frameTime;
        options.adjustSettings = [](GameSettings& settings) { settings.WorldQuality = 3; };
        GameHarness game(options);
        GS_PlayOnly* play = testsupport::startFreePlay(game);
        ASSERT_NE(play, nullptr);
        // Just into the play: the cogs are there, fading.
        game.frame();
        ASSERT_LT(play->introFade, 1.0f);
        ASSERT_TRUE(introShows(play));
        const int darkBefore = darkUnderBigCog(game, play);

        game.tapKey(OIS::KC_ESCAPE);
        ASSERT_EQ(play->paused, 1);
        // The pause panel fades in over a while; the cogs would be frozen at what they had.
        game.runUntil([&] { return play->pausePanel->fadeTime == 0.0f; }, 120);
        game.runFrames(2);
        EXPECT_FALSE(introShows(play));
        const Screenshot paused = game.screenshot();
        testsupport::keepShot(paused, "pause_early_" + std::to_string(std::lround(1.0f / frameTime)));
        EXPECT_LT(darkUnderBigCog(game, play), darkBefore / 4 + 1) << "before the pause: " << darkBefore;

        // Resumed: the play runs on, without the intro.
        game.tapKey(OIS::KC_ESCAPE);
        ASSERT_EQ(play->paused, 0);
        game.runFrames(static_cast<int>(0.5f / frameTime));
        EXPECT_EQ(play->playData->playPhase, PLAYPHASE_PLAYING);
        EXPECT_FALSE(introShows(play));
        EXPECT_FALSE(play->introPanel->getVisible());
    }
}

}  // namespace pause_early_in_play
