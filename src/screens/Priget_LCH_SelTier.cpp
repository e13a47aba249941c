/*
 * Runs the challenge list's tier-select screen: create builds every widget once, and the rest
 * keeps them matched to the campaign's tiers and challenges as the selection moves. The selection
 * lives in selectedTier and selectedChallenge, both counted from 1. rebuildRows remakes the strip
 * of challenge rows for the selected tier, setMedalState paints each row's medal and "new" marker,
 * and showChallengeInfo fills either the info box or the lock box for the selected row. update
 * polls keyboard, gamepad and mouse wheel through navLatch, so a held input acts once, while mouse
 * presses reach the same actions through onPressed. startChallenge hands the 0-based tier,
 * challenge and weapon slot to the session and sets startRequested.
 */
#include "screens/Priget_LCH_SelTier.h"

#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/GlobalSounds.h"
#include "core/PlayerProfile.h"
#include "core/UiTextTable.h"
#include "core/Utilities.h"
#include "gui/PanelColours.h"
#include "platform/TextConversion.h"
#include "gui/PanelInput.h"

#include <MyGUI.h>
#include <MyGUI_RotatingSkin.h>
#include <OIS/OIS.h>

#include <algorithm>
#include <cmath>

namespace {

// Both lock kinds count as locked here: such a challenge gets no "new" marker, its row is drawn at
// half alpha when not selected, and startChallenge refuses it.
bool isLocked(ChallengeStatus s) { return s == ChallengeStatus::PointsLocked || s == ChallengeStatus::StoryLocked; }

// The text ignores its parent's alpha, so it stays solid on the half-clear black boxes. It takes
// no mouse focus, so presses pass to the widgets beneath it.
MyGUI::TextBox* makeTierText(MyGUI::Widget* parent, int x, int y, int w, int h, const std::string& font,
                         const std::string& caption, const MyGUI::Colour& colour)
{
    auto* t = parent->createWidget<MyGUI::TextBox>("TextBox", x, y, w, h, MyGUI::Align::Default);
    t->setFontName(font);
    t->setTextColour(colour);
    t->setCaption(caption);
    t->setInheritsAlpha(false);
    t->setNeedMouseFocus(false);
    return t;
}

// A plain box that clips its children: the panel scrolls the canvas inside it itself, so the
// wheel stays a navigation input.
MyGUI::Widget* makeBox(MyGUI::Gui* gui, const std::string& skin, int x, int y, int w, int h, const std::string& layer,
                       float alpha, const MyGUI::Colour& colour, const std::string& name = "")
{
    // The box is created on the Gui itself rather than on a parent widget, so it is top-level in
    // the named layer; the alpha and colour tint its skin.
    auto* box = gui->createWidget<MyGUI::Widget>(skin, x, y, w, h, MyGUI::Align::Default, layer, name);
    box->setAlpha(alpha);
    box->setColour(colour);
    return box;
}

std::string decimal(uint32_t v) { return std::to_string(v); }

}  // namespace

// The shadow and the text always get the same caption, so the outline never drifts from the
// letters. Either half may be null in a default-made pair, and a null half is skipped.
void TextPair::setCaption(const MyGUI::UString& caption)
{
    if (shadow)
        shadow->setCaption(caption);
    if (text)
        text->setCaption(caption);
}

void TextPair::setVisible(bool visible)
{
    if (shadow)
        shadow->setVisible(visible);
    if (text)
        text->setVisible(visible);
}

// Reads only the front text. A pair without one gives an empty string.
std::string TextPair::caption() const { return text ? text->getCaption().asUTF8() : std::string(); }

// navLatch starts at 1, so an input already held when the screen opens does nothing until every
// input has been released once (update clears the latch only on an idle frame).
Priget_LCH_SelTier::Priget_LCH_SelTier(GameSession* session, MyGUI::Gui* gui_, GlobalSounds* sounds)
    : Priget(gui_), globalSounds(sounds), gameSession(session)
{
    navLatch = 1;
    slideTimer = 1.0f;
    pulsePhase = 0.0f;
    // The session's stored weapon is kept only when it is 0 to 5. For example, 7 becomes 0, and 3
    // also falls to 0 on the next line when weaponUnlocked[2] is false.
    weaponSlot = session && session->selectedWeapon <= 5 ? session->selectedWeapon : 0;
    // The last choice may be another profile's weapon, which this campaign has not bought.
    if (!weaponOwned(weaponSlot))
        weaponSlot = 0;
    // The widgets are built here, so every widget pointer the other methods use is set once
    // construction ends.
    create(true);
}

// The row widgets go first through clearRows, then the top-level widgets. MyGUI destroys a
// widget's children with it, so tabs, canvases, texts and buttons inside these boxes need no call
// of their own. Null entries are skipped.
Priget_LCH_SelTier::~Priget_LCH_SelTier()
{
    clearRows();
    for (MyGUI::Widget* w : {backdrop, static_cast<MyGUI::Widget*>(backgroundImage), skipFrame, tierBackPanel,
                             stripBackPanel, kudosHolder, tierView, stripView, static_cast<MyGUI::Widget*>(arrowLeft),
                             static_cast<MyGUI::Widget*>(arrowRight), infoBox, lockBox, bestBox, weaponBox, startBox,
                             cogBackdrop, static_cast<MyGUI::Widget*>(cogImage1), static_cast<MyGUI::Widget*>(cogImage2),
                             menuBox})
        if (w)
            gui->destroyWidget(w);
}

// Null when there is no session. Every campaign-reading method checks this.
CampaignData* Priget_LCH_SelTier::campaign() const { return gameSession ? gameSession->campaign : nullptr; }

uint32_t Priget_LCH_SelTier::tierCount() const { return campaign() ? campaign()->getTierCount() : 0; }

// Takes a tier counted from 1 and asks the campaign for tier - 1. For example, tier 2 reads
// getChallengeCount(1); tier 0 or a missing campaign gives 0.
uint32_t Priget_LCH_SelTier::challengeCount(uint32_t tier) const
{
    return campaign() && tier >= 1 ? campaign()->getChallengeCount(tier - 1) : 0;
}

// Tables count as present only when the profile has at least one language. Otherwise every text
// falls back to the built-in English.
bool Priget_LCH_SelTier::hasTextTables() const
{
    return gameSession && gameSession->profile && gameSession->profile->getLanguageCount() > 0;
}

// Without tables or settings the language is 0. An out-of-range stored language is reset to 0 in
// the settings themselves, so later reads agree. For example, with 3 languages a stored 5 becomes
// 0.
uint32_t Priget_LCH_SelTier::language() const
{
    if (!hasTextTables() || !gameSession->settings)
        return 0;
    if (gameSession->settings->Language >= gameSession->profile->getLanguageCount())
        gameSession->settings->Language = 0;
    return gameSession->settings->Language;
}

