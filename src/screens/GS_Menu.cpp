/*
 * Runs the title menu as a game state: a splash sequence, a pulsing title prompt, the profile
 * screen, the main menu and the quit box, one at a time as session->menuPhase selects. The
 * constructor builds their widgets, loads the menu scene and opens on the main menu when a profile
 * is loaded, or on the splash otherwise. Each update dispatches to the phase's handler. That
 * handler reads confirm (Return, middle mouse, pad 0) and back (Escape, pad 1) and acts once per
 * press through session->inputLatch, which is set while an input is held and cleared on a frame
 * without one. Clicks bound in the constructor reach the same actions through the on...Click
 * handlers, and leaving the state sets done with nextStateId, or quitRequested.
 */
#include "screens/GS_Menu.h"

#include "audio/Sound.h"
#include "core/CampaignData.h"
#include "core/FadeOverlay.h"
#include "core/GameSession.h"
#include "core/GlobalSounds.h"
#include "core/PlayerProfile.h"
#include "core/Utilities.h"
#include "screens/Priget_Menu_MainMenu.h"
#include "screens/Priget_ProfileLoad.h"
#include "world/scene/SceneCreator.h"

#include <MyGUI.h>
#include <OIS/OIS.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <cmath>

GS_Menu::GS_Menu(Ogre::RenderWindow* window_, Ogre::SceneManager* sceneManager_, audio::SoundManager* soundManager_,
                 SharedBlock* block, ConfigManager*, Ogre::Root*, GameSettings*, KeyBindings*, MyGUI::Gui* gui_,
                 FadeOverlay* fadeOverlay_, GameSession* session_, GlobalSounds* globalSounds_,
                 Ogre::Viewport* viewport_, SceneCreator* sceneCreator_)
{
    window = window_;
    sceneManager = sceneManager_;
    soundManager = soundManager_;
    sharedBlock = block;
    gui = gui_;
    fadeOverlay = fadeOverlay_;
    session = session_;
    globalSounds = globalSounds_;
    viewport = viewport_;
    sceneCreator = sceneCreator_;
    mouseWasDown = 1;
    firstFrame = 1;
    step = 0;
    stateId = 1;
    nextStateId = 0;
    done = 0;
    quitRequested = 0;

    // Back at the title the challenge campaign is put away; deleting it saves its progress.
    if (session->campaign) {
        delete session->campaign;
        session->campaign = nullptr;
    }
    showPointer(true);
    session->selectedIndex = 0;

    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    const int W = view.width, H = view.height;
    // Each keeps its place (centred, in the corner, over the view) when the window changes size.
    titlePrompt = gui->createWidget<MyGUI::Widget>("PressEnter", (W - 190) / 2, (H - 24) / 2, 190, 24,
                                                   MyGUI::Align::Center, "OverPause");
    // The prompt takes no mouse focus, so it never catches the pointer over the widgets beneath
    // it.
    titlePrompt->setNeedMouseFocus(false);

    mainMenu = new Priget_Menu_MainMenu(session, gui, globalSounds);
    // Items 0 to kModeCount-1 start a mode, item 6 opens the challenges; handleConfirm uses the
    // same index split for the keyboard.
    for (int i = 0; i < Priget_Menu_MainMenu::kModeCount; ++i)
        clicks_.bind(mainMenu->item(i), [this](MyGUI::Widget* w) { onModeClick(w); });
    clicks_.bind(mainMenu->item(6), [this](MyGUI::Widget* w) { onChallengeClick(w); });
    clicks_.bind(mainMenu->getOptionsButton(), [this](MyGUI::Widget* w) { onOptionsClick(w); });
    clicks_.bind(mainMenu->getQuitButton(), [this](MyGUI::Widget* w) { onQuitClick(w); });
    clicks_.bind(mainMenu->quitYes(), [this](MyGUI::Widget* w) { onQuitYesClick(w); });
    clicks_.bind(mainMenu->quitNo(), [this](MyGUI::Widget* w) { onQuitNoClick(w); });

    // The logo is 265x102 with its right and bottom edges 50 px in from the view's: W-315+265 =
    // W-50 and H-152+102 = H-50.
    logo = gui->createWidget<MyGUI::ImageBox>("ImageBox", W - 315, H - 152, 265, 102,
                                              MyGUI::Align::Right | MyGUI::Align::Bottom, "Main", "gsMenu_logoTitle");
    logo->setImageTexture("Mtitle.png");
    logo->setNeedMouseFocus(false);

    if (sceneCreator)
        sceneCreator->loadScene(SceneCreator::kMenuMap);
    // The viewport switches to the menu scene's camera only when the scene creator provides one.
    if (viewport && sceneCreator && sceneCreator->camera())
        viewport->setCamera(sceneCreator->camera());

    // The profile panel starts with its list hidden. Load and the name dialog's Create both go to
    // loadSelectedProfile, and its Quit goes to openQuitOrProfile.
    profilePanel = new Priget_ProfileLoad(session, gui, globalSounds);
    profilePanel->setListVisible(false);
    clicks_.bind(profilePanel->loadButton, [this](MyGUI::Widget* w) { onProfileLoadClick(w); });
    clicks_.bind(profilePanel->entryCreateButton, [this](MyGUI::Widget* w) { onProfileLoadClick(w); });
    clicks_.bind(profilePanel->quitButton, [this](MyGUI::Widget* w) { onQuitClick(w); });

    if (sceneCreator && sceneCreator->borderNode())
        sceneCreator->borderNode()->setVisible(false, true);

    // With a profile already loaded the splash and title prompt are skipped and the main menu
    // shows at once.
    if (session->profileLoaded) {
        showPointer(true);
        titlePrompt->setVisible(false);
        switchPanel(MENU_MAIN);
        if (globalSounds)
            globalSounds->playMusic1();
    } else {
        // On a first entry the pointer stays hidden through the splash, and both panels stay
        // hidden until the title prompt is confirmed.
        showPointer(false);
        createSplash();
        mainMenu->show(false);
        profilePanel->show(false);
        session->menuPhase = MENU_SPLASH;
        // Stopped at once: the end of the splash starts it from the beginning.
        if (globalSounds) {
            globalSounds->playMusic1();
            if (audio::Sound* music = globalSounds->musicVoice())
                music->stop();
        }
    }
}

