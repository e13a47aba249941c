// The pause panel on real widgets with scripted devices (run under Xvfb).
#include "play/Priget_PlayPause.h"

#include "audio/Sound.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/GlobalSounds.h"
#include "support/PanelTestBed.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test starts from a fully shown panel: the fixture resets it, shows it, then runs one frame
// of a whole second. The fade-in steps below add up to that second and reach their final values.
class PlayPauseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mouse tests count this sound's starts, so it must exist.
        ASSERT_NE(bed.sounds()->warningClick(), nullptr);
        panel.reset(false);
        panel.show(true);
        frame(1.0f);  // fully faded in
    }

    // Devices are captured before `handleInput`, so whatever a test pressed or moved since the
    // last frame is seen in this frame. The default step is one frame at 60 Hz.
    void frame(float dt = 1.0f / 60.0f)
    {
        bed.capture();
        panel.handleInput(dt, &bed.keyboard(), &bed.joystick(), &bed.mouse());
    }

    // The selected button is kept in the session, not in the panel.
    uint32_t index() const { return bed.session()->selectedIndex; }

    testsupport::PanelTestBed bed;
    // Members are built in declaration order, so `bed` already exists when the panel takes its
    // session, GUI and sounds.
    Priget_PlayPause panel{bed.session(), bed.gui(), bed.sounds()};
};

TEST_F(PlayPauseTest, FadeInSlidesTheColumnDownAndDimsTheScreen)
{
    // Showing again restarts the fade-in: the column goes back to top 20 and the dimmer is visible
    // at alpha 0.
    panel.show(true);
    EXPECT_EQ(panel.menuPanel->getTop(), 20);
    EXPECT_EQ(panel.menuPanel->getLeft(), 48);
    EXPECT_FLOAT_EQ(panel.background->getAlpha(), 0.0f);
    EXPECT_TRUE(panel.background->getVisible());

    // `fadeTime` counts down from 1 by each `dt`. The dimmer stays at 0 until `fadeTime` falls
    // below 0.75, then rises to 0.25 at 0. At 0.5 it is 0.25 * (1 - 0.5/0.75), about 0.083. The
    // column reaches top 48 by `fadeTime` 0.5. The last row checks that nothing goes past its end
    // value.
    const struct {
        float dt;
        float fadeTime;
        int top;
        float dim, spinCog, selectCog;
    } steps[] = {
        {0.2f, 0.8f, 42, 0.0f, 0.25f, 0.0f},
        {0.3f, 0.5f, 48, 0.25f * (1.0f - 0.5f / 0.75f), 0.5f, 0.5f},
        {0.5f, 0.0f, 48, 0.25f, 0.5f, 0.5f},
        {0.5f, 0.0f, 48, 0.25f, 0.5f, 0.5f},  // stays at its end
    };
    for (const auto& s : steps) {
        frame(s.dt);
        SCOPED_TRACE(testing::Message() << "fadeTime " << s.fadeTime);
        EXPECT_NEAR(panel.fadeTime, s.fadeTime, 1e-6f);
        EXPECT_EQ(panel.menuPanel->getTop(), s.top);
        EXPECT_NEAR(panel.background->getAlpha(), s.dim, 1e-5f);
        EXPECT_NEAR(panel.spinCogImage->getAlpha(), s.spinCog, 1e-5f);
        EXPECT_NEAR(panel.selectCogImage->getAlpha(), s.selectCog, 1e-5f);
    }
}