// The shadow is created first, so it lies beneath the text. It is drawn in black, one pixel right
// and one pixel down.
TextPair Priget_LCH_SelTier::makePair(MyGUI::Widget* parent, int x, int y, int w, int h, const std::string& font,
                                      const std::string& caption, const MyGUI::Colour& colour)
{
    TextPair pair;
    pair.shadow = makeTierText(parent, x + 1, y + 1, w, h, font, caption, MyGUI::Colour::Black);
    pair.text = makeTierText(parent, x, y, w, h, font, caption, colour);
    return pair;
}

// Maps the 1-based selection onto rows. It returns null when the index is outside rows, as in a
// tier with no challenges; callers use that null to skip their work.
ChallengeRow* Priget_LCH_SelTier::selectedRow()
{
    if (selectedChallenge < 1 || selectedChallenge > rows.size())
        return nullptr;
    return &rows[selectedChallenge - 1];
}

// The picture covers the view: at its own size, centred, up to 1500 x 900; a larger view has it
// grown evenly (cut at two edges), never stretched out of shape: its round shapes stay round.
void Priget_LCH_SelTier::placeBackground()
{
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    const int W = view.width, H = view.height;
    int w = 1500, h = 900;
    // For example, a 1920 x 1080 view gives scale max(1.28, 1.2) = 1.28 and an image of 1920 x
    // 1152 at y = -36, so 36 pixels are cut at the top and at the bottom. A 1280 x 720 view keeps
    // 1500 x 900 at (-110, -90).
    if (W > 1500 || H > 900) {
        const float scale = std::max(static_cast<float>(W) / 1500.0f, static_cast<float>(H) / 900.0f);
        w = static_cast<int>(std::ceil(1500.0f * scale));
        h = static_cast<int>(std::ceil(900.0f * scale));
    }
    backgroundImage->setCoord((W - w) / 2, (H - h) / 2, w, h);
}

