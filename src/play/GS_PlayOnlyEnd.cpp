// The end of a play: the result recorded once, the banner over the still running world, the end
// camera on the player's wreck, the score requests of free play, then the end panel and the
// record list with retry, quit and continue.
#include "play/GS_PlayOnly.h"

#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/GlobalSounds.h"
#include "core/PlayerProfile.h"
#include "core/SceneContext.h"
#include "core/Utilities.h"
#include "play/GameRulesManager.h"
#include "play/Priget_EndPlayMenu.h"
#include "play/Priget_GameHUD.h"
#include "play/RecordListManager.h"
#include "play/RecordTable.h"
#include "play/ScoreTableClient.h"
#include "platform/TextConversion.h"
#include "world/effects/FxPool.h"
#include "world/effects/VirtualReactor.h"
#include "world/objects/GroundVehicle.h"
#include "world/pickups/PickupManager.h"
#include "world/weapons/ProjectileManager.h"

#include <MyGUI.h>
#include <OIS/OIS.h>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float kBannerTime = 4.0f;
constexpr float kEndViewTime = 5.0f;

void setWidgetAlpha(MyGUI::Widget* widget, float alpha)
{
    if (widget)
        widget->setAlpha(alpha);
}

void setShown(MyGUI::Widget* widget, bool on)
{
    if (widget)
        widget->setVisible(on);
}

// Room the caption keeps from the band's front edge while the band slides in.
constexpr int kBandMargin = 20;

// How far the first letter of the words reaches from where the text starts: its ink, whole.
int firstLetterReach(const MyGUI::TextBox& words)
{
    MyGUI::IFont* font = MyGUI::FontManager::getInstance().getByName(words.getFontName());
    if (!font)
        return 0;
    for (const MyGUI::UString::unicode_char c : words.getCaption().asUTF32()) {
        if (c == ' ' || c == '\t')
            continue;
        const MyGUI::GlyphInfo* glyph = font->getGlyphInfo(c);
        return glyph ? static_cast<int>(std::ceil(glyph->bearingX + glyph->width)) : 0;
    }
    return 0;
}

// Places the band at `left` (view width `width`) with the caption riding on it. The words sit in
// the middle of what shows of the band, never nearer its front edge than the margin, and end in
// the middle of the view; the band stays off the view until what shows of it holds the first
// letter whole, so that no frame shows it empty.
void placeBandAndCaption(MyGUI::Widget& band, MyGUI::TextBox* caption, int left, int width)
{
    if (caption) {
        const int textWidth = std::min(caption->getTextSize().width, caption->getWidth());
        if (width - left < kBandMargin + firstLetterReach(*caption))
            left = width;
        const int textLeft = left + std::max(kBandMargin, (width - left - textWidth) / 2);
        caption->setPosition(textLeft - (caption->getWidth() - textWidth) / 2, caption->getTop());
    }
    band.setPosition(left, band.getTop());
}

}  // namespace

