/*
 * Runs the challenge list as a game state, showing either the tier panel or the garage panel, as
 * session->menuPhase (0 or 1) selects, over an empty 3D view. The constructor resets the session's
 * menu fields and sets up a camera, a bottom caption and both panels. It also routes the tier
 * panel's Challenges, Garage and Quit buttons to this state. Each update drives the active panel,
 * then reads back and two debug chords, each acting once per press through session->inputLatch. It
 * ends by handing over to play when the tier panel has requested a start.
 */
#include "screens/GS_ListChall.h"

#include "core/CampaignData.h"
#include "core/ControllerSmoothCaption.h"
#include "core/FadeOverlay.h"
#include "core/GameSession.h"
#include "core/GlobalSounds.h"
#include "gui/PanelInput.h"
#include "screens/Priget_LCH_Garage.h"
#include "screens/Priget_LCH_SelTier.h"

#include <MyGUI.h>
#include <OIS/OIS.h>
#include <Ogre.h>

GS_ListChall::GS_ListChall(Ogre::RenderWindow* window_, Ogre::SceneManager* sceneManager_,
                           audio::SoundManager* soundManager_, SharedBlock* block, ConfigManager*,
                           MyGUI::Gui* gui_, FadeOverlay* fadeOverlay_, GameSession* session_,
                           GlobalSounds* globalSounds_, Ogre::Viewport* viewport_)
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
    sceneCreator = nullptr;
    mouseWasDown = 1;
    firstFrame = 0;
    step = 0;
    stateId = 4;
    nextStateId = 0;
    done = 0;
    quitRequested = 0;
    name = "";

    // Phase 0 opens on the tier list. The latch starts set, so an input still held from the
    // previous screen acts only after it is released.
    session->menuPhase = 0;
    session->selectedIndex = 0;
    session->inputLatch = 1;

    MyGUI::PointerManager::getInstance().setVisible(true);

    // The 3D view looks at nothing behind the GUI.
    if (sceneManager) {
        // The camera sits at y -10000 and looks further down the Y axis, so the viewport renders
        // nothing behind the panels.
        camera = sceneManager->createCamera("gsLisCCam");
        Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode();
        node->attachObject(camera);
        node->setPosition(0, -10000, 0);
        node->lookAt(Ogre::Vector3(0, -20000, 0), Ogre::Node::TS_WORLD);
        if (viewport)
            viewport->setCamera(camera);
    }

    // The caption sits 40 px above the bottom edge: in a 720-high view its top is at 680.
    const int H = MyGUI::RenderManager::getInstance().getViewSize().height;
    captionWidget = gui->createWidget<MyGUI::TextBox>("TextBox", 10, H - 40, 740, 30, MyGUI::Align::Default, "Main");
    // Placeholder text; the caption stays hidden until something shows it.
    captionWidget->setCaption("Text Text Text Text Text Text Text Text Text Text Text ");
    captionWidget->setTextColour(MyGUI::Colour(1.0f, 0.5f, 0.0f, 1.0f));
    captionWidget->setVisible(false);
    viewLayout.follow(captionWidget, ViewLayout::Anchor::Start, ViewLayout::Anchor::End);
    // The controller is made through the manager by type name. An item of another type is deleted
    // and captionController stays null, so update skips it.
    MyGUI::ControllerItem* item =
        MyGUI::ControllerManager::getInstance().createItem(ControllerSmoothCaption::getClassTypeName());
    captionController = item ? item->castType<ControllerSmoothCaption>(false) : nullptr;
    if (item && !captionController)
        delete item;

    if (fadeOverlay)
        fadeOverlay->startFadeIn(1.0);

    tierPanel = new Priget_LCH_SelTier(session, gui, globalSounds);
    tierPanel->setShown(true);
    // The state's own actions in place of the panel's on "Challenges" and "Garage", and "Quit".
    for (MyGUI::Widget* b : {tierPanel->challengesButton, tierPanel->garageButton})
        b->eventMouseButtonPressed -= MyGUI::newDelegate(tierPanel, &Priget_LCH_SelTier::onPressed);
    // All three buttons now reach onMenuButtonPressed, which tells Quit apart by pointer and
    // toggles the panels for the other two.
    for (MyGUI::Widget* b : {tierPanel->challengesButton, tierPanel->garageButton, tierPanel->quitButton})
        b->eventMouseButtonPressed += MyGUI::newDelegate(this, &GS_ListChall::onMenuButtonPressed);

    garagePanel = new Priget_LCH_Garage(session, gui, globalSounds);
    // The garage is built now but stays hidden until switchPanel brings it up.
    garagePanel->show(false);

    if (globalSounds)
        globalSounds->playMusic2();
}

