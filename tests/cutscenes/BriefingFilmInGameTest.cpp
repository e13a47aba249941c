// The briefing film as a player meets it: the first challenge started from the challenge list,
// the film across the view between black bars, with its sound (run under Xvfb).
#include "audio/Sound.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/GlobalSounds.h"
#include "core/Utilities.h"
#include "cutscenes/DialogCutScene.h"
#include "cutscenes/GS_Cutscene.h"
#include "cutscenes/VideoCutScene.h"
#include "platform/DirectShowMovieTexture.h"
#include "platform/TextConversion.h"
#include "play/GS_PlayOnly.h"
#include "screens/GS_ListChall.h"
#include "screens/GS_Menu.h"
#include "screens/Priget_LCH_SelTier.h"
#include "screens/Priget_Menu_MainMenu.h"
#include "support/GameHarness.h"
#include "support/TextContrast.h"
#include "support/WaveFile.h"

#include <MyGUI.h>
#include <OgreConfigFile.h>
#include <OgreRenderWindow.h>
#include <OgreStringConverter.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace briefing_film_in_game {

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

// From the main menu, "Challenge Mode" and the start of challenge 1 - 1 clicked as a player does,
// to its briefing film.
bool clickToTheBriefingFilm(GameHarness& game, float frameTime)
{
    game.runFrames(static_cast<int>(1.2f / frameTime));  // the menu's intro
    game.clickWidget(game.stateAs<GS_Menu>()->mainMenu->item(6));  // "Challenge Mode"
    if (!game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 5))
        return false;
    game.moveMouseTo(5, 5);
    game.runFrames(static_cast<int>(1.2f / frameTime));  // the fade from black
    game.clickWidget(game.stateAs<GS_ListChall>()->tierPanel->startButton);  // challenge 1 - 1
    return game.runUntil([&] { return filmPlayer(game) != nullptr; }, 10);
}

}  // namespace

