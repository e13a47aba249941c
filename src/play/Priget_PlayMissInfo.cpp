#include "play/Priget_PlayMissInfo.h"

#include "core/CampaignData.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/PlayerProfile.h"
#include "core/UiTextTable.h"
#include "core/Utilities.h"
#include "gui/PanelColours.h"
#include "play/Priget_GameHUD.h"
#include "play/Priget_PlayPause.h"
#include "platform/TextConversion.h"

#include <MyGUI.h>
#include <OgreStringConverter.h>

#include <cmath>

namespace {

MyGUI::TextBox* makeInfoText(MyGUI::Widget* box, int left, int top, int width, int height, const char* caption,
                         const char* font, const MyGUI::Colour& colour, float alpha = 1.0f)
{
    auto* text = box->createWidget<MyGUI::TextBox>("TextBox", left, top, width, height, MyGUI::Align::Default);
    text->setTextColour(colour);
    text->setAlpha(alpha);
    text->setCaption(caption);
    text->setFontName(font);
    text->setInheritsAlpha(false);
    // The box lies over the pause column's layer: it must leave the mouse to the buttons.
    text->setNeedMouseFocus(false);
    return text;
}

// A target as the box shows it: a whole score, or a time in whole seconds.
std::string targetText(float target, bool isTime)
{
    // Truncation toward zero; a value out of the unsigned range shows as 0.
    const double whole = std::trunc(static_cast<double>(target));
    const uint32_t value = (whole >= 0.0 && whole <= 4294967295.0) ? static_cast<uint32_t>(whole) : 0u;
    return isTime ? formatRaceTime(static_cast<float>(value)) : Ogre::StringConverter::toString(value);
}

}  // namespace

Priget_PlayMissInfo::Priget_PlayMissInfo(GameSession* session, MyGUI::Gui* gui, GlobalSounds* sounds)
    : Priget(gui), sounds(sounds), session(session)
{
    create(true);
}

Priget_PlayMissInfo::~Priget_PlayMissInfo()
{
    if (infoBox)
        gui->destroyWidget(infoBox);
}

void Priget_PlayMissInfo::create(bool show)
{
    if (created)
        return;
    Priget::create(show);
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    const int BW = 500;
    // Low enough to stand between the HUD's top rows and its bottom corners in the smallest view.
    const int BH = 264;

    infoBox = gui->createWidget<MyGUI::Widget>("WhiteSkin", (view.width - BW) / 2, (view.height - BH) / 2, BW,
                                               BH, MyGUI::Align::Default, "OverPause");
    infoBox->setVisible(false);
    infoBox->setAlpha(0.5f);
    infoBox->setColour(MyGUI::Colour::Black);
    infoBox->setNeedMouseFocus(false);

    // The boxes of the heading, the title and the label overlap: the heading and the label keep
    // to the top of theirs, the title to the bottom of its own, so no two lines meet.
    challengeShadow = makeInfoText(infoBox, 16, 16, BW, 40, "Challenge: 1 - 1", "ArialBold.14", MyGUI::Colour::Black, 0.5f);
    challengeText = makeInfoText(infoBox, 15, 15, BW, 40, "Challenge: 1 - 1", "ArialBold.14", MyGUI::Colour::White);
    titleShadow = makeInfoText(infoBox, 31, 31, BW, 40, "Title", "ArialBold.20", MyGUI::Colour::Black, 0.5f);
    // White: grey letters on the half-dark box over a bright scene were grey on grey.
    titleText = makeInfoText(infoBox, 30, 30, BW, 40, "Title", "ArialBold.20", MyGUI::Colour::White);
    MyGUI::TextBox* objectiveShadow =
        makeInfoText(infoBox, 16, 86, BW, 40, "Objective:", "ArialBold.14", MyGUI::Colour::Black, 0.5f);
    MyGUI::TextBox* objectiveLabel = makeInfoText(infoBox, 15, 85, BW, 40, "Objective:", "ArialBold.14", kOrange);
    objectiveLabels[0] = objectiveShadow;
    objectiveLabels[1] = objectiveLabel;
    for (MyGUI::TextBox* t : {challengeShadow, challengeText, objectiveShadow, objectiveLabel})
        t->setTextAlign(MyGUI::Align::Left | MyGUI::Align::Top);
    for (MyGUI::TextBox* t : {titleShadow, titleText})
        t->setTextAlign(MyGUI::Align::Left | MyGUI::Align::Bottom);

    // Room for six lines; the longest objective takes four.
    objectiveEdit = infoBox->createWidget<MyGUI::EditBox>("WordWrapEmpty", 65, 105, BW - 75, 95, MyGUI::Align::Default);
    objectiveEdit->setTextColour(MyGUI::Colour::White);
    objectiveEdit->setCaption("Objective text");
    objectiveEdit->setFontName("ArialBold.10");
    objectiveEdit->setEditMultiLine(true);
    objectiveEdit->setEditReadOnly(true);
    objectiveEdit->setEditWordWrap(true);
    objectiveEdit->setEditStatic(true);
    objectiveEdit->setInheritsAlpha(false);
    objectiveEdit->setNeedMouseFocus(false);

    const char* const medals[3] = {"Bronze", "Silver", "Gold"};
    MyGUI::TextBox** targets[3] = {&bronzeTarget, &silverTarget, &goldTarget};
    MyGUI::TextBox** points[3] = {&bronzePoints, &silverPoints, &goldPoints};
    const int medalTop = BH - 50;  // the targets' line; their points below it
    for (int i = 0; i < 3; ++i) {
        const int x = 150 * i;
        auto* cup = infoBox->createWidget<MyGUI::TextBox>("MissCups", 10 + x, medalTop, 35, 35, MyGUI::Align::Default);
        cup->_setWidgetState(medals[i]);
        cup->setInheritsAlpha(false);
        cup->setNeedMouseFocus(false);
        // "TGT:" keeps to the top of its box, above the target's line.
        targetLabels[i] = makeInfoText(infoBox, 40 + x, medalTop - 10, 100, 30, "TGT:", "ArialBold.10", kGrey);
        targetLabels[i]->setTextAlign(MyGUI::Align::Left | MyGUI::Align::Top);
        *targets[i] = makeInfoText(infoBox, 50 + x, medalTop, 100, 30, "Objective:", "ArialBold.14", MyGUI::Colour::White);
        *points[i] = makeInfoText(infoBox, 50 + x, medalTop + 20, 100, 30, "0000", "ArialBold.14", kOrange);
    }

    // The box shows with the pause column and over the HUD: in a narrow view it moves right of
    // the column rather than lie over its buttons, and in a low one below the HUD's right column
    // (the medal targets) rather than veil it. Below those rows it still ends above the bottom
    // corners (the weapon, the combo bar) in the smallest view, 800 x 600.
    const int clearOfPause = Priget_PlayPause::kColumnLeft + Priget_PlayPause::kColumnWidth + 8;
    const int belowHudRows = Priget_GameHUD::kRightColumnBottom + 8;
    layout.follow(infoBox, ViewLayout::Anchor::Centre, ViewLayout::Anchor::Centre, clearOfPause, belowHudRows);
    fillChallengeInfo();
    infoBox->setVisible(false);
}

