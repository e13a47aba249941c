// What a new player hears from the first challenge's briefing film into the dialog after it,
// reached from the title by keys alone and recorded through OpenAL's wave writer (run under
// Xvfb): the dialog's opening sting, its music and the clicks of its lines stay near the film's
// level.
#include "core/GameSession.h"
#include "cutscenes/DialogCutScene.h"
#include "cutscenes/GS_Cutscene.h"
#include "cutscenes/VideoCutScene.h"
#include "platform/DirectShowMovieTexture.h"
#include "screens/GS_ListChall.h"
#include "screens/GS_Menu.h"
#include "screens/Priget_ProfileLoad.h"
#include "support/GameHarness.h"
#include "support/WaveFile.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>

namespace briefing_sound_level_whole_game {

using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

constexpr int kWaveRate = 44100;
// Frames enough for any wait on the slowest machine; the waits end on what the game did.
constexpr int kPatience = 200000;
constexpr double kMostAboveFilmDb = 6.0;

VideoCutScene* filmPlayer(GameHarness& game)
{
    auto* cutscene = game.stateAs<GS_Cutscene>();
    return cutscene ? dynamic_cast<VideoCutScene*>(cutscene->getPlayer()) : nullptr;
}

DialogCutScene* dialogPlayer(GameHarness& game)
{
    auto* cutscene = game.stateAs<GS_Cutscene>();
    return cutscene ? dynamic_cast<DialogCutScene*>(cutscene->getPlayer()) : nullptr;
}

double levelDb(const testsupport::Wave& wave, size_t from, size_t to)
{
    const float rms = wave.rms(static_cast<double>(from) / kWaveRate, static_cast<double>(to) / kWaveRate);
    return 20.0 * std::log10(std::max(rms, 1e-9f));
}

void filmIntoDialogByKeys(float frameTime)
{
    testsupport::WaveCapture capture;
    HarnessOptions options;
    options.frameTime = frameTime;
    // Drawn every frame: the film's picture follows its sound, which the device plays in real time,
    // and frames run undrawn would outpace it many times over.
    options.drawEvery = 1;
    auto harness = std::make_unique<GameHarness>(options);
    GameHarness& game = *harness;
    ASSERT_TRUE(game.runUntilWithin([&] { return capture.framesWritten() > 0; }, 30.0))
        << "no wave output: OpenAL was set up earlier in this process (CTest runs each test alone)";
    auto seconds = [&](double s) { return static_cast<int>(s / frameTime) + 1; };

    // Splash and title prompt, then a new profile: Create, its name typed, Return.
    GameSession* session = game.session();
    auto phaseIs = [&](uint32_t phase) { return game.stateAs<GS_Menu>() && session->menuPhase == phase; };
    game.runFrames(2);
    for (int i = 0; i < 10 && !phaseIs(MENU_PROFILES); ++i) {
        game.tapKey(OIS::KC_RETURN);
        game.runFrames(seconds(0.5));
    }
    ASSERT_TRUE(phaseIs(MENU_PROFILES));
    Priget_ProfileLoad* profiles = game.stateAs<GS_Menu>()->profilePanel;
    game.runFrames(seconds(0.5));  // the list slides in
    for (int i = 0; i < 3 && session->selectedIndex != 1; ++i)  // Create (chosen when no profile is listed)
        game.tapKey(OIS::KC_DOWN);
    ASSERT_EQ(session->selectedIndex, 1u);
    game.tapKey(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return profiles->entryMode != 0; }, seconds(2)));
    game.typeText("Listener");
    game.tapKey(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return phaseIs(MENU_MAIN); }, seconds(3)));
    game.runFrames(seconds(1));

    // "Challenge Mode", then Return on the list: challenge 1 - 1 and its briefing film.
    for (int i = 0; i < 9 && session->selectedIndex != 6; ++i)
        game.tapKey(OIS::KC_DOWN);
    ASSERT_EQ(session->selectedIndex, 6u);
    game.tapKey(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, seconds(5)));
    game.runFrames(seconds(1.5));
    game.tapKey(OIS::KC_RETURN);
    ASSERT_TRUE(game.runUntil([&] { return filmPlayer(game) != nullptr; }, seconds(10)));
    VideoCutScene* film = filmPlayer(game);
    ASSERT_NE(film->movie->getSound(), nullptr) << "the film has its sound";

    // The film played to its end, past its fade from black; its level from there to its fade out.
    auto filmAt = [&](double s) {
        return [&, s] { return filmPlayer(game) != film || film->movie->getPlaybackTime() >= s; };
    };
    ASSERT_TRUE(game.runUntil(filmAt(1.5), kPatience));
    const size_t filmFrom = capture.framesWritten();
    ASSERT_TRUE(game.runUntil(filmAt(19.5), kPatience));
    ASSERT_EQ(filmPlayer(game), film) << "the film ended early";
    const size_t filmTo = capture.framesWritten();

    // The dialog: its sting and its music, then each line passed with Return once a second.
    ASSERT_TRUE(game.runUntil([&] { return dialogPlayer(game) != nullptr; }, kPatience));
    const size_t dialogFrom = capture.framesWritten();
    auto listenFor = [&](double s) {
        const size_t until = capture.framesWritten() + static_cast<size_t>(s * kWaveRate);
        return game.runUntil([&] { return capture.framesWritten() >= until; }, kPatience);
    };
    ASSERT_TRUE(listenFor(4.0));
    for (int line = 0; line < 5 && dialogPlayer(game); ++line) {
        game.tapKey(OIS::KC_RETURN);
        ASSERT_TRUE(listenFor(1.0));
    }
    const size_t dialogTo = capture.framesWritten();
    harness.reset();  // closes the wave file

    testsupport::Wave wave;
    ASSERT_TRUE(testsupport::readWave(capture.path(), wave));
    ASSERT_EQ(wave.rate, kWaveRate);
    ASSERT_GE(wave.frames(), dialogTo);
    const double filmDb = levelDb(wave, filmFrom, filmTo);
    const double dialogDb = levelDb(wave, dialogFrom, dialogTo);
    // Every second from the film's start to the end of the dialog's lines, in quarter steps.
    double loudestDb = -180.0, loudestAt = 0.0;
    for (size_t at = filmFrom; at + kWaveRate <= dialogTo; at += kWaveRate / 4) {
        const double db = levelDb(wave, at, at + kWaveRate);
        if (db > loudestDb) {
            loudestDb = db;
            loudestAt = static_cast<double>(at) / kWaveRate;
        }
        EXPECT_LE(db, filmDb + kMostAboveFilmDb)
            << "the second from " << static_cast<double>(at) / kWaveRate << " s ("
            << (at < filmTo ? "film" : "dialog") << ")";
    }
    std::cout << "[ MEASURED ] at " << static_cast<int>(1.0f / frameTime + 0.5f) << " fps: film " << filmDb
              << " dBFS, dialog " << dialogDb << " dBFS, loudest second " << loudestDb << " dBFS at "
              << loudestAt - static_cast<double>(dialogFrom) / kWaveRate << " s from the dialog's start\n";
    EXPECT_GT(filmDb, -35.0) << "the film is heard";
    EXPECT_GT(dialogDb, -35.0) << "the dialog is heard";
}

}  // namespace

TEST(BriefingSoundLevelWholeGame, FilmIntoDialogStaysNearTheFilmsLevelAt60Fps)
{
    filmIntoDialogByKeys(1.0f / 60.0f);
}

TEST(BriefingSoundLevelWholeGame, FilmIntoDialogStaysNearTheFilmsLevelAt15Fps)
{
    filmIntoDialogByKeys(1.0f / 15.0f);
}

}  // namespace briefing_sound_level_whole_game
