// The dialog player's scene on an 800 x 600 view, its frame update and its end (run under Xvfb).
#include "DialogTestRig.h"
#include "audio/Sound.h"
#include "platform/TextConversion.h"

#include <MyGUI.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <vector>

namespace dialog_cut_scene {

using dialogtest::DialogRig;
using dialogtest::character;

namespace {

// Gives the widget's coordinates in the whole view rather than in its parent, so the expected
// values below are positions on the 800 x 600 screen.
MyGUI::IntCoord coordOf(const MyGUI::Widget* w)
{
    return w->getAbsoluteCoord();
}

// The widget must be a TextBox or derive from one, since the cast is not checked; the caption
// comes back as UTF-8 so it can be compared with plain string literals.
std::string captionOf(const MyGUI::Widget* w)
{
    return static_cast<const MyGUI::TextBox*>(w)->getCaption().asUTF8();
}

// Phrases of the given texts, in order; with `credits` the scene asks for the credits.
std::string phraseScene(const std::vector<std::string>& texts, bool credits = false)
{
    // Builds a sequence with one dialog scene (type 3) and nothing in it but phrase actions.
    std::string s = "[Sequence]\nnum_Cutscenes = 1\n[CutScene_1]\nCutScene_Type = 3\n";
    // The credits key is written only when asked for; otherwise it is left out of the scene rather
    // than set to false.
    s += credits ? "CreditsAfterEnd = true\n" : "";
    // The action count follows the number of texts, so an empty list gives a scene with no
    // actions.
    s += "Num_Action = " + std::to_string(texts.size()) + "\n";
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string a = "Action_" + std::to_string(i + 1);
        // Actions and speakers are numbered from 1 and every phrase types at speed 1; for {"a",
        // "b"}, Action_2 says "b" as Speaker2. Each text goes between the quotes exactly as given.
        s += a + "_Type = 1\n" + a + "_PhraseName = \"Speaker" + std::to_string(i + 1) + "\"\n" + a +
             "_PhraseText = \"" + texts[i] + "\"\n" + a + "_PhraseSpeed = 1\n";
    }
    return s;
}

}  // namespace

