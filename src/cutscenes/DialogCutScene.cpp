/*
 * Plays a scripted dialog scene over the 3D view. loadFile builds, from a DialogCutSceneParams
 * definition, GUI widgets for each character, a background, free images and a text box, and
 * optionally a camera and music; the destructor tears all of these down. restart begins at the
 * first action, and executeAction applies one action, running on into the next when that action
 * chains. update is called each frame: it reads keyboard, gamepad and mouse, types out the current
 * phrase through a ControllerSmoothCaption, advances on a fresh confirm press and steps running
 * fades through updateFades. Each action's started flag marks a transition still in progress;
 * updateFades and finishTransitions clear it, while actor moves run as MyGUI position controllers
 * tracked in ActorView.
 */
#include "cutscenes/DialogCutScene.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "core/ControllerSmoothCaption.h"
#include "core/FadeOverlay.h"
#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/Utilities.h"
#include "cutscenes/CutSceneParams.h"
#include "platform/TextConversion.h"
#include "world/scene/SceneCreator.h"

#include <MyGUI.h>
#include <OIS/OIS.h>
#include <Ogre.h>

#include <algorithm>
#include <cmath>

namespace {

// Widget coordinates are whole pixels; a value that is not finite (a zero image size in a
// definition) becomes 0 instead of undefined behaviour.
int toPixel(double v)
{
    if (!std::isfinite(v))
        return 0;
    // static_cast of a double outside int's range is undefined, so large values are clamped to
    // plus or minus 10,000,000 first.
    if (v > 1e7)
        return 10000000;
    if (v < -1e7)
        return -10000000;
    return static_cast<int>(v);
}

MyGUI::Colour toColour(const Ogre::ColourValue& c)
{
    return MyGUI::Colour(c.r, c.g, c.b, c.a);
}

// The point of the three-by-three grid that an alignment code names; any other code is 3.
MyGUI::IntPoint gridAnchor(uint32_t code, int W, int H)
{
    int col = 2, row = 0;
    // Codes run row by row: 1 is top-left, 2 top-centre, 3 top-right, down to 9 bottom-right. For
    // example, code 6 in a 1920x1080 view gives column 2, row 1, which is the point (1920, 540).
    if (code >= 1 && code <= 9) {
        col = static_cast<int>((code - 1) % 3);
        row = static_cast<int>((code - 1) / 3);
    }
    const int xs[3] = {0, W / 2, W};
    const int ys[3] = {0, H / 2, H};
    return {xs[col], ys[row]};
}

// Returns false with no joystick, no session, the gamepad disabled in the session, or a button
// index beyond the device's list, so callers can pass any index.
bool joystickButton(OIS::JoyStick* joystick, GameSession* session, size_t button)
{
    if (!joystick || !session || !session->gamepadEnabled)
        return false;
    const std::vector<bool>& buttons = joystick->getJoyStickState().mButtons;
    return button < buttons.size() && buttons[button];
}

// Counts the text as the GUI does after toUTFString, so the result can be compared with the size
// of an EditBox caption.
size_t guiLength(const std::string& text)
{
    return toUTFString(text).size();
}

}  // namespace

DialogCutScene::DialogCutScene(Ogre::RenderWindow* renderWindow_, Ogre::SceneManager* sceneManager_,
                               audio::SoundManager* soundManager_, MyGUI::Gui* gui_, FadeOverlay* fader_,
                               std::string file_, bool flag_, uint32_t index_, GameSession* gameSession_,
                               DialogCutSceneParams* params_, SceneCreator* sceneCreator_, Ogre::Viewport* viewport_,
                               uint32_t languageCount_)
    : BasicCutScene(renderWindow_, sceneManager_, soundManager_, gui_, fader_, std::move(file_), flag_, index_,
                    gameSession_),
      dialog(params_)
{
    params = params_;
    sceneCreator = sceneCreator_;
    viewport = viewport_;
    languageCount = languageCount_;
    kind = 1;
    state = CUTSCENE_CREATED;
    // Starting latched means a confirm key or click already held when the scene is created is not
    // taken as a press; it must be released first.
    inputLatch = 1;
    actionIndex = 0;
}