// The created flag makes a second call do nothing, so widgets are never made twice.
void Priget_LCH_SelTier::create(bool show)
{
    if (created)
        return;
    Priget::create(show);
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    const int W = view.width, H = view.height;

    // 1, 2: backdrop and picture.
    backdrop = makeBox(gui, "WhiteSkin", 0, 0, W, H, "Backgound", 1.0f, MyGUI::Colour::Black);
    // The full-screen backdrop takes no mouse focus, so presses reach the panels above it.
    backdrop->setNeedMouseFocus(false);
    backgroundImage = gui->createWidget<MyGUI::ImageBox>("ImageBox", 0, 0, 1500, 900, MyGUI::Align::Default,
                                                         "Backgound");
    // The size depends only on the view, so the background can be placed before its texture is
    // set.
    placeBackground();
    backgroundImage->setImageTexture("OCP_IntroBrie.jpg");
    backgroundImage->setNeedMouseFocus(false);

    // 3: the tier column, bottom tier at the bottom.
    const int tierTop = 160, tierHeight = H - tierTop - 20;
    tierBackPanel = makeBox(gui, "WhiteSkin", 15, tierTop, 170, tierHeight, "Backgound2", 0.5f, MyGUI::Colour::Black);
    tierView = gui->createWidget<MyGUI::Widget>("ScrollViewEmpty", 15, tierTop, 170, tierHeight, MyGUI::Align::Default,
                                                "Main");
    const uint32_t tiers = tierCount();
    // Each tier takes kTabPitch, minus a 10-pixel gap after the last one. The canvas is then put
    // at tierHeight - canvasHeight, so its bottom meets the view's bottom. When there are more
    // tiers than fit, its top goes negative and the upper tabs are clipped.
    const int canvasHeight = tiers > 0 ? kTabPitch * static_cast<int>(tiers) - 10 : 0;
    tierCanvas = tierView->createWidget<MyGUI::Widget>("ScrollViewEmpty", 0, tierHeight - canvasHeight, 170,
                                                       canvasHeight, MyGUI::Align::Default);

    // 4: the strip.
    const int stripX = 200, stripY = 85;
    stripBackPanel = makeBox(gui, "WhiteSkin", stripX, stripY, 500, 60, "Backgound2", 0.5f, MyGUI::Colour::Black);
    stripView = gui->createWidget<MyGUI::Widget>("ScrollViewEmpty", stripX + 30, stripY + 5, 440, 50,
                                                 MyGUI::Align::Default, "Main");
    // The canvas starts with no width. rebuildRows sizes it to the selected tier's row count.
    stripCanvas = stripView->createWidget<MyGUI::Widget>("ScrollViewEmpty", 0, 0, 0, 40, MyGUI::Align::Default);

    // 5: kudos.
    // Wide enough for the longest heading ("Kudos para gastar").
    kudosHolder = gui->createWidget<MyGUI::Widget>("ScrollViewEmpty", W - 250, 15, 240, 60, MyGUI::Align::Default,
                                                   "OverHud");
    kudosHolder->setNeedMouseFocus(false);
    kudosHeading = makePair(kudosHolder, 0, 0, 240, 30, "ArialBold.24", "Kudos", kOrange);
    // "00000" only holds the place; showKudos writes the real number below.
    kudosNumber = makeTierText(kudosHolder, 0, 30, 240, 24, "ArialBold.20", "00000", MyGUI::Colour::White);

    // 6: arrows.
    arrowLeft = gui->createWidget<MyGUI::Button>("ButtonLeftSkin", stripX + 3, stripY + 16, 24, 28, MyGUI::Align::Default,
                                                 "Main");
    arrowRight = gui->createWidget<MyGUI::Button>("ButtonRightSkin", stripX + 500 - 27, stripY + 16, 24, 28,
                                                  MyGUI::Align::Default, "Main");
    // Both arrows, like every clickable widget here, report to onPressed, which sorts them out by
    // sender.
    arrowLeft->eventMouseButtonPressed += MyGUI::newDelegate(this, &Priget_LCH_SelTier::onPressed);
    arrowRight->eventMouseButtonPressed += MyGUI::newDelegate(this, &Priget_LCH_SelTier::onPressed);

    // 7: tier tabs.
    tierTabs.resize(tiers);
    for (uint32_t i = 0; i < tiers; ++i) {
        TierTab& tab = tierTabs[i];
        // Tabs are counted up from the canvas bottom: tier 1 (i = 0) sits at canvasHeight - 60,
        // and each next tier sits one kTabPitch higher. That is why "up" in update raises
        // selectedTier.
        const int y = canvasHeight - kTabPitch * static_cast<int>(i) - 60;
        tab.background = tierCanvas->createWidget<MyGUI::Widget>("WhiteSkin", 10, y, 150, 60, MyGUI::Align::Default);
        tab.background->setNeedMouseFocus(false);
        tab.title = makeTierText(tab.background, 8, 4, 134, 20, "ArialBold.14", "Tier " + std::to_string(i + 1), kOrange);
        tab.clearText = makeTierText(tab.background, 8, 26, 134, 14, "ArialBold.10", "Clear: ", MyGUI::Colour::White);
        tab.kudosText = makeTierText(tab.background, 8, 40, 134, 14, "ArialBold.10", "Kudos: ", MyGUI::Colour::White);
        // A clear overlay is created after the tab's texts, so it lies on top of them and takes
        // the press. onTierTabClick finds the tier by matching this overlay.
        tab.overlay = tierCanvas->createWidget<MyGUI::Widget>("WhiteSkin", 10, y, 150, 60, MyGUI::Align::Default);
        tab.overlay->setAlpha(0.0f);
        tab.overlay->eventMouseButtonPressed += MyGUI::newDelegate(this, &Priget_LCH_SelTier::onPressed);
    }

    // 8: info box.
    const int infoX = 200, infoY = 160;
    infoBox = makeBox(gui, "WhiteSkin", infoX, infoY, 500, 300, "Backgound2", 0.5f, MyGUI::Colour::Black);
    infoHeading = makePair(infoBox, 12, 8, 476, 20, "ArialBold.14", "Challenge: 1 - 1", kOrange);
    infoTitle = makePair(infoBox, 12, 30, 476, 26, "ArialBold.20", "Title", MyGUI::Colour::White);
    objectiveLabel = makePair(infoBox, 12, 64, 200, 20, "ArialBold.14", "Objective:", kOrange);
    // The description is a read-only, word-wrapped edit box, so long objectives wrap inside the
    // 476 x 110 area.
    description = infoBox->createWidget<MyGUI::EditBox>("WordWrapEmpty", 12, 86, 476, 110, MyGUI::Align::Default);
    description->setFontName("ArialBold.10");
    description->setEditMultiLine(true);
    description->setEditWordWrap(true);
    description->setEditReadOnly(true);
    description->setInheritsAlpha(false);
    description->setNeedMouseFocus(false);
    // These are the three widget states of the "MissCups" skin. Index 0 is bronze and 2 is gold,
    // matching the threshold and points arrays in showChallengeInfo.
    const char* const cupStates[3] = {"Bronze", "Silver", "Gold"};
    for (int m = 0; m < 3; ++m) {
        // Each medal column is 160 pixels wide, so columns start at x = 12, 172 and 332.
        const int x = 12 + 160 * m;
        medalCups[m] = infoBox->createWidget<MyGUI::Widget>("MissCups", x, 210, 48, 48, MyGUI::Align::Default);
        medalCups[m]->_setWidgetState(cupStates[m]);
        medalCups[m]->setInheritsAlpha(false);
        medalCups[m]->setNeedMouseFocus(false);
        targetLabels[m] = makeTierText(infoBox, x + 54, 206, 100, 16, "ArialBold.10", "TGT:", kOrange);
        targetValues[m] = makeTierText(infoBox, x + 54, 222, 100, 20, "ArialBold.14", "0", MyGUI::Colour::White);
        kudosValues[m] = makeTierText(infoBox, x + 54, 244, 100, 20, "ArialBold.14", "0000", kOrange);
    }

    // 9: lock box.
    lockBox = makeBox(gui, "WhiteSkin", infoX + 50, infoY + 22, 400, 256, "Backgound2", 0.5f, MyGUI::Colour::Black);
    lockImage = lockBox->createWidget<MyGUI::ImageBox>("ImageBox", 16, 64, 128, 128, MyGUI::Align::Default);
    lockImage->setImageTexture("Zv_Locked.png");
    lockImage->setInheritsAlpha(false);
    lockImage->setNeedMouseFocus(false);
    lockedLabel = makePair(lockBox, 160, 24, 230, 30, "ArialBold.24", "LOCKED", kOrange);
    needLabel = makePair(lockBox, 160, 80, 230, 20, "ArialBold.14", "Need", MyGUI::Colour::White);
    requiredKudos = makePair(lockBox, 160, 104, 230, 26, "ArialBold.20", "000", kOrange);
    // The story text shares its place with the "Need" labels. showChallengeInfo shows it only for
    // a story lock, and shows the labels only for a points lock.
    storyText = lockBox->createWidget<MyGUI::EditBox>("WordWrapEmpty", 160, 80, 230, 160, MyGUI::Align::Default);
    storyText->setFontName("ArialBold.14");
    storyText->setEditMultiLine(true);
    storyText->setEditWordWrap(true);
    storyText->setEditReadOnly(true);
    storyText->setInheritsAlpha(false);
    storyText->setNeedMouseFocus(false);
    lockKudosLabel = makePair(lockBox, 160, 134, 230, 20, "ArialBold.14", "Kudos", MyGUI::Colour::White);

    // 10: cogs.
    cogBackdrop = makeBox(gui, "WhiteSkin", W - 100, H - 100, 90, 90, "Backgound2", 0.0f, MyGUI::Colour::Black);
    cogBackdrop->setNeedMouseFocus(false);
    // The cog's main sub-skin is cast to RotatingSkin without throwing, so a skin of another type
    // leaves the pointer null, and update then skips that cog. The centre set here makes the image
    // spin about its middle.
    auto makeCog = [&](int x, int y, int size, const char* texture, MyGUI::RotatingSkin*& skin) {
        auto* image = gui->createWidget<MyGUI::ImageBox>("RotatingSkin", x, y, size, size, MyGUI::Align::Default,
                                                         "Backgound2");
        image->setImageTexture(texture);
        image->setColour(kOrange);
        image->setAlpha(0.8f);
        image->setNeedMouseFocus(false);
        skin = image->getSubWidgetMain() ? image->getSubWidgetMain()->castType<MyGUI::RotatingSkin>(false) : nullptr;
        if (skin)
            skin->setCenter(MyGUI::IntPoint(size / 2, size / 2));
        return image;
    };
    cogImage1 = makeCog(W - 96, H - 96, 64, "hudCogW1.png", cog1);
    cogImage2 = makeCog(W - 52, H - 60, 40, "hudCogW2.png", cog2);

    // Placed again for a new window size; the strip and the boxes below it keep to the top left.
    using A = ViewLayout::Anchor;
    // The tier canvas follows the bottom edge, which keeps tier 1 at the bottom of a resized view.
    // The kudos and the cogs follow the right edge.
    layout.follow(backdrop, A::Stretch, A::Stretch);
    layout.follow(tierBackPanel, A::Start, A::Stretch);
    layout.follow(tierView, A::Start, A::Stretch);
    layout.follow(tierCanvas, A::Start, A::End);
    layout.follow(kudosHolder, A::End, A::Start);
    for (MyGUI::Widget* w : {cogBackdrop, static_cast<MyGUI::Widget*>(cogImage1), static_cast<MyGUI::Widget*>(cogImage2)})
        layout.follow(w, A::End, A::End);

    // 11: the menu box.
    menuBox = makeBox(gui, "WhiteSkin", 16, 15, 168, 138, "Main", 0.0f, MyGUI::Colour::Black, "pM_mMenu");
    auto makeMenuButton = [&](int y, const char* name, const char* caption) {
        auto* b = menuBox->createWidget<MyGUI::Button>("Button", 8, y, 152, 32, MyGUI::Align::Default, name);
        b->setInheritsAlpha(false);
        b->setCaption(caption);
        return b;
    };
    challengesButton = makeMenuButton(4, "pm_bRet", "Challenges");
    garageButton = makeMenuButton(44, "pm_bRet", "Garage");
    quitButton = makeMenuButton(84, "pm_bQui", "Quit");
    // Only the Quit button reports focus to onButtonFocus.
    quitButton->eventMouseSetFocus += MyGUI::newDelegate(this, &Priget_LCH_SelTier::onButtonFocus);
    challengesButton->eventMouseButtonPressed += MyGUI::newDelegate(this, &Priget_LCH_SelTier::onPressed);
    garageButton->eventMouseButtonPressed += MyGUI::newDelegate(this, &Priget_LCH_SelTier::onPressed);
    // While the list is shown, "Challenges" is disabled and "Garage" enabled. hide and show swap
    // the two.
    challengesButton->setEnabled(false);
    garageButton->setEnabled(true);

    // 12: best box.
    bestBox = makeBox(gui, "WhiteSkin", infoX, infoY + 310, 160, 40, "Backgound2", 0.5f, MyGUI::Colour::Black);
    bestLabel = makeTierText(bestBox, 8, 10, 60, 20, "ArialBold.14", "Best:", kOrange);
    bestValue = makeTierText(bestBox, 66, 10, 90, 20, "ArialBold.14", "0000", MyGUI::Colour::White);

    // 13: start.
    startBox = makeBox(gui, "WhiteSkin", infoX + 250, infoY + 390, 250, 44, "Main", 0.5f, MyGUI::Colour::Black);
    startButton = startBox->createWidget<MyGUI::Button>("SelectedButton", 4, 4, 242, 36, MyGUI::Align::Default,
                                                        "pm_bQui");
    startButton->setCaption("Start Challenge");
    startButton->setInheritsAlpha(false);
    startButton->eventMouseButtonPressed += MyGUI::newDelegate(this, &Priget_LCH_SelTier::onPressed);

    // 14: the story-skip option.
    skipFrame = makeBox(gui, "WhiteSkin", infoX, infoY + 360, 160, 30, "Main", 0.5f, MyGUI::Colour::Black);
    skipCheckBox = skipFrame->createWidget<MyGUI::Button>("CheckBox", 4, 3, 152, 24, MyGUI::Align::Default,
                                                          "p_t_MM_btAdv");
    skipCheckBox->setCaption("Skip Previous Story");
    skipCheckBox->setFontName("ArialBold.10");
    skipCheckBox->setInheritsAlpha(false);
    // The checkbox starts from the campaign's stored choice, and stays unticked without a
    // campaign.
    skipCheckBox->setStateSelected(campaign() && campaign()->skipSeenStory);
    skipCheckBox->eventMouseButtonPressed += MyGUI::newDelegate(this, &Priget_LCH_SelTier::onPressed);

    // 15: the weapon group.
    weaponBox = makeBox(gui, "WhiteSkin", infoX + 170, infoY + 310, 330, 72, "Main", 0.5f, MyGUI::Colour::Black);
    weaponLabel = makePair(weaponBox, 8, 2, 200, 16, "ArialBold.10", "WEAPON", kOrange);
    // Slot 0 is "no weapon". Slots 1 to 5 match weaponUnlocked[0] to [4] through weaponOwned. The
    // frames are 53 pixels apart, so slot 5 starts at x = 273.
    const char* const icons[6] = {"WNoneL.png", "WGatlingL.png", "WRocketL.png", "WFlakL.png", "WShieldL.png", "WTimeSL.png"};
    for (int i = 0; i < 6; ++i) {
        WeaponSlotButton& slot = weaponSlots[i];
        slot.frame = weaponBox->createWidget<MyGUI::Widget>("RimPanel", 8 + 53 * i, 20, 48, 48, MyGUI::Align::Default);
        slot.frame->setInheritsAlpha(false);
        slot.frame->eventMouseButtonPressed += MyGUI::newDelegate(this, &Priget_LCH_SelTier::onPressed);
        if (icons[i]) {
            slot.icon = slot.frame->createWidget<MyGUI::ImageBox>("ImageBox", 4, 4, 40, 40, MyGUI::Align::Default);
            slot.icon->setImageTexture(icons[i]);
            slot.icon->setInheritsAlpha(false);
            slot.icon->setNeedMouseFocus(false);
        }
    }

    // 16 to 19.
    selectedTier = gameSession ? gameSession->selectedTier + 1 : 1;
    selectedChallenge = gameSession ? gameSession->selectedChallenge + 1 : 1;
    // The stored choice may name a tier or challenge this catalogue does not have.
    if (selectedTier < 1 || selectedTier > tiers) {
        selectedTier = 1;
        selectedChallenge = 1;
    } else if (selectedChallenge < 1 || selectedChallenge > challengeCount(selectedTier)) {
        selectedChallenge = 1;
    }
    // The selection must be valid before rebuildRows, which builds the strip and the info for it.
    rebuildRows();
    refreshColours();
    refreshWeaponHighlight();
    if (CampaignData* c = campaign()) {
        // Each tab shows the kudos earned in its tier and a "finished of open" count. The
        // profile's template gets the finished count and then the open count.
        showKudos(UiTextId::KudosEarned, decimal(c->pointsEarned));
        const std::string earned = addedText(UiTextId::KudosEarned) + ": ";
        for (uint32_t i = 0; i < tiers; ++i) {
            uint32_t finished = 0;
            for (uint32_t n = 0; n < c->getChallengeCount(i); ++n)
                if (c->getChallenge(i, n)->timesFinished > 0)
                    ++finished;
            tierTabs[i].kudosText->setCaption(toUTFString(earned + decimal(c->getTierPointsEarned(i))));
            // Finished (played to a clear) of those open: a tier's locked challenges are not counted.
            const std::string count = hasTextTables()
                                          ? gameSession->profile->getText(language(), UiTextId::SelFinishedOfOpen)
                                          : UiAddedTextTable::builtIn(UiTextId::SelFinishedOfOpen);
            tierTabs[i].clearText->setCaption(
                toUTFString(fillPlaceholders(count, decimal(finished), decimal(c->countOpenChallenges(i)))));
        }
    }
    // This swaps the English captions for the profile's language, then shows the selected
    // challenge's own heading.
    fillInfoTexts();
}