void GS_PlayOnly::updateEndOfPlay(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    GamePlayData& d = *playData;
    const bool challenge = session && session->challengeMode;
    if (endStage < 3)
        watchPanelInputs(keyboard, joystick, mouse);
    switch (endStage) {
    case 0: {
        endTimer = kBannerTime;
        if (challenge) {
            CampaignData* campaign = session->campaign;
            const ChallengeDef* def =
                campaign ? campaign->getChallenge(session->selectedTier, session->selectedChallenge) : nullptr;
            // A lost challenge records nothing.
            if (d.playPhase == PLAYPHASE_CLEARED && def) {
                if (def->timesFinished != 0 && endMenu)
                    endMenu->setBestValue(def->best, def->resultIsTime);
                medalWon = campaign->recordChallengeResult(session->selectedTier, session->selectedChallenge,
                                                           d.resultValue)
                               ? 1
                               : 0;
            }
        } else {
            if (session && session->profile)
                session->profile->recordModeResult(session->selectedMode, d.resultValue);
            if (d.recordResult && d.tableIdx > 0 && recordTable) {
                // The default value's whole part; a negative, huge or NaN one does not wrap.
                resultRank = recordTable->insertResult(d.tableIdx, d.valueIsTime, d.resultValue,
                                                       session ? session->profileName : std::string(), "",
                                                       d.tableOrder, saturatingU32(d.tableDefVal));
            }
        }
        endStage = 1;
        // The intro's fade runs only in play: what is left of it goes now, or its shade and cogs
        // would stand over the banner and the end view, a dark box with nothing in it.
        if (introFade > 0.0f)
            updateIntroFade(introFade);
        setShown(endVeil, true);
        setWidgetAlpha(endVeil, 0.0f);
        // The band carries the caption: without words it stays away rather than cross empty.
        setShown(endBand, d.resultCaption.find_first_not_of(" \t") != std::string::npos);
        setShown(endBonus, true);
        setShown(endCaption, true);
        if (endCaption)
            endCaption->setCaption(toUTFString(d.resultCaption));
        playTick(dt, keyboard, joystick, mouse);
        if (rules) {
            rules->fadePointerOut(dt, mouse);
            if (rules->hud)
                rules->hud->fadeOut(dt);
        }
        break;
    }
    case 1: {
        if (rules && rules->hud)
            rules->hud->showResult(dt);
        const float t = endTimer - dt;
        endTimer = t;
        if (t >= 0.0f) {
            setWidgetAlpha(endBonus, evalCurve3Clamped(t, {0.0f, 0.5f}, {0.5f, 0.1f}, {1.0f, 0.0f}));
            float captionAlpha = evalCurve3Clamped(t, {0.0f, 1.0f}, {0.5f, 0.0f}, {1.0f, 0.0f});
            if (endBand && endBand->getVisible()) {
                const int width = MyGUI::RenderManager::getInstance().getViewSize().width;
                placeBandAndCaption(*endBand, endCaption,
                                    static_cast<int>(remapClamped(2.5f, 3.0f, t, 0.0f, static_cast<float>(width))),
                                    width);
                // The caption shows from the band's first frame on the view and stays.
                if (endCaption && endBand->getLeft() < width)
                    captionAlpha = 1.0f;
            }
            setWidgetAlpha(endCaption, captionAlpha);
            setWidgetAlpha(endVeil, remapClamped(1.5f, 2.0f, t, 1.0f, 0.0f));
            playTick(dt, keyboard, joystick, mouse);
            if (rules)
                rules->fadeHudOut(dt, mouse);
            break;
        }
        if (!challenge && session)
            session->queuedRequest = OnlineRequestUpload;
        endTimer = kEndViewTime;
        setWidgetAlpha(endBonus, 0.5f);
        setWidgetAlpha(endCaption, 1.0f);
        setWidgetAlpha(endVeil, 1.0f);
        setShown(endBand, false);
        endStage = 2;
        startEndCamera();
        if (rules)
            rules->hideAreaTriggers();
        if (pickups)
            pickups->hideAll();
        if (sceneContext && sceneContext->borderEntity)
            sceneContext->borderEntity->setVisible(false);
        if (globalSounds) {
            if (challenge && d.playPhase == PLAYPHASE_LOST)
                globalSounds->playMusicLast();
            else
                globalSounds->playMusic3();
        }
        break;
    }
    case 2: {
        const float t = endTimer - dt;
        endTimer = t;
        if (t >= 0.0f) {
            setWidgetAlpha(endVeil, remapClamped(1.5f, 2.9f, t, 0.0f, 1.0f));
            setWidgetAlpha(endBonus, remapClamped(1.0f, 3.0f, t, 0.0f, 0.5f));
            setWidgetAlpha(endCaption, remapClamped(1.8f, 2.0f, t, 0.0f, 1.0f));
            if (endCamNode) {
                endCamNode->resetOrientation();
                endCamNode->yaw(Ogre::Degree(remapClamped(0.0f, 3.0f, t, -15.0f, 0.0f)), Ogre::Node::TS_LOCAL);
            }
            if (t > 3.0f)
                setWidgetAlpha(endVeil, 1.0f);
            if (fxPool)
                fxPool->update(dt);
            break;
        }
        endTimer = 0.0f;
        endStage = 3;
        const bool listShown = !challenge && d.recordResult && d.tableIdx > 0 && recordList;
        if (!challenge) {
            if (session) {
                session->queuedRequest = OnlineRequestQuery;
                session->scoreUnavailable = 0;  // this play's own query is yet to be answered
            }
            if (listShown)
                recordList->showLocal(resultRank + 1, d.valueIsTime);
        } else if (d.playPhase == PLAYPHASE_CLEARED && endMenu) {
            endMenu->setResultText(d.valueIsTime ? formatRaceTime(d.resultValue) : formatScore(d.resultValue));
        }
        // A lost play says why it ended once the banner has gone: its lose condition's name.
        if (d.playPhase == PLAYPHASE_LOST && !listShown && endMenu)
            endMenu->setResultText(d.resultCaption);
        if (endMenu) {
            endMenu->setupContinue();
            endMenu->show(true);
        }
        break;
    }
    default:
        if (recordList)
            recordList->update(dt, keyboard, joystick);
        setPointerShown(true);
        handleEndMenu(dt, keyboard, joystick, mouse);
        break;
    }
}

