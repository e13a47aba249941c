/*
 * Drives the game through the campaign screens with clicks and keys, as a player would. clickShown
 * is the common step: every tab, row, garage item and button is clicked at the middle of its
 * visible part. passStory runs frames while watchFrame records each story scene and its entries in
 * story_ and feeds Return or Escape taps. passStoryToPlay, passStoryToList and passStoryToMenu
 * differ only in their arrival test. The shopping policy sits in nextPurchase, shared by wouldBuy
 * and spendKudos, and bestOwnedWeapon picks the weapon that both shopping and startChallenge use.
 */
#include "support/CampaignWalker.h"

#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "cutscenes/DialogCutScene.h"
#include "cutscenes/GS_Cutscene.h"
#include "cutscenes/NovelCutScene.h"
#include "cutscenes/VideoCutScene.h"
#include "play/GS_PlayOnly.h"
#include "play/Priget_EndPlayMenu.h"
#include "screens/GS_Credits.h"
#include "screens/GS_ListChall.h"
#include "screens/GS_Menu.h"
#include "screens/Priget_LCH_Garage.h"
#include "screens/Priget_LCH_SelTier.h"
#include "screens/Priget_Menu_MainMenu.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/WindowClose.h"

#include <MyGUI.h>
#include <Ogre.h>

#include <algorithm>

