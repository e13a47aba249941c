/*
 * Runs the end credits as a game state: the constructor stops the music, hides the pointer, covers
 * the screen with the fade overlay and builds one tall page of names and logos over a black
 * backdrop. Each update starts the fade in on the first frame, then scrolls the page upward at a
 * speed that ramps up and later eases to a stop near its end. It then fades out and hands over to
 * the state in leadsTo. Holding confirm speeds the scroll, and a back press leaves early through
 * the same fade.
 */
#include "screens/GS_Credits.h"

#include "audio/Sound.h"
#include "core/FadeOverlay.h"
#include "core/GameSession.h"
#include "core/GlobalSounds.h"
#include "gui/PanelColours.h"
#include "gui/PanelInput.h"
#include "core/Utilities.h"
#include "platform/TextConversion.h"

#include <MyGUI.h>
#include <OIS/OIS.h>

#include <algorithm>

namespace {

const char* const kThanks[] = {
    "The Ogre 3D developers",
    "The MyGUI developers",
    "The OpenAL Soft developers",
    "The FFmpeg developers",
    "The Debian project",
};

const char* const kLibraryLogos[] = {"C_ogre_Logo2.png", "C_MyGUI_Logo2.png", "C_Ogremax_logo.png",
                                     "C_Raknet_Logo.png"};


}  // namespace

GS_Credits::GS_Credits(Ogre::RenderWindow* window_, Ogre::SceneManager* sceneManager_,
                       audio::SoundManager* soundManager_, MyGUI::Gui* gui_, FadeOverlay* fadeOverlay_,
                       const std::string&, GameSession* session_, Ogre::Viewport* viewport_,
                       SceneCreator* sceneCreator_, GlobalSounds* globalSounds_)
{
    window = window_;
    sceneManager = sceneManager_;
    soundManager = soundManager_;
    sharedBlock = nullptr;
    gui = gui_;
    fadeOverlay = fadeOverlay_;
    session = session_;
    globalSounds = globalSounds_;
    viewport = viewport_;
    sceneCreator = sceneCreator_;
    mouseWasDown = 1;
    firstFrame = 1;
    startStep = 0;
    step = 0;
    stateId = 15;
    nextStateId = 0;
    done = 0;
    quitRequested = 0;
    // Music from the previous screen is stopped so the credits start in silence.
    if (globalSounds && globalSounds->musicVoice())
        globalSounds->musicVoice()->stop();
    // The state's name is taken from the session's cutscene, or left empty when there is no
    // session.
    name = session ? session->getCutsceneName() : std::string();
    MyGUI::PointerManager::getInstance().setVisible(false);
    scrollPos = 0.0f;
    speed = 0.0f;
    fadeTimer = 0.0f;
    fastScroll = 1;
    leaving = 0;
    // The overlay starts fully opaque, so nothing shows until the first update starts the fade in.
    if (fadeOverlay)
        fadeOverlay->setAlpha(1.0f);
    createPage();
}

GS_Credits::~GS_Credits()
{
    // Destroying the page also removes every name and logo created on it; the backdrop is a
    // separate root widget and needs its own call.
    if (page)
        gui->destroyWidget(page);
    if (backdrop)
        gui->destroyWidget(backdrop);
    MyGUI::PointerManager::getInstance().setVisible(false);
}

