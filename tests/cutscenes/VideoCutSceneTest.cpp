// The video player (needs an X display: run under Xvfb).
#include "CutsceneTestEngine.h"

#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/Utilities.h"
#include "cutscenes/VideoCutScene.h"
#include "platform/DirectShowMovieTexture.h"

#include <MyGUI.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace video_cut_scene {

using playertest::CutsceneEngine;
using playertest::kColourVideoSeconds;
using testsupport::Rgb;

namespace {
std::unique_ptr<VideoCutScene> startVideo(CutsceneEngine& engine, const std::string& extra,
                                          GameSession* session = nullptr, const std::string& size = "320 180")
{
    engine.writeColourVideo();
    engine.writeSequence("Vid", "[Sequence]\nnum_Cutscenes = 1\n[CutScene_1]\nCutScene_Type = 1\n"
                                "VideoFileSize = \"" + size + "\"\nVideo_File = \"" + playertest::kColourVideoFile +
                                "\"\n" + extra);
    auto player = std::make_unique<VideoCutScene>(nullptr, nullptr, nullptr, engine.gui(), nullptr, "", false, 0, session);
    player->setSequenceName("Vid");
    player->loadFile();
    player->play();
    return player;
}
}  // namespace

TEST(VideoCutScene, PlacementKeepsNativeSizeUntilTheVideoIsLargerThanTheView)
{
    const MyGUI::IntSize view(800, 600);
    struct Case {
        float w, h;
        bool force;
        MyGUI::IntCoord expected;
    };
    const Case cases[] = {
        {800, 600, false, {0, 0, 800, 600}},          // the view's size: native
        {801, 600, false, {0, 0, 800, 599}},          // one pixel wider: across the width
        {800, 601, false, {0, 0, 800, 601}},          // one pixel taller, wide video: across the width
        {320.7f, 180.9f, false, {239, 209, 320, 180}},  // fractions truncated
        {320, 180, true, {0, 75, 800, 450}},          // forced, 16:9 kept
        {300, 700, false, {271, 0, 257, 600}},        // tall: across the height
        {0, 0, true, {0, 0, 800, 600}},               // no size given
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoPlacement(view, c.w, c.h, c.force), c.expected) << c.w << " x " << c.h << " force " << c.force;
}

TEST(VideoCutScene, SetupBuildsTheImageOnTheVideoTexture)
{
    CutsceneEngine engine;
    auto player = startVideo(engine, "Can_Skip = true\nCan_Pause = 1\n", nullptr, "320.7 180.9");
    ASSERT_TRUE(player->loaded);
    ASSERT_FALSE(player->hasFailed());
    EXPECT_EQ(player->kind, 1u);
    EXPECT_TRUE(player->canSkip);
    EXPECT_TRUE(player->canPause);
    EXPECT_EQ(player->state, CUTSCENE_PLAYING);
    ASSERT_NE(player->movie, nullptr);
    EXPECT_EQ(player->movie->getMovieTexture()->getWidth(), 320u);
    EXPECT_EQ(player->movie->getMovieTexture()->getHeight(), 180u);
    EXPECT_EQ(player->image->getCoord(), MyGUI::IntCoord(239, 209, 320, 180));
    EXPECT_EQ(player->image->getName(), "geoCUTS_Video");
    EXPECT_EQ(player->background->getName(), "VideoCUTS_BG");
    EXPECT_EQ(player->background->getCoord(), MyGUI::IntCoord(0, 0, 800, 600));

    player->pause();
    EXPECT_EQ(player->state, CUTSCENE_PAUSED);
    EXPECT_FALSE(player->movie->isPlaying());
    player->play();
    EXPECT_EQ(player->state, CUTSCENE_PLAYING);
    EXPECT_TRUE(player->movie->isPlaying());
    player->stop();
    EXPECT_EQ(player->state, CUTSCENE_FINISHED);

    // Deleting the player releases the texture everywhere, so the next video can make it again.
    player.reset();
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("DirectShowManualTexture", Ogre::RGN_DEFAULT));
    EXPECT_EQ(MyGUI::RenderManager::getInstance().getTexture("DirectShowManualTexture"), nullptr);
    EXPECT_EQ(engine.gui()->findWidgetT("geoCUTS_Video", false), nullptr);
    auto next = startVideo(engine, "");
    EXPECT_FALSE(next->hasFailed());
}

TEST(VideoCutScene, PlaysToTheEndOfTheVideo)
{
    CutsceneEngine engine;
    auto player = startVideo(engine, "");
    int frames = 0;
    while (player->state != CUTSCENE_FINISHED && frames < 100) {
        player->update(0.05f, nullptr, nullptr, nullptr);
        ++frames;
    }
    EXPECT_FALSE(player->firstFrame);
    EXPECT_EQ(player->state, CUTSCENE_FINISHED);
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 62);
}