// Destroying a row's panel also removes its medal, numbers and overlay. The "new" marker is a
// child of the canvas, not of the panel, so it is destroyed on its own.
void Priget_LCH_SelTier::clearRows()
{
    for (ChallengeRow& row : rows) {
        if (row.panel)
            gui->destroyWidget(row.panel);
        if (row.newMarker)
            gui->destroyWidget(row.newMarker);
    }
    rows.clear();
}

std::string Priget_LCH_SelTier::addedText(UiTextId id) const
{
    return hasTextTables() ? gameSession->profile->getText(language(), id) : UiAddedTextTable::builtIn(id);
}

// Each caption is set only when it differs from the one already shown. The heading is compared by
// its text box; the number is compared as UTF-8.
void Priget_LCH_SelTier::showKudos(UiTextId heading, const std::string& number)
{
    const MyGUI::UString title = toUTFString(addedText(heading));
    if (kudosHeading.text && kudosHeading.text->getCaption() != title)
        kudosHeading.setCaption(title);
    if (kudosNumber && kudosNumber->getCaption().asUTF8() != number)
        kudosNumber->setCaption(number);
}

// The amount is signed, so a negative balance is shown with its minus sign.
void Priget_LCH_SelTier::showKudosToSpend(int64_t kudos)
{
    showKudos(UiTextId::KudosToSpend, std::to_string(kudos));
}