// Hiding puts the selection back to Resume (index 0). `closeTime` then counts down, and each
// widget is hidden once it falls to its threshold: Resume at 0.8, Retry at 0.7, Quit at 0.6, the
// column at 0.2.
TEST_F(PlayPauseTest, FadeOutHidesTheButtonsInOrderThenTheColumn)
{
    panel.show(false);
    EXPECT_FALSE(panel.background->getVisible()) << "the dimmer goes at once";
    EXPECT_EQ(bed.session()->selectedIndex, 0u);
    MyGUI::Widget* const widgets[] = {panel.resumeButton(), panel.retryButton(), panel.quitButton(), panel.menuPanel};
    const float hiddenBelow[] = {0.8f, 0.7f, 0.6f, 0.2f};
    // Steps that never land on a threshold.
    for (int tick = 1; tick <= 23; ++tick) {
        // Twenty-three steps of 0.045 make 1.035 s, longer than the whole fade-out, so the loop
        // ends with `closeTime` held at 0.
        panel.animate(0.045f);
        const float t = panel.closeTime;
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(widgets[w]->getVisible(), t > hiddenBelow[w]) << "widget " << w << " at " << t;
        // The column's alpha is 0.5 above 0.7 and 0 below 0.3, linear in between; at t = 0.5 it is
        // (0.2 / 0.4) * 0.5 = 0.25.
        EXPECT_NEAR(panel.menuPanel->getAlpha(), t <= 0.3f ? 0.0f : t >= 0.7f ? 0.5f : (t - 0.3f) / 0.4f * 0.5f, 1e-4f);
        EXPECT_EQ(panel.spinCogImage->getVisible(), t > 0.0f);
    }
    EXPECT_EQ(panel.closeTime, 0.0f);
    EXPECT_FALSE(panel.selectCogImage->getVisible());
}