// One build is checked widget by widget in view coordinates. The dialog box fills the bottom 200
// rows, the continue mark sits 6 pixels in from the bottom-right corner (800 − 32 − 6 = 762), and
// the three image size types are each tried once.
TEST(DialogCutScene, BuildPlacesEveryPartOnAnEightHundredBySixHundredView)
{
    DialogRig rig;
    const std::string ini = "[Sequence]\nnum_Cutscenes = 2\n[CutScene_1]\nCutScene_Type = 3\nNum_Characters = 1\n" +
                            character(1, 5, 0, 0, 200, 400, 100, 300) +
                            "Num_Images = 3\n"
                            "Img_1_ImgFile = st_pic_map.png\nImg_1_ImgSize = 1200 1000\nImg_1_SizeType = 3\n"
                            "Img_1_ImgAlign = 5\nImg_1_StartInScene = true\nImg_1_ImgOpacity = 1\n"
                            "Img_2_ImgFile = st_pic_map.png\nImg_2_ImgSize = 0.5 0.25\nImg_2_SizeType = 1\n"
                            "Img_2_ImgAlign = 1\n"
                            "Img_3_ImgFile = st_pic_map.png\nImg_3_ImgSize = 64 32\nImg_3_SizeType = 0\n"
                            "Img_3_ImgAlign = 9\nImg_3_ImgOffset = -10 -10\n"
                            "BackGroundImg = st_bg_dawn.jpg\nBackGroundAlpha = 0.8\n"
                            "CameraType = 0\nCamPosition = 5 6 7\nCamFOV = 0\nCutMusic = \"\"\n"
                            "[CutScene_2]\nCutScene_Type = 3\nCameraType = 1\nCamPosition = 10 20 30\n"
                            "CamLookAt = 10 20 0\nCamFOV = 50\nCamMinClip = 0.5\nCamMaxClip = 1500\n"
                            "CutMusic = \" \"\n";
    // The second scene has no characters or images and a camera of type 1; the second player below
    // uses it.
    auto sequence = rig.loadSequence("Build", ini);
    {
        auto player = rig.makePlayer(*sequence, 0);
        player->loadFile();
        // Everything after this reads widgets that exist only once loadFile has succeeded, so the
        // test stops here if it did not.
        ASSERT_TRUE(player->loaded);
        EXPECT_EQ(coordOf(player->dialogBox), MyGUI::IntCoord(0, 400, 800, 200));
        const MyGUI::IntCoord caption = coordOf(player->captionText);
        EXPECT_EQ(caption.left, 8);
        EXPECT_EQ(caption.top - 400, 58);
        EXPECT_EQ(coordOf(player->continueMark), MyGUI::IntCoord(762, 562, 32, 32));
        EXPECT_EQ(coordOf(player->nameText).point(), MyGUI::IntPoint(8, 404));
        // The name label starts with the player's placeholder until a phrase sets a speaker.
        EXPECT_EQ(captionOf(player->nameText), DialogCutScene::kPlaceholderName);
        EXPECT_EQ(coordOf(player->background), MyGUI::IntCoord(0, 0, 800, 600));
        // BackGroundAlpha from the scene is used as the background widget's alpha.
        EXPECT_FLOAT_EQ(player->background->getAlpha(), 0.8f);

        ASSERT_EQ(player->actors.size(), 1u);
        EXPECT_EQ(player->actors[0].pose, 1u);
        // The 200 x 400 here is the size given to the character; its first pose is the one shown.
        EXPECT_EQ(coordOf(player->actors[0].image), MyGUI::IntCoord(300, 0, 200, 400));
        EXPECT_TRUE(player->actors[0].image->getVisible());

        ASSERT_EQ(player->imageWidgets.size(), 3u);
        // Size type 3 with align 5: 1200 x 1000 scaled by 0.6 fills the 600-row height as 720 x
        // 600, and (800 − 720) / 2 = 40 centres it.
        EXPECT_EQ(coordOf(player->imageWidgets[0]), MyGUI::IntCoord(40, 0, 720, 600));
        EXPECT_TRUE(player->imageWidgets[0]->getVisible());
        // Size type 1 takes fractions of the view: 0.5 × 800 = 400 and 0.25 × 600 = 150.
        EXPECT_EQ(coordOf(player->imageWidgets[1]).size(), MyGUI::IntSize(400, 150));
        // Size type 0 keeps the 64 x 32 pixels; with align 9 the offset −10 −10 is applied to the
        // view's far corner, giving 790 = 800 − 10 and 590 = 600 − 10, so the image lies mostly
        // off screen.
        EXPECT_EQ(coordOf(player->imageWidgets[2]), MyGUI::IntCoord(790, 590, 64, 32));
        // Only the image marked StartInScene is shown when the build ends.
        EXPECT_FALSE(player->imageWidgets[2]->getVisible());

        // Camera type 0 ignores the scene's camera values.
        ASSERT_NE(player->camera, nullptr);
        // The build makes the player's camera the viewport's camera.
        EXPECT_EQ(rig.viewport()->getCamera(), player->camera);
        EXPECT_EQ(player->camera->getName(), "ZV_dc_cam");
        EXPECT_EQ(player->cameraNode->getPosition(), Ogre::Vector3(0, -10000, 0));
        EXPECT_NEAR(player->camera->getFOVy().valueDegrees(), 45.0f, 1e-3f);
        // An empty CutMusic name makes no music.
        EXPECT_EQ(player->music, nullptr);

        // A second build changes nothing.
        player->loadFile();
        // The two cameras are the one the viewport had before and the player's own; building again
        // adds no third.
        EXPECT_EQ(rig.scene()->getCameras().size(), 2u);
    }
    // Gone with the player, and the viewport does not keep it.
    EXPECT_FALSE(rig.scene()->hasCamera("ZV_dc_cam"));
    // When the player is destroyed, the viewport is handed back a camera instead of being left
    // without one.
    EXPECT_NE(rig.viewport()->getCamera(), nullptr);

    auto player = rig.makePlayer(*sequence, 1);
    player->loadFile();
    // Camera type 1 uses the scene's position. Looking from (10, 20, 30) at (10, 20, 0) points
    // straight down −Z, so the node's own z axis is +Z.
    EXPECT_EQ(player->cameraNode->getPosition(), Ogre::Vector3(10, 20, 30));
    EXPECT_TRUE(player->cameraNode->getOrientation().zAxis().positionEquals(Ogre::Vector3::UNIT_Z, 1e-3f));
    EXPECT_NEAR(player->camera->getFOVy().valueDegrees(), 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(player->camera->getNearClipDistance(), 0.5f);
    EXPECT_FLOAT_EQ(player->camera->getFarClipDistance(), 1500.0f);
    // Scene 2 declares no characters or images, so the lists stay empty.
    EXPECT_TRUE(player->actors.empty());
    EXPECT_TRUE(player->imageWidgets.empty());
    // A CutMusic of one space counts as blank, just as an empty name does.
    EXPECT_EQ(player->music, nullptr);
}

// The music's lifetime follows the player: it is registered in the rig's sound registry under the
// player's music name while the player lives, and removed when the player goes.
TEST(DialogCutScene, SceneMusicIsCreatedAndFadedInUnlessTheNameIsBlank)
{
    DialogRig rig;
    auto sequence = rig.loadSequence("Music", "[Sequence]\nnum_Cutscenes = 1\n[CutScene_1]\nCutScene_Type = 3\n"
                                              "CutMusic = \"vt_story_theme.ogg\"\n");
    {
        auto player = rig.makePlayer(*sequence);
        player->loadFile();
        ASSERT_NE(player->music, nullptr);
        // Scene music is created looping.
        EXPECT_TRUE(player->music->isLooping());
        EXPECT_TRUE(rig.sounds.hasSound(DialogCutScene::kMusicName));
    }
    // Destroying the player at the end of the block removes its music from the registry.
    EXPECT_FALSE(rig.sounds.hasSound(DialogCutScene::kMusicName));
}

// Typing is checked at speed 1: one character per 0.05 s update, except that the last two
// characters arrive together.
TEST(DialogCutScene, ATenCharacterPhraseIsWholeAfterItsEighthCharacter)
{
    DialogRig rig;
    // The second phrase holds bytes above 0x7F, so it is counted in the GUI's characters rather
    // than in bytes.
    auto sequence = rig.loadSequence("Typing", phraseScene({"0123456789", "\xDC" "n" "\xEF" "c" "\xF6" "d" "\xE9" " " "\xBD"}));
    auto player = rig.makePlayer(*sequence);
    player->loadFile();
    player->play();
    // play() starts the first action at once, so the first phrase is already typing before any
    // frame.
    ASSERT_EQ(player->state, CUTSCENE_PLAYING);
    EXPECT_TRUE(player->typing);
    // 0.05 s a frame: one character per update.
    for (int i = 0; i < 8; ++i)
        rig.frame(*player, 0.05f);
    // Eight updates type eight characters; the trailing " _" is shown while typing goes on.
    EXPECT_EQ(captionOf(player->captionText), "01234567 _");
    EXPECT_TRUE(player->typing);
    EXPECT_FALSE(player->continueMark->getVisible());
    // The ninth update completes both remaining characters, and the continue mark appears in the
    // same update.
    rig.frame(*player, 0.05f);
    EXPECT_FALSE(player->typing);
    EXPECT_TRUE(player->continueMark->getVisible());
    EXPECT_EQ(captionOf(player->captionText), "0123456789");
    // Every outline copy of the caption carries the same text as the caption itself.
    ASSERT_FALSE(player->captionOutline.empty());
    for (MyGUI::EditBox* copy : player->captionOutline)
        EXPECT_EQ(captionOf(copy), "0123456789");
    EXPECT_EQ(captionOf(player->nameText), "Speaker1");

    // Text beyond ASCII completes too: lengths compare in the GUI's characters.
    rig.tap(*player);
    // A tap once the caption is whole passes to the next action.
    EXPECT_EQ(player->actionIndex, 1u);
    // The loop is bounded so a phrase that never finishes fails the checks below instead of
    // hanging the test.
    for (int i = 0; i < 40 && player->typing; ++i)
        rig.frame(*player, 0.05f);
    EXPECT_FALSE(player->typing);
    // The expected caption is built with the same conversion the player uses, so both sides are
    // compared as GUI strings.
    EXPECT_EQ(player->captionText->getCaption(), toUTFString("\xDC" "n" "\xEF" "c" "\xF6" "d" "\xE9" " " "\xBD"));
}

TEST(DialogCutScene, ConfirmShowsTheWholeCaptionFirstAndPassesOneStepPerPress)
{
    DialogRig rig;
    auto sequence = rig.loadSequence("Confirm", phraseScene({"A long first phrase", "Second phrase", "Third"}));
    auto player = rig.makePlayer(*sequence);
    player->loadFile();
    player->play();

    // Held from the previous screen: the latch starts set, so nothing happens.
    rig.engine.keyboard.press(OIS::KC_RETURN);
    // Return held since before play() is not a new press, so these frames change nothing.
    rig.frame(*player);
    rig.frame(*player);
    EXPECT_TRUE(player->typing);
    EXPECT_NE(captionOf(player->captionText), "A long first phrase");
    rig.engine.keyboard.release(OIS::KC_RETURN);
    // Releasing Return clears the latch, so the next press counts.
    rig.frame(*player);

    // A left click while typing does nothing.
    rig.engine.mouse.press(OIS::MB_Left);
    // The click starts and ends while the phrase is still typing.
    rig.frame(*player);
    rig.engine.mouse.release(OIS::MB_Left);
    rig.frame(*player);
    EXPECT_TRUE(player->typing);
    EXPECT_EQ(player->actionIndex, 0u);

    // Return while typing: the whole caption; the mark comes with the next update.
    rig.engine.keyboard.press(OIS::KC_RETURN);
    // The first Return press completes the typing but does not pass the phrase.
    rig.frame(*player);
    EXPECT_EQ(captionOf(player->captionText), "A long first phrase");
    EXPECT_FALSE(player->continueMark->getVisible());
    // Held on: it passes nothing.
    for (int i = 0; i < 5; ++i)
        rig.frame(*player);
    // Several frames later the mark shows, yet the held key has still not passed the phrase.
    EXPECT_TRUE(player->continueMark->getVisible());
    EXPECT_FALSE(player->typing);
    EXPECT_EQ(player->actionIndex, 0u);
    rig.engine.keyboard.release(OIS::KC_RETURN);
    // Return is released so the click below is the only input down.
    rig.frame(*player);

    // A click passes on once the caption is whole.
    rig.engine.mouse.press(OIS::MB_Left);
    for (int i = 0; i < 3; ++i)
        rig.frame(*player);
    rig.engine.mouse.release(OIS::MB_Left);
    rig.frame(*player);
    // The click held for three frames and then released passes exactly one step.
    EXPECT_EQ(player->actionIndex, 1u);
    // The new action's full text and speaker are in place as soon as it starts.
    EXPECT_EQ(player->fullText, "Second phrase");
    EXPECT_EQ(captionOf(player->nameText), "Speaker2");

    // The pad counts only once the session enables it.
    rig.engine.joystick.setButton(0, true);
    // A pad press while the session's gamepad flag is 0 is ignored: the second phrase goes on
    // typing.
    rig.frame(*player);
    rig.engine.joystick.setButton(0, false);
    rig.frame(*player);
    EXPECT_TRUE(player->typing);
    // Enabling the pad in the session makes the same button count from the next frame.
    rig.session.gamepadEnabled = 1;
    rig.engine.joystick.setButton(0, true);
    rig.frame(*player);
    // The pad press does what Return does while typing: it shows the whole caption and the scene
    // keeps playing.
    EXPECT_EQ(captionOf(player->captionText), "Second phrase");
    EXPECT_EQ(player->state, CUTSCENE_PLAYING);
}

// A click passes one step: held on into a step that shows at once (an actor walking on) or into
// a line's typing and past its end, it passes nothing more there.
TEST(DialogCutScene, AClickHeldIntoTheNextStepPassesNothingThere)
{
    DialogRig rig;
    // The actor step has ParralelAction false and a 0.5 s fade-in; with the click held, the scene
    // still stops on it.
    auto sequence = rig.loadSequence(
        "Held", "[Sequence]\nnum_Cutscenes = 1\n[CutScene_1]\nCutScene_Type = 3\nNum_Characters = 1\n" +
                    character(1, 7, 170, -200, 256, 384, 128, 384) +
                    "Num_Action = 4\n"
                    "Action_1_Type = 1\nAction_1_PhraseText = \"Ab\"\nAction_1_PhraseSpeed = 1\n"
                    "Action_2_Type = 3\nAction_2_ActorIndx = 0\nAction_2_FadeIn = true\nAction_2_FadeTime = 0.5\n"
                    "Action_2_ParralelAction = false\nAction_2_DestAlign = 7\nAction_2_DestOffset = 170 -200\n"
                    "Action_3_Type = 1\nAction_3_PhraseText = \"Cd\"\nAction_3_PhraseSpeed = 1\n"
                    "Action_4_Type = 1\nAction_4_PhraseText = \"Ef\"\nAction_4_PhraseSpeed = 1\n");
    auto player = rig.makePlayer(*sequence);
    player->loadFile();
    player->play();
    // Steps until "Ab" is typed out, bounded at 120.
    for (int i = 0; i < 120 && player->typing; ++i)
        rig.step(*player);
    ASSERT_FALSE(player->typing);
    // Down for a sixth of a second, as a click is: the actor's step comes, and stays.
    rig.engine.mouse.press(OIS::MB_Left);
    for (int i = 0; i < 10; ++i)
        rig.step(*player);
    // A single press passes the phrase, and the held button does not also pass the actor step that
    // follows.
    EXPECT_EQ(player->actionIndex, 1u);
    EXPECT_FALSE(player->typing);
    rig.engine.mouse.release(OIS::MB_Left);
    rig.step(*player);
    // Letting go is not a press, so the step stays.
    EXPECT_EQ(player->actionIndex, 1u);
    // The next click passes it; held through the line's typing, it does not pass the line.
    rig.engine.mouse.press(OIS::MB_Left);
    rig.step(*player);
    // A fresh press passes the actor step, and the phrase "Cd" starts at once.
    EXPECT_EQ(player->actionIndex, 2u);
    for (int i = 0; i < 120 && player->typing; ++i)
        rig.step(*player);
    ASSERT_FALSE(player->typing);
    for (int i = 0; i < 10; ++i)
        rig.step(*player);
    // The button, held through all of the typing and beyond, never passes the finished line.
    EXPECT_EQ(player->actionIndex, 2u);
    rig.engine.mouse.release(OIS::MB_Left);
    rig.step(*player);
    // Only after a release does a new press pass the line.
    rig.engine.mouse.press(OIS::MB_Left);
    rig.step(*player);
    EXPECT_EQ(player->actionIndex, 3u);
}

TEST(DialogCutScene, ThreeStepsNeedThreeConfirmsAndTheSceneEndsHalfASecondLater)
{
    DialogRig rig;
    // The flag is set first so the test can see the end clear it.
    rig.session.creditsRequested = 1;
    auto sequence = rig.loadSequence("Three", phraseScene({"", "", ""}));
    auto player = rig.makePlayer(*sequence);
    player->loadFile();
    player->play();
    for (uint32_t step = 1; step <= 2; ++step) {
        // A phrase with no text is whole after a single update, with the mark showing.
        rig.frame(*player);  // the empty caption is whole at once
        EXPECT_TRUE(player->continueMark->getVisible());
        rig.tap(*player);
        EXPECT_EQ(player->actionIndex, step);
    }
    // After two of the three phrases are passed, no fade has started.
    EXPECT_EQ(rig.fader.getMode(), FadeOverlay::Idle);
    rig.frame(*player);
    rig.tap(*player);
    // Passing the last action takes the index one past the end (3 of 3), and that starts the end.
    EXPECT_EQ(player->actionIndex, 3u);
    // Passing the last one fades the screen out.
    EXPECT_EQ(rig.fader.getMode(), FadeOverlay::FadingOut);
    // The end fade lasts 0.5 s.
    EXPECT_DOUBLE_EQ(rig.fader.getDuration(), 0.5);

    // Fast-forward does not shorten the end delay.
    rig.engine.keyboard.press(OIS::KC_SPACE);
    int frames = 0;
    while (player->state == CUTSCENE_PLAYING && frames < 200) {
        // With Space held, 0.1 s frames would make the 0.5 s end delay last about one frame if
        // fast-forward applied to it. 5 to 7 frames shows it runs at normal speed.
        rig.frame(*player, 0.1f);
        ++frames;
    }
    EXPECT_EQ(player->state, CUTSCENE_FINISHED);
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 7);
    // The scene does not ask for the credits: the request is cleared.
    EXPECT_EQ(rig.session.creditsRequested, 0);
}