DialogCutScene::~DialogCutScene()
{
    // Nothing is created before loadFile, so an unloaded scene has nothing to release.
    if (!loaded)
        return;
    if (camera) {
        // The viewport must not keep a camera that is gone: it shows the one it had before.
        if (viewport && viewport->getCamera() == camera)
            viewport->setCamera(previousCamera);
        sceneManager->destroyCamera(camera);
    }
    if (cameraNode)
        sceneManager->destroySceneNode(cameraNode);
    if (music && soundManager)
        soundManager->destroySound(music);
    music = nullptr;
    for (ActorView& view : actors)
        if (view.image)
            gui->destroyWidget(view.image);
    actors.clear();
    for (MyGUI::ImageBox* image : imageWidgets)
        if (image)
            gui->destroyWidget(image);
    imageWidgets.clear();
    // The panels, captions and name plate were created on the dialog box or its children, so they
    // go with it when it is destroyed.
    if (dialogBox)
        gui->destroyWidget(dialogBox);
    if (background)
        gui->destroyWidget(background);
    // captionController may be null, and deleting null does nothing.
    delete captionController;
}

uint32_t DialogCutScene::actionCount() const
{
    return dialog ? static_cast<uint32_t>(dialog->actions.size()) : 0;
}

BasicActionParams* DialogCutScene::currentAction() const
{
    // Returns null once actionIndex has moved past the last action; this is how a chain in
    // executeAction ends.
    return actionIndex < actionCount() ? dialog->actions[actionIndex].get() : nullptr;
}

ActorView* DialogCutScene::actor(uint32_t c)
{
    // Every actor lookup goes through here, so an out-of-range index from a definition, or an
    // actor without an image, just gives null.
    return c < actors.size() && actors[c].image ? &actors[c] : nullptr;
}

MyGUI::ImageBox* DialogCutScene::imageWidget(uint32_t k)
{
    return k < imageWidgets.size() ? imageWidgets[k] : nullptr;
}