GS_Menu::~GS_Menu()
{
    delete mainMenu;
    mainMenu = nullptr;
    delete profilePanel;
    profilePanel = nullptr;
    // The loop goes through each pointer's address so it can be nulled after destruction. Widgets
    // never created, such as the splash when a profile was already loaded, are null and skipped.
    for (MyGUI::Widget** w : {&titlePrompt, reinterpret_cast<MyGUI::Widget**>(&splashImage1),
                              reinterpret_cast<MyGUI::Widget**>(&splashImage2), &splashBackdrop,
                              reinterpret_cast<MyGUI::Widget**>(&logo)}) {
        if (*w)
            gui->destroyWidget(*w);
        *w = nullptr;
    }
}

void GS_Menu::switchPanel(uint32_t phase)
{
    session->menuPhase = phase;
    // The pointer rested on an item of the panel just left; over the new one the focus and hit
    // tests set the flag again, and a stale one would refuse every key.
    session->mouseOverButton = 0;
}

void GS_Menu::showPointer(bool visible)
{
    // The pointer manager is only used when its instance exists.
    if (auto* pointers = MyGUI::PointerManager::getInstancePtr())
        pointers->setVisible(visible);
}

void GS_Menu::createSplash()
{
    titlePrompt->setVisible(false);
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    const int W = view.width, H = view.height;
    splashBackdrop = gui->createWidget<MyGUI::Widget>("WhiteSkin", 0, 0, W, H, MyGUI::Align::Stretch, "Splash");
    splashBackdrop->setColour(MyGUI::Colour::Black);
    // Centred in the view: at 1280x720, left = (1280-480)*0.5 = 400 and top = (720-153.6)*0.5 =
    // 283.2, truncated to 283.
    const int left = static_cast<int>((static_cast<float>(W) - 480.0f) * 0.5f);
    const int top = static_cast<int>((static_cast<float>(H) - 153.6f) * 0.5f);
    splashImage2 = gui->createWidget<MyGUI::ImageBox>("ImageBox", left, top, 480, 153, MyGUI::Align::Center,
                                                      "Splash");
    splashImage2->setImageTexture("OrvelSplash2.png");
    splashImage1 = gui->createWidget<MyGUI::ImageBox>("ImageBox", left, top, 480, 153, MyGUI::Align::Center,
                                                      "Splash");
    splashImage1->setImageTexture("OrvelSplash1.png");
    session->menuPhase = MENU_SPLASH;
    // The countdown drives the whole splash; updateSplash derives every alpha from it.
    splashCountdown = kSplashTime;
}