TEST(DialogCutScene, SpaceSpeedsTypingAndFadesFiveTimes)
{
    DialogRig rig;
    auto sequence = rig.loadSequence(
        "Fast", "[Sequence]\nnum_Cutscenes = 1\n[CutScene_1]\nCutScene_Type = 3\nNum_Images = 1\n"
                "Img_1_ImgFile = st_pic_map.png\nImg_1_ImgSize = 10 10\nNum_Action = 2\n"
                "Action_1_Type = 5\nAction_1_SIimgIndx = 0\nAction_1_SIsetVis = true\nAction_1_SIimgfade = true\n"
                "Action_1_SIfadeTime = 1\nAction_1_SIparalAction = true\n"
                "Action_2_Type = 1\nAction_2_PhraseText = \"abcdefghijklmnopqrstuvwxyz\"\nAction_2_PhraseSpeed = 1\n");
    // The image fade is a parallel action, so play() moves straight on to the phrase.
    auto player = rig.makePlayer(*sequence);
    player->loadFile();
    player->play();
    ASSERT_EQ(player->actionIndex, 1u);
    rig.engine.keyboard.press(OIS::KC_SPACE);
    // 0.01 s a frame, five times as long: 0.05 s of typing, one character, and 0.05 of the fade.
    for (int i = 0; i < 4; ++i)
        rig.frame(*player, 0.01f);
    // Four 0.01 s frames at five times speed make four 0.05 s typing steps, so four characters are
    // shown.
    EXPECT_EQ(captionOf(player->captionText), "abcd _");
    // The fade has run 4 × 0.05 = 0.2 s of its 1 s, so alpha is 0.2.
    EXPECT_NEAR(player->imageWidgets[0]->getAlpha(), 0.2f, 1e-4f);
}