TEST(BriefingFilmInGame, PlaysAcrossTheViewBetweenBlackBars)
{
    struct Case {
        unsigned width, height;
        float frameTime;
        uint32_t language;
        const char* earlyWords;  // the captions at 3 s and at 9 s of the film
        const char* laterWords;
    };
    const Case cases[] = {
        {800, 600, 1.0f / 60.0f, 0, "A QUIET MORNING IN TOWN", "THEY CAME DOWN OUT OF THE SKY"},
        {1280, 1024, 1.0f / 10.0f, 1, "UNA MA\u00D1" "ANA TRANQUILA EN EL PUEBLO", "BAJARON DEL CIELO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(static_cast<int>(1.0f / c.frameTime + 0.5f)) + " fps, language " +
                     std::to_string(c.language));
        HarnessOptions options;
        options.width = c.width;
        options.height = c.height;
        options.frameTime = c.frameTime;
        options.adjustSettings = [&](GameSettings& settings) { settings.Language = c.language; };
        // Drawn every frame: the film's picture follows its sound, which the device plays in real
        // time, and frames run undrawn would outpace it many times over.
        options.drawEvery = 1;
        GameHarness game(options);
        ASSERT_TRUE(game.enterMainMenu());
        ASSERT_TRUE(clickToTheBriefingFilm(game, c.frameTime));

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
        // The film's words, over its picture, in the player's language.
        auto captionShows = [&](const char* words) {
            EXPECT_TRUE(film->captionBox->getVisible()) << words;
            EXPECT_EQ(film->captionBox->getCaption().asUTF8(), words);
            const MyGUI::IntCoord box = film->captionBox->getAbsoluteCoord();
            const MyGUI::IntCoord shown = film->image->getAbsoluteCoord();
            EXPECT_GE(box.top, shown.top);
            EXPECT_LE(box.bottom(), shown.bottom());
        };
        captionShows(c.earlyWords);
        ASSERT_TRUE(playedTo(9.0));
        ASSERT_EQ(filmPlayer(game), film);
        const Screenshot later = game.screenshot();
        testsupport::keepShot(later, "briefing_film_" + std::to_string(c.width) + "_later");
        captionShows(c.laterWords);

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
            // A rendered scene: many colours, none covering most of the picture (the shot up at
            // the saucers is over two fifths one blue of the sky).
            const Variety v = varietyOf(*shot, picture);
            EXPECT_GE(v.colours, 60);
            EXPECT_LT(v.largestShare, 0.6);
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

namespace {

// A caption of the film as its sequence file gives it.
struct FilmCaption {
    double start = 0.0, end = 0.0;
    std::string words;  // as the GUI shows them, UTF-8
    Rgb colour;
};

// The briefing film's captions in `language`, read from the game tree (run in its Bin/Game).
std::vector<FilmCaption> briefingCaptions(uint32_t language)
{
    Ogre::ConfigFile sequence;
    sequence.loadDirect("../../Data/Cutscene/Cs_FirstContact_In.ini", "\t:=", true);
    const std::string section = "CutScene_1";
    auto value = [&](const std::string& key) { return stripQuotes(sequence.getSetting(key, section, "")); };
    std::vector<FilmCaption> out;
    const int count = Ogre::StringConverter::parseInt(value("Num_Captions"));
    for (int i = 1; i <= count; ++i) {
        const std::string key = "Caption_" + std::to_string(i);
        FilmCaption c;
        c.start = Ogre::StringConverter::parseReal(value(key + "_Start"));
        c.end = Ogre::StringConverter::parseReal(value(key + "_End"));
        std::string words = value(key + "_text_" + std::to_string(language + 1));
        c.words = toUTFString(words.empty() ? value(key + "_text") : words).asUTF8();
        const Ogre::ColourValue colour =
            Ogre::StringConverter::parseColourValue(value(key + "_TColour"), Ogre::ColourValue::White);
        c.colour = testsupport::toRgb(MyGUI::Colour(colour.r, colour.g, colour.b));
        out.push_back(c);
    }
    return out;
}

}  // namespace

// Every caption of the film reads against whatever the picture holds behind it: its letters stand
// at 4.5:1 or more against the pixels right around them, at the smallest window and a large one,
// in each language. The film plays on the frames' time here (no sound device): each caption is
// measured in the middle of its span, fully faded in.
TEST(BriefingFilmInGame, EveryCaptionStandsOutFromThePictureAroundItsLetters)
{
    struct Case {
        unsigned width, height;
        uint32_t language;
    };
    const Case cases[] = {{800, 600, 0}, {800, 600, 1}, {1280, 1024, 0}, {1280, 1024, 1}};
    constexpr float kFrame = 1.0f / 20.0f;
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + "_language" +
                                 std::to_string(c.language);
        SCOPED_TRACE(name);
        HarnessOptions options;
        options.width = c.width;
        options.height = c.height;
        options.frameTime = kFrame;
        options.soundDevice = "no such device";
        options.adjustSettings = [&](GameSettings& settings) { settings.Language = c.language; };
        GameHarness game(options);
        ASSERT_TRUE(game.enterMainMenu());
        ASSERT_TRUE(clickToTheBriefingFilm(game, kFrame));
        VideoCutScene* film = filmPlayer(game);
        ASSERT_EQ(film->movie->getSound(), nullptr) << "the film runs on the frames' time";
        const std::vector<FilmCaption> captions = briefingCaptions(c.language);
        ASSERT_FALSE(captions.empty());
        ASSERT_EQ(film->captions.size(), captions.size()) << "the film shows every caption of its section";
        for (size_t i = 0; i < captions.size(); ++i) {
            const FilmCaption& caption = captions[i];
            SCOPED_TRACE(caption.words);
            const double middle = (caption.start + caption.end) / 2.0;
            ASSERT_TRUE(game.runUntil([&] { return filmPlayer(game) != film || film->movie->getPlaybackTime() >= middle; },
                                      static_cast<int>(middle / kFrame) + 600));
            ASSERT_EQ(filmPlayer(game), film) << "the film ended early";
            ASSERT_TRUE(film->captionBox->getVisible());
            ASSERT_EQ(film->captionBox->getCaption().asUTF8(), caption.words);
            ASSERT_FLOAT_EQ(film->captionBox->getAlpha(), 1.0f);

            Screenshot shown(0, 0, {}), pictureAlone(0, 0, {});
            testsupport::drawnWithOnly(game, {film->background, film->image}, shown, pictureAlone);
            const testsupport::TextContrast measured = testsupport::textContrast(
                shown, pictureAlone, shown, caption.colour, MyGUI::IntCoord(0, 0, shown.width(), shown.height()));
            testsupport::keepShot(shown, "film_caption_" + name + "_" + std::to_string(i + 1));
            std::cout << "[ MEASURED ] " << name << ", \"" << caption.words << "\": " << measured << "\n";
            // Drawn in its colour, a few dozen pixels to a letter, within the picture.
            const int characters = static_cast<int>(std::count_if(caption.words.begin(), caption.words.end(), [](char ch) {
                return ch != ' ' && (static_cast<unsigned char>(ch) & 0xC0) != 0x80;  // UTF-8: not a continuation byte
            }));
            EXPECT_GE(measured.letters, 20 * characters);
            const MyGUI::IntCoord picture = film->image->getAbsoluteCoord();
            EXPECT_GE(measured.box.left, picture.left);
            EXPECT_LE(measured.box.right(), picture.right());
            EXPECT_GE(measured.box.top, picture.top);
            EXPECT_LE(measured.box.bottom(), picture.bottom());
            EXPECT_GE(measured.tenth, 4.5);
        }
    }
}

namespace {

constexpr int kWaveRate = 44100;
// Frames enough for any wait below on the slowest machine; the waits end on what the game did.
constexpr int kPatience = 200000;

// The level of the output between two sample frames of the wave file, in dB below full scale.
double levelDb(const testsupport::Wave& wave, size_t from, size_t to)
{
    const float rms = wave.rms(static_cast<double>(from) / kWaveRate, static_cast<double>(to) / kWaveRate);
    return 20.0 * std::log10(std::max(rms, 1e-9f));
}

}  // namespace

// Reached by keys alone, the film sounds at about the level of the menus' music; the music stops
// for it and comes back after it, as after a dialog scene.
TEST(BriefingFilmInGame, PlaysWithItsSoundAtTheMenuMusicsLevel)
{
    testsupport::WaveCapture capture;
    auto harness = std::make_unique<GameHarness>();
    GameHarness& game = *harness;
    ASSERT_TRUE(game.runUntilWithin([&] { return capture.framesWritten() > 0; }, 30.0))
        << "no wave output: OpenAL was set up earlier in this process (CTest runs each test alone)";
    ASSERT_TRUE(game.enterMainMenu());
    GlobalSounds* sounds = game.state()->globalSounds;
    auto musicPlays = [&] { return sounds->musicVoice() && sounds->musicVoice()->isPlaying(); };
    // Some seconds of output from the moment the game has done `ready`: where they lie in the file.
    auto listen = [&](const std::function<bool()>& ready, double seconds) {
        EXPECT_TRUE(game.runUntil(ready, kPatience));
        const size_t from = capture.framesWritten();
        EXPECT_TRUE(game.runUntil(
            [&] { return capture.framesWritten() > from + static_cast<size_t>(seconds * kWaveRate); }, kPatience));
        return std::pair<size_t, size_t>(from, capture.framesWritten());
    };
    const auto title = listen(musicPlays, 3.0);

    // "Challenge Mode", then Return on the list starts challenge 1 - 1 and its briefing film.
    for (int i = 0; i < 9 && game.session()->selectedIndex != 6; ++i)
        game.tapKey(OIS::KC_DOWN);
    ASSERT_EQ(game.session()->selectedIndex, 6u);
    game.tapKey(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 300));
    const auto list = listen(musicPlays, 3.0);
    game.tapKey(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return filmPlayer(game) != nullptr; }, 300));
    VideoCutScene* film = filmPlayer(game);
    ASSERT_NE(film->movie->getSound(), nullptr) << "the film has its sound";
    EXPECT_FALSE(musicPlays()) << "the music stops for the film";

    // The film, past its fade from black, to just before its end.
    auto filmAt = [&](double seconds) {
        return [&, seconds] { return filmPlayer(game) != film || film->movie->getPlaybackTime() >= seconds; };
    };
    ASSERT_TRUE(game.runUntil(filmAt(1.5), kPatience));
    const size_t filmFrom = capture.framesWritten();
    // At points along it: how far the picture is behind the sound (measured, not asserted: a
    // sanitized build on a busy machine may decode this film slower than it plays, and then the
    // picture falls behind until it skips to a key frame; the video texture's own test holds the
    // layer to one frame).
    const double frame = film->movie->getFrameDuration();
    double worstAtPoints = 0.0;
    for (double at = 3.0; at < 19.5; at += 3.0) {
        ASSERT_TRUE(game.runUntil(filmAt(at), kPatience));
        game.runFrames(3);
        ASSERT_EQ(filmPlayer(game), film) << "the film ended early";
        // The last picture, and the sound's position when it was put on the texture.
        const auto& last = film->movie->getShownFrames().back();
        worstAtPoints = std::max(worstAtPoints, std::fabs(static_cast<double>(last.index) * frame - last.soundTime));
    }
    ASSERT_TRUE(game.runUntil(filmAt(19.5), kPatience));
    ASSERT_EQ(filmPlayer(game), film) << "the film ended early";
    const size_t filmTo = capture.framesWritten();
    // No picture came before its sound.
    double worst = 0.0;
    for (const auto& f : film->movie->getShownFrames()) {
        EXPECT_LE(static_cast<double>(f.index) * frame, f.soundTime + 1e-9) << "frame " << f.index;
        worst = std::max(worst, f.soundTime - static_cast<double>(f.index) * frame);
    }

    // After the film, the dialog scene brings its music in, and after that the play its own.
    auto dialog = [&] {
        auto* cutscene = game.stateAs<GS_Cutscene>();
        return cutscene ? dynamic_cast<DialogCutScene*>(cutscene->getPlayer()) : nullptr;
    };
    const auto scene = listen([&] { return dialog() != nullptr; }, 2.0);
    for (int i = 0; i < 10 && dialog(); ++i) {
        game.tapKey(OIS::KC_ESCAPE);
        game.runFrames(2);
    }
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_PlayOnly>() != nullptr; }, 300));
    const auto play = listen(musicPlays, 2.0);
    harness.reset();  // closes the wave file

    testsupport::Wave wave;
    ASSERT_TRUE(testsupport::readWave(capture.path(), wave));
    ASSERT_EQ(wave.rate, kWaveRate);
    const double titleDb = levelDb(wave, title.first, title.second);
    const double listDb = levelDb(wave, list.first, list.second);
    const double filmDb = levelDb(wave, filmFrom, filmTo);
    std::cout << "[ MEASURED ] title music " << titleDb << " dBFS, challenge list music " << listDb
              << " dBFS, briefing film " << filmDb << " dBFS; picture behind its sound at most " << worstAtPoints * 1000.0
              << " ms at the points, " << worst * 1000.0 << " ms over every frame shown\n";
    EXPECT_NEAR(filmDb, titleDb, 3.0);
    EXPECT_NEAR(filmDb, listDb, 3.0);
    // Never silent while it shows.
    for (size_t at = filmFrom; at + kWaveRate / 2 <= filmTo; at += kWaveRate / 2)
        EXPECT_GT(levelDb(wave, at, at + kWaveRate / 2), -40.0) << "at " << static_cast<double>(at - filmFrom) / kWaveRate + 1.5 << " s of the film";
    EXPECT_GT(levelDb(wave, scene.first, scene.second), -35.0) << "the dialog scene's music";
    EXPECT_GT(levelDb(wave, play.first, play.second), -35.0) << "the play's music";
}

