/*
 * Builds and drives the high-score panel: a dark panel 488 pixels in from the view's right edge
 * holding Local and World buttons, a separator, a three-row top box and a ten-row list, plus a
 * connecting box of its own below it. The constructor builds everything hidden. showLocal fills
 * the rows from the RecordTable's local entries around the player's place, and showWorld fills
 * them from the world rows once update has taken the session's score reply. Which table is shown
 * is read back from which button is disabled. Each frame, update blinks the other button and flips
 * tables on a fresh Tab or pad press, and watchInput primes that latch beforehand.
 */
#include "play/RecordListManager.h"

#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/PlayerProfile.h"
#include "core/UiTextTable.h"
#include "core/Utilities.h"
#include "platform/TextConversion.h"
#include "play/RecordTable.h"
#include "gui/PanelInput.h"

#include <MyGUI.h>
#include <OIS/OIS.h>

#include <cmath>

namespace {

// Odd rows use this grey instead of white, so neighbouring rows differ in text colour as well as
// in stripe alpha; kHighlight marks the player's row.
const MyGUI::Colour kLightGrey(0.75f, 0.75f, 0.75f, 1.0f);
const MyGUI::Colour kHighlight(1.0f, 0.5f, 0.0f, 1.0f);
constexpr int kPanelWidth = 388;
constexpr int kPanelHeight = 430;
// With the top box shown the list keeps its first seven rows.
constexpr int kRowsUnderTopBox = 7;

// The text does not inherit alpha, so it stays opaque inside the boxes, whose own alpha is zero.
MyGUI::TextBox* makeRowText(MyGUI::Widget* parent, int left, int top, int width, int height,
                            const std::string& name, const std::string& caption)
{
    auto* text =
        parent->createWidget<MyGUI::TextBox>("TextBox", left, top, width, height, MyGUI::Align::Default, name);
    text->setInheritsAlpha(false);
    text->setFontName("ArialBold.14");
    text->setCaption(caption);
    text->setTextAlign(MyGUI::Align::Left | MyGUI::Align::Top);
    return text;
}

// Rows are 30 pixels apart from y = 58, each with a full-width stripe starting 4 pixels above its
// text: for k = 2 the text sits at 118 and the stripe at 114. Even rows get a fainter stripe and
// white text, odd rows a darker stripe and grey text; the captions stay placeholders until fillRow
// runs.
void makeRows(MyGUI::Widget* parent, RecordRow* rows, int count)
{
    for (int k = 0; k < count; ++k) {
        const int y = 58 + 30 * k;
        const std::string index = std::to_string(k + 1);
        RecordRow& row = rows[k];
        row.background = parent->createWidget<MyGUI::Widget>("WhiteSkin", 0, y - 4, kPanelWidth, 26,
                                                             MyGUI::Align::Default);
        row.background->setInheritsAlpha(false);
        row.background->setColour(MyGUI::Colour::Black);
        row.background->setAlpha(k % 2 == 0 ? 0.25f : 0.5f);
        row.number = makeRowText(parent, 8, y, 130, 36, "ARM_topList_num" + index, index);
        row.name = makeRowText(parent, 40, y, 200, 36, "ARM_topList_name" + index, "name");
        row.value = makeRowText(parent, 240, y, 135, 40, "ARM_topList_name" + index, "00'00.000");
        row.value->setTextAlign(MyGUI::Align::Right | MyGUI::Align::Top);
        const MyGUI::Colour& colour = k % 2 == 0 ? MyGUI::Colour::White : kLightGrey;
        for (MyGUI::TextBox* t : {row.number, row.name, row.value})
            t->setTextColour(colour);
    }
}

void fillRow(RecordRow& row, uint32_t number, const std::string& name, const std::string& value)
{
    row.number->setCaption(std::to_string(number));
    row.name->setCaption(toUTFString(name));
    row.value->setCaption(toUTFString(value));
}

}  // namespace

RecordListManager::RecordListManager(MyGUI::Gui* gui_, RecordTable* table, GameSession* session_)
    : gui(gui_), session(session_), recordTable(table)
{
    buildLayout();
    panel->setVisible(false);
}

// connectingBox is created on the Gui rather than inside panel, so both root widgets are destroyed
// here; the boxes, rows and buttons are panel's children and go with it.
RecordListManager::~RecordListManager()
{
    if (connectingBox)
        gui->destroyWidget(connectingBox);
    if (panel)
        gui->destroyWidget(panel);
}