void GS_Menu::detectGamepad(OIS::JoyStick* joystick)
{
    // Cleared first, so the pad check runs at most once per state.
    gamepadCheckPending = false;
    // Whatever pad the input library found is the player's, whoever made it.
    if (joystick)
        session->gamepadEnabled = 1;
}

bool GS_Menu::update(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    // The first frame only checks the pad and starts a fade in when the overlay still shows
    // something; input is read from the next frame on.
    if (firstFrame) {
        if (gamepadCheckPending)
            detectGamepad(joystick);
        firstFrame = 0;
        if (fadeOverlay && fadeOverlay->getAlpha() > 0.0)
            fadeOverlay->startFadeIn(1.0);
        return true;
    }

    if (titlePrompt->getVisible()) {
        // The phase grows by 4 per second and feeds cos, so the prompt's alpha swings between 0.2
        // and 1.0.
        titlePulsePhase += 4.0f * dt;
        if (titlePulsePhase > 360.0f)
            titlePulsePhase -= 360.0f;
        titlePrompt->setAlpha(0.6f + 0.4f * std::cos(titlePulsePhase));
    }

    // Each phase has one handler; an unlisted phase value leaves the frame without input handling.
    switch (session->menuPhase) {
    case MENU_MAIN: updateMainMenu(dt, keyboard, joystick, mouse); break;
    case MENU_QUIT_BOX: updateQuitBox(dt, keyboard, joystick, mouse); break;
    case MENU_TITLE_PROMPT: enterProfileScreen(dt, keyboard, joystick, mouse); break;
    case MENU_PROFILES: updateProfileScreen(dt, keyboard, joystick, mouse); break;
    case MENU_SPLASH: updateSplash(dt, keyboard, joystick, mouse); break;
    default: break;
    }
    return !done;
}

bool GS_Menu::padButtonDown(OIS::JoyStick* joystick, int button) const
{
    // A missing or disabled pad reads as released, and so does a button index beyond the pad's
    // button count.
    if (!joystick || !session->gamepadEnabled)
        return false;
    const std::vector<bool>& buttons = joystick->getJoyStickState().mButtons;
    return static_cast<size_t>(button) < buttons.size() && buttons[static_cast<size_t>(button)];
}

bool GS_Menu::confirmDown(OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse) const
{
    return (keyboard && keyboard->isKeyDown(OIS::KC_RETURN)) ||
           (mouse && mouse->getMouseState().buttonDown(OIS::MB_Middle)) || padButtonDown(joystick, 0);
}

bool GS_Menu::backDown(OIS::Keyboard* keyboard, OIS::JoyStick* joystick) const
{
    return (keyboard && keyboard->isKeyDown(OIS::KC_ESCAPE)) || padButtonDown(joystick, 1);
}

