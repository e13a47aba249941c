#pragma once
// Things the play tests put into or find in a running play.
// The helpers that run frames to get somewhere (a play's start, a menu item, a wisp) draw none of
// them but the picture of where they end (GameHarness::UndrawnWalk).
#include <OgreVector.h>

#include <cstdint>

class CampaignData;
class GS_PlayOnly;
class Ovni;
namespace MyGUI {
class Button;
}
class Projectile;

namespace testsupport {

class GameHarness;
struct Rgb;
class Screenshot;

// A pixel of the fire a destroyed Ovni goes out in: a saturated, bright orange to red (its white
// core is left out: the aim pointer and the HUD's figures are white too). The arena's fence and
// the HUD's figures are orange as well: ovniFlashPixels leaves them out.
bool ovniFlash(const Rgb& c);
// The flash's pixels in the square of half-size `half` around `where` in `shot`: ovniFlash pixels
// that differ from `faded` (the same view once the flash has gone out) and lie under none of the
// HUD's widgets. What stayed as it was (the aim pointer on the spot, a pale lamp) and the HUD's
// white figures (a clock's digits change every frame) are no flash.
int ovniFlashPixels(GS_PlayOnly* play, const Screenshot& shot, const Screenshot& faded,
                    const Ogre::Vector2& where, int half);
// The share of the square of half-size `half` around `where` that the window shows clear of the
// HUD's widgets: a flash under them, or beyond the window's edge, shows little or nothing.
double clearOfHud(GS_PlayOnly* play, int width, int height, const Ogre::Vector2& where, int half);

// The play the harness runs, taken into its Playing phase (a mission info is confirmed with
// Return); the mouse is first moved to the corner, off every panel button. Null when there is no
// play or it did not get there.
GS_PlayOnly* playUntilPlaying(GameHarness& game);
// From the splash to the title as `profile`, then free play of the title's first mode into its
// Playing phase.
GS_PlayOnly* startFreePlay(GameHarness& game, const char* profile = "Pilot");

// From the splash to the title as "Pilot", then the first challenge of the first tier from the
// challenge list, its story passed with Return, into its Playing phase.
GS_PlayOnly* startFirstChallenge(GameHarness& game);

// Clicks a button of the end panel where it shows (at 320 pixels the panel is wider than the view)
// and waits for the next play to reach its Playing phase, watching the ending that a first medal
// brings first as a player does. Null when any step did not come.
GS_PlayOnly* nextPlayFromEndPanel(GameHarness& game, MyGUI::Button* button, float frameTime);

// A round of the player's in flight, shown and inside the window.
bool playerRoundInView(GameHarness& game, GS_PlayOnly* play);

// A slow rocket of the enemy team flying along +x from `from`; null when its definitions are
// missing. The new rocket itself, not another shot already in flight.
Projectile* launchRocket(GS_PlayOnly* play, const Ogre::Vector3& from);

// The first wisp of the play (an Ovni whose body bobs every tick and that flies about), once
// there is one: the start population is drawn at random and can hold monoliths only, so frames
// run (up to about half a minute) until the spawns bring a wisp. Null when none came.
Ovni* awaitWisp(GameHarness& game, GS_PlayOnly* play);

// Every Ovni but `keep` far off across the square from the tank, out of the line of fire.
void sendOthersAway(GS_PlayOnly* play, const Ovni* keep, const Ogre::Vector3& tank);

// Leaves whatever state runs for the state `next`, as a choice of that state would (a play still
// in its start sequence leaves once the sequence is over).
void leaveStateFor(GameHarness& game, uint32_t next);

// Challenge `challenge` of tier `tier` (0-based) of the game's campaign (loaded when it is not),
// selected as the challenge list's Start selects it, or as the end panel's Continue does
// (`continued`), its cutscenes skipped, and entered from whatever state runs. The new play, at
// its first frame; null when none came.
GS_PlayOnly* enterChallenge(GameHarness& game, uint32_t tier, uint32_t challenge, bool continued);

// The game's campaign (loaded when it is not) with every challenge open to the profile; null when
// it cannot be loaded.
CampaignData* openWholeCampaign(GameHarness& game);

// enterChallenge from the list's Start, then on into the Playing phase; null when either fails.
GS_PlayOnly* playChallenge(GameHarness& game, uint32_t tier, uint32_t challenge);

// Down on the main menu until the item is the current one, then Return.
void chooseMenuItem(GameHarness& game, uint32_t item);

}  // namespace testsupport