void GS_PlayOnly::startEndCamera()
{
    if (viewport && endCam)
        viewport->setCamera(endCam);
    if (rules)
        rules->posePlayerForEnd();
    GroundVehicle* vehicle = playerVehicle();
    const Ogre::Vector3 p = vehicle ? vehicle->getWorldPosition() : Ogre::Vector3::ZERO;
    if (endCamBase) {
        endCamBase->setPosition(p.x - 7.0f, p.y + 3.0f, p.z + 8.0f);
        endCamBase->resetOrientation();
        if (vehicle)
            endCamBase->lookAt(p, Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
    }
    if (vehicle)
        vehicle->setWreckPose();
    SlowTimeBubble& bubble = playData->bubble;
    if (bubble.entity && bubble.entity->getVisible()) {
        bubble.entity->setVisible(false);
        if (bubbleReactor)
            bubbleReactor->setState(1);
    }
    // No projectile survives into the end view.
    if (projectiles)
        projectiles->destroyAll();
}

void GS_PlayOnly::handleEndMenu(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    if (endMenu)
        endMenu->handleInput(dt, keyboard, joystick, mouse);
    handleMouse(mouse);
    if (!handleEndMenuChoice(keyboard, joystick, mouse) && session)
        session->inputLatch = 0;
}

bool GS_PlayOnly::handleEndMenuChoice(OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    if (!confirmDown(keyboard, joystick, mouse))
        return false;
    if (!session)
        return true;
    // A click in this frame may already have chosen.
    if (session->inputLatch || done)
        return true;
    switch (session->selectedIndex) {
    case 1:
        quit();
        break;
    case 2:
        // The mouse can leave the highlight on a disabled Continue: a confirm there does nothing.
        if (endMenu && endMenu->continueButton()->getEnabled())
            continueCampaign();
        break;
    default:
        retry();
        break;
    }
    session->inputLatch = 1;
    return true;
}

void GS_PlayOnly::continueCampaign()
{
    if (!session || !session->challengeMode) {
        leaveTo(1);
        return;
    }
    CampaignData* campaign = session->campaign;
    uint32_t tier = 0;
    uint32_t challenge = 0;
    ChallengeDef* next = nullptr;
    if (campaign && campaign->nextChallenge(session->selectedTier, session->selectedChallenge, tier, challenge))
        next = campaign->getChallenge(tier, challenge);
    // After the last challenge there is nothing to continue to: back to the challenge list.
    if (!next) {
        quit();
        return;
    }
    if (medalWon)
        session->requestOutroCutscene();
    next->timesStarted += 1;
    session->selectChallenge(tier, challenge, session->selectedWeapon, 1);
    leaveTo(GAMESTATE_PLAY);
}

void GS_PlayOnly::onContinueClicked(MyGUI::Widget* sender)
{
    if (!done && sender && sender->getEnabled())
        continueCampaign();
}