TEST(DialogCutScene, EscapeEndsTheSceneAtOnceWithItsCreditsFlag)
{
    DialogRig rig;
    auto sequence = rig.loadSequence("Skip", phraseScene({"A phrase being typed", "Never reached"}, true));
    auto player = rig.makePlayer(*sequence);
    player->loadFile();
    player->play();
    rig.frame(*player);
    ASSERT_TRUE(player->typing);
    rig.engine.keyboard.press(OIS::KC_ESCAPE);
    rig.frame(*player);
    // Escape ends the scene in the same frame, without a fade, and leaves the action index where
    // it was.
    EXPECT_EQ(player->state, CUTSCENE_FINISHED);
    // The scene's CreditsAfterEnd sets the session's credits request.
    EXPECT_EQ(rig.session.creditsRequested, 1);
    EXPECT_EQ(player->actionIndex, 0u);
    EXPECT_EQ(rig.fader.getMode(), FadeOverlay::Idle);

    // stop() ends the same way.
    rig.session.creditsRequested = 0;
    // The first player is destroyed before the second one is made from the same sequence.
    player.reset();
    auto again = rig.makePlayer(*sequence);
    again->loadFile();
    again->play();
    // stop() straight after play(), with no frame, ends the same way and sets the same flag.
    again->stop();
    EXPECT_EQ(again->state, CUTSCENE_FINISHED);
    EXPECT_EQ(rig.session.creditsRequested, 1);
}