TEST(VideoCutScene, SkipInputsEndItOnlyWhenSkippingIsAllowed)
{
    struct Input {
        const char* name;
        std::function<void(CutsceneEngine&, bool)> set;
        bool padEnabled;
        bool skips;
    };
    const Input inputs[] = {
        {"Escape", [](CutsceneEngine& e, bool d) { d ? e.keyboard.press(OIS::KC_ESCAPE) : e.keyboard.release(OIS::KC_ESCAPE); }, false, true},
        {"Return", [](CutsceneEngine& e, bool d) { d ? e.keyboard.press(OIS::KC_RETURN) : e.keyboard.release(OIS::KC_RETURN); }, false, true},
        {"left button", [](CutsceneEngine& e, bool d) { d ? e.mouse.press(OIS::MB_Left) : e.mouse.release(OIS::MB_Left); }, false, true},
        {"pad button 0", [](CutsceneEngine& e, bool d) { e.joystick.setButton(0, d); }, true, true},
        {"pad button 0, pad off", [](CutsceneEngine& e, bool d) { e.joystick.setButton(0, d); }, false, false},
        {"Space", [](CutsceneEngine& e, bool d) { d ? e.keyboard.press(OIS::KC_SPACE) : e.keyboard.release(OIS::KC_SPACE); }, false, false},
    };
    CutsceneEngine engine;
    for (const Input& input : inputs) {
        for (bool canSkip : {false, true}) {
            GameSession session(nullptr, nullptr);
            session.gamepadEnabled = input.padEnabled ? 1 : 0;
            auto player = startVideo(engine, canSkip ? "Can_Skip = true\n" : "", &session);
            auto frame = [&] {
                engine.capture();
                player->update(0.02f, &engine.keyboard, &engine.joystick, &engine.mouse);
            };
            // Held from before the video: not a press.
            input.set(engine, true);
            frame();
            frame();
            EXPECT_EQ(player->state, CUTSCENE_PLAYING) << input.name << " held, can skip " << canSkip;
            input.set(engine, false);
            frame();
            input.set(engine, true);
            frame();
            const bool skipped = player->state == CUTSCENE_FINISHED;
            EXPECT_EQ(skipped, canSkip && input.skips) << input.name << ", can skip " << canSkip;
            input.set(engine, false);
            engine.capture();
        }
    }
}

TEST(VideoCutScene, AMissingVideoEndsTheEntryAndKeepsThePictureBlack)
{
    CutsceneEngine engine;
    engine.writeSequence("Vid", "[CutScene_1]\nVideoFileSize = 320 180\nVideo_File = NotThere.avi\n");
    auto player = std::make_unique<VideoCutScene>(nullptr, nullptr, nullptr, engine.gui(), nullptr, "", false, 0, nullptr);
    player->setSequenceName("Vid");
    player->loadFile();
    EXPECT_TRUE(player->hasFailed());
    EXPECT_TRUE(engine.logged("[DSHOW] Error opening video file!"));
    ASSERT_NE(player->movie, nullptr);
    player->play();
    engine.render();
    const testsupport::Screenshot shot = engine.screenshot();
    EXPECT_EQ(shot.at(400, 300), (Rgb{0, 0, 0}));
    player->update(0.016f, nullptr, nullptr, nullptr);
    EXPECT_EQ(player->state, CUTSCENE_FINISHED);
    player.reset();
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("DirectShowManualTexture", Ogre::RGN_DEFAULT));
    // The program goes on: the next entry plays.
    auto next = startVideo(engine, "");
    EXPECT_FALSE(next->hasFailed());
    next->update(0.05f, nullptr, nullptr, nullptr);
    EXPECT_EQ(next->state, CUTSCENE_PLAYING);
}

TEST(VideoCutScene, ShowsTheFirstColourBlockMidWindow)
{
    CutsceneEngine engine;
    auto player = startVideo(engine, "");
    player->update(0.02f, nullptr, nullptr, nullptr);
    engine.render();
    const testsupport::Screenshot shot = engine.screenshot();
    CutsceneEngine::keep(shot, "video_player");
    // The video is 320 x 180 at native size, centred in 800 x 600: (240, 210) to (560, 390).
    EXPECT_TRUE(shot.at(400, 300).near(kColourVideoSeconds[0].centre, 16)) << shot.at(400, 300);
    EXPECT_TRUE(shot.at(245, 215).near(kColourVideoSeconds[0].surround, 16)) << shot.at(245, 215);
    EXPECT_TRUE(shot.at(555, 385).near(kColourVideoSeconds[0].surround, 16)) << shot.at(555, 385);
    // Around the video the view is black, not the grey scene behind it.
    for (const auto& [x, y] : {std::pair<int, int>{100, 100}, {400, 200}, {5, 595}, {795, 300}, {400, 395}})
        EXPECT_EQ(shot.at(x, y), (Rgb{0, 0, 0})) << x << "," << y;
}

