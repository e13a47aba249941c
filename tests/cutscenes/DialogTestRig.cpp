/*
 * Sets up what a dialog player needs around the cutscene test engine and drives it frame by frame.
 * The caption controller factory is registered for the rig's lifetime. Sequence .ini text is
 * written through the engine and then loaded, and a DialogCutScene is built for one entry. Each
 * frame captures input, updates the player, then renders or only advances the GUI. A helper
 * composes the text of a character section.
 */
#include "DialogTestRig.h"

#include "core/ControllerSmoothCaption.h"

#include <MyGUI.h>
#include <Ogre.h>

#include <gtest/gtest.h>

#include <sstream>

namespace dialogtest {

DialogRig::DialogRig(int width, int height) : engine(width, height)
{
    // Registered under "Controller" so the GUI can create this controller type; the destructor
    // unregisters the same pair.
    MyGUI::FactoryManager::getInstance().registerFactory<ControllerSmoothCaption>("Controller");
    settings.Language = 0;
    // Cached from the camera of viewport 0; scene() hands back this pointer rather than looking it
    // up again.
    sceneManager = engine.window()->getViewport(0)->getCamera()->getSceneManager();
}

DialogRig::~DialogRig()
{
    MyGUI::FactoryManager::getInstance().unregisterFactory<ControllerSmoothCaption>("Controller");
}

std::unique_ptr<CutsceneSequence> DialogRig::loadSequence(const std::string& name, const std::string& ini,
                                                          uint32_t languages)
{
    engine.writeSequence(name, ini);
    auto sequence = std::make_unique<CutsceneSequence>();
    std::string problem;
    // EXPECT rather than ASSERT: a failed load is reported with its problem text, yet the sequence
    // is still returned.
    EXPECT_TRUE(sequence->loadSequenceIni(name, languages, &sounds, &problem)) << problem;
    return sequence;
}

void DialogRig::writeSequenceCache(const std::string& name, const std::string& ini)
{
    engine.writeSequence(name, ini);
    CutsceneSequence sequence;
    std::string problem;
    // ASSERT in a void function returns early, so no cache is written when loading fails; this
    // load reads no language texts and takes no sound manager.
    ASSERT_TRUE(sequence.loadSequenceIni(name, 0, nullptr, &problem)) << problem;
    ASSERT_TRUE(sequence.writeSequenceCache(name));
}

std::unique_ptr<DialogCutScene> DialogRig::makePlayer(const CutsceneSequence& sequence, uint32_t index)
{
    // entries.at throws std::out_of_range for an index past the last entry.
    auto player = std::make_unique<DialogCutScene>(engine.window(), scene(), &sounds, engine.gui(), &fader, "",
                                                   false, index, &session, sequence.entries.at(index).dialog(),
                                                   nullptr, viewport(), 0);
    return player;
}

void DialogRig::frame(DialogCutScene& player, float dt)
{
    // Capture comes before update so the player reads this frame's key and button state.
    engine.capture();
    player.update(dt, &engine.keyboard, &engine.joystick, &engine.mouse);
    engine.render(dt);
}

void DialogRig::step(DialogCutScene& player, float dt)
{
    engine.capture();
    player.update(dt, &engine.keyboard, &engine.joystick, &engine.mouse);
    engine.advanceGui(dt);
}

void DialogRig::tap(DialogCutScene& player, OIS::KeyCode key, float dt)
{
    // The press is seen in the first frame and the release in the second, so a tap spans two
    // frames.
    engine.keyboard.press(key);
    frame(player, dt);
    engine.keyboard.release(key);
    frame(player, dt);
}

Ogre::Viewport* DialogRig::viewport() const
{
    return engine.window()->getViewport(0);
}

Ogre::SceneManager* DialogRig::scene() const
{
    return sceneManager;
}

std::string character(int c, int align, float ox, float oy, float w, float h, float px, float py, int poses,
                      int defPose)
{
    std::ostringstream s;
    const std::string p = "Char_" + std::to_string(c);
    s << p << "_CharName = \"Actor" << c << "\"\n"
      << p << "_StartInScene = true\n"
      << p << "_ImgOpacity = 1\n"
      << p << "_CharAlign = " << align << "\n"
      << p << "_CharOffset = " << ox << " " << oy << "\n"
      << p << "_DefPose = " << defPose << "\n"
      << p << "_NumPoses = " << poses << "\n";
    // Pose 1 uses the calm image, pose 2 grin, and every later pose hurt; width scales with the
    // pose number, e.g. pose 3 with w = 100 gets ImgSize 300.
    for (int m = 1; m <= poses; ++m) {
        const std::string q = p + "_Pose_" + std::to_string(m);
        s << q << "_Img = \"cs_pilot_" << (m == 1 ? "calm" : m == 2 ? "grin" : "hurt") << ".png\"\n"
          << q << "_ImgSize = " << w * m << " " << h << "\n"
          << q << "_ImgPivot = " << px << " " << py << "\n";
    }
    return s.str();
}

}  // namespace dialogtest