void GS_Menu::updateSplash(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    handleMouse(mouse);
    // Once skipping, the countdown runs three times faster; nothing here resets splashSkipping.
    splashCountdown -= splashSkipping ? 3.0f * dt : dt;
    if (confirmDown(keyboard, joystick, mouse)) {
        // Only a fresh press starts the skip: a confirm held with the latch already set only keeps
        // the latch set.
        if (!session->inputLatch)
            splashSkipping = true;
        session->inputLatch = 1;
    } else {
        session->inputLatch = 0;
    }

    const float c = splashCountdown;
    // When the countdown hits zero the splash is hidden and the title prompt shows. Music 1 starts
    // from the beginning. The phase change means this method is not called again.
    if (c <= 0.0f) {
        session->menuPhase = MENU_TITLE_PROMPT;
        splashImage1->setVisible(false);
        splashImage2->setVisible(false);
        splashBackdrop->setVisible(false);
        titlePrompt->setVisible(true);
        if (globalSounds)
            globalSounds->playMusic1();
    }

    // The backdrop stays fully black while c is at least 1.5, then fades to clear as c falls to
    // 0.1.
    splashBackdrop->setAlpha(remapClamped(0.1f, 1.5f, c, 0.0f, 1.0f));
    // c counts down, so the curve reads from out1 back to in0: rising as c falls from out1 to
    // out0, full until in1, falling to zero at in0, and zero below it.
    auto rampUpHoldDown = [c](float in0, float in1, float out0, float out1) {
        if (c < in0)
            return 0.0f;
        if (c <= in1)
            return remapLinear(in0, in1, c, 0.0f, 1.0f);
        if (c <= out0)
            return 1.0f;
        return remapClamped(out0, out1, c, 1.0f, 0.0f);
    };
    // Image 2 fades in as c falls from 5.0 to 3.5, holds until 2.5 and is gone at 1.8; at c=2.15
    // its alpha is (2.15-1.8)/(2.5-1.8) = 0.5.
    splashImage2->setAlpha(rampUpHoldDown(1.8f, 2.5f, 3.5f, 5.0f));
    // Image 1 shows longer: in between 5.0 and 4.0, full down to 1.6, and out by 0.35.
    splashImage1->setAlpha(rampUpHoldDown(0.35f, 1.6f, 4.0f, 5.0f));
}

void GS_Menu::enterProfileScreen(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    // The main menu animates in behind the prompt once it reports created.
    if (mainMenu->created)
        mainMenu->animateIn(dt);
    handleMouse(mouse);
    // A fresh confirm opens the profile screen with the pointer shown. A held one only keeps the
    // latch set, so the confirm that skipped the splash cannot also pass this prompt.
    if (confirmDown(keyboard, joystick, mouse)) {
        if (!session->inputLatch) {
            showPointer(true);
            titlePrompt->setVisible(false);
            profilePanel->show(true);
            switchPanel(MENU_PROFILES);
            if (globalSounds)
                globalSounds->playAccept();
        }
        session->inputLatch = 1;
    } else {
        session->inputLatch = 0;
    }
}

void GS_Menu::updateProfileScreen(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    if (mainMenu->created)
        mainMenu->animateIn(dt);
    profilePanel->update(dt, keyboard, joystick, mouse);
    handleMouse(mouse);
    // Back from the name dialog to the list, as its "Back" button does: the dialog has no key of
    // its own otherwise, and Escape is where a player looks for one.
    if (profilePanel->entryMode && backDown(keyboard, joystick)) {
        if (!session->inputLatch)
            profilePanel->onBackClick(nullptr);
        session->inputLatch = 1;
    } else if (!handleConfirm(keyboard, joystick, mouse)) {
        session->inputLatch = 0;
    }
}

void GS_Menu::updateMainMenu(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    const bool chord = keyboard && keyboard->isKeyDown(OIS::KC_LCONTROL) && keyboard->isKeyDown(OIS::KC_F4) &&
                       keyboard->isKeyDown(OIS::KC_Q);
    // Back selects the quit item and calls openQuitOrProfile, which from the main menu returns to
    // the profile screen rather than opening the quit box.
    if (backDown(keyboard, joystick)) {
        if (!session->inputLatch) {
            if (globalSounds)
                globalSounds->playBack();
            session->selectedIndex = Priget_Menu_MainMenu::kQuitItem;
            mainMenu->setButtonStates(true);
            openQuitOrProfile();
        }
        session->inputLatch = 1;
    } else if (chord) {
        // The reset chord acts once per press and only when a profile exists.
        if (!session->inputLatch && session->profile)
            session->profile->resetProgress();
        session->inputLatch = 1;
    } else if (!handleConfirm(keyboard, joystick, mouse)) {
        session->inputLatch = 0;
    }
    // The panel and mouse updates run after the input checks on every frame, including one that
    // has just changed phase.
    mainMenu->update(dt, keyboard, joystick, mouse);
    handleMouse(mouse);
}

