// A weapon bought in the garage is on the secondary fire at the next play: from the title menu to
// the challenge list with the kudos of a first tier won in bronze, the first weapon bought and
// chosen by mouse, the first challenge started; in the play the HUD's weapon box shows the bought
// weapon's icon, the secondary key fires the bought weapon's rounds (its damage, not the cannon's,
// and from its own ammunition) while the main fire stays the cannon's, and neither the engine's
// nor the GUI's log tells of a file not found. Keys and the mouse only, at a normal and at a low
// frame rate (a press shorter than a frame still counts).
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/PlayerProfile.h"
#include "core/Utilities.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "play/Priget_GameHUD.h"
#include "screens/GS_ListChall.h"
#include "screens/GS_Menu.h"
#include "screens/Priget_LCH_Garage.h"
#include "screens/Priget_LCH_SelTier.h"
#include "screens/Priget_Menu_MainMenu.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/objects/GroundVehicle.h"
#include "world/weapons/PickUpWeapon.h"
#include "world/weapons/Projectile.h"
#include "world/weapons/ProjectileManager.h"

#include <MyGUI.h>
#include <OgreConfigFile.h>
#include <OgreStringConverter.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace garage_weapon_in_play {

using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

std::string weaponSetting(const std::string& weapon, const std::string& key)
{
    Ogre::ConfigFile file;
    file.loadDirect(std::string(REPO_DATA_DIR) + "/game/Data/GamePlay/" + weapon + ".ini", "\t:=", true);
    return stripQuotes(file.getSetting(key, "Data", ""));
}

float weaponDamage(const std::string& weapon)
{
    return Ogre::StringConverter::parseReal(weaponSetting(weapon, "Damage"));
}

// The HUD's weapon box shows `icon`: the icon's white metal drawn in the box (the empty box dims
// the scene behind it; nothing there is that bright), both its images on that texture, and the
// texture loaded.
void expectWeaponBoxShows(GameHarness& game, GS_PlayOnly* play, const std::string& icon, float frameTime,
                          const std::string& shotName)
{
    ASSERT_NE(play->rules, nullptr);
    Priget_GameHUD* hud = play->rules->hud.get();
    ASSERT_NE(hud, nullptr);
    const MyGUI::IntCoord box = hud->weaponIconFull->getAbsoluteCoord();
    auto bright = [](const testsupport::Rgb& c) { return std::min({c.r, c.g, c.b}) >= 200; };
    int lit = 0;
    // The HUD fades in at the start of the play, and takes the weapon at its first rules frame.
    game.runUntil(
        [&] {
            lit = game.screenshot().countWhere(box.left, box.top, box.width, box.height, bright);
            return lit >= box.width * box.height / 20;
        },
        static_cast<int>(3.0f / frameTime));
    testsupport::keepShot(game.screenshot(), shotName);
    EXPECT_GE(lit, box.width * box.height / 20) << "the weapon box at " << box.print() << " shows no icon";
    EXPECT_EQ(hud->weaponIconFull->_getTextureName(), icon);
    EXPECT_EQ(hud->weaponIconFill->_getTextureName(), icon);
    const Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(icon);
    ASSERT_TRUE(texture) << icon << " was never loaded";
    EXPECT_TRUE(texture->isLoaded()) << icon;
    EXPECT_EQ(texture->getWidth(), 64u) << icon;
}

// The lines of a log in the working directory that tell of something not found.
std::string notFoundLines(const std::string& path)
{
    std::istringstream in(testsupport::readTextFile(path));
    std::string line, found;
    while (std::getline(in, line)) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.find("not found") != std::string::npos)
            found += line + "\n";
    }
    return found;
}

// The player's rounds that were not flying before: their damage, one entry per round.
class NewRounds {
public:
    explicit NewRounds(GS_PlayOnly* play) : play_(play) { take(); }
    std::vector<uint32_t> take()
    {
        std::vector<uint32_t> fresh;
        std::set<std::pair<const Projectile*, uint32_t>> now;
        const GroundVehicle* player = play_->playerVehicle();
        for (uint32_t i = 0; player && i < play_->projectiles->slotCount(); ++i) {
            const Projectile* p = play_->projectiles->projectileInSlot(i);
            if (!p || p->getRecord()->ownerId != player->getObjectId())
                continue;
            const std::pair<const Projectile*, uint32_t> id(p, p->getRecord()->serial);
            now.insert(id);
            if (!known_.count(id))
                fresh.push_back(p->getRecord()->damage);
        }
        known_ = std::move(now);
        return fresh;
    }

private:
    GS_PlayOnly* play_;
    std::set<std::pair<const Projectile*, uint32_t>> known_;
};

// One press of `key`, down for a single frame, and the frames up to a second after it: the damage
// of every round of the player's that appeared.
std::vector<uint32_t> roundsOfOnePress(GameHarness& game, GS_PlayOnly* play, OIS::KeyCode key, float frameTime)
{
    NewRounds rounds(play);
    std::vector<uint32_t> all;
    game.press(key);
    game.frame();
    game.release(key);
    for (float t = 0.0f; t < 1.0f; t += frameTime) {
        for (uint32_t d : rounds.take())
            all.push_back(d);
        game.frame();
    }
    for (uint32_t d : rounds.take())
        all.push_back(d);
    return all;
}