void RecordListManager::buildLayout()
{
    // A 1280 by 720 view puts the panel's left edge at 792 and its top at (720 - 430) / 3 = 96.
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    const int left = view.width - 488;
    const int top = (view.height - kPanelHeight) / 3;

    panel = gui->createWidget<MyGUI::Widget>("WhiteSkin", left, top, kPanelWidth, kPanelHeight,
                                             MyGUI::Align::Default, "Main", "ARM_topList");
    panel->setColour(MyGUI::Colour::Black);
    // Zero alpha hides the panel's own black skin, while children that do not inherit alpha still
    // show.
    panel->setAlpha(0.0f);
    // The list lies over most of the end menu's buttons at small sizes: only its own two buttons
    // take the mouse, everything else lets the pointer through to what lies below.
    panel->setNeedMouseFocus(false);
    panel->setInheritsPick(true);
    // listBox starts 100 pixels down here, but showLocal and showWorld move it to 105 or 0.
    topBox = panel->createWidget<MyGUI::Widget>("WhiteSkin", 0, 0, kPanelWidth, kPanelHeight, MyGUI::Align::Default);
    topBox->setAlpha(0.0f);
    topBox->setNeedMouseFocus(false);
    listBox =
        panel->createWidget<MyGUI::Widget>("WhiteSkin", 0, 100, kPanelWidth, kPanelHeight, MyGUI::Align::Default);
    listBox->setAlpha(0.0f);
    listBox->setNeedMouseFocus(false);

    // Local starts disabled because the disabled button marks the table on show, and the local
    // table is the first one shown.
    localButton = panel->createWidget<MyGUI::Button>("Button", 0, 0, 60, 36, MyGUI::Align::Default);
    localButton->setInheritsAlpha(false);
    localButton->setCaption("Local");
    clicks_.bind(localButton, [this](MyGUI::Widget* w) { onLocalClicked(w); });
    localButton->setEnabled(false);
    worldButton = panel->createWidget<MyGUI::Button>("Button", 70, 0, 60, 36, MyGUI::Align::Default);
    worldButton->setInheritsAlpha(false);
    worldButton->setCaption("World");
    clicks_.bind(worldButton, [this](MyGUI::Widget* w) { onWorldClicked(w); });

    separator = panel->createWidget<MyGUI::Widget>("WhiteSkin", 0, 40, kPanelWidth, 6, MyGUI::Align::Default);
    separator->setColour(MyGUI::Colour::Black);
    separator->setAlpha(0.5f);
    separator->setInheritsAlpha(false);
    separator->setNeedMouseFocus(false);

    // Centred under the panel, (388 - 200) / 2 = 94 pixels in from its left and 300 below its top.
    connectingBox = gui->createWidget<MyGUI::Widget>("WhiteSkin", left + (kPanelWidth - 200) / 2, top + 300, 200,
                                                     30, MyGUI::Align::Default, "Main");
    connectingBox->setColour(MyGUI::Colour::Black);
    connectingBox->setAlpha(0.5f);
    connectingBox->setVisible(false);
    connectingBox->setNeedMouseFocus(false);
    // connectingShown keeps the caption as the widget holds it, so that update can put it back
    // after the unavailable message.
    connectingCaption = "Connecting...";
    connectingText =
        connectingBox->createWidget<MyGUI::TextBox>("TextBox", 4, 4, 200, 30, MyGUI::Align::Default);
    connectingText->setCaption(connectingCaption);
    connectingShown = connectingText->getCaption();
    connectingText->setFontName("ArialBold.14");
    connectingText->setTextColour(MyGUI::Colour::White);
    connectingText->setInheritsAlpha(false);

    makeRows(topBox, topRows.data(), kTopRows);
    makeRows(listBox, listRows.data(), kListRows);
    // This call needs the buttons and the connecting text to exist, since it sets their captions.
    refreshTexts();
    layout.follow(panel, ViewLayout::Anchor::End, ViewLayout::Anchor::Third);
    layout.follow(connectingBox, ViewLayout::Anchor::End, ViewLayout::Anchor::Third);
}

// With no profile, or a profile with no languages, the English defaults stay. An out-of-range
// language is written back as 0 into the settings themselves.
void RecordListManager::refreshTexts()
{
    PlayerProfile* profile = session ? session->profile : nullptr;
    if (!profile || profile->getLanguageCount() == 0)
        return;
    GameSettings* settings = session->settings;
    if (settings && settings->Language >= profile->getLanguageCount())
        settings->Language = 0;
    const uint32_t language = settings ? settings->Language : 0;
    localButton->setCaption(toUTFString(profile->getText(language, UiTextId::RecordsLocal)));
    worldButton->setCaption(toUTFString(profile->getText(language, UiTextId::RecordsWorld)));
    connectingCaption = profile->getText(language, UiTextId::RecordsConnecting);
    unavailableCaption = profile->getText(language, UiTextId::RecordsUnavailable);
    connectingText->setCaption(toUTFString(connectingCaption + "....."));
    connectingShown = connectingText->getCaption();
}