namespace {
// Pixels of a band across the picture that no frame of the colour video holds: the caption's.
int captionPixels(const testsupport::Screenshot& shot, int top, int bottom, const Rgb& colour)
{
    return shot.countWhere(240, top, 320, bottom - top, [&](const Rgb& c) { return c.near(colour, 40); });
}
}  // namespace

// The film's words are the game's, drawn over the picture in the player's language while the
// film's clock is within each caption's span, outlined in black; a caption without a line of the
// player's language shows the first language's.
TEST(VideoCutScene, CaptionsShowOverThePictureInThePlayersLanguage)
{
    const std::string captions =
        "Num_Captions = 5\n"
        "Caption_1_Start = 0.3\nCaption_1_End = 1.8\nCaption_1_text = \"MORNING\"\n"
        "Caption_1_text_2 = \"MA\xD1" "ANA\"\nCaption_1_TFont = \"ArialBold.24\"\nCaption_1_TColour = 1 1 1\n"
        "Caption_1_Height = 0.8\n"
        "Caption_2_Start = 1.6\nCaption_2_End = 1.6\nCaption_2_text = \"NEVER: IT ENDS AS IT STARTS\"\n"
        "Caption_3_Start = 2.0\nCaption_3_End = 2.9\nCaption_3_text = \"ONE TANK\"\nCaption_3_TColour = 1 1 1\n"
        "Caption_3_Height = 0.3\n"
        // Refused heights: the default, low on the picture.
        "Caption_4_Start = 2.9\nCaption_4_End = 3.5\nCaption_4_text = \"NAN\"\nCaption_4_Height = nan\n"
        "Caption_5_Start = 3.5\nCaption_5_End = 3.6\nCaption_5_text = \"HIGH\"\nCaption_5_Height = 7\n";
    struct Case {
        uint32_t language;
        const char* first;
    };
    CutsceneEngine engine;
    for (const Case& c : {Case{0, "MORNING"}, Case{1, "MA\u00D1" "ANA"}}) {
        SCOPED_TRACE("language " + std::to_string(c.language));
        GameSettings settings;
        settings.Language = c.language;
        GameSession session(nullptr, &settings);
        auto player = startVideo(engine, captions, &session);
        ASSERT_FALSE(player->hasFailed());
        ASSERT_EQ(player->captions.size(), 4u) << "the empty span is dropped";
        EXPECT_FLOAT_EQ(player->captions[2].height, 0.8f);
        EXPECT_FLOAT_EQ(player->captions[3].height, 0.8f);
        // The picture is 320 x 180 at (240, 210): a caption's middle at 0.8 of it lies at 354, at 0.3 at 264.
        auto at = [&](double seconds) {
            while (player->state == CUTSCENE_PLAYING && player->movie->getPlaybackTime() < seconds)
                player->update(0.02f, nullptr, nullptr, nullptr);
            engine.render();
            return engine.screenshot();
        };
        const Rgb white{255, 255, 255};
        const Rgb black{0, 0, 0};  // the outline's: no frame of the colour video holds it
        const testsupport::Screenshot before = at(0.15);
        EXPECT_FALSE(player->captionBox->getVisible());
        EXPECT_EQ(captionPixels(before, 330, 380, white), 0);
        EXPECT_EQ(captionPixels(before, 330, 380, black), 0);

        const testsupport::Screenshot first = at(1.0);
        ASSERT_TRUE(player->captionBox->getVisible());
        EXPECT_EQ(player->captionBox->getCaption().asUTF8(), c.first);
        EXPECT_FLOAT_EQ(player->captionBox->getAlpha(), 1.0f);
        EXPECT_GT(captionPixels(first, 330, 380, white), 60) << "white letters low on the picture";
        EXPECT_GT(captionPixels(first, 330, 380, black), captionPixels(first, 330, 380, white) / 2) << "outlined";
        EXPECT_EQ(captionPixels(first, 240, 290, white), 0);
        if (c.language == 1)
            CutsceneEngine::keep(first, "video_caption_spanish");

        const testsupport::Screenshot between = at(1.9);
        EXPECT_FALSE(player->captionBox->getVisible()) << "between captions";
        EXPECT_EQ(captionPixels(between, 330, 380, white) + captionPixels(between, 330, 380, black), 0)
            << "neither words nor outline between captions";

        const testsupport::Screenshot third = at(2.45);
        ASSERT_TRUE(player->captionBox->getVisible());
        EXPECT_EQ(player->captionBox->getCaption().asUTF8(), "ONE TANK") << "the first language's line";
        EXPECT_GT(captionPixels(third, 240, 290, white), 40) << "higher on the picture";
        EXPECT_EQ(captionPixels(third, 330, 380, white), 0);

        // Fading out towards its end.
        at(2.8);
        EXPECT_LT(player->captionBox->getAlpha(), 0.5f);
        EXPECT_GT(player->captionBox->getAlpha(), 0.0f);
    }
}