void DialogCutScene::loadFile()
{
    // Runs once. restart calls it every time, so later calls keep the widgets already built.
    if (loaded)
        return;
    loaded = true;
    firstFrame = true;
    const MyGUI::IntSize view = viewSize();
    const int W = view.width, H = view.height;
    const DialogCutSceneParams empty(nullptr, "", 0, 0);
    // With no definition the loops see an empty one, so only the background, camera and dialog box
    // are built.
    const DialogCutSceneParams& def = dialog ? *dialog : empty;

    // Actors.
    actors.resize(def.characters.size());
    for (uint32_t c = 0; c < def.characters.size(); ++c) {
        const DialogCharacter& ch = def.characters[c];
        ActorView& view = actors[c];
        view.image = gui->createWidget<MyGUI::ImageBox>("ImageBox", 0, 0, 10, 10, MyGUI::Align::Default,
                                                        "DialogChars");
        view.moveController = nullptr;
        view.image->setColour(toColour(ch.ImgColour));
        view.image->setAlpha(ch.ImgOpacity);
        // Poses are numbered from 1 and 0 means none. An actor without a valid pose keeps its
        // 10x10 unset image and is not placed, because placeCharacter skips pose 0.
        view.pose = ch.DefPose;
        if (view.pose >= 1 && view.pose <= ch.poses.size()) {
            const CharacterPose& pose = ch.poses[view.pose - 1];
            showPicture(view.image, pose.Img);
            view.image->setSize(toPixel(pose.ImgSize.x), toPixel(pose.ImgSize.y));
        } else {
            view.pose = 0;
        }
        placeCharacter(c, ch.CharAlign, ch.CharOffset.x, ch.CharOffset.y);
        view.image->setVisible(ch.StartInScene);
    }

    // Background.
    background = gui->createWidget<MyGUI::ImageBox>("ImageBox", 0, 0, W, H, MyGUI::Align::Default, "Backgound");
    background->setAlpha(def.BackGroundAlpha);
    if (!def.BackGroundImg.empty())
        coverPicture(background, def.BackGroundImg);

    if (!def.SceneMap.empty() && sceneCreator)
        sceneCreator->loadScene(def.SceneMap);

    // Camera.
    // One dialog camera at a time: while another player holds it, this one keeps the view as is.
    if (sceneManager && !sceneManager->hasCamera(kCameraName)) {
        camera = sceneManager->createCamera(kCameraName);
        // A new camera already looks down -Z, towards (0, 0, -300); the node turns it.
        camera->setNearClipDistance(1.0f);
        if (viewport && viewport->getActualHeight() > 0)
            camera->setAspectRatio(Ogre::Real(viewport->getActualWidth()) / Ogre::Real(viewport->getActualHeight()));
        cameraNode = sceneManager->getRootSceneNode()->createChildSceneNode();
        cameraNode->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
        cameraNode->attachObject(camera);
        // The default pose is far below the origin, looking straight down, with world -Z as the up
        // direction for lookAt. Only CameraType 1 replaces it with the definition's position and
        // target.
        cameraNode->setPosition(0, -10000, 0);
        cameraNode->lookAt(Ogre::Vector3(0, -20000, 0), Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
        if (viewport) {
            // The viewport's camera is saved so the destructor can give it back before this camera
            // is destroyed.
            previousCamera = viewport->getCamera();
            viewport->setCamera(camera);
        }
        if (def.CameraType == 1) {
            cameraNode->setPosition(def.CamPosition);
            cameraNode->lookAt(def.CamLookAt, Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
            // Zero or negative FOV and clip values in the definition keep the camera's current
            // settings; the near clip stays at the 1 set above.
            if (def.CamFOV > 0)
                camera->setFOVy(Ogre::Degree(def.CamFOV));
            if (def.CamMinClip > 0)
                camera->setNearClipDistance(def.CamMinClip);
            if (def.CamMaxClip > 0)
                camera->setFarClipDistance(def.CamMaxClip);
        }
    }

    // Free images.
    imageWidgets.assign(def.images.size(), nullptr);
    // The view's aspect ratio, or 0 for a zero-height view.
    const double a = H > 0 ? double(W) / double(H) : 0.0;
    for (uint32_t k = 0; k < def.images.size(); ++k) {
        const DialogImage& img = def.images[k];
        auto* widget = gui->createWidget<MyGUI::ImageBox>("ImageBox", 0, 0, 10, 10, MyGUI::Align::Default,
                                                          "Backgound2");
        imageWidgets[k] = widget;
        widget->setColour(toColour(img.ImgColour));
        widget->setAlpha(img.ImgOpacity);
        showPicture(widget, img.ImgFile);
        const double iw = img.ImgSize.x, ih = img.ImgSize.y;
        const double b = iw / ih;
        double w = iw, h = ih;
        // For fit types 2 and 3 this picks between spanning the full width and spanning the full
        // height. Example: in a 1920x1080 view (a about 1.78) with a 4x3 image (b about 1.33),
        // type 3 gives false, so the image is 1440x1080; type 2 gives true, so it is 1920x1440.
        const bool fullWidth = W >= H ? (img.SizeType == 2 ? b <= a : b > a) : (img.SizeType == 2 ? b > a : b <= a);
        // Type 1 sizes are fractions of the view, so 0.5 by 0.5 in a 1920x1080 view gives 960x540.
        // Other types outside 2 and 3 use the size as pixels.
        switch (img.SizeType) {
        case 1: w = W * iw; h = H * ih; break;
        case 2:
        case 3:
            if (fullWidth) {
                w = W;
                h = W * ih / iw;
            } else {
                w = H * iw / ih;
                h = H;
            }
            break;
        default: break;
        }
        const int pw = toPixel(w), ph = toPixel(h);
        const uint32_t code = img.ImgAlign;
        const int col = (code >= 1 && code <= 9) ? int((code - 1) % 3) : 2;
        const int row = (code >= 1 && code <= 9) ? int((code - 1) / 3) : 0;
        double x, y;
        // Fitted images sit inside the view against the edges their grid cell names, centred for
        // the middle column or row; for example, code 9 with 1440x1080 in a 1920x1080 view gives
        // (480, 0). Other images put their top-left corner on the grid point itself. The offset is
        // added after either way.
        if (img.SizeType == 2 || img.SizeType == 3) {
            x = col == 0 ? 0 : col == 1 ? (W - pw) / 2 : W - pw;
            y = row == 0 ? 0 : row == 1 ? (H - ph) / 2 : H - ph;
        } else {
            const MyGUI::IntPoint anchor = gridAnchor(code, W, H);
            x = anchor.left;
            y = anchor.top;
        }
        widget->setCoord(toPixel(x + img.ImgOffset.x), toPixel(y + img.ImgOffset.y), pw, ph);
        widget->setVisible(img.StartInScene);
    }

    // The dialog box.
    dialogBox = gui->createWidget<MyGUI::Widget>("PanelSkin", (W - 800) / 2, H - 200, 800, 200, MyGUI::Align::Default,
                                                 "Main");
    // The box's own skin is made fully transparent, while its children do not inherit alpha and so
    // stay visible. The box is 800x200, centred at the bottom of the view.
    dialogBox->setAlpha(0.0f);
    dialogBox->setInheritsAlpha(false);
    dialogBox->setVisible(true);
    textPanel = dialogBox->createWidget<MyGUI::Widget>("RimPanel", 0, 50, 800, 150, MyGUI::Align::Default);
    textPanel->setInheritsAlpha(false);
    // A black, half-transparent panel over the text area. executeAction shows it only for
    // PhraseType 1 lines, whose rim skins it hides instead.
    darkPanel = dialogBox->createWidget<MyGUI::Widget>("WhiteSkin", 0, 50, 800, 150, MyGUI::Align::Default);
    darkPanel->setInheritsAlpha(false);
    darkPanel->setColour(MyGUI::Colour::Black);
    darkPanel->setAlpha(0.5f);
    // All caption boxes share one size and the same settings, so each outline copy wraps exactly
    // like the words it shadows.
    auto makeCaption = [this](int left, int top) {
        auto* edit = textPanel->createWidget<MyGUI::EditBox>(kLineSkin, left, top, 784, 134, MyGUI::Align::Default);
        edit->setInheritsAlpha(false);
        edit->setCaption("");
        edit->setEditMultiLine(true);
        edit->setEditReadOnly(true);
        edit->setEditWordWrap(true);
        edit->setEditStatic(true);
        return edit;
    };
    // The outline's copies first, under the words.
    const std::vector<MyGUI::IntPoint> outline = outlineOffsets(kTextOutlineWidth);
    for (const MyGUI::IntPoint& offset : outline) {
        captionOutline.push_back(makeCaption(8 + offset.left, 8 + offset.top));
        captionOutline.back()->setTextColour(MyGUI::Colour::Black);
    }
    captionText = makeCaption(8, 8);
    captionText->setTextColour(MyGUI::Colour::White);
    // The typing controller comes from MyGUI's factory. If the item is not a
    // ControllerSmoothCaption it is deleted, and a phrase then appears only when a confirm key
    // shows it whole.
    MyGUI::ControllerItem* item =
        MyGUI::ControllerManager::getInstance().createItem(ControllerSmoothCaption::getClassTypeName());
    captionController = item ? item->castType<ControllerSmoothCaption>(false) : nullptr;
    if (item && !captionController)
        delete item;
    // The continue mark sits at the bottom-right of the text panel; executeAction hides it while a
    // line types.
    continueMark = textPanel->createWidget<MyGUI::ImageBox>("ImageBox", 762, 112, 32, 32, MyGUI::Align::Default);
    continueMark->setInheritsAlpha(false);
    continueMark->setImageTexture("hudDialogCog.png");
    namePlate = dialogBox->createWidget<MyGUI::Widget>("RimPanel", 0, 0, 150, 40, MyGUI::Align::Default);
    namePlate->setInheritsAlpha(false);
    auto makeName = [this](int left, int top) {
        auto* text = namePlate->createWidget<MyGUI::TextBox>("TextBox", left, top, 134, 32, MyGUI::Align::Default);
        text->setInheritsAlpha(false);
        text->setTextAlign(MyGUI::Align::Left | MyGUI::Align::VCenter);
        text->setFontName("ArialBold.14");
        // Each name box starts with kPlaceholderName, so the width measured below sizes the plate
        // for it.
        text->setCaption(kPlaceholderName);
        return text;
    };
    for (const MyGUI::IntPoint& offset : outline) {
        nameOutline.push_back(makeName(8 + offset.left, 4 + offset.top));
        nameOutline.back()->setTextColour(MyGUI::Colour::Black);
    }
    nameText = makeName(8, 4);
    nameText->setTextColour(MyGUI::Colour(1.0f, 0.5f, 0.0f, 1.0f));
    // If that text is wider than the 134-pixel box, the plate grows to the text width plus 32, and
    // each name box to the text width.
    const int nameWidth = nameText->getTextSize().width;
    if (nameWidth > 134) {
        namePlate->setSize(nameWidth + 32, 40);
        nameText->setSize(nameWidth, 32);
        for (MyGUI::TextBox* copy : nameOutline)
            copy->setSize(nameWidth, 32);
    }

    // An empty name or a single blank means no music.
    if (!def.CutMusic.empty() && def.CutMusic != " ")
        playMusic(def.CutMusic, true);
}

void DialogCutScene::playMusic(const std::string& file, bool fadeIn)
{
    if (!soundManager)
        return;
    // The sound is kept in music so SwapMusic and the destructor can destroy it. A failed create
    // leaves music null and the scene silent.
    music = soundManager->createSound(kMusicName, file, true, false);
    if (!music)
        return;
    music->play();
    if (fadeIn)
        music->fadeIn(0.5f);
}

void DialogCutScene::placeCharacter(uint32_t c, uint32_t alignment, float offsetX, float offsetY)
{
    ActorView* view = actor(c);
    // Pivots belong to poses, so an actor with pose 0 is left where it is.
    if (!view || view->pose == 0 || !dialog || c >= dialog->characters.size())
        return;
    const std::vector<CharacterPose>& poses = dialog->characters[c].poses;
    if (view->pose > poses.size())
        return;
    // The pose's pivot point lands on the grid point plus the offset. Code 5 in a 1920x1080 view
    // is (960, 540); an offset of (100, 0) and a pivot of (200, 400) put the image's corner at
    // (860, 140).
    const Ogre::Vector2 pivot = poses[view->pose - 1].ImgPivot;
    const MyGUI::IntSize size = viewSize();
    const MyGUI::IntPoint anchor = gridAnchor(alignment, size.width, size.height);
    view->image->setPosition(toPixel(double(anchor.left) + offsetX - pivot.x),
                             toPixel(double(anchor.top) + offsetY - pivot.y));
}

void DialogCutScene::restart()
{
    // Since loadFile builds only on its first call, a restart keeps the widgets as they are and
    // runs again from the first action.
    loadFile();
    endTimer = 0.0f;
    actionIndex = 0;
    state = CUTSCENE_PLAYING;
    executeAction();
}

void DialogCutScene::finish()
{
    state = CUTSCENE_FINISHED;
    // Tells the session whether credits follow, taken from the definition's CreditsAfterEnd.
    if (gameSession && dialog)
        gameSession->creditsRequested = dialog->CreditsAfterEnd ? 1 : 0;
}

void DialogCutScene::stop()
{
    finish();
}

void DialogCutScene::update(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    if (!loaded)
        return;
    // firstFrame is true only until the first update after loading, whatever the state.
    firstFrame = false;
    if (state != CUTSCENE_PLAYING)
        return;
    auto key = [keyboard](OIS::KeyCode code) { return keyboard && keyboard->isKeyDown(code); };

    if (key(OIS::KC_ESCAPE) || joystickButton(joystick, gameSession, 7)) {
        finish();
        return;
    }
    // The end delay counts only after the last action. Finishing here does not return, so the rest
    // of this frame still runs.
    if (endTimer > kEndDelay)
        finish();
    const uint32_t count = actionCount();
    if (actionIndex >= count)
        endTimer += dt;
    // Fast-forward scales the frame time for fades and typing alike. The MyGUI move controllers
    // run on their own clock and are not sped up.
    if (key(OIS::KC_SPACE) || joystickButton(joystick, gameSession, 1))
        dt *= kFastForward;
    updateFades(dt);

    const bool confirmKey = key(OIS::KC_RETURN) || joystickButton(joystick, gameSession, 0);
    const bool click = mouse && mouse->getMouseState().buttonDown(OIS::MB_Left);
    // One latch for every confirm input, held or not where it counts: a click held from one step
    // into the next, past a step that shows at once (an actor walking on), is no press there.
    const bool pressed = (confirmKey || click) && !inputLatch;
    inputLatch = (confirmKey || click) ? 1 : 0;
    // executeAction sets typing for every action. A step without a phrase leaves the previous full
    // line in the caption, so the lengths match on the next frame and typing ends at once.
    if (typing) {
        // Both lengths in GUI characters, so texts beyond ASCII complete too.
        if (captionText->getCaption().size() == guiLength(fullText)) {
            continueMark->setVisible(true);
            typing = false;
            captionText->setCaption(toUTFString(fullText));
        } else if (captionController) {
            // The phrase's speed scales the frame time before the controller sees it.
            captionController->addTime(captionText, typingSpeed * dt);
        }
        // A click while the line types does nothing; the keys show it whole.
        if (pressed && confirmKey)
            captionText->setCaption(toUTFString(fullText));
        // Outline copies mirror the caption every frame, so they stay in step as it types.
        for (MyGUI::EditBox* copy : captionOutline)
            copy->setCaption(captionText->getCaption());
        // While a line types, confirm never advances; the press that completes a line is used up
        // by the latch.
        return;
    }
    if (actionIndex < count && pressed) {
        ++actionIndex;
        executeAction();
        // Reaching the end starts the screen and music fade-out. The end delay then counts up over
        // later frames until finish.
        if (actionIndex == count) {
            if (fader)
                fader->startFadeOut(kEndFadeTime);
            if (music)
                music->fadeOut(kEndFadeTime);
        }
    }
}

MyGUI::IntPoint DialogCutScene::moveTarget(const MyGUI::Widget* w, float dirX, float dirY) const
{
    const double W = viewSize().width;
    const MyGUI::IntCoord coord = w->getCoord();
    // Both axes scale by the view width plus the widget's own size. In a 1920-wide view, a
    // 400-wide actor with dirX of -1 and a factor of 1 shifts 2320 to the left, out of the view.
    return {toPixel(coord.left + kMoveDistance * dirX * (W + coord.width)),
            toPixel(coord.top + kMoveDistance * dirY * (W + coord.height))};
}

void DialogCutScene::startMove(ActorView& view, float dirX, float dirY, float time, uint32_t function)
{
    // The destination is stored so endMove and placeNamePlate can use where the walk ends.
    view.moveDestination = moveTarget(view.image, dirX, dirY);
    MyGUI::ControllerPosition* controller = createMoveController(view.moveDestination, time, static_cast<int>(function));
    controller->eventPostAction += MyGUI::newDelegate(this, &DialogCutScene::onMoveArrived);
    // Controllers are keyed by widget, so endMove can remove this one by the image alone.
    MyGUI::ControllerManager::getInstance().addItem(view.image, controller);
    view.moveController = controller;
    view.moving = true;
}

// A move counts from where the actor stands: an actor cut short on its way off would come back
// by an enter a screen's width short of its place, out of view while it speaks.
void DialogCutScene::endMove(ActorView& view)
{
    if (!view.moving)
        return;
    // Removing the item stops the walk, and the actor jumps to where it would have arrived, so the
    // next move starts from there.
    MyGUI::ControllerManager::getInstance().removeItem(view.image);
    view.image->setPosition(view.moveDestination);
    view.moveController = nullptr;
    view.moving = false;
}

void DialogCutScene::onMoveArrived(MyGUI::Widget* widget, MyGUI::ControllerItem*)
{
    // The match is by widget, as the controller's event gives only the widget it moved.
    for (ActorView& view : actors)
        if (view.image == widget) {
            view.moving = false;
            view.moveController = nullptr;
        }
}

// The plate stands over the speaker's side of the box: the left end for a speaker on the left
// half of the view (or none found), the right end for one on the right half.
void DialogCutScene::placeNamePlate(const DialogAction_PhraseParam& phrase)
{
    const ActorView* speaker = nullptr;
    if (dialog)
        for (uint32_t c = 0; c < dialog->characters.size() && !speaker; ++c) {
            const ActorView* view = actor(c);
            if (view && view->image->getVisible() && dialog->characters[c].CharName == phrase.getName())
                speaker = view;
        }
    if (!speaker)
        speaker = actor(phrase.PhraseCharIndx);
    bool right = false;
    if (speaker && speaker->image->getVisible()) {
        // A speaker still walking on counts where the walk ends: the line starts with the walk.
        MyGUI::IntCoord at = speaker->image->getAbsoluteCoord();
        if (speaker->moving)
            at = MyGUI::IntCoord(speaker->moveDestination, at.size());
        // For example, in a 1920-wide view an actor at left 1200 and 400 wide has its centre at
        // 1400, which is past 960, so the plate goes to the right end.
        right = at.left + at.width / 2 > viewSize().width / 2;
    }
    namePlate->setPosition(right ? dialogBox->getWidth() - namePlate->getWidth() : 0, namePlate->getTop());
}

void DialogCutScene::executeAction()
{
    BasicActionParams* action = currentAction();
    if (!action)
        return;
    // Every action sets typing and started. Actions that end at once clear started again, so only
    // transitions still in progress are stepped by updateFades and finishTransitions.
    typing = true;
    action->started = true;
    // When chain is set, the next action runs now instead of waiting for a confirm press.
    bool chain = false;

    switch (action->type) {
    case DialogActionType::Phrase: {
        auto* phrase = static_cast<DialogAction_PhraseParam*>(action);
        dialogBox->setVisible(true);
        // PhraseType 1 hides the rim skins and shows the dark panel instead.
        const float skinAlpha = phrase->PhraseType == 1 ? 0.0f : 1.0f;
        namePlate->setAlpha(skinAlpha);
        textPanel->setAlpha(skinAlpha);
        darkPanel->setVisible(phrase->PhraseType == 1);
        nameText->setCaption(toUTFString(phrase->getName()));
        for (MyGUI::TextBox* copy : nameOutline)
            copy->setCaption(nameText->getCaption());
        placeNamePlate(*phrase);
        // A language the phrase has no text for shows an empty caption.
        const uint32_t language = gameSession && gameSession->settings ? gameSession->settings->Language : 0;
        const std::string text = formatWrappedText(phrase->getText(language), nullptr);
        // The controller gets the new caption as a property change so it can type it out. fullText
        // keeps the whole line for the completion check in update.
        if (captionController)
            captionController->notifyChangeProperty(captionText, "Widget_Caption", text);
        else
            captionText->setCaption("");
        fullText = text;
        typingSpeed = phrase->PhraseSpeed;
        continueMark->setVisible(false);
        // A phrase has nothing to animate, so it never counts as a running transition.
        phrase->started = false;
        // PhraseMoodIndx is a pose index counted from 0, as setCharacterPose takes it.
        if (phrase->PhraseChangeM)
            setCharacterPose(phrase->PhraseCharIndx, phrase->PhraseMoodIndx);
        break;
    }
    case DialogActionType::LeaveActor: {
        auto* leave = static_cast<DialogAction_LeaveAParam*>(action);
        // Earlier enters and leaves that are still fading are snapped to their end before this one
        // starts.
        finishTransitions(actionIndex);
        if (ActorView* view = actor(leave->ActorIndx)) {
            endMove(*view);
            // With neither a fade nor a move, the actor simply vanishes and the step is done. A
            // fading leave is animated by updateFades.
            if (!leave->FadeOut && !leave->MoveOut) {
                view->image->setVisible(false);
                leave->started = false;
            }
            if (leave->MoveOut)
                startMove(*view, leave->MoveDir.x, leave->MoveDir.y, leave->MoveTime, leave->MoveFunc);
        } else {
            leave->started = false;
        }
        if (leave->HidePastDialog)
            dialogBox->setVisible(false);
        chain = leave->ParralelAction;
        break;
    }
    case DialogActionType::EnterActor: {
        auto* enter = static_cast<DialogAction_EnterAParam*>(action);
        finishTransitions(actionIndex);
        if (ActorView* view = actor(enter->ActorIndx)) {
            endMove(*view);
            view->image->setVisible(true);
            // With neither a fade nor a move, the actor shows at full alpha at once.
            if (!enter->FadeIn && !enter->MoveIn) {
                view->image->setAlpha(1.0f);
                view->image->setPosition(0, 0);
                enter->started = false;
            }
            // Without a fade the actor is opaque now. With one, updateFades sets its alpha from
            // the time left.
            if (!enter->FadeIn)
                view->image->setAlpha(1.0f);
            // A placed enter is reset and then put at its DestAlign point. A moving enter walks
            // from where the actor stands, for example where an earlier leave took it.
            if (!enter->MoveIn) {
                view->image->setPosition(0, 0);
                placeCharacter(enter->ActorIndx, enter->DestAlign, enter->DestOffset.x, enter->DestOffset.y);
            } else {
                startMove(*view, enter->MoveDir.x, enter->MoveDir.y, enter->MoveTime, enter->MoveFunc);
            }
        } else {
            enter->started = false;
        }
        if (enter->HidePastDialog)
            dialogBox->setVisible(false);
        chain = enter->ParralelAction;
        break;
    }
    case DialogActionType::ChangePose: {
        auto* change = static_cast<DialogAction_ChangMParam*>(action);
        setCharacterPose(change->CMcharIndx, change->CMmoodIndx);
        // Pose changes, music swaps and sounds always chain, so they never wait for a confirm
        // press.
        chain = true;
        break;
    }
    case DialogActionType::ImageState: {
        auto* image = static_cast<DialogAction_ImageStateParam*>(action);
        MyGUI::ImageBox* widget = imageWidget(image->SIimgIndx);
        if (!widget) {
            image->started = false;
        } else if (image->SIimgfade) {
            // A fade-in starts from alpha 0. A fade-out keeps the widget visible until updateFades
            // hides it.
            if (image->SIsetVis) {
                widget->setVisible(true);
                widget->setAlpha(0.0f);
            }
        } else {
            widget->setVisible(image->SIsetVis);
            image->started = false;
        }
        chain = image->SIparalAction;
        break;
    }
    case DialogActionType::SwapMusic: {
        auto* swap = static_cast<DialogAction_SwapMusicParam*>(action);
        if (music && soundManager)
            soundManager->destroySound(music);
        music = nullptr;
        // No name, or a single blank, means silence.
        if (!swap->SMmusicName.empty() && swap->SMmusicName != " ")
            playMusic(swap->SMmusicName, false);
        chain = true;
        break;
    }
    case DialogActionType::PlaySound: {
        auto* sound = static_cast<DialogAction_PlaySoundParam*>(action);
        if (sound->sound)
            sound->sound->play();
        chain = true;
        break;
    }
    // Unknown types do nothing and wait for a confirm press.
    default: break;
    }

    // A run of chained actions executes within this one call. It ends at the first action that
    // does not chain, or past the last action, where currentAction is null.
    if (chain) {
        ++actionIndex;
        executeAction();
    }
}

void DialogCutScene::setCharacterPose(uint32_t c, uint32_t m)
{
    ActorView* view = actor(c);
    // m is counted from 0. An index past the poses, or an unknown actor, changes nothing.
    if (!view || !dialog || c >= dialog->characters.size() || m >= dialog->characters[c].poses.size())
        return;
    const CharacterPose& pose = dialog->characters[c].poses[m];
    showPicture(view->image, pose.Img);
    view->image->setSize(toPixel(pose.ImgSize.x), toPixel(pose.ImgSize.y));
    // The pose is stored counted from 1, since 0 means none. The image keeps its position, so the
    // new pose's pivot is not applied.
    view->pose = m + 1;
}

void DialogCutScene::finishTransitions(uint32_t n)
{
    // Covers only actions before n; the min keeps the loop inside the list.
    const uint32_t end = std::min(n, actionCount());
    for (uint32_t i = 0; i < end; ++i) {
        BasicActionParams* action = dialog->actions[i].get();
        if (!action->started)
            continue;
        // Enters and leaves are marked done. Only faded ones get their end alpha here, and moves
        // are left to their controllers.
        if (action->type == DialogActionType::EnterActor) {
            auto* enter = static_cast<DialogAction_EnterAParam*>(action);
            enter->started = false;
            if (ActorView* view = enter->FadeIn ? actor(enter->ActorIndx) : nullptr) {
                view->image->setAlpha(1.0f);
                view->image->setVisible(true);
            }
        } else if (action->type == DialogActionType::LeaveActor) {
            auto* leave = static_cast<DialogAction_LeaveAParam*>(action);
            leave->started = false;
            if (ActorView* view = leave->FadeOut ? actor(leave->ActorIndx) : nullptr) {
                view->image->setAlpha(0.0f);
                view->image->setVisible(false);
            }
        }
    }
}

void DialogCutScene::updateFades(float dt)
{
    const uint32_t count = actionCount();
    // Nothing runs once the last action has been passed.
    if (actionIndex >= count)
        return;
    // Actions up to and including the current one can still be running, since chained actions
    // start together.
    for (uint32_t i = 0; i <= actionIndex; ++i) {
        BasicActionParams* action = dialog->actions[i].get();
        if (!action->started)
            continue;
        if (action->type == DialogActionType::ImageState) {
            auto* image = static_cast<DialogAction_ImageStateParam*>(action);
            if (!image->SIimgfade)
                continue;
            MyGUI::ImageBox* widget = imageWidget(image->SIimgIndx);
            // Image fades count elapsed time up to SIfadeTime. Alpha goes from 0 to 1 when showing
            // and from 1 to 0 when hiding.
            image->fadeElapsed += dt;
            const float alpha = image->SIsetVis ? remapClamped(0, image->SIfadeTime, image->fadeElapsed, 0, 1)
                                                : remapClamped(0, image->SIfadeTime, image->fadeElapsed, 1, 0);
            if (widget)
                widget->setAlpha(alpha);
            // A hiding image is made invisible only once its fade is complete.
            if (image->SIfadeTime <= image->fadeElapsed) {
                image->started = false;
                if (!image->SIsetVis && widget)
                    widget->setVisible(false);
            }
        } else if (action->type == DialogActionType::EnterActor) {
            auto* enter = static_cast<DialogAction_EnterAParam*>(action);
            ActorView* view = actor(enter->ActorIndx);
            // An enter is done only when both its fade timer and its move timer have run out;
            // whichever ends first waits for the other. For example, a FadeTime of 2 with 1.5
            // remaining gives alpha 0.25.
            if (enter->FadeIn) {
                enter->fadeRemaining -= dt;
                if (enter->fadeRemaining > 0) {
                    if (view)
                        view->image->setAlpha(1.0f - enter->fadeRemaining / enter->FadeTime);
                } else if (!(enter->MoveIn && enter->moveRemaining > 0)) {
                    if (view)
                        view->image->setAlpha(1.0f);
                    enter->started = false;
                }
            }
            if (enter->MoveIn) {
                // moveRemaining is a timer stepped here in frame time, separate from the MyGUI
                // controller that moves the image.
                enter->moveRemaining -= dt;
                if (enter->moveRemaining <= 0 && !(enter->FadeIn && enter->fadeRemaining > 0))
                    enter->started = false;
            }
        } else if (action->type == DialogActionType::LeaveActor) {
            auto* leave = static_cast<DialogAction_LeaveAParam*>(action);
            ActorView* view = actor(leave->ActorIndx);
            // A leave's alpha is the share of FadeTime left, so 0.5 remaining of 2 gives 0.25.
            // When the fade ends, the actor is hidden unless its move is still running.
            if (leave->FadeOut) {
                leave->fadeRemaining -= dt;
                if (leave->fadeRemaining > 0) {
                    if (view)
                        view->image->setAlpha(leave->fadeRemaining / leave->FadeTime);
                } else if (!(leave->MoveOut && leave->moveRemaining > 0)) {
                    if (view) {
                        view->image->setAlpha(0.0f);
                        view->image->setVisible(false);
                    }
                    leave->started = false;
                }
            }
            if (leave->MoveOut) {
                leave->moveRemaining -= dt;
                // A finished move-out hides the actor, unless its fade is still going.
                if (leave->moveRemaining <= 0 && !(leave->FadeOut && leave->fadeRemaining > 0)) {
                    if (view)
                        view->image->setVisible(false);
                    leave->started = false;
                }
            }
        }
    }
}