// !(seconds > 0) also catches NaN, which fails every comparison, so NaN, negatives and zero all
// show as zero; the cap of 3.6e7 seconds is 10,000 hours.
std::string RecordListManager::formatRowTime(float seconds)
{
    // A damaged table may hold any value; the text has room for what a play can last.
    constexpr float kLongest = 3.6e7f;
    if (!(seconds > 0.0f))
        seconds = 0.0f;
    return formatRaceTime(seconds > kLongest ? kLongest : seconds);
}

std::string RecordListManager::valueText(float value) const
{
    return isTime ? formatRowTime(value) : formatScore(value);
}

void RecordListManager::setRowColour(int row, bool highlighted)
{
    const MyGUI::Colour& colour = highlighted ? kHighlight : (row % 2 == 0 ? MyGUI::Colour::White : kLightGrey);
    for (MyGUI::TextBox* t : {listRows[row].number, listRows[row].name, listRows[row].value})
        t->setTextColour(colour);
}

void RecordListManager::showRow(RecordRow& row, bool on)
{
    for (MyGUI::Widget* w : {row.background, static_cast<MyGUI::Widget*>(row.number),
                             static_cast<MyGUI::Widget*>(row.name), static_cast<MyGUI::Widget*>(row.value)})
        w->setVisible(on);
}

// Names and values are blanked and the list rows renumbered 1 to 10; the top rows are left as they
// are.
void RecordListManager::clearRows()
{
    for (int k = 0; k < kListRows; ++k)
        fillRow(listRows[k], k + 1, "", "");
}

void RecordListManager::showLocal(uint32_t place1, uint8_t isTime_)
{
    fitToView();
    panel->setVisible(true);
    isTime = isTime_;
    highlightRank = place1;
    connectingBox->setVisible(false);
    topBox->setVisible(true);
    listBox->setVisible(true);

    // From place 6 on, the top three show above the list, which moves to 105 and keeps only its
    // first seven rows visible.
    const bool withTop = place1 > 5;
    if (withTop) {
        topBox->setVisible(true);
        listBox->setPosition(0, 105);
        for (int k = 0; k < kTopRows; ++k) {
            const RecordEntry& e = recordTable->localEntry(k);
            fillRow(topRows[k], k + 1, e.name, valueText(e.value));
        }
    } else {
        topBox->setVisible(false);
        listBox->setPosition(0, 0);
    }
    for (int k = 0; k < kListRows; ++k)
        showRow(listRows[k], !withTop || k < kRowsUnderTopBox);

    // Place 50 gives first = 45: the list holds places 46 to 55 with the player on its fifth row,
    // and with the top box only 46 to 52 are visible. Place 8 starts at 0, and the check below
    // moves first to 1, so the visible rows run 2 to 8.
    uint32_t first = 0;
    if (place1 > 95)
        first = 89;
    else if (place1 > 10)
        first = place1 - 5;
    // Places 8 to 10 and 97 to 100 would fall on the rows the top box hides: the window moves
    // down just far enough for the player to see the row.
    if (withTop && place1 <= RecordTable::capacity && place1 > first + kRowsUnderTopBox)
        first = place1 - kRowsUnderTopBox;

    // Indices past the table keep their place number with a blank name and value. A place beyond
    // the window, such as 101, highlights no row, because the last row is place 99 at most.
    for (int r = 0; r < kListRows; ++r) {
        const uint32_t index = first + r;
        if (index < RecordTable::capacity) {
            const RecordEntry& e = recordTable->localEntry(index);
            fillRow(listRows[r], index + 1, e.name, valueText(e.value));
        } else {
            fillRow(listRows[r], index + 1, "", "");
        }
        setRowColour(r, static_cast<uint32_t>(r) + first + 1 == place1);
    }
}