// With no campaign, no tiers or an empty tier, the canvas shrinks to zero width and rows stay
// empty. It returns before showChallengeInfo, so the info box keeps what it showed before.
void Priget_LCH_SelTier::rebuildRows()
{
    clearRows();
    CampaignData* c = campaign();
    if (c)
        showKudos(UiTextId::KudosEarned, decimal(c->pointsEarned));
    const uint32_t count = challengeCount(selectedTier);
    if (!c || tierCount() == 0 || count == 0) {
        stripCanvas->setSize(0, 40);
        return;
    }
    // The canvas is kRowPitch per row wide, and row n starts at 5 + kRowPitch * (n - 1).
    stripCanvas->setSize(kRowPitch * static_cast<int>(count), 50);
    rows.resize(count);
    for (uint32_t n = 1; n <= count; ++n) {
        ChallengeRow& row = rows[n - 1];
        const int x = 5 + kRowPitch * static_cast<int>(n - 1);
        row.panel = stripCanvas->createWidget<MyGUI::Widget>("RimPanel", x, 5, 40, 40, MyGUI::Align::Default);
        row.panel->setAlpha(1.0f);
        row.panel->setInheritsAlpha(false);
        // Clicks go to the overlay inside, never to the panel itself.
        row.panel->setInheritsPick(true);
        row.medal = row.panel->createWidget<MyGUI::Widget>("MissState", 0, 0, 40, 40, MyGUI::Align::Default);
        row.medal->setInheritsAlpha(false);
        row.medal->setNeedMouseFocus(false);
        // The black number lies one pixel right of and below the orange one, which gives it a
        // shadow.
        row.number = makeTierText(row.panel, 3, 11, 36, 20, "ArialBold.10", decimal(n), MyGUI::Colour::Black);
        row.numberHighlight = makeTierText(row.panel, 2, 10, 36, 20, "ArialBold.10", decimal(n), kOrange);
        row.number->setTextAlign(MyGUI::Align::Center);
        row.numberHighlight->setTextAlign(MyGUI::Align::Center);
        row.overlay = row.panel->createWidget<MyGUI::Widget>("WhiteSkin", 0, 0, 40, 40, MyGUI::Align::Default);
        row.overlay->setAlpha(0.0f);
        row.overlay->setInheritsAlpha(false);
        row.overlay->eventMouseButtonPressed += MyGUI::newDelegate(this, &Priget_LCH_SelTier::onPressed);
        // The marker hangs on the canvas rather than in the panel, so its 46-pixel width is not
        // clipped to the 40-pixel panel. It starts 3 pixels left of the row.
        row.newMarker = stripCanvas->createWidget<MyGUI::Widget>("NewY", x - 3, 6, 46, 16, MyGUI::Align::Default);
        row.newMarker->setInheritsAlpha(false);
        row.newMarker->setNeedMouseFocus(false);
    }
    setMedalState();
    showChallengeInfo();
}

// Each row's medal state comes from its status. Both locks and any other status fall to "Locked".
// The "new" marker shows only for a challenge never started and not locked.
void Priget_LCH_SelTier::setMedalState()
{
    CampaignData* c = campaign();
    if (!c)
        return;
    for (uint32_t n = 0; n < rows.size(); ++n) {
        ChallengeRow& row = rows[n];
        const ChallengeStatus status = c->getChallengeStatus(selectedTier - 1, n);
        const ChallengeDef* def = c->getChallenge(selectedTier - 1, n);
        row.newMarker->setVisible(def && def->timesStarted == 0 && !isLocked(status));
        switch (status) {
        case ChallengeStatus::Open: row.medalState = "normal"; break;
        case ChallengeStatus::Bronze: row.medalState = "Bronze"; break;
        case ChallengeStatus::Silver: row.medalState = "Silver"; break;
        case ChallengeStatus::Gold: row.medalState = "Gold"; break;
        default: row.medalState = "Locked"; break;
        }
        row.medal->_setWidgetState(row.medalState);
    }
}