GS_ListChall::~GS_ListChall()
{
    delete captionController;
    captionController = nullptr;
    if (captionWidget)
        gui->destroyWidget(captionWidget);
    captionWidget = nullptr;
    delete tierPanel;
    tierPanel = nullptr;
    delete garagePanel;
    garagePanel = nullptr;
    if (camera && sceneManager) {
        // The node is fetched before destroyCamera, because the camera cannot be asked for it
        // afterwards; it is the node the constructor created for this camera.
        Ogre::SceneNode* node = camera->getParentSceneNode();
        sceneManager->destroyCamera(camera);
        if (node)
            sceneManager->destroySceneNode(node);
    }
    camera = nullptr;
}

bool GS_ListChall::update(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    viewLayout.fit();
    // The caption controller runs at twice real time.
    if (captionController)
        captionController->addTime(captionWidget, 2.0f * dt);

    // In the garage phase only the garage updates, and only once it reports created; the tier
    // panel gets no input there.
    if (session->menuPhase == 1) {
        if (garagePanel && garagePanel->created)
            garagePanel->update(dt);
        // In the garage the heading counts what is left to spend, also right after a purchase.
        if (session->campaign)
            tierPanel->showKudosToSpend(session->campaign->getAvailablePoints());
    } else {
        tierPanel->update(dt, keyboard, joystick, mouse);
    }

    auto key = [&](OIS::KeyCode k) { return panelinput::keyDown(keyboard, k); };
    // Back is Escape, the right mouse button, or pad button 1 when the pad is enabled; the size
    // check guards pads with fewer buttons.
    const bool back = key(OIS::KC_ESCAPE) || panelinput::rightButtonDown(mouse) ||
                      (session->gamepadEnabled && joystick && joystick->getJoyStickState().mButtons.size() > 1 &&
                       joystick->getJoyStickState().mButtons[1]);
    const bool ctrl = key(OIS::KC_LCONTROL);
    const bool resetChord = ctrl && key(OIS::KC_F4) && key(OIS::KC_Q);
    const bool kudosChord = ctrl && key(OIS::KC_F11) && key(OIS::KC_W);
    // Back is checked before the chords, so it wins when both are held. Each branch acts only with
    // the latch clear and then sets it, so a held input fires once. The final else clears the
    // latch only on a frame with none of the three.
    if (back) {
        if (!session->inputLatch) {
            if (globalSounds)
                globalSounds->playBack();
            name = "";
            // Leaves the challenge list with nextStateId 1, playing the back sound once.
            nextStateId = 1;
            done = 1;
            session->inputLatch = 1;
        }
    } else if (resetChord) {
        if (!session->inputLatch) {
            if (globalSounds)
                globalSounds->playBack();
            if (CampaignData* c = session->campaign) {
                // Progress is cleared and then saved, so the reset persists; the rows are rebuilt
                // to show the cleared state at once.
                c->resetProgress();
                c->saveProgress();
            }
            tierPanel->rebuildRows();
            session->inputLatch = 1;
        }
    } else if (kudosChord) {
        if (!session->inputLatch) {
            if (globalSounds)
                globalSounds->playAccept();
            if (CampaignData* c = session->campaign)
                c->pointsEarned += CampaignData::kKudosChordPoints;
            // The tier list is rebuilt when it shows again; the garage keeps the screen.
            if (session->menuPhase == 0)
                tierPanel->rebuildRows();
            session->inputLatch = 1;
        }
    } else {
        session->inputLatch = 0;
    }

    handleMouse(mouse);

    // A start wins over back in the same frame.
    if (tierPanel->startRequested) {
        // This runs after the input block, so a start overwrites the nextStateId that back may
        // have set in the same frame.
        name = "";
        nextStateId = GAMESTATE_PLAY;
        done = 1;
    }
    return !done;
}

void GS_ListChall::switchPanel()
{
    // Toggles between the two phases. The tier list is rebuilt on return so it reflects any
    // purchases made in the garage.
    if (session->menuPhase != 0) {
        session->menuPhase = 0;
        // Rows, locks and the kudos earned as they stand after the garage.
        tierPanel->rebuildRows();
        tierPanel->show();
        garagePanel->show(false);
    } else {
        session->menuPhase = 1;
        tierPanel->hide();
        garagePanel->show(true);
        // The heading is switched to the points left to spend at once rather than on the next
        // update.
        if (session->campaign)
            tierPanel->showKudosToSpend(session->campaign->getAvailablePoints());
    }
}

// Same exit as the back input, but reached by click, so it does not touch the latch.
void GS_ListChall::onQuitClick(MyGUI::Widget*)
{
    if (globalSounds)
        globalSounds->playBack();
    name = "";
    nextStateId = 1;
    done = 1;
}

void GS_ListChall::onSwitchPanelClick(MyGUI::Widget*) { switchPanel(); }

// Only a left press counts. Quit is recognised by pointer, and any other bound button toggles the
// view, whichever of Challenges or Garage it is.
void GS_ListChall::onMenuButtonPressed(MyGUI::Widget* sender, int, int, MyGUI::MouseButton button)
{
    if (button != MyGUI::MouseButton::Left)
        return;
    if (sender == tierPanel->quitButton)
        onQuitClick(sender);
    else
        onSwitchPanelClick(sender);
}
