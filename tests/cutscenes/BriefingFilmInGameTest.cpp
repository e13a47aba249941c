// The briefing film as a player meets it: the first challenge started from the challenge list,
// the film across the view between black bars (run under Xvfb).
#include "cutscenes/GS_Cutscene.h"
#include "cutscenes/VideoCutScene.h"
#include "platform/DirectShowMovieTexture.h"
#include "screens/GS_ListChall.h"
#include "screens/GS_Menu.h"
#include "screens/Priget_LCH_SelTier.h"
#include "screens/Priget_Menu_MainMenu.h"
#include "support/GameHarness.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

using testsupport::GameHarness;
using testsupport::HarnessOptions;
using testsupport::Rgb;
using testsupport::Screenshot;

namespace {

VideoCutScene* filmPlayer(GameHarness& game)
{
    auto* cutscene = game.stateAs<GS_Cutscene>();
    return cutscene ? dynamic_cast<VideoCutScene*>(cutscene->getPlayer()) : nullptr;
}

// What a picture area holds: how many colours (each channel in steps of 16) and the largest
// share of the area one of them covers.
struct Variety {
    int colours = 0;
    double largestShare = 1.0;
};

Variety varietyOf(const Screenshot& shot, const MyGUI::IntCoord& area)
{
    std::map<int, int> counts;
    int total = 0;
    for (int y = area.top; y < area.bottom(); y += 2)
        for (int x = area.left; x < area.right(); x += 2) {
            const Rgb c = shot.at(x, y);
            ++counts[(c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)];
            ++total;
        }
    Variety v;
    v.colours = static_cast<int>(counts.size());
    int largest = 0;
    for (const auto& entry : counts)
        largest = std::max(largest, entry.second);
    v.largestShare = total ? static_cast<double>(largest) / total : 1.0;
    return v;
}

// How many pixels of the rectangle are not black.
int litPixels(const Screenshot& shot, int x, int y, int w, int h)
{
    return shot.countWhere(x, y, w, h, [](const Rgb& c) { return !c.near(Rgb{0, 0, 0}, 2); });
}

}  // namespace

TEST(BriefingFilmInGame, PlaysAcrossTheViewBetweenBlackBars)
{
    struct Case {
        unsigned width, height;
        float frameTime;
    };
    const Case cases[] = {{800, 600, 1.0f / 60.0f}, {1280, 1024, 1.0f / 10.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(static_cast<int>(1.0f / c.frameTime + 0.5f)) + " fps");
        HarnessOptions options;
        options.width = c.width;
        options.height = c.height;
        options.frameTime = c.frameTime;
        GameHarness game(options);
        ASSERT_TRUE(game.enterMainMenu());
        game.runFrames(static_cast<int>(1.2f / c.frameTime));  // the menu's intro
        game.clickWidget(game.stateAs<GS_Menu>()->mainMenu->item(6));  // "Challenge Mode"
        ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 5));
        game.moveMouseTo(5, 5);
        game.runFrames(static_cast<int>(1.2f / c.frameTime));  // the fade from black
        game.clickWidget(game.stateAs<GS_ListChall>()->tierPanel->startButton);  // challenge 1 - 1
        ASSERT_TRUE(game.runUntil([&] { return filmPlayer(game) != nullptr; }, 10));

        // Past the fade into the film, then a while later.
        auto playedTo = [&](double seconds) {
            return game.runUntil(
                [&] {
                    VideoCutScene* film = filmPlayer(game);
                    return !film || film->movie->getPlaybackTime() >= seconds;
                },
                static_cast<int>(seconds / c.frameTime) + 600);
        };
        ASSERT_TRUE(playedTo(3.0));
        VideoCutScene* film = filmPlayer(game);
        ASSERT_NE(film, nullptr) << "the film ended early";
        const Screenshot early = game.screenshot();
        testsupport::keepShot(early, "briefing_film_" + std::to_string(c.width) + "_early");
        ASSERT_TRUE(playedTo(9.0));
        ASSERT_EQ(filmPlayer(game), film);
        const Screenshot later = game.screenshot();
        testsupport::keepShot(later, "briefing_film_" + std::to_string(c.width) + "_later");

        // 16:9 across the whole width, centred; black above and below it.
        const MyGUI::IntCoord picture = film->image->getAbsoluteCoord();
        const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
        EXPECT_EQ(picture.left, 0);
        EXPECT_EQ(picture.width, w);
        EXPECT_NEAR(picture.height, w * 9 / 16, 1);
        EXPECT_NEAR(picture.top, (h - picture.height) / 2, 1);
        for (const Screenshot* shot : {&early, &later}) {
            EXPECT_EQ(litPixels(*shot, 0, 0, w, picture.top), 0) << "top bar";
            EXPECT_EQ(litPixels(*shot, 0, picture.bottom(), w, h - picture.bottom()), 0) << "bottom bar";
            // A rendered scene: many colours, none covering most of the picture.
            const Variety v = varietyOf(*shot, picture);
            EXPECT_GE(v.colours, 60);
            EXPECT_LT(v.largestShare, 0.4);
            EXPECT_GT(litPixels(*shot, 0, picture.top, w, picture.height), picture.width * picture.height / 2);
        }
        // And it moves: the later picture is another one.
        const int half = std::min(picture.width, picture.height) / 2 - 1;
        const int changed = later.countChanged(early, w / 2, h / 2, half);
        EXPECT_GT(changed, (2 * half + 1) * (2 * half + 1) / 3);

        // A confirm skips it, as before.
        game.tapKey(OIS::KC_RETURN);
        EXPECT_TRUE(game.runUntil([&] { return filmPlayer(game) == nullptr; }, 5));
    }
}