TEST(VideoCutScene, AnAbsurdCaptionCountLeavesTheFilmWithoutWords)
{
    CutsceneEngine engine;
    auto player = startVideo(engine, "Num_Captions = 4000000000\nCaption_1_Start = 0\nCaption_1_End = 3\n"
                                     "Caption_1_text = \"WORDS\"\n");
    EXPECT_FALSE(player->hasFailed());
    EXPECT_TRUE(player->captions.empty());
    EXPECT_TRUE(engine.logged("Num_Captions 4000000000 is over"));
    player->update(0.5f, nullptr, nullptr, nullptr);
    EXPECT_EQ(player->state, CUTSCENE_PLAYING);
    EXPECT_FALSE(player->captionBox->getVisible());
}

namespace {
// The briefing film's entry, the first of the first story sequence.
struct FilmEntry {
    std::string type;
    Ogre::Vector2 size;
    std::string path;
};

FilmEntry briefingEntry()
{
    Ogre::ConfigFile sequence;
    sequence.loadDirect("../../Data/Cutscene/Cs_FirstContact_In.ini", "\t:=", true);
    return {sequence.getSetting("CutScene_Type", "CutScene_1"),
            Ogre::StringConverter::parseVector2(stripQuotes(sequence.getSetting("VideoFileSize", "CutScene_1"))),
            "../../Video/" + stripQuotes(sequence.getSetting("Video_File", "CutScene_1"))};
}
}  // namespace

// The briefing film that opens the first story sequence, as its entry names it.
TEST(VideoCutScene, TheBriefingFilmFitsItsEntryAndRunsFifteenToTwentyFiveSeconds)
{
    CutsceneEngine engine;
    const FilmEntry entry = briefingEntry();
    const Ogre::Vector2 size = entry.size;
    ASSERT_EQ(entry.type, "1");

    OgreUtils::DirectShowMovieTexture movie(static_cast<int>(size.x), static_cast<int>(size.y));
    movie.loadMovie(entry.path);
    // The texture is the film's own size: no scaling blurs it before the view does.
    EXPECT_EQ(movie.getVideoWidth(), static_cast<int>(size.x));
    EXPECT_EQ(movie.getVideoHeight(), static_cast<int>(size.y));
    EXPECT_NEAR(size.x / size.y, 16.0f / 9.0f, 0.02f);
    movie.playMovie();
    for (int i = 0; i < 2000 && !movie.advance(0.04f); ++i) {
    }
    ASSERT_TRUE(movie.hasEnded());
    EXPECT_GE(movie.getPlaybackTime(), 15.0);
    EXPECT_LE(movie.getPlaybackTime(), 25.5);
}

// The film opens high over the town. The land runs on into the haze and the haze into the sky:
// no straight edge of the ground crosses the sky above the town, where a row of pixels would
// stand far from the row under it along much of the picture's width.
TEST(VideoCutScene, TheBriefingFilmsLandMeetsItsSkyInAHazeWithoutAnEdge)
{
    CutsceneEngine engine;
    const FilmEntry entry = briefingEntry();
    OgreUtils::DirectShowMovieTexture movie(static_cast<int>(entry.size.x), static_cast<int>(entry.size.y));
    movie.loadMovie(entry.path);
    const int w = movie.getVideoWidth(), h = movie.getVideoHeight();
    ASSERT_GT(w, 0);
    movie.playMovie();
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    auto luminance = [&](int x, int y) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return (p[0] + p[1] + p[2]) / 3.0f;
    };
    // The first shot, from the end of the fade in until the camera comes down among the houses.
    for (int look = 0; look <= 25; ++look) {
        const double at = 1.0 + 0.2 * look;
        while (movie.getPlaybackTime() < at)
            ASSERT_FALSE(movie.advance(0.04f)) << "the film ended at " << movie.getPlaybackTime() << " s";
        movie.getMovieTexture()->getBuffer()->blitToMemory(
            Ogre::PixelBox(static_cast<Ogre::uint32>(w), static_cast<Ogre::uint32>(h), 1, Ogre::PF_BYTE_RGB, rgb.data()));
        // Columns whose upper third holds a step of 14 levels or more from one row to the next;
        // the few a house's roof or the water tower reaches into are allowed.
        int stepped = 0;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y + 1 < h / 3; ++y)
                if (std::fabs(luminance(x, y + 1) - luminance(x, y)) >= 14.0f) {
                    ++stepped;
                    break;
                }
        EXPECT_LT(stepped, w / 10) << "at " << at << " s";
    }
}

}  // namespace video_cut_scene