TEST_F(PlayPauseTest, ShowingDuringTheFadeOutStopsIt)
{
    // Showing halfway through the fade-out cancels it: `closeTime` drops to 0 and the fade-in
    // starts again at 1. Half a second later the buttons and the column are back, and the column
    // is at its full 0.5.
    panel.show(false);
    panel.animate(0.5f);
    EXPECT_FALSE(panel.resumeButton()->getVisible());
    panel.show(true);
    EXPECT_EQ(panel.closeTime, 0.0f);
    EXPECT_EQ(panel.fadeTime, 1.0f);
    panel.animate(0.5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(panel.button(i)->getVisible()) << i;
    EXPECT_TRUE(panel.menuPanel->getVisible());
    EXPECT_FLOAT_EQ(panel.menuPanel->getAlpha(), 0.5f);
}

TEST_F(PlayPauseTest, HeldDownStepsOnceAndAReleaseRearms)
{
    frame();  // nothing held: the latch from construction is cleared
    // Ten frames with Down held move the selection only once. A frame with nothing held clears
    // `navLatch`, and the next press steps again.
    bed.keyboard().press(OIS::KC_DOWN);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(index(), 1u);
    bed.keyboard().release(OIS::KC_DOWN);
    frame();
    EXPECT_EQ(panel.navLatch, 0);
    bed.keyboard().press(OIS::KC_DOWN);
    frame();
    EXPECT_EQ(index(), 2u);
    // The looks follow: Quit shows the lighter face, Resume and Retry the darker one (read
    // right of the cogs, under the dimmer).
    const testsupport::Screenshot shot = bed.screenshot();
    // Samples each button's face right of the cogs. Rows are 40 pixels apart below the column's
    // top of 48, so Quit is read at y = 48 + 8 + 80 + 6 = 142. The sum of the channels serves as
    // brightness.
    auto face = [&shot](int button) {
        const testsupport::Rgb c = shot.at(190, 48 + 8 + 40 * button + 6);
        return c.r + c.g + c.b;
    };
    EXPECT_GT(face(2), face(0) + 60);
    EXPECT_EQ(face(0), face(1));
}

TEST_F(PlayPauseTest, EveryNavigationInputStepsOnlyWhereItShould)
{
    using testsupport::PanelTestBed;
    struct Case {
        const char* name;
        bool pad;
        std::function<void(PanelTestBed&)> set;
        uint32_t expected;  // from 0: previous gives 2, next gives 1
    };
    // On axis 0 a step needs a value below -16384 or at least 16384; -16384 and 16383 do nothing.
    // Hat diagonals that include north count as up. East, axis 1, and any pad input while the pad
    // is disabled leave the selection alone.
    const Case cases[] = {
        {"Up", false, [](PanelTestBed& b) { b.keyboard().press(OIS::KC_UP); }, 2},
        {"W", false, [](PanelTestBed& b) { b.keyboard().press(OIS::KC_W); }, 2},
        {"wheel up", false, [](PanelTestBed& b) { b.mouse().scroll(120); }, 2},
        {"Down", false, [](PanelTestBed& b) { b.keyboard().press(OIS::KC_DOWN); }, 1},
        {"S", false, [](PanelTestBed& b) { b.keyboard().press(OIS::KC_S); }, 1},
        {"wheel down", false, [](PanelTestBed& b) { b.mouse().scroll(-120); }, 1},
        {"hat north-west", true, [](PanelTestBed& b) { b.joystick().setPov(OIS::Pov::NorthWest); }, 2},
        {"hat north-east", true, [](PanelTestBed& b) { b.joystick().setPov(OIS::Pov::NorthEast); }, 2},
        {"hat south", true, [](PanelTestBed& b) { b.joystick().setPov(OIS::Pov::South); }, 1},
        {"axis 0 up", true, [](PanelTestBed& b) { b.joystick().setAxis(0, -16385); }, 2},
        {"axis 0 down", true, [](PanelTestBed& b) { b.joystick().setAxis(0, 16384); }, 1},
        {"axis 0 at the low threshold", true, [](PanelTestBed& b) { b.joystick().setAxis(0, -16384); }, 0},
        {"axis 0 at the high threshold", true, [](PanelTestBed& b) { b.joystick().setAxis(0, 16383); }, 0},
        {"hat east", true, [](PanelTestBed& b) { b.joystick().setPov(OIS::Pov::East); }, 0},
        {"axis 1", true, [](PanelTestBed& b) { b.joystick().setAxis(1, 30000); }, 0},
        {"hat with the pad disabled", false, [](PanelTestBed& b) { b.joystick().setPov(OIS::Pov::North); }, 0},
        {"axis with the pad disabled", false, [](PanelTestBed& b) { b.joystick().setAxis(0, 30000); }, 0},
    };
    for (const Case& c : cases) {
        // Every case clears all devices and runs one frame first, so the latch is released and an
        // earlier wheel movement is used up. The selection is then reset to 0 before the input is
        // applied.
        bed.keyboard().releaseAll();
        bed.joystick().setPov(OIS::Pov::Centered);
        bed.joystick().setAxis(0, 0);
        bed.joystick().setAxis(1, 0);
        bed.session()->gamepadEnabled = c.pad;
        frame();  // re-arm; the wheel's motion of that frame is spent
        bed.session()->selectedIndex = 0;
        c.set(bed);
        frame();
        EXPECT_EQ(index(), c.expected) << c.name;
    }
    // Without a joystick at all the pad is not read.
    bed.session()->gamepadEnabled = 0;
    bed.keyboard().releaseAll();
    frame();
    bed.session()->gamepadEnabled = 1;
    bed.capture();
    panel.handleInput(0.016f, &bed.keyboard(), nullptr, &bed.mouse());
    EXPECT_EQ(index(), 0u);
}

TEST_F(PlayPauseTest, WithTheMouseOnAButtonDownWarnsWhileUpStillMoves)
{
    audio::Sound* warning = bed.sounds()->warningClick();
    // Hovering over Retry selects it. Down is then refused and plays the warning click.
    bed.mouse().moveTo(100, 110);  // on Retry: (56, 96) to (208, 128)
    frame();
    EXPECT_EQ(index(), 1u);
    EXPECT_EQ(bed.session()->mouseOverButton, 1);
    // The count is taken after the hover, so only the refused Down key adds a warning.
    const unsigned long warnings = warning->getStartCount();
    bed.keyboard().press(OIS::KC_DOWN);
    frame();
    EXPECT_EQ(index(), 1u);
    EXPECT_EQ(warning->getStartCount(), warnings + 1);
    bed.keyboard().release(OIS::KC_DOWN);
    frame();
    // Up still moves off the hovered button, and it plays no warning.
    bed.keyboard().press(OIS::KC_UP);
    frame();
    EXPECT_EQ(index(), 0u);
    EXPECT_EQ(warning->getStartCount(), warnings + 1);
}

TEST_F(PlayPauseTest, RightClickSelectsQuitOutsideAndWarnsOnAButton)
{
    audio::Sound* warning = bed.sounds()->warningClick();
    frame();
    // A right click away from the buttons selects Quit without a warning.
    bed.mouse().moveTo(600, 400);
    bed.mouse().press(OIS::MB_Right);
    const unsigned long warnings = warning->getStartCount();
    frame();
    EXPECT_EQ(index(), 2u);
    EXPECT_EQ(warning->getStartCount(), warnings);
    // The button is released and a frame is run, so the next right click is a fresh press.
    bed.mouse().release(OIS::MB_Right);
    frame();

    // The hover selects Resume. A right click on it keeps the selection and plays one warning.
    bed.mouse().moveTo(60, 60);  // Resume's top-left corner
    frame();
    EXPECT_EQ(index(), 0u);
    bed.mouse().press(OIS::MB_Right);
    frame();
    EXPECT_EQ(index(), 0u);
    EXPECT_EQ(warning->getStartCount(), warnings + 1);
}

TEST_F(PlayPauseTest, NothingHappensOnceDestroyedAndTheLayoutIsNamed)
{
    EXPECT_EQ(bed.gui()->findWidgetT("pM_mMenu"), panel.menuPanel);
    EXPECT_EQ(bed.gui()->findWidgetT("pm_bQui"), panel.quitButton());
    EXPECT_EQ(panel.quitButton()->getCaption().asUTF8(), "Quit");
    // The dimmer spans the full 1024-pixel width.
    EXPECT_EQ(panel.background->getWidth(), 1024);
    // Once destroyed, the panel ignores input, and the selection stays at 0.
    panel.destroy();
    frame();
    bed.keyboard().press(OIS::KC_DOWN);
    frame();
    EXPECT_EQ(index(), 0u);
}

}  // namespace