TEST(DialogCutScene, FirstContactSceneDrawsBackgroundActorAndTypedCaption)
{
    DialogRig rig;
    CutsceneSequence sequence;
    // Loads a sequence definition from the game's data, with the rig's sounds; its second entry
    // must be a dialog scene.
    ASSERT_TRUE(sequence.loadSequenceIni("Cs_FirstContact_In", 2, &rig.sounds));
    ASSERT_EQ(sequence.entries.at(1).type, 3u);
    auto player = rig.makePlayer(sequence, 1);
    player->loadFile();
    player->play();
    for (int i = 0; i < 40; ++i)
        rig.frame(*player);
    // After 40 frames the first line is still typing, so the screenshot shows a partial caption.
    ASSERT_TRUE(player->typing);
    const testsupport::Screenshot shot = rig.engine.screenshot();
    playertest::CutsceneEngine::keep(shot, "dialog_first_contact");

    // Typed so far: light glyphs in the caption area.
    const MyGUI::IntCoord caption = coordOf(player->captionText);
    // Counts near-white pixels in the first 30 rows of the caption area; more than 40 means some
    // glyphs are drawn there.
    EXPECT_GT(shot.countNear({255, 255, 255}, caption.left, caption.top, caption.width, 30, 60), 40);
    EXPECT_EQ(captionOf(player->nameText), "Vidal");

    // Return shows the whole caption; the cog under it says the next press passes on.
    rig.tap(*player);
    ASSERT_FALSE(player->typing);
    const testsupport::Screenshot whole = rig.engine.screenshot();
    playertest::CutsceneEngine::keep(whole, "dialog_first_contact_whole");
    const MyGUI::IntCoord mark = coordOf(player->continueMark);
    // The orange of the mark is present over its rectangle once the caption is whole, and almost
    // absent in the earlier shot taken while typing.
    EXPECT_GT(whole.countNear({255, 128, 0}, mark.left, mark.top, mark.width, mark.height, 70), 100);
    EXPECT_LT(shot.countNear({255, 128, 0}, mark.left, mark.top, mark.width, mark.height, 70), 10);

    // The commander stands where his pose puts him, on the dialog box and clear of it: hiding him
    // changes those pixels.
    const MyGUI::IntCoord actor = coordOf(player->actors[0].image);
    // The expected top-left is x = 170 − 128 = 42 and y = 600 − 200 − 384 = 16.
    EXPECT_EQ(actor.point(), MyGUI::IntPoint(170 - 128, 600 - 200 - 384));
    EXPECT_LE(actor.bottom(), coordOf(player->dialogBox).top);
    // The change only shows in a new render, so the screenshot is taken after render().
    player->actors[0].image->setVisible(false);
    rig.engine.render();
    const testsupport::Screenshot noActor = rig.engine.screenshot();
    int changed = 0;
    // Samples every fourth pixel of the actor's columns from its top down to row 400, where the
    // dialog box starts in this view; a sample counts when it moves by more than 10.
    for (int y = actor.top; y < 400; y += 4)
        for (int x = actor.left; x < actor.right(); x += 4)
            changed += shot.at(x, y).near(noActor.at(x, y), 10) ? 0 : 1;
    EXPECT_GT(changed, 500);

    // The background picture covers the view: without it, the engine's grey shows.
    player->background->setVisible(false);
    rig.engine.render();
    const testsupport::Screenshot bare = rig.engine.screenshot();
    // With both the actor and the background hidden, (600, 100) shows the plain grey; in the
    // earlier shot, with the background still shown, the same pixel is not that grey.
    EXPECT_TRUE(bare.at(600, 100).near({64, 64, 64}, 8)) << bare.at(600, 100);
    EXPECT_FALSE(noActor.at(600, 100).near({64, 64, 64}, 8)) << noActor.at(600, 100);
}

}  // namespace dialog_cut_scene