// Nothing changes without rows, a campaign or a valid selection. The selected row is drawn orange
// at full alpha; the others are white, at half alpha when locked. animate then pulses the selected
// row's alpha.
void Priget_LCH_SelTier::showChallengeInfo()
{
    CampaignData* c = campaign();
    ChallengeRow* selected = selectedRow();
    if (rows.empty() || !c || !selected)
        return;
    const uint32_t tier = selectedTier - 1;
    for (uint32_t n = 0; n < rows.size(); ++n) {
        ChallengeRow& row = rows[n];
        if (&row == selected) {
            row.panel->setColour(kOrange);
            row.panel->setAlpha(1.0f);
        } else {
            row.panel->setColour(MyGUI::Colour::White);
            row.panel->setAlpha(isLocked(c->getChallengeStatus(tier, n)) ? 0.5f : 1.0f);
        }
    }

    const uint32_t index = selectedChallenge - 1;
    const ChallengeDef* def = c->getChallenge(tier, index);
    const ChallengeStatus status = c->getChallengeStatus(tier, index);
    // Whether the challenge is open is worked out from earned kudos against requiredPoints and
    // from the story lock.
    const bool open = c->pointsEarned >= def->requiredPoints && status != ChallengeStatus::StoryLocked;
    const uint32_t lang = language();
    if (open) {
        infoBox->setVisible(true);
        lockBox->setVisible(false);
        // For example, tier 2, challenge 3 gives "2 - 3" after the heading word.
        const std::string numbers = decimal(selectedTier) + " - " + decimal(selectedChallenge);
        if (!hasTextTables())
            infoHeading.setCaption("Challenge: " + numbers);
        else
            infoHeading.setCaption(toUTFString(gameSession->profile->getText(lang, UiTextId::SelChallenge) + ": " +
                                               numbers));
        infoTitle.setCaption(toUTFString(c->getChallengeTitle(tier, index, lang)));
        description->setCaption(toUTFString(formatWrappedText(c->getChallengeDescription(tier, index, lang), nullptr)));
        const float thresholds[3] = {def->bronzeThreshold, def->silverThreshold, def->goldThreshold};
        const uint32_t points[3] = {def->bronzePoints, def->silverPoints, def->goldPoints};
        for (int m = 0; m < 3; ++m) {
            // Whole numbers either way; NaN or out-of-range thresholds show 0.
            const float t = thresholds[m];
            // Thresholds are cut toward zero, so 1234.9 shows as 1234. The finite check and the
            // 9e15 bound keep the cast inside long long; anything else shows 0. Time targets are
            // then written with the race-time format.
            const long long whole = std::isfinite(t) && std::fabs(t) < 9.0e15f ? static_cast<long long>(t) : 0;
            targetValues[m]->setCaption(def->resultIsTime ? formatRaceTime(static_cast<float>(whole))
                                                          : std::to_string(whole));
            kudosValues[m]->setCaption(decimal(points[m]));
        }
        // "Best" appears only after at least one finish, though its value is refreshed either way.
        bestBox->setVisible(def->timesFinished > 0);
        bestValue->setCaption(def->resultIsTime ? formatRaceTime(def->best) : formatScore(def->best));
    } else {
        infoBox->setVisible(false);
        lockBox->setVisible(true);
        bestBox->setVisible(false);
        // A points lock shows the kudos still needed. A story lock shows the campaign's step name
        // instead.
        const bool pointsLocked = status == ChallengeStatus::PointsLocked;
        storyText->setVisible(!pointsLocked);
        needLabel.setVisible(pointsLocked);
        lockKudosLabel.setVisible(pointsLocked);
        requiredKudos.setVisible(pointsLocked);
        if (pointsLocked)
            requiredKudos.setCaption(decimal(def->requiredPoints));
        else
            storyText->setCaption(toUTFString(c->getStepName(tier, index, lang)));
    }
    // The start button is enabled only when the challenge is open, and is drawn at half alpha
    // otherwise.
    startButton->setEnabled(open);
    startButton->setAlpha(open ? 1.0f : 0.5f);
}

// The selected tier's tab gets an orange back with a white title. The others get black with an
// orange title.
void Priget_LCH_SelTier::refreshColours()
{
    for (uint32_t i = 0; i < tierTabs.size(); ++i) {
        const bool shown = i + 1 == selectedTier;
        tierTabs[i].background->setColour(shown ? kOrange : MyGUI::Colour::Black);
        tierTabs[i].title->setTextColour(shown ? MyGUI::Colour::White : kOrange);
    }
}

// Without text tables it does nothing, so the English captions set in create stay.
void Priget_LCH_SelTier::fillInfoTexts()
{
    if (!hasTextTables())
        return;
    const uint32_t lang = language();
    const PlayerProfile* p = gameSession->profile;
    auto text = [&](UiTextId id) { return p->getText(lang, id); };
    for (uint32_t i = 0; i < tierTabs.size(); ++i)
        tierTabs[i].title->setCaption(toUTFString(text(UiTextId::SelTier) + " " + decimal(i + 1)));
    infoHeading.setCaption(toUTFString(text(UiTextId::SelChallenge) + ": 1 - 1"));
    objectiveLabel.setCaption(toUTFString(text(UiTextId::SelObjective) + ":"));
    for (MyGUI::TextBox* label : targetLabels)
        label->setCaption(toUTFString(text(UiTextId::SelTarget)));
    lockedLabel.setCaption(toUTFString(text(UiTextId::SelLocked)));
    needLabel.setCaption(toUTFString(text(UiTextId::SelNeed)));
    quitButton->setCaption(toUTFString(text(UiTextId::SelQuit)));
    challengesButton->setCaption(toUTFString(text(UiTextId::SelChallenges)));
    garageButton->setCaption(toUTFString(text(UiTextId::SelGarage)));
    bestLabel->setCaption(toUTFString(text(UiTextId::SelBest) + ":"));
    startButton->setCaption(toUTFString(text(UiTextId::SelStartChallenge)));
    skipCheckBox->setCaption(toUTFString(text(UiTextId::SelSkipStory)));
    weaponLabel.setCaption(toUTFString(text(UiTextId::SelWeapons)));
    // The heading above was the placeholder; the selected challenge's own follows.
    showChallengeInfo();
}

// Slot 0, "no weapon", is always owned. Slots 1 to 5 read weaponUnlocked[slot - 1], and anything
// above 5 is not owned. For example, slot 3 reads weaponUnlocked[2].
bool Priget_LCH_SelTier::weaponOwned(uint32_t slot) const
{
    return slot == 0 || (slot <= 5 && campaign() && campaign()->weaponUnlocked[slot - 1]);
}

// The chosen slot is tested before ownership, so it stays orange even after its weapon is gone.
// Other owned slots are white, and unowned ones black.
void Priget_LCH_SelTier::paintWeaponFrames()
{
    for (uint32_t i = 0; i < weaponSlots.size(); ++i)
        weaponSlots[i].frame->setColour(i == weaponSlot ? kOrange
                                        : weaponOwned(i) ? MyGUI::Colour::White
                                                         : MyGUI::Colour::Black);
}

// Every icon is dimmed to half, then the chosen one is raised to full. The min keeps an
// out-of-range weaponSlot from indexing past slot 5.
void Priget_LCH_SelTier::refreshWeaponHighlight()
{
    for (WeaponSlotButton& slot : weaponSlots) {
        if (slot.icon)
            slot.icon->setAlpha(0.5f);
        slot.frame->setAlpha(1.0f);
    }
    WeaponSlotButton& chosen = weaponSlots[std::min<uint32_t>(weaponSlot, 5)];
    if (chosen.icon)
        chosen.icon->setAlpha(1.0f);
    paintWeaponFrames();
}

// Runs on every showing of the list (after the garage may have sold a weapon): the chosen frame
// keeps its orange, or the screen would contradict the choice that the start hands on.
void Priget_LCH_SelTier::refreshWeaponLocks() { paintWeaponFrames(); }

// slideTimer restarts at 0. Cogs, menu, weapon group and story option follow the flag; the strip
// and info boxes are left to hide and show.
void Priget_LCH_SelTier::setShown(const bool& shown)
{
    slideTimer = 0.0f;
    for (MyGUI::Widget* w : {static_cast<MyGUI::Widget*>(cogImage1), static_cast<MyGUI::Widget*>(cogImage2), menuBox,
                             static_cast<MyGUI::Widget*>(garageButton), static_cast<MyGUI::Widget*>(quitButton),
                             weaponBox, skipFrame})
        w->setVisible(shown);
    refreshWeaponLocks();
}