void GS_Menu::updateQuitBox(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    const bool chord = keyboard && keyboard->isKeyDown(OIS::KC_LCONTROL) && keyboard->isKeyDown(OIS::KC_F4) &&
                       keyboard->isKeyDown(OIS::KC_Q);
    // In the quit box, back closes it as "No" would, with the accept sound.
    if (backDown(keyboard, joystick)) {
        if (!session->inputLatch) {
            if (globalSounds)
                globalSounds->playAccept();
            closeQuitBox();
        }
        session->inputLatch = 1;
    } else if (chord) {
        if (!session->inputLatch && session->profile)
            session->profile->resetProgress();
        session->inputLatch = 1;
    } else if (!handleConfirm(keyboard, joystick, mouse)) {
        session->inputLatch = 0;
    }
    mainMenu->update(dt, keyboard, joystick, mouse);
    handleMouse(mouse);
}

// Returns true whenever confirm is held, even while latched, so callers keep the latch set; the
// action itself runs only on a fresh press.
bool GS_Menu::handleConfirm(OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    if (!confirmDown(keyboard, joystick, mouse))
        return false;
    if (session->inputLatch)
        return true;
    const uint32_t index = session->selectedIndex;
    switch (session->menuPhase) {
    case MENU_MAIN:
        // Indexes 0-5 start a mode, 6 opens challenges, 7 options, 8 goes to openQuitOrProfile; a
        // higher index does nothing but still sets the latch.
        if (index <= 5)
            startGameMode();
        else if (index == 6)
            openChallenges();
        else if (index == 7)
            openOptions();
        else if (index == 8)
            openQuitOrProfile();
        break;
    case MENU_QUIT_BOX:
        // Index 1 closes the box; openQuitOrProfile preselects it, so a stray confirm does not
        // quit. Any other index quits.
        if (index == 1)
            closeQuitBox();
        else
            quitRequested = 1;
        break;
    case MENU_PROFILES:
        if (profilePanel->entryMode) {
            // The name dialog: confirm hands on the typed name whatever its length (only the
            // dialog's "Create" asks for four characters); one that cannot name a profile file
            // is refused there with the warning click. It no longer looks at the highlighted
            // button of the list, which the dialog hides: with "Quit" highlighted, Return after
            // typing a name opened the quit box, and with "Create" it did nothing.
            loadSelectedProfile();
        } else if (index == 2) {
            // From the profile list this opens the quit box, since the phase is not MENU_MAIN.
            openQuitOrProfile();
        } else if (index == 1) {
            // Return on "Create" opens the name dialog, as a click does; the panel takes no
            // confirm of its own, so leaving it here did nothing.
            profilePanel->onCreateClick(nullptr);
        } else {
            // Any other index, such as 0, loads the profile highlighted in the list.
            loadSelectedProfile();
        }
        break;
    default:
        break;
    }
    // The latch is set whether or not any case acted, so a held confirm never repeats.
    session->inputLatch = 1;
    return true;
}

void GS_Menu::startGameMode()
{
    // The highlighted index doubles as the mode number.
    const uint32_t mode = session->selectedIndex;
    GameModeDef* def = session->profile ? session->profile->getMode(mode) : nullptr;
    // A locked mode (or one the profile lacks) refuses silently.
    if (!def || def->locked)
        return;
    // The challenge fields are cleared so play runs the plain mode, not a leftover challenge.
    session->selectGameMode(mode);
    session->challengeMode = 0;
    session->selectedTier = 0;
    session->selectedChallenge = 0;
    session->selectedWeapon = 0;
    if (globalSounds)
        globalSounds->playAccept();
    nextStateId = GAMESTATE_PLAY;
    done = 1;
    // Only accepted starts bump the mode's progress0 counter; locked or missing modes returned
    // above.
    def->progress0 += 1;
}