void boughtWeaponFiresOnTheSecondaryKey(float frameTime)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    HarnessOptions options;
    options.frameTime = frameTime;
    GameHarness game(options);
    ASSERT_TRUE(game.enterMainMenu());
    // The saved progress of a player who took bronze in each challenge of the first tier: its
    // kudos, and the story step its last challenge gives, where the shop opens.
    uint32_t tierOneBronze = 0;
    {
        CampaignData saved("TcData", game.session()->profileName, game.session()->profile->getLanguageCount());
        saved.loadProgress();  // a new profile has none yet
        ASSERT_TRUE(saved.catalogueLoaded());
        for (uint32_t c = 0; c < saved.getChallengeCount(0); ++c)
            tierOneBronze += saved.getChallenge(0, c)->bronzePoints;
        saved.pointsEarned = tierOneBronze;
        saved.stepReached = 2;
        ASSERT_TRUE(saved.saveProgress());
    }
    game.runFrames(static_cast<int>(1.2f / frameTime));  // the menu's intro
    game.clickWidget(game.stateAs<GS_Menu>()->mainMenu->item(6));  // "Challenge Mode"
    ASSERT_TRUE(game.runUntil([&] { return game.stateAs<GS_ListChall>() != nullptr; }, 5));
    GS_ListChall* list = game.stateAs<GS_ListChall>();
    Priget_LCH_SelTier* tiers = list->tierPanel;
    CampaignData* campaign = game.session()->campaign;
    ASSERT_NE(campaign, nullptr);
    ASSERT_EQ(campaign->pointsEarned, tierOneBronze);
    ASSERT_TRUE(campaign->canBuyAtCurrentStep());
    game.moveMouseTo(5, 5);
    game.runFrames(static_cast<int>(1.2f / frameTime));  // the fade from black

    // The garage's first weapon bought by mouse.
    game.clickWidget(tiers->garageButton);
    Priget_LCH_Garage* garage = list->garagePanel;
    game.clickWidget(garage->weaponItems[0].frame);
    ASSERT_TRUE(garage->buyButton->getEnabled());
    game.clickWidget(garage->buyButton);
    ASSERT_TRUE(campaign->weaponUnlocked[0]);
    const std::string weapon = campaign->getWeaponName(1);
    ASSERT_FALSE(weapon.empty());

    // Back to the challenges: the bought weapon chosen in the weapon box, then the first challenge.
    game.clickWidget(tiers->challengesButton);
    game.runFrames(3);
    ASSERT_TRUE(tiers->weaponSlots[1].frame->getVisible());
    game.clickWidget(tiers->weaponSlots[1].frame);
    ASSERT_EQ(tiers->weaponSlot, 1u);
    ASSERT_EQ(tiers->selectedChallenge, 1u);
    game.clickWidget(tiers->startButton);
    // Escape skips the briefing film, then the dialog scene.
    for (int i = 0; i < 20 && !game.stateAs<GS_PlayOnly>(); ++i) {
        game.runFrames(3);
        game.tapKey(OIS::KC_ESCAPE);
    }
    GS_PlayOnly* play = testsupport::playUntilPlaying(game);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(game.session()->selectedWeapon, 1u);
    GroundVehicle* tank = play->playerVehicle();
    ASSERT_NE(tank, nullptr);
    const PickUpWeapon* secondary = tank->getPickUpWeapon();
    ASSERT_NE(secondary, nullptr) << "no weapon on the secondary fire";
    const uint32_t ammo = secondary->getAmmo();
    expectWeaponBoxShows(game, play, weaponSetting(weapon, "WeaponIcon"), frameTime,
                         "garage_weapon_box_" + std::to_string(static_cast<int>(1.0f / frameTime + 0.5f)) + "fps");

    // The main fire: the cannon's round. Then the secondary key: the bought weapon's.
    const std::vector<uint32_t> cannon = roundsOfOnePress(game, play, OIS::KC_SPACE, frameTime);
    ASSERT_FALSE(cannon.empty()) << "Space fired nothing";
    const std::vector<uint32_t> bought = roundsOfOnePress(game, play, OIS::KC_LMENU, frameTime);
    ASSERT_FALSE(bought.empty()) << "Left Alt fired nothing";
    // The same factors (difficulty, upgrades) scale both: the rounds keep the weapons' ratio.
    const float expected = weaponDamage(weapon) / weaponDamage("abrams_cannon");
    ASSERT_GT(expected, 0.0f);
    for (uint32_t d : bought)
        EXPECT_NEAR(static_cast<float>(d) / static_cast<float>(cannon.front()), expected, 0.05f)
            << weapon << " round of " << d << " against the cannon's " << cannon.front();
    EXPECT_LT(tank->getPickUpWeapon()->getAmmo(), ammo) << "the rounds came from the bought weapon's ammunition";

    for (const char* log : {"Ogre.log", "MyGUI.log"})
        EXPECT_EQ(notFoundLines(game.workDir() + "/" + log), "") << log;
}

}  // namespace

TEST(GarageWeaponInPlay, ABoughtWeaponFiresOnTheSecondaryKeyAtSixtyFramesASecond)
{
    boughtWeaponFiresOnTheSecondaryKey(1.0f / 60.0f);
}

TEST(GarageWeaponInPlay, ABoughtWeaponFiresOnTheSecondaryKeyAtFifteenFramesASecond)
{
    boughtWeaponFiresOnTheSecondaryKey(1.0f / 15.0f);
}

}  // namespace garage_weapon_in_play
