#pragma once
// The ways of a player through the challenge campaign's screens, by keys and the mouse only: the
// title menu's "Challenge Mode", the garage (buying by clicks), the challenge list (tier tab,
// challenge row, weapon box, Start), the end panel's buttons, and the story between plays (films,
// dialog scenes, paged text and the credits) watched as a player watches them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CampaignData;
struct ChallengeDef;
class GS_ListChall;
class GS_PlayOnly;
namespace MyGUI {
class Widget;
}

namespace testsupport {

class GameHarness;

// A story sequence or the credits, as the player met them.
struct StoryScene {
    std::string name;                  // the sequence's name; "credits" for the credits
    std::vector<std::string> entries;  // the kind of each entry played: "film", "dialog", "novel", "other"
    uint32_t entryCount = 0;           // entries the sequence holds (1 for the credits)
    bool seen = false;                 // a drawn frame of it, past its fade from black, was not black
};

// The medal a try won, from the challenge's record before and after it: "gold", "silver",
// "bronze", or "" for none.
std::string medalWon(const ChallengeDef& before, const ChallengeDef& after);

// One purchase the garage booked.
struct Purchase {
    std::string item;  // "weapon 2", "turret 1", "core 2", ...
    uint32_t price = 0;
};

class CampaignWalker {
public:
    CampaignWalker(GameHarness& game, float frameTime);

    // From the title menu into the challenge list by a click on "Challenge Mode". False when the
    // list did not come.
    bool openChallengeList();

    // In the challenge list, the garage as the shopping player uses it: when a weapon dearer than
    // the dearest it owns is affordable, the dearest affordable one is bought; what remains goes
    // on upgrades, the lowest level first and turret, core, track at one level. Each by a click on
    // the item and one on "Buy"; then back to the challenges. The purchases made, in order; one
    // that the garage refused ends the shopping and shows in `refused`.
    std::vector<Purchase> spendKudos(std::string* refused = nullptr);
    // Whether the shopping policy would buy anything now.
    bool wouldBuy() const;

    // Campaign weapon slot (1 to 5) of the dearest owned weapon; 0 when none is owned.
    uint32_t bestOwnedWeapon() const;

    // In the challenge list: the tier tab and challenge row clicked (0-based tier and challenge),
    // the best owned weapon chosen in the weapon box, "Start Challenge" clicked, then the story
    // passed and the play taken into its Playing phase. Null when any step did not come.
    GS_PlayOnly* startChallenge(uint32_t tier, uint32_t challenge);

    // The end panel's button clicked where it shows; false when it is hidden or disabled.
    bool clickEndButton(GS_PlayOnly* play, int button);
    static constexpr int kRetry = 0, kQuit = 1, kContinue = 2;

    // Runs frames, watching every story scene and the credits that come as a player does, until
    // `arrived` holds; false when `maxSeconds` of game time ran out first or the game ended.
    bool passStory(const std::function<bool()>& arrived, float maxSeconds = 300.0f);
    // The story passed until a new play reaches its Playing phase (retry, continue, start).
    GS_PlayOnly* passStoryToPlay();
    // The story passed until the challenge list shows, faded in.
    GS_ListChall* passStoryToList();
    // The story passed until the title menu shows its items.
    bool passStoryToMenu();

    const std::vector<StoryScene>& story() const { return story_; }

    // The window given a new size, as a window manager gives it when the player drags its edge;
    // false when the game did not take it.
    bool resizeWindow(unsigned width, unsigned height);

    // Clicks the middle of the part of `widget` that shows in the window (and inside `clip`, when
    // given); false when none of it shows or it is disabled.
    bool clickShown(const MyGUI::Widget* widget, const MyGUI::Widget* clip = nullptr);

private:
    CampaignData* campaign() const;
    void watchFrame();
    void look(StoryScene& scene);
    void holdStoryKey(int key, bool down);
    void releaseStoryKeys();
    bool screenShows() const;

    GameHarness& game_;
    float dt_;
    std::vector<StoryScene> story_;
    const void* sceneState_ = nullptr;  // the cutscene or credits state being watched
    uint32_t entry_ = 0;
    float entryTime_ = 0.0f;
    bool sceneRan_ = false;  // the watched state has run an update
    bool returnDown_ = false, escapeDown_ = false;
};

}  // namespace testsupport