void GS_Menu::openChallenges()
{
    // profileCounter grows by one on each entry to the challenges.
    if (session->profile)
        session->profile->profileCounter += 1;
    if (globalSounds)
        globalSounds->playAccept();
    done = 1;
    nextStateId = GAMESTATE_CHALLENGE_SELECT;
}

void GS_Menu::openOptions()
{
    if (globalSounds)
        globalSounds->playAccept();
    done = 1;
    nextStateId = GAMESTATE_OPTIONS;
}

void GS_Menu::openQuitOrProfile()
{
    if (globalSounds)
        globalSounds->playBack();
    // From the main menu this returns to the profile screen. From any other phase it opens the
    // quit box over the menu with index 1 preselected and hides the profile list.
    if (session->menuPhase == MENU_MAIN) {
        mainMenu->hide();
        titlePrompt->setVisible(false);
        profilePanel->show(true);
        switchPanel(MENU_PROFILES);
    } else {
        session->selectedIndex = 1;
        mainMenu->show(false);
        mainMenu->helpLine()->setVisible(true);
        mainMenu->helpStrip()->setVisible(true);
        mainMenu->quitBox()->setVisible(true);
        mainMenu->setQuitButtonStates(true);
        profilePanel->setListVisible(false);
        switchPanel(MENU_QUIT_BOX);
    }
}

void GS_Menu::closeQuitBox()
{
    // The quit box returns where it is reached from: the main menu with its quit item highlighted
    // when a profile is loaded, otherwise the profile screen.
    if (session->profileLoaded) {
        mainMenu->show(true);
        mainMenu->helpLine()->setVisible(true);
        mainMenu->helpStrip()->setVisible(true);
        mainMenu->quitBox()->setVisible(false);
        switchPanel(MENU_MAIN);
        session->selectedIndex = Priget_Menu_MainMenu::kQuitItem;
        mainMenu->setButtonStates(true);
    } else {
        mainMenu->helpLine()->setVisible(true);
        mainMenu->helpStrip()->setVisible(true);
        mainMenu->quitBox()->setVisible(false);
        mainMenu->hide();
        profilePanel->show(true);
        switchPanel(MENU_PROFILES);
    }
}

void GS_Menu::loadSelectedProfile()
{
    const std::string name = profilePanel->getSelectedProfile();
    // A name that cannot name a profile file would give a profile that never saves.
    if (!PlayerProfile::isValidName(name)) {
        if (globalSounds)
            globalSounds->playWarning();
        return;
    }
    // The name is set before recreateProfile, which builds the profile for that name.
    session->setProfileName(name);
    session->recreateProfile();
    // The menu starts on its first item: the index the profile screen leaves may name an item
    // this profile does not show.
    session->selectedIndex = 0;
    mainMenu->reset();
    switchPanel(MENU_MAIN);
    // The profile list and the name dialog are both hidden, whichever of them the load came from.
    profilePanel->setListVisible(false);
    if (profilePanel->entryPanel)
        profilePanel->entryPanel->setVisible(false);
    // Keyboard focus is dropped so no hidden widget of the profile screen keeps taking keys.
    MyGUI::InputManager::getInstance().resetKeyFocusWidget();
    if (globalSounds)
        globalSounds->playAccept();
}

// Clicks call the same actions as a confirm on the highlighted item, but bypass the latch.
void GS_Menu::onModeClick(MyGUI::Widget*) { startGameMode(); }
void GS_Menu::onChallengeClick(MyGUI::Widget*) { openChallenges(); }
void GS_Menu::onOptionsClick(MyGUI::Widget*) { openOptions(); }
void GS_Menu::onQuitClick(MyGUI::Widget*) { openQuitOrProfile(); }
// "Yes" quits at once, whatever index is highlighted.
void GS_Menu::onQuitYesClick(MyGUI::Widget*) { quitRequested = 1; }
void GS_Menu::onQuitNoClick(MyGUI::Widget*) { closeQuitBox(); }
void GS_Menu::onProfileLoadClick(MyGUI::Widget*) { loadSelectedProfile(); }