// This hides the list part while the garage is shown, and swaps which menu button is enabled, so
// only the other view can be chosen.
void Priget_LCH_SelTier::hide()
{
    for (MyGUI::Widget* w : {stripView, stripBackPanel, lockBox, infoBox, tierView, startBox, bestBox,
                             static_cast<MyGUI::Widget*>(arrowLeft), static_cast<MyGUI::Widget*>(arrowRight), weaponBox,
                             skipFrame})
        w->setVisible(false);
    challengesButton->setEnabled(true);
    garageButton->setEnabled(false);
    if (globalSounds)
        globalSounds->playAccept();
}

// The info and frame colours are refreshed because kudos, challenges and weapon ownership may have
// changed while the list was hidden.
void Priget_LCH_SelTier::show()
{
    for (MyGUI::Widget* w : {stripView, stripBackPanel, lockBox, infoBox, tierView, startBox, bestBox,
                             static_cast<MyGUI::Widget*>(arrowLeft), static_cast<MyGUI::Widget*>(arrowRight), weaponBox,
                             skipFrame})
        w->setVisible(true);
    challengesButton->setEnabled(false);
    garageButton->setEnabled(true);
    showChallengeInfo();
    refreshWeaponLocks();
    if (globalSounds)
        globalSounds->playAccept();
}

// Nothing runs before the widgets exist. When layout.fit reports that it placed the widgets again,
// the background is placed again too, since it is not in the layout.
void Priget_LCH_SelTier::update(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    if (!created)
        return;
    if (layout.fit())
        placeBackground();
    if (visible) {
        animate(dt);
        // Cog 1 turns steadily, by 0.5 of the skin's angle unit per second, in the negative
        // direction.
        if (cog1)
            cog1->setAngle(cog1->getAngle() - 0.5f * dt);
        // Cog 2 turns toward an angle equal to selectedChallenge, at most 5.5 per second, and
        // stops exactly on it. For example, from 1 toward 3 with dt 0.1 it moves 0.55 a frame and
        // is clamped to 3 on the fourth frame.
        if (cog2) {
            const float target = static_cast<float>(selectedChallenge);
            float angle = cog2->getAngle();
            if (angle < target)
                angle = std::min(angle + 5.5f * dt, target);
            else if (angle > target)
                angle = std::max(angle - 5.5f * dt, target);
            cog2->setAngle(angle);
        }
    }

    using namespace panelinput;
    // Axis 0 is read as vertical and axis 1 as horizontal. The wheel counts too: scrolling up (z >
    // 0) acts as left, and down as right.
    const bool pad = gameSession && gameSession->gamepadEnabled;
    const int h = hat(joystick, pad);
    const int vertical = axis(joystick, pad, 0);
    const int horizontal = axis(joystick, pad, 1);
    const int z = wheel(mouse);
    auto key = [&](OIS::KeyCode k) { return keyDown(keyboard, k); };
    const bool up = key(OIS::KC_UP) || key(OIS::KC_W) || (h & OIS::Pov::North) || vertical < kAxisLow;
    const bool down = key(OIS::KC_DOWN) || key(OIS::KC_S) || (h & OIS::Pov::South) || vertical > kAxisHigh;
    const bool left = key(OIS::KC_LEFT) || key(OIS::KC_A) || (h & OIS::Pov::West) || horizontal < kAxisLow || z > 0;
    const bool right = key(OIS::KC_RIGHT) || key(OIS::KC_D) || (h & OIS::Pov::East) || horizontal > kAxisHigh || z < 0;
    // Confirm comes from Return, Space, the middle mouse button, or pad button 0, which is read
    // only when the pad is enabled and reports any buttons.
    const bool confirm = key(OIS::KC_RETURN) || key(OIS::KC_SPACE) ||
                         (mouse && mouse->getMouseState().buttonDown(OIS::MB_Middle)) ||
                         (pad && joystick && !joystick->getJoyStickState().mButtons.empty() &&
                          joystick->getJoyStickState().mButtons[0]);

    // The inputs are checked in a fixed order, so only one acts per frame. Each acts only while
    // navLatch is 0 and then sets it, and only a frame with no input clears it, so holding a key
    // moves exactly one step.
    if (up) {
        if (!navLatch && selectedTier < tierCount()) {
            if (globalSounds)
                globalSounds->playMove();
            ++selectedTier;
            selectedChallenge = 1;
            rebuildRows();
            refreshColours();
        }
        navLatch = 1;
    } else if (down) {
        // Down leads to the lower tier, and the strip starts again at challenge 1.
        if (!navLatch && selectedTier > 1) {
            if (globalSounds)
                globalSounds->playMove();
            --selectedTier;
            selectedChallenge = 1;
            changeTier();
        }
        navLatch = 1;
    } else if (left) {
        if (!navLatch) {
            if (globalSounds)
                globalSounds->playMove();
            stepChallengeLeft();
        }
        navLatch = 1;
    } else if (right) {
        if (!navLatch) {
            if (globalSounds)
                globalSounds->playMove();
            stepChallengeRight();
        }
        navLatch = 1;
    } else if (confirm) {
        if (!navLatch) {
            if (globalSounds)
                globalSounds->playAccept();
            startChallenge();
        }
        navLatch = 1;
    } else {
        navLatch = 0;
    }
}

// The phase grows by 20 per second, and alpha = 0.2 + 0.8 * cos(phase) swings from -0.6 to 1.0.
// For example, phase 0 gives 1.0, and a cosine of -0.25 gives 0.
void Priget_LCH_SelTier::animate(float dt)
{
    pulsePhase += 20.0f * dt;
    if (pulsePhase > 360.0f)
        pulsePhase -= 360.0f;
    const float a = 0.2f + 0.8f * std::cos(pulsePhase);
    // The GUI takes no negative alpha: the low part of the swing shows as fully clear.
    const float alpha = std::max(a, 0.0f);
    if (ChallengeRow* row = selectedRow())
        row->panel->setAlpha(alpha);
    // The chosen weapon frame pulses in step with the selected row, over the 1.0 set by
    // refreshWeaponHighlight.
    weaponSlots[std::min<uint32_t>(weaponSlot, 5)].frame->setAlpha(alpha);
}

void Priget_LCH_SelTier::changeTier()
{
    rebuildRows();
    refreshColours();
}

// 0 is the leftmost canvas position, and scrolling right makes it negative.
int Priget_LCH_SelTier::stripCanvasX() const { return stripCanvas->getLeft(); }

void Priget_LCH_SelTier::setStripCanvasX(int x) { stripCanvas->setPosition(x, stripCanvas->getTop()); }