// With no reply yet, only the connecting box shows and the rows are left as they were. update
// calls this again when the reply arrives while World is selected.
void RecordListManager::showWorld(uint8_t isTime_)
{
    fitToView();
    panel->setVisible(true);
    isTime = isTime_;
    topBox->setVisible(worldReceived != 0);
    listBox->setVisible(worldReceived != 0);
    connectingBox->setVisible(worldReceived == 0);
    if (!worldReceived)
        return;

    // progress3 takes the first world value shown: the leader when the reply had a top section,
    // otherwise the first near row.
    GameModeDef* mode = session && session->profile ? session->profile->getMode(session->selectedMode) : nullptr;
    const bool withTop = recordTable->hasWorldTop != 0;
    if (withTop) {
        topBox->setVisible(true);
        listBox->setPosition(0, 105);
        if (mode)
            mode->progress3 = recordTable->worldTopEntry(0).value;
        for (int k = 0; k < kTopRows; ++k) {
            const RecordEntry& e = recordTable->worldTopEntry(k);
            fillRow(topRows[k], e.rank, e.name, valueText(e.value));
        }
    } else {
        if (mode)
            mode->progress3 = recordTable->worldNearEntry(0).value;
        topBox->setVisible(false);
        listBox->setPosition(0, 0);
    }
    for (int k = 0; k < kListRows; ++k) {
        showRow(listRows[k], !withTop || k < kRowsUnderTopBox);
        const RecordEntry& e = recordTable->worldNearEntry(k);
        fillRow(listRows[k], e.rank, e.name, valueText(e.value));
        // A playerNearRow outside 0 to 9 highlights nothing.
        setRowColour(k, static_cast<uint32_t>(k) == recordTable->playerNearRow);
    }
}

// Local's alpha goes back to 1 because update may have left it partway through a blink.
void RecordListManager::selectLocal()
{
    clearRows();
    showLocal(highlightRank, isTime);
    localButton->setEnabled(false);
    localButton->setAlpha(1.0f);
    worldButton->setEnabled(true);
}

void RecordListManager::selectWorld()
{
    clearRows();
    showWorld(isTime);
    localButton->setEnabled(true);
    worldButton->setEnabled(false);
    worldButton->setAlpha(1.0f);
}

bool RecordListManager::localOnShow() const { return !localButton->getEnabled(); }

void RecordListManager::onLocalClicked(MyGUI::Widget*) { selectLocal(); }

void RecordListManager::onWorldClicked(MyGUI::Widget*) { selectWorld(); }

void RecordListManager::update(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick)
{
    // The reply is taken once: worldReceived stays set, and scoreReplyReady is cleared. If World
    // is already selected, the table replaces the connecting box at once.
    if (!worldReceived && session->scoreReplyReady) {
        const std::string reply = session->scoreReply;
        recordTable->parseWorldReply(reply);
        session->scoreReplyReady = 0;
        worldReceived = 1;
        if (!worldButton->getEnabled()) {
            clearRows();
            showWorld(isTime);
        }
    }

    // Once the client has given up, the box stops promising a table that will not come.
    const uint8_t unavailable = !worldReceived && session->scoreUnavailable ? 1 : 0;
    // The caption changes only on a transition. Once a reply has arrived, unavailable stays 0 and
    // the saved connecting text returns.
    if (unavailable != worldUnavailable) {
        worldUnavailable = unavailable;
        connectingText->setCaption(unavailable ? toUTFString(unavailableCaption) : connectingShown);
    }

    // World blinks only when a reply has arrived and Local is shown, and Local blinks whenever
    // World is shown. The phase grows by 20 per second of dt, and the alpha follows its cosine
    // between 0.2 and 1.
    MyGUI::Button* blinking = nullptr;
    if (worldReceived && localOnShow())
        blinking = worldButton;
    else if (!localOnShow())
        blinking = localButton;
    if (blinking) {
        blinkPhase += dt * 20.0f;
        if (blinkPhase > 360.0f)
            blinkPhase -= 360.0f;
        blinking->setAlpha(remapLinear(-1.0f, 1.0f, std::cos(blinkPhase), 0.2f, 1.0f));
    }

    // Challenge mode ignores the switch. A switch happens only on the frame the input goes down,
    // because keyLatch stays 1 while it is held. It also starts at 1, so a key held before the
    // list appears waits for its release.
    const bool pressed = !session->challengeMode && switchDown(keyboard, joystick);
    if (!pressed) {
        keyLatch = 0;
        return;
    }
    if (keyLatch)
        return;
    if (localOnShow())
        selectWorld();
    else
        selectLocal();
    keyLatch = 1;
}

bool RecordListManager::switchDown(OIS::Keyboard* keyboard, OIS::JoyStick* joystick) const
{
    return panelinput::keyDown(keyboard, OIS::KC_TAB) ||
           panelinput::padButtonDown(joystick, session->gamepadEnabled != 0, 3);
}

// The latch copies the current state, so an input already held is ignored and the next fresh press
// counts.
void RecordListManager::watchInput(OIS::Keyboard* keyboard, OIS::JoyStick* joystick)
{
    keyLatch = switchDown(keyboard, joystick) ? 1 : 0;
}