// The buttons read the profile's texts in the settings' language; without a profile the built-in
// English captions stay.
TEST(PlayPauseTexts, ButtonsComeFromTheProfileInItsLanguage)
{
    testsupport::PanelTestBed bed;
    GameSession* s = bed.session();
    {
        // No profile has been made yet, so the built-in English caption is shown.
        Priget_PlayPause bare(s, bed.gui(), bed.sounds());
        EXPECT_EQ(bare.resumeButton()->getCaption().asUTF8(), "Resume");
    }
    s->setProfileName("Tester");
    s->recreateProfile();
    // Each panel reads the language when it is built and writes back a repaired value. Language 1
    // keeps the Spanish texts. Language 9, beyond the profile's texts, is set back to 0, which
    // gives English.
    const struct {
        uint32_t language, repaired;
        const char *resume, *retry, *quit;
    } cases[] = {
        {0, 0, "Resume", "Retry", "Quit"},
        {1, 1, "Continuar", "Reintentar", "Salir"},
        {9, 0, "Resume", "Retry", "Quit"},
    };
    for (const auto& c : cases) {
        bed.settings()->Language = c.language;
        Priget_PlayPause panel(s, bed.gui(), bed.sounds());
        EXPECT_EQ(bed.settings()->Language, c.repaired);
        EXPECT_EQ(panel.resumeButton()->getCaption().asUTF8(), c.resume);
        EXPECT_EQ(panel.retryButton()->getCaption().asUTF8(), c.retry);
        EXPECT_EQ(panel.quitButton()->getCaption().asUTF8(), c.quit);
    }
}