// First the strip scrolls back one pitch, never past 0. From challenge 1 the selection moves to
// the last challenge of the tier below and scrolls to the strip's end. For example, from tier 2,
// challenge 1, with a 6-challenge tier 1, it goes to tier 1, challenge 6. At tier 1, challenge 1
// the selection stays.
void Priget_LCH_SelTier::stepChallengeLeft()
{
    setStripCanvasX(std::min(stripCanvasX() + kRowPitch, 0));
    if (selectedChallenge > 1) {
        --selectedChallenge;
    } else if (selectedTier > 1) {
        --selectedTier;
        // An empty tier keeps challenge 1: there is no challenge 0.
        selectedChallenge = std::max<uint32_t>(challengeCount(selectedTier), 1);
        rebuildRows();
        refreshColours();
        if (stripView->getWidth() < stripCanvas->getWidth())
            setStripCanvasX(stripView->getWidth() - stripCanvas->getWidth());
    } else {
        selectedTier = 1;
    }
    showChallengeInfo();
}

// The strip scrolls on one pitch, but never so far that the canvas's right edge passes the view's.
// For example, a 440-wide view and a 600-wide canvas stop at -160. A canvas no wider than the view
// stays at 0.
void Priget_LCH_SelTier::stepChallengeRight()
{
    const int viewWidth = stripView->getWidth(), canvasWidth = stripCanvas->getWidth();
    if (viewWidth < canvasWidth)
        setStripCanvasX(std::max(stripCanvasX() - kRowPitch, viewWidth - canvasWidth));
    else
        setStripCanvasX(0);
    // At or past the last row (an empty tier has none) the next tier follows.
    if (selectedChallenge >= rows.size()) {
        if (selectedTier < tierCount()) {
            selectedChallenge = 1;
            ++selectedTier;
            rebuildRows();
            refreshColours();
        }
    } else {
        ++selectedChallenge;
    }
    showChallengeInfo();
}

// The tier falls back to 1 when no tab overlay matches. The challenge always starts again at 1.
void Priget_LCH_SelTier::onTierTabClick(MyGUI::Widget* sender)
{
    selectedChallenge = 1;
    selectedTier = 1;
    for (uint32_t i = 0; i < tierTabs.size(); ++i)
        if (tierTabs[i].overlay == sender)
            selectedTier = i + 1;
    rebuildRows();
    refreshColours();
}

// The challenge falls back to 1 when no row overlay matches the sender.
void Priget_LCH_SelTier::onChallengeRowClick(MyGUI::Widget* sender)
{
    selectedChallenge = 1;
    for (uint32_t n = 0; n < rows.size(); ++n)
        if (rows[n].overlay == sender)
            selectedChallenge = n + 1;
    showChallengeInfo();
    if (globalSounds)
        globalSounds->playMove();
}

// An unowned slot gives the warning sound and changes nothing. A sender matching no frame leaves
// the slot as it was but still refreshes and plays the move sound.
void Priget_LCH_SelTier::onWeaponClick(MyGUI::Widget* sender)
{
    for (uint32_t i = 0; i < weaponSlots.size(); ++i) {
        if (weaponSlots[i].frame != sender)
            continue;
        if (!weaponOwned(i)) {
            if (globalSounds)
                globalSounds->playWarning();
            return;
        }
        weaponSlot = i;
        break;
    }
    refreshWeaponHighlight();
    if (globalSounds)
        globalSounds->playMove();
}

// The tick is toggled by hand, because the press is taken in onPressed. The new state is written
// into the campaign at once.
void Priget_LCH_SelTier::onSkipStoryClick(MyGUI::Widget*)
{
    const bool checked = !skipCheckBox->getStateSelected();
    skipCheckBox->setStateSelected(checked);
    if (CampaignData* c = campaign())
        c->skipSeenStory = checked;
}

// Acts on the press: the states hand the GUI a release on every frame the button is up, which the
// GUI alone would take for a click on whatever the pointer rests on.
void Priget_LCH_SelTier::onPressed(MyGUI::Widget* sender, int, int, MyGUI::MouseButton button)
{
    // Only the left button acts. Named widgets are tested first, then weapon frames, tab overlays
    // and row overlays; a sender matching none is ignored.
    if (button != MyGUI::MouseButton::Left)
        return;
    if (sender == arrowLeft)
        onArrowLeftClick(sender);
    else if (sender == arrowRight)
        onArrowRightClick(sender);
    else if (sender == startButton)
        onStartClick(sender);
    else if (sender == skipCheckBox)
        onSkipStoryClick(sender);
    else if (sender == challengesButton)
        onShowClick(sender);
    else if (sender == garageButton)
        onHideClick(sender);
    else if (std::any_of(weaponSlots.begin(), weaponSlots.end(), [&](const WeaponSlotButton& w) { return w.frame == sender; }))
        onWeaponClick(sender);
    else if (std::any_of(tierTabs.begin(), tierTabs.end(), [&](const TierTab& t) { return t.overlay == sender; }))
        onTierTabClick(sender);
    else if (std::any_of(rows.begin(), rows.end(), [&](const ChallengeRow& r) { return r.overlay == sender; }))
        onChallengeRowClick(sender);
}

void Priget_LCH_SelTier::onStartClick(MyGUI::Widget*) { startChallenge(); }

void Priget_LCH_SelTier::onArrowLeftClick(MyGUI::Widget*) { stepChallengeLeft(); }

void Priget_LCH_SelTier::onArrowRightClick(MyGUI::Widget*) { stepChallengeRight(); }

// selectedIndex becomes 1 for the garage button and 0 for any other sender.
void Priget_LCH_SelTier::onButtonFocus(MyGUI::Widget* sender, MyGUI::Widget*)
{
    if (globalSounds)
        globalSounds->playMove();
    if (gameSession)
        gameSession->selectedIndex = sender == garageButton ? 1 : 0;
}

void Priget_LCH_SelTier::onShowClick(MyGUI::Widget*) { show(); }

void Priget_LCH_SelTier::onHideClick(MyGUI::Widget*) { hide(); }

// Nothing starts without a campaign, a selected row, a challenge record, or when the challenge is
// locked.
void Priget_LCH_SelTier::startChallenge()
{
    CampaignData* c = campaign();
    // Only a challenge that has a row on the strip can start.
    if (!c || !selectedRow())
        return;
    const uint32_t tier = selectedTier - 1, index = selectedChallenge - 1;
    ChallengeDef* def = c->getChallenge(tier, index);
    if (!def || isLocked(c->getChallengeStatus(tier, index)))
        return;
    // Counting the start removes the row's "new" marker the next time setMedalState runs. The
    // session gets the 0-based tier and index with the chosen weapon slot.
    ++def->timesStarted;
    gameSession->selectChallenge(tier, index, weaponSlot, 0);
    startRequested = 1;
}