namespace testsupport {

namespace {

// A player who reads the story presses on a few times a second; a film is looked at before it
// is skipped; the picture is judged once its fade from black is over.
constexpr float kDialogPressEvery = 0.3f, kNovelPressEvery = 0.5f;
// kLookAfter is the time into an entry before its picture is first judged.
constexpr float kFilmWatched = 1.5f, kLookAfter = 0.8f;
// The challenge list and the title menu fade in (or slide in) for about a second.
constexpr float kScreenSettles = 1.2f;

// The kind is taken from the cutscene player's dynamic type, with film checked first.
std::string entryKind(const BasicCutScene* player)
{
    if (dynamic_cast<const VideoCutScene*>(player))
        return "film";
    if (dynamic_cast<const DialogCutScene*>(player))
        return "dialog";
    if (dynamic_cast<const NovelCutScene*>(player))
        return "novel";
    return "other";
}

// Purchase candidates in the garage's own terms: its item group and 0-based index.
struct ShopChoice {
    // Weapons carry SHOP_WEAPONS; an upgrade carries its group plus one. index is the weapon slot
    // or the upgrade level.
    uint32_t group = 0;
    uint32_t index = 0;
    uint32_t price = 0;
};

// Weapons come first: among unowned, affordable weapons dearer than the best owned, the dearest is
// chosen. Example: 900 available, the owned weapon costs 500, unowned ones cost 700 and 1000; 1000
// is too dear, so 700 is chosen. Only when no weapon qualifies is the first affordable upgrade
// taken. Levels are the outer loop, so every group's level 0 comes before any level 1, and a level
// needs the one below it bought.
bool nextPurchase(const CampaignData& c, uint32_t bestOwned, ShopChoice& choice)
{
    const int64_t available = c.getAvailablePoints();
    const float ownedPrice = bestOwned > 0 ? c.getWeaponPrice(bestOwned - 1) : 0.0f;
    bool found = false;
    // Weapons are considered only when the campaign allows buying at its current step.
    if (c.canBuyAtCurrentStep())
        for (uint32_t slot = 0; slot < CampaignData::kWeaponCount; ++slot) {
            const float price = c.getWeaponPrice(slot);
            if (c.weaponUnlocked[slot] || price > static_cast<float>(available) || price <= ownedPrice)
                continue;
            if (!found || price > static_cast<float>(choice.price)) {
                // The price is rounded up to whole kudos.
                choice = {SHOP_WEAPONS, slot, static_cast<uint32_t>(std::ceil(price))};
                found = true;
            }
        }
    if (found)
        return true;
    for (uint32_t level = 0; level < CampaignData::kUpgradeLevels; ++level)
        for (uint32_t group = 0; group < CampaignData::kUpgradeGroups; ++group) {
            const UpgradeLevel* u = c.getUpgrade(group, level);
            const UpgradeLevel* before = level > 0 ? c.getUpgrade(group, level - 1) : nullptr;
            if (!u || u->bought || (level > 0 && !(before && before->bought)) ||
                static_cast<int64_t>(u->price) > available)
                continue;
            choice = {group + 1, level, u->price};
            return true;
        }
    return false;
}

std::string itemName(const ShopChoice& choice)
{
    static const char* const groups[] = {"", "turret", "core", "track", "weapon"};
    // The group is clamped to 4 and the index shown 1-based: {1, 0} gives "turret 1".
    return std::string(groups[std::min<uint32_t>(choice.group, 4)]) + " " + std::to_string(choice.index + 1);
}

}  // namespace

// Gold is checked first, so a try that raised several counts reports the highest medal.
std::string medalWon(const ChallengeDef& before, const ChallengeDef& after)
{
    if (after.gold > before.gold)
        return "gold";
    if (after.silver > before.silver)
        return "silver";
    if (after.bronze > before.bronze)
        return "bronze";
    return "";
}

CampaignWalker::CampaignWalker(GameHarness& game, float frameTime) : game_(game), dt_(frameTime) {}

CampaignData* CampaignWalker::campaign() const
{
    return game_.session() ? game_.session()->campaign : nullptr;
}

// The widget's rectangle is clipped to the window and then to `clip`. Example: a widget at left
// -20, width 100, in a wide window gives left 0, right 80, and a click at x = (0 + 80 - 1) / 2 =
// 39.
bool CampaignWalker::clickShown(const MyGUI::Widget* widget, const MyGUI::Widget* clip)
{
    if (!widget || !widget->getInheritedVisible() || !widget->getInheritedEnabled())
        return false;
    const MyGUI::IntCoord c = widget->getAbsoluteCoord();
    int left = std::max(c.left, 0), top = std::max(c.top, 0);
    int right = std::min(c.left + c.width, static_cast<int>(game_.window()->getWidth()));
    int bottom = std::min(c.top + c.height, static_cast<int>(game_.window()->getHeight()));
    if (clip) {
        const MyGUI::IntCoord k = clip->getAbsoluteCoord();
        left = std::max(left, k.left);
        top = std::max(top, k.top);
        right = std::min(right, k.left + k.width);
        bottom = std::min(bottom, k.top + k.height);
    }
    // An empty intersection means no part of the widget shows.
    if (left >= right || top >= bottom)
        return false;
    game_.click((left + right - 1) / 2, (top + bottom - 1) / 2);
    return true;
}

bool CampaignWalker::resizeWindow(unsigned width, unsigned height)
{
    Ogre::RenderWindow* window = game_.window();
    const auto sized = [&] { return window->getWidth() == width && window->getHeight() == height; };
    if (sized())
        return true;
    // The native handle is read from the render window's "WINDOW" attribute for the platform
    // resize helper. The game then has up to 120 frames to report the new size.
    unsigned long handle = 0;
    window->getCustomAttribute("WINDOW", &handle);
    return testsupport::resizeWindow(handle, width, height) && game_.runUntil(sized, 120);
}

bool CampaignWalker::openChallengeList()
{
    auto* menu = game_.stateAs<GS_Menu>();
    if (!menu || game_.session()->menuPhase != MENU_MAIN)
        return false;
    // The title menu is given time to finish fading in before the click.
    game_.runFrames(static_cast<int>(kScreenSettles / dt_));
    if (!clickShown(menu->mainMenu->item(6)))  // "Challenge Mode"
        return false;
    return passStoryToList() != nullptr;
}

uint32_t CampaignWalker::bestOwnedWeapon() const
{
    const CampaignData* c = campaign();
    uint32_t best = 0;
    // slot + 1 is stored so that 0 can mean none; the comparison reads the price at best - 1.
    for (uint32_t slot = 0; c && slot < CampaignData::kWeaponCount; ++slot)
        if (c->weaponUnlocked[slot] && (best == 0 || c->getWeaponPrice(slot) > c->getWeaponPrice(best - 1)))
            best = slot + 1;
    return best;
}

bool CampaignWalker::wouldBuy() const
{
    ShopChoice choice;
    return campaign() && nextPurchase(*campaign(), bestOwnedWeapon(), choice);
}

std::vector<Purchase> CampaignWalker::spendKudos(std::string* refused)
{
    std::vector<Purchase> bought;
    auto* list = game_.stateAs<GS_ListChall>();
    CampaignData* c = campaign();
    if (!list || !c)
        return bought;
    GameSession* session = game_.session();
    ShopChoice choice;
    while (nextPurchase(*c, bestOwnedWeapon(), choice)) {
        // Phase 1 is where the garage panel is used; from any other phase the garage button is
        // clicked first.
        if (session->menuPhase != 1 && !clickShown(list->tierPanel->garageButton)) {
            if (refused)
                *refused = "the garage button did not show";
            break;
        }
        Priget_LCH_Garage* garage = list->garagePanel;
        const GarageItemWidgets* item = garage->item(choice.group, choice.index);
        const uint32_t spent = c->pointsSpent;
        // A purchase counts only when the item was clicked, the garage selected that group and
        // 1-based item, Buy was clicked and pointsSpent rose. Otherwise shopping stops and the
        // garage's refusal text is reported.
        if (session->menuPhase != 1 || !item || !clickShown(item->frame) ||
            garage->selectedGroup != choice.group || garage->selectedItem != choice.index + 1 ||
            !clickShown(garage->buyButton) || c->pointsSpent == spent) {
            if (refused)
                *refused = itemName(choice) + ": " + (garage->refusalText().empty() ? "no purchase" : garage->refusalText());
            break;
        }
        // The booked price is the rise in pointsSpent, not the listed price.
        bought.push_back({itemName(choice), c->pointsSpent - spent});
    }
    // The walker returns to the challenges only if the garage is still open.
    if (session->menuPhase == 1)
        clickShown(list->tierPanel->challengesButton);
    return bought;
}

GS_PlayOnly* CampaignWalker::startChallenge(uint32_t tier, uint32_t challenge)
{
    auto* list = game_.stateAs<GS_ListChall>();
    if (!list)
        return nullptr;
    Priget_LCH_SelTier* panel = list->tierPanel;
    // Phase 0 is the challenge view; from any other phase the challenges button is clicked first.
    if (game_.session()->menuPhase != 0)
        clickShown(panel->challengesButton);
    // selectedTier is 1-based; the tab is clicked only where it shows inside tierView.
    if (panel->selectedTier != tier + 1 && tier < panel->tierTabs.size())
        clickShown(panel->tierTabs[tier].overlay, panel->tierView);
    if (panel->selectedTier != tier + 1)
        return nullptr;
    // The row when it shows in the strip, else the arrows toward it.
    for (int i = 0; i < 8 && panel->selectedChallenge != challenge + 1; ++i)
        if (challenge >= panel->rows.size() || !clickShown(panel->rows[challenge].overlay, panel->stripView))
            clickShown(challenge + 1 > panel->selectedChallenge ? panel->arrowRight : panel->arrowLeft);
    // After at most 8 clicks on rows or arrows, both the tier and the challenge must match.
    if (panel->selectedTier != tier + 1 || panel->selectedChallenge != challenge + 1)
        return nullptr;
    const uint32_t weapon = bestOwnedWeapon();
    // weaponSlot uses the same numbering as bestOwnedWeapon, and weaponSlots is indexed by it.
    if (panel->weaponSlot != weapon)
        clickShown(panel->weaponSlots[weapon].frame);
    if (panel->weaponSlot != weapon || !clickShown(panel->startButton))
        return nullptr;
    return passStoryToPlay();
}

bool CampaignWalker::clickEndButton(GS_PlayOnly* play, int button)
{
    if (!play || !play->endMenu)
        return false;
    // Any value other than kRetry or kQuit picks Continue.
    MyGUI::Button* b = button == kRetry ? play->endMenu->retryButton()
                       : button == kQuit ? play->endMenu->quitButton()
                                         : play->endMenu->continueButton();
    return clickShown(b);
}

void CampaignWalker::holdStoryKey(int key, bool down)
{
    // Each key's held state is tracked so a press or release is sent only on a change; any key
    // other than Return maps to Escape's flag.
    bool& held = key == OIS::KC_RETURN ? returnDown_ : escapeDown_;
    if (down && !held)
        game_.press(static_cast<OIS::KeyCode>(key));
    else if (!down && held)
        game_.release(static_cast<OIS::KeyCode>(key));
    held = down;
}

void CampaignWalker::releaseStoryKeys()
{
    holdStoryKey(OIS::KC_RETURN, false);
    holdStoryKey(OIS::KC_ESCAPE, false);
}

bool CampaignWalker::screenShows() const
{
    const Screenshot shot = game_.screenshot();
    // Each shot is kept under the scene's count and name.
    keepShot(shot, "story_" + std::to_string(story_.size()) + "_" + story_.back().name);
    const int lit = shot.countWhere(0, 0, shot.width(), shot.height(),
                                    [](const Rgb& c) { return std::max({c.r, c.g, c.b}) > 48; });
    // The screen counts as showing when more than a fiftieth of its pixels have a channel above
    // 48: at 640x480 that means over 6144 lit pixels.
    return lit > shot.width() * shot.height() / 50;
}

// The time in the entry moves on; the picture is judged once past its fade from black, and again
// each second until it shows.
void CampaignWalker::look(StoryScene& scene)
{
    // The picture is judged on the frame that crosses kLookAfter, then whenever the whole second
    // changes. At 1/60 s frames that is near 0.817 s, then at 1 s, 2 s, and so on.
    const float before = entryTime_;
    entryTime_ += dt_;
    if (!scene.seen && entryTime_ > kLookAfter &&
        (before <= kLookAfter || std::floor(entryTime_) != std::floor(before)))
        scene.seen = screenShows();
}

// Input for the next frame while a story scene or the credits run: dialog phrases and text pages
// are pressed on with Return, a film is skipped with Escape once looked at, the credits are sped
// through with Return held.
void CampaignWalker::watchFrame()
{
    ZV_GameState* state = game_.state();
    auto* cutscene = dynamic_cast<GS_Cutscene*>(state);
    auto* credits = dynamic_cast<GS_Credits*>(state);
    // Outside a story, the watched state is forgotten and held keys go up.
    if (!cutscene && !credits) {
        sceneState_ = nullptr;
        releaseStoryKeys();
        return;
    }
    // A state the core has just made has not run an update yet; a new one may take the address
    // of the one it replaced.
    const bool fresh = state->firstFrame && state->step == 0;
    // A new scene starts when the state's address changes, or when the same address holds a fresh
    // state after the old one had run.
    if (state != sceneState_ || (fresh && sceneRan_)) {
        // Setting entry_ to UINT32_MAX makes the first current entry differ from it, so that entry
        // is recorded.
        story_.push_back({credits ? "credits" : state->name, {}, credits ? 1u : cutscene->getEntryCount(), false});
        sceneState_ = state;
        entry_ = UINT32_MAX;
        entryTime_ = 0.0f;
        releaseStoryKeys();
    }
    sceneRan_ = !fresh;
    StoryScene& scene = story_.back();
    if (credits) {
        if (scene.entries.empty())
            scene.entries.push_back("credits");
        look(scene);
        holdStoryKey(OIS::KC_RETURN, true);
        return;
    }
    const BasicCutScene* player = cutscene->getPlayer();
    if (!player)
        return;
    // On a new entry the kind is recorded, its timer reset and keys released; no input is sent on
    // that frame.
    if (cutscene->getCurrentEntry() != entry_) {
        entry_ = cutscene->getCurrentEntry();
        entryTime_ = 0.0f;
        scene.entries.push_back(entryKind(player));
        releaseStoryKeys();
        return;
    }
    look(scene);
    // A tap: down for one frame, up the next.
    if (returnDown_ || escapeDown_) {
        releaseStoryKeys();
        return;
    }
    const std::string& kind = scene.entries.back();
    if (kind == "film") {
        if (entryTime_ > kFilmWatched)
            holdStoryKey(OIS::KC_ESCAPE, true);
    } else if (kind == "dialog" || kind == "novel") {
        const float every = kind == "dialog" ? kDialogPressEvery : kNovelPressEvery;
        const float before = entryTime_ - dt_;
        // Return goes down each time entryTime_ crosses a multiple of `every` after kLookAfter:
        // for dialog at 0.3 s, near 0.9 s, 1.2 s, 1.5 s.
        if (entryTime_ > kLookAfter && std::floor(entryTime_ / every) != std::floor(before / every))
            holdStoryKey(OIS::KC_RETURN, true);
    }
}

bool CampaignWalker::passStory(const std::function<bool()>& arrived, float maxSeconds)
{
    // t counts game time, one dt_ per frame run.
    for (float t = 0.0f; t < maxSeconds && !arrived(); t += dt_) {
        watchFrame();
        if (!game_.frame())
            break;
    }
    releaseStoryKeys();
    // The watched state is gone once the story is passed, and the next scene's state may be made
    // at its address and run its first update before the walker looks again: known only by its
    // address, it would pass for the old scene and go unrecorded.
    sceneState_ = nullptr;
    return arrived();
}

GS_PlayOnly* CampaignWalker::passStoryToPlay()
{
    const bool arrived = passStory([&] {
        const auto* play = game_.stateAs<GS_PlayOnly>();
        return play && play->endStage == 0;  // an ended play stays at its last stage until it is gone
    });
    // On arrival, playUntilPlaying takes the new play on into its Playing phase.
    return arrived ? playUntilPlaying(game_) : nullptr;
}

GS_ListChall* CampaignWalker::passStoryToList()
{
    if (!passStory([&] { return game_.stateAs<GS_ListChall>() != nullptr; }))
        return nullptr;
    game_.moveMouseTo(5, 5);
    game_.runFrames(static_cast<int>(kScreenSettles / dt_));
    return game_.stateAs<GS_ListChall>();
}

bool CampaignWalker::passStoryToMenu()
{
    // Arrival needs both the menu state and the main-menu phase.
    if (!passStory([&] { return game_.stateAs<GS_Menu>() && game_.session()->menuPhase == MENU_MAIN; }))
        return false;
    game_.runFrames(static_cast<int>(kScreenSettles / dt_));
    return game_.stateAs<GS_Menu>() != nullptr;
}

}  // namespace testsupport