// On a machine that draws four frames a second (the longest frame the game counts), with a hitch
// of twice that now and then, the film's sound plays on without a break: what is queued ahead
// outlasts such frames.
TEST(BriefingFilmInGame, ItsSoundPlaysOnAtFourFramesASecond)
{
    constexpr float kSlowFrame = 0.25f;
    testsupport::WaveCapture capture;
    HarnessOptions options;
    options.frameTime = kSlowFrame;
    auto harness = std::make_unique<GameHarness>(options);
    GameHarness& game = *harness;
    ASSERT_TRUE(game.runUntilWithin([&] { return capture.framesWritten() > 0; }, 30.0))
        << "no wave output: OpenAL was set up earlier in this process (CTest runs each test alone)";
    ASSERT_TRUE(game.enterMainMenu());
    for (int i = 0; i < 9 && game.session()->selectedIndex != 6; ++i)
        game.tapKey(OIS::KC_DOWN);
    ASSERT_EQ(game.session()->selectedIndex, 6u);  // "Challenge Mode"
    game.tapKey(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 300));
    game.runFrames(8);
    game.tapKey(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return filmPlayer(game) != nullptr; }, 300));
    VideoCutScene* film = filmPlayer(game);
    ASSERT_NE(film->movie->getSound(), nullptr);

    // From here each frame takes at least a quarter second of the wall clock, every fourth one
    // half a second.
    int slowFrames = 0;
    double longestFrame = 0.0;
    auto slowFramesUntil = [&](double seconds) {
        for (int i = 0; i < 400; ++i) {
            if (filmPlayer(game) != film)
                return false;
            if (film->movie->getPlaybackTime() >= seconds)
                return true;
            const float hold = ++slowFrames % 4 == 0 ? 2.0f * kSlowFrame : kSlowFrame;
            const auto start = std::chrono::steady_clock::now();
            game.frame();
            std::this_thread::sleep_until(start + std::chrono::duration<float>(hold));
            longestFrame = std::max(longestFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return false;
    };
    ASSERT_TRUE(slowFramesUntil(1.0));
    const size_t from = capture.framesWritten();
    ASSERT_TRUE(slowFramesUntil(7.0)) << "the film plays on";
    const size_t to = capture.framesWritten();
    ASSERT_NE(film->movie->getSound(), nullptr) << "the film kept its sound";
    harness.reset();  // closes the wave file

    testsupport::Wave wave;
    ASSERT_TRUE(testsupport::readWave(capture.path(), wave));
    ASSERT_EQ(wave.rate, kWaveRate);
    // The soundtrack has no pause: a 10 ms window near digital silence is the device left without
    // sound to play.
    int breaks = 0;
    double quietestHalf = 0.0;
    for (size_t at = from; at + kWaveRate / 100 <= to; at += kWaveRate / 100)
        if (levelDb(wave, at, at + kWaveRate / 100) < -80.0)
            ++breaks;
    for (size_t at = from; at + kWaveRate / 2 <= to; at += kWaveRate / 2)
        quietestHalf = std::min(quietestHalf, levelDb(wave, at, at + kWaveRate / 2));
    std::cout << "[ MEASURED ] at 4 frames a second: " << breaks << " silent 10 ms windows in "
              << static_cast<double>(to - from) / kWaveRate << " s of the film, quietest half second "
              << quietestHalf << " dBFS, longest frame " << longestFrame << " s\n";
    EXPECT_EQ(breaks, 0);
    EXPECT_GT(quietestHalf, -40.0);
}

}  // namespace briefing_film_in_game
