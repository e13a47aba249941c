// Which held inputs step a panel's highlight, by layout, and how a step meets the mouse resting on
// a button (the warning rule a panel chooses). The GUI cases need an X display: run under Xvfb.
#include "gui/PanelInput.h"
#include "gui/NavigatedPanel.h"

#include "audio/Sound.h"
#include "core/GameSession.h"
#include "core/GlobalSounds.h"
#include "support/PanelTestBed.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace panelinput {
void PrintTo(Step step, std::ostream* out)
{
    *out << (step == Step::Previous ? "Previous" : step == Step::Next ? "Next" : "None");
}
}  // namespace panelinput

namespace {

using panelinput::Layout;
using panelinput::Step;
using testsupport::ScriptedJoyStick;
using testsupport::ScriptedKeyboard;
using testsupport::ScriptedMouse;

// The diagonals and the sideways inputs are where the two layouts part; previous wins over next.
TEST(PanelInputHeldStep, EachLayoutReadsItsOwnInputs)
{
    struct Devices {
        ScriptedKeyboard keyboard;
        ScriptedMouse mouse;
        ScriptedJoyStick joystick;
    };
    const struct {
        const char* name;
        std::function<void(Devices&)> set;
        Step column, strip;
    } cases[] = {
        {"Up", [](Devices& d) { d.keyboard.press(OIS::KC_UP); }, Step::Previous, Step::Previous},
        {"wheel down", [](Devices& d) { d.mouse.scroll(-120); }, Step::Next, Step::Next},
        {"Left", [](Devices& d) { d.keyboard.press(OIS::KC_LEFT); }, Step::None, Step::Previous},
        {"A", [](Devices& d) { d.keyboard.press(OIS::KC_A); }, Step::None, Step::Previous},
        {"Right", [](Devices& d) { d.keyboard.press(OIS::KC_RIGHT); }, Step::None, Step::Next},
        {"D", [](Devices& d) { d.keyboard.press(OIS::KC_D); }, Step::None, Step::Next},
        {"hat north", [](Devices& d) { d.joystick.setPov(OIS::Pov::North); }, Step::Previous, Step::None},
        {"hat north-east", [](Devices& d) { d.joystick.setPov(OIS::Pov::NorthEast); }, Step::Previous, Step::Next},
        {"hat north-west", [](Devices& d) { d.joystick.setPov(OIS::Pov::NorthWest); }, Step::Previous,
         Step::Previous},
        {"hat west", [](Devices& d) { d.joystick.setPov(OIS::Pov::West); }, Step::None, Step::Previous},
        {"hat south-west", [](Devices& d) { d.joystick.setPov(OIS::Pov::SouthWest); }, Step::Next, Step::Previous},
        {"hat south-east", [](Devices& d) { d.joystick.setPov(OIS::Pov::SouthEast); }, Step::Next, Step::Next},
        {"hat south", [](Devices& d) { d.joystick.setPov(OIS::Pov::South); }, Step::Next, Step::None},
        {"axis 0 low", [](Devices& d) { d.joystick.setAxis(0, -16385); }, Step::Previous, Step::None},
        {"axis 1 high", [](Devices& d) { d.joystick.setAxis(1, 16384); }, Step::None, Step::Next},
        {"axis 1 on the low threshold", [](Devices& d) { d.joystick.setAxis(1, -16384); }, Step::None, Step::None},
        {"axis 1 on the high threshold", [](Devices& d) { d.joystick.setAxis(1, 16383); }, Step::None, Step::None},
        {"Down and Up", [](Devices& d) {
             d.keyboard.press(OIS::KC_DOWN);
             d.keyboard.press(OIS::KC_UP);
         },
         Step::Previous, Step::Previous},
        {"Down and Left", [](Devices& d) {
             d.keyboard.press(OIS::KC_DOWN);
             d.keyboard.press(OIS::KC_LEFT);
         },
         Step::Next, Step::Previous},
    };
    for (const auto& c : cases) {
        Devices d;
        c.set(d);
        d.keyboard.capture();
        d.mouse.capture();
        d.joystick.capture();
        EXPECT_EQ(panelinput::heldStep(Layout::Column, &d.keyboard, &d.joystick, &d.mouse, true), c.column)
            << c.name;
        EXPECT_EQ(panelinput::heldStep(Layout::Strip, &d.keyboard, &d.joystick, &d.mouse, true), c.strip) << c.name;
        // The pad is read only while enabled and given.
        for (Layout layout : {Layout::Column, Layout::Strip}) {
            const Step keysAlone = panelinput::heldStep(layout, &d.keyboard, nullptr, &d.mouse, true);
            EXPECT_EQ(panelinput::heldStep(layout, &d.keyboard, &d.joystick, &d.mouse, false), keysAlone) << c.name;
        }
    }
}

// Three buttons in a row, 100 wide with gaps, a column's keys; the test drives the navigation.
class RowPanel : public NavigatedPanel {
public:
    RowPanel(GameSession* session, MyGUI::Gui* gui, GlobalSounds* sounds, bool previousWarnsOverButton)
        : NavigatedPanel(session, gui, sounds, {Layout::Column, 2, previousWarnsOverButton})
    {
        create(true);
    }
    ~RowPanel() override
    {
        for (MyGUI::Button* b : buttons)
            gui->destroyWidget(b);
    }
    void create(bool show) override
    {
        Priget::create(show);
        for (int i = 0; i < 3; ++i)
            buttons[i] = gui->createWidget<MyGUI::Button>("SelectedButton", 100 + 120 * i, 100, 100, 32,
                                                          MyGUI::Align::Default, "Main");
    }
    using NavigatedPanel::navigate;
};

// With the mouse resting on a button, next and the right button only warn; previous warns too
// where the panel asks for it, else it moves. Away from the buttons every input acts.
TEST(PanelNavigation, AStepMeetsTheMouseOnAButtonAsThePanelAsks)
{
    testsupport::PanelTestBed bed;
    audio::Sound* warning = bed.sounds()->warningClick();
    ASSERT_NE(warning, nullptr);
    GameSession* session = bed.session();
    const struct {
        bool previousWarns;
        bool onButton;  // the mouse on the middle button (1), else away from all three
        std::function<void(testsupport::PanelTestBed&)> press;
        uint32_t index;  // from 1
        bool warned;
    } cases[] = {
        {false, true, [](auto& b) { b.keyboard().press(OIS::KC_UP); }, 0, false},
        {true, true, [](auto& b) { b.keyboard().press(OIS::KC_UP); }, 1, true},
        {true, true, [](auto& b) { b.mouse().scroll(120); }, 1, true},
        {false, true, [](auto& b) { b.keyboard().press(OIS::KC_DOWN); }, 1, true},
        {false, true, [](auto& b) { b.mouse().press(OIS::MB_Right); }, 1, true},
        {true, false, [](auto& b) { b.keyboard().press(OIS::KC_UP); }, 0, false},
        {true, false, [](auto& b) { b.keyboard().press(OIS::KC_DOWN); }, 2, false},
        {false, false, [](auto& b) { b.mouse().press(OIS::MB_Right); }, 2, false},
    };
    for (const auto& c : cases) {
        RowPanel panel(session, bed.gui(), bed.sounds(), c.previousWarns);
        bed.keyboard().releaseAll();
        bed.mouse().release(OIS::MB_Right);
        bed.mouse().moveTo(c.onButton ? 270 : 600, c.onButton ? 116 : 400);
        bed.capture();
        panel.navigate(&bed.keyboard(), nullptr, &bed.mouse());  // nothing held: re-armed
        ASSERT_EQ(panel.navLatch, 0);
        session->selectedIndex = 1;
        const unsigned long warnings = warning->getStartCount();
        c.press(bed);
        bed.capture();
        panel.navigate(&bed.keyboard(), nullptr, &bed.mouse());
        EXPECT_EQ(session->selectedIndex, c.index) << c.previousWarns << c.onButton;
        EXPECT_EQ(warning->getStartCount(), warnings + (c.warned ? 1 : 0)) << c.previousWarns << c.onButton;
        EXPECT_EQ(panel.navLatch, 1);
    }
}

}  // namespace