void Priget_PlayMissInfo::fillChallengeInfo()
{
    if (!session || !session->challengeMode)
        return;
    infoBox->setVisible(true);
    const uint32_t t = session->selectedTier;
    const uint32_t c = session->selectedChallenge;
    // Language 0 without profile texts, and for an index beyond them (it would show no text).
    const uint32_t languages = session->profile ? session->profile->getLanguageCount() : 0;
    uint32_t language = 0;
    if (languages > 0 && session->settings && session->settings->Language < languages)
        language = session->settings->Language;
    // The labels in the profile's language; the English ones stay without texts.
    std::string heading = "Challenge";
    if (languages > 0) {
        const PlayerProfile* p = session->profile;
        heading = p->getText(language, UiTextId::SelChallenge);
        for (MyGUI::TextBox* label : objectiveLabels)
            label->setCaption(toUTFString(p->getText(language, UiTextId::SelObjective) + ":"));
        for (MyGUI::TextBox* label : targetLabels)
            label->setCaption(toUTFString(p->getText(language, UiTextId::SelTarget)));
    }
    const std::string line = heading + ": " + std::to_string(t + 1) + " - " + std::to_string(c + 1);
    challengeShadow->setCaption(toUTFString(line));
    challengeText->setCaption(challengeShadow->getCaption());

    const CampaignData* campaign = session->campaign;
    const ChallengeDef* challenge = campaign ? campaign->getChallenge(t, c) : nullptr;
    if (!challenge)
        return;

    titleText->setCaption(toUTFString(campaign->getChallengeTitle(t, c, language)));
    titleShadow->setCaption(titleText->getCaption());
    objectiveEdit->setCaption(toUTFString(formatWrappedText(campaign->getChallengeDescription(t, c, language), nullptr)));

    const bool isTime = challenge->resultIsTime;
    goldTarget->setCaption(toUTFString(targetText(challenge->goldThreshold, isTime)));
    silverTarget->setCaption(toUTFString(targetText(challenge->silverThreshold, isTime)));
    bronzeTarget->setCaption(toUTFString(targetText(challenge->bronzeThreshold, isTime)));
    goldPoints->setCaption(std::to_string(challenge->goldPoints));
    silverPoints->setCaption(std::to_string(challenge->silverPoints));
    bronzePoints->setCaption(std::to_string(challenge->bronzePoints));
}