void GS_Credits::createPage()
{
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    backdrop = gui->createWidget<MyGUI::Widget>("WhiteSkin", 0, 0, view.width, view.height, MyGUI::Align::Default,
                                                "Backgound");
    backdrop->setColour(MyGUI::Colour::Black);
    // The page is 800 wide and centred: in a 1280-wide view its left is (1280-800)/2 = 240. It is
    // 3000 tall so it reaches past the closing line at 2806.
    page = gui->createWidget<MyGUI::Widget>("PanelSkin", (view.width - 800) / 2, 0, 800, 3000, MyGUI::Align::Default,
                                            "OverPause");
    // The panel itself is invisible; each child turns alpha inheritance off, so the names and
    // logos still show at full opacity.
    page->setAlpha(0.0f);
    // The page's top is its scroll, set every frame.
    viewLayout.follow(backdrop, ViewLayout::Anchor::Stretch, ViewLayout::Anchor::Stretch);
    viewLayout.follow(page, ViewLayout::Anchor::Centre, ViewLayout::Anchor::Start);

    const auto image = [this](int left, int top, int width, int height, const std::string& file) {
        auto* box = page->createWidget<MyGUI::ImageBox>("ImageBox", left, top, width, height, MyGUI::Align::Default);
        box->setInheritsAlpha(false);
        box->setImageTexture(file);
    };
    // Every text line is 400x32; the box is returned so the caller can set more on it, as the
    // closing line does.
    const auto text = [this](int left, int top, const MyGUI::UString& caption, const char* font,
                             const MyGUI::Colour& colour) {
        auto* box = page->createWidget<MyGUI::TextBox>("TextBox", left, top, 400, 32, MyGUI::Align::Default);
        box->setInheritsAlpha(false);
        box->setFontName(font);
        box->setTextColour(colour);
        box->setCaption(caption);
        return box;
    };
    // Headings start at x=200 and names at x=300, so names sit indented under their heading.
    const auto heading = [&](int top, const char* caption, const char* font) {
        text(200, top, caption, font, kOrange);
    };
    const auto nameLine = [&](int top, const std::string& caption) {
        text(300, top, toUTFString(caption), "ArialBold.14", MyGUI::Colour::White);
    };

    image(144, 130, 512, 256, "VNT_LogoB.png");
    heading(606, "PROJECT LEAD:", "ArialBold.20");
    nameLine(656, "The Vantorel team");
    heading(806, "CHARACTER ARTWORK & 2D BACKGROUND:", "ArialBold.14");
    nameLine(856, "Drawn by the game's own image scripts");
    heading(1006, "SPECIAL THANKS:", "ArialBold.20");
    // Thanks lines are 30 apart: the five entries land at 1056, 1086, 1116, 1146 and 1176, leaving
    // top at 1206.
    int top = 1056;
    for (const char* line : kThanks) {
        nameLine(top, line);
        top += 30;
    }
    // Everything below is placed relative to the last thanks line, so the list can change length:
    // with five entries the logos land at 1476, 1634, 1792 and 1950.
    const int lastNameTop = top - 30;
    const int logoOffsets[] = {300, 458, 616, 774};
    for (size_t i = 0; i < 4; ++i)
        image(272, lastNameTop + logoOffsets[i], 256, 128, kLibraryLogos[i]);
    // 1176 + 1302 = 2478 for both overlapping splash images; the closing text sits 328 lower at
    // 2806.
    const int closingTop = lastNameTop + 1302;
    image(0, closingTop, 800, 256, "OrvelSplash2.png");
    image(0, closingTop, 800, 256, "OrvelSplash1.png");
    MyGUI::TextBox* closing =
        text(200, closingTop + 328, toUTFString("Thank you for playing Vantorel"), "ArialBold.14", MyGUI::Colour::White);
    closing->setTextAlign(MyGUI::Align::Center);
}

bool GS_Credits::update(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    viewLayout.fit();
    // The first frame only starts the fade in; the page stays at 0 and no input is read until the
    // next frame.
    if (firstFrame) {
        if (fadeOverlay)
            fadeOverlay->startFadeIn(kFadeTime);
        firstFrame = 0;
        return !done;
    }

    // Up to 2000 px the speed factor climbs by 0.5 per second, so from standstill it reaches 1
    // after two seconds.
    if (scrollPos <= kFullSpeedUntil && !leaving) {
        if (speed < 1.0f)
            speed = std::min(1.0f, speed + dt * 0.5f);
    } else {
        // Past kFullSpeedUntil, or once leaving, speed follows scrollPos across kSlowFrom..kStopAt
        // from 1 down to 0, so the page eases to a halt near 2400 px.
        speed = remapClamped(kSlowFrom, kStopAt, scrollPos, 1.0f, 0.0f);
        // The fade out starts only while fadeTimer is still zero; done is set once the timer has
        // run past kFadeTime.
        if (speed <= 0.01f || leaving) {
            if (fadeTimer == 0.0f && fadeOverlay)
                fadeOverlay->startFadeOut(kFadeTime);
            fadeTimer += dt;
            if (fadeTimer > kFadeTime) {
                nextStateId = leadsTo;
                done = 1;
            }
        }
    }

    // 60 px/s normally, 300 px/s while fastScroll is set: 2400 px take about 40 s at normal speed
    // and 8 s fast.
    scrollPos += dt * speed * (fastScroll ? kFastPixelsPerSecond : kPixelsPerSecond);
    page->setPosition(page->getLeft(), -static_cast<int>(scrollPos));

    const bool padEnabled = session && session->gamepadEnabled;
    const bool confirm = panelinput::keyDown(keyboard, OIS::KC_RETURN) ||
                         (mouse && mouse->getMouseState().buttonDown(OIS::MB_Middle)) ||
                         panelinput::padButtonDown(joystick, padEnabled, 0);
    const bool back = panelinput::keyDown(keyboard, OIS::KC_ESCAPE) || panelinput::padButtonDown(joystick, padEnabled, 7);
    // fastScroll stays set only while confirm is held; a frame with neither input clears it.
    if (confirm) {
        fastScroll = 1;
    } else if (back) {
        // Back only acts after fastScroll has been cleared, so a press carried over from the
        // previous screen is ignored until released. It cannot restart a fade already under way.
        if (!fastScroll && !leaving && fadeTimer == 0.0f) {
            leaving = 1;
            if (fadeOverlay)
                fadeOverlay->startFadeOut(kFadeTime);
        }
    } else {
        fastScroll = 0;
    }
    return !done;
}
