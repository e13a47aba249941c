#pragma once
#include "cutscenes/BasicCutScene.h"

#include <MyGUI_Colour.h>
#include <MyGUI_Types.h>

#include <string>
#include <vector>

namespace MyGUI {
class Widget;
class ImageBox;
class TextBox;
}
namespace OgreUtils {
class DirectShowMovieTexture;
}

// Where the video image goes: native size centred, or across the view keeping the aspect ratio.
MyGUI::IntCoord VideoPlacement(const MyGUI::IntSize& view, float videoWidth, float videoHeight, bool forceFullScreen);

// Words shown over the picture while the film's clock is between `start` and `end` (seconds),
// fading in and out, in the player's language; their middle sits `height` of the way down the
// picture.
struct VideoCaption {
    float start = 0.0f;
    float end = 0.0f;
    std::string text;  // Windows-1252, as the section holds it
    std::string font;
    MyGUI::Colour colour = MyGUI::Colour::White;
    float height = 0.8f;
};

// Shows a video file of Video/ on a full-view image, with the section's captions over it. Ends at
// the end of the video or, when its section allows skipping, on Escape, Return, the left button or
// pad button 0.
class VideoCutScene : public BasicCutScene {
public:
    VideoCutScene(Ogre::RenderWindow* renderWindow, Ogre::SceneManager* sceneManager, audio::SoundManager* soundManager,
                  MyGUI::Gui* gui, FadeOverlay* fader, std::string file, bool flag, uint32_t index,
                  GameSession* gameSession);
    ~VideoCutScene() override;

    void setup(Ogre::ConfigFile& config) override;
    void play() override;
    void pause() override;
    void restart() override;
    void stop() override;
    void update(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse) override;

    OgreUtils::DirectShowMovieTexture* movie = nullptr;
    MyGUI::Widget* background = nullptr;
    MyGUI::ImageBox* image = nullptr;
    std::vector<VideoCaption> captions;
    // Shows the caption of the film's moment; hidden between captions.
    MyGUI::TextBox* captionBox = nullptr;
    // Black copies of the caption's words under it, each a pixel or two aside: an outline round
    // its letters, so that they read over any picture (white clouds behind white words).
    std::vector<MyGUI::TextBox*> captionOutline;

    // More captions than this in a section are refused: the film then plays without words.
    static constexpr uint32_t kMaxCaptions = 64;

private:
    void readCaptions(Ogre::ConfigFile& config);
    // Shows the caption for film time `seconds`, or none.
    void showCaption(double seconds);
    void hideCaption();
    int shownCaption = -1;
    // How far each copy of captionOutline stands from the words, in pixels.
    std::vector<MyGUI::IntPoint> captionOutlineOffsets;
};
