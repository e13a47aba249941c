/*
 * Plays a film from a section's settings on a GUI image over an opaque black backdrop, with timed
 * captions drawn as a coloured text box over black outline copies. setup builds the widgets, opens
 * the movie texture and reads the captions, once per object; play or restart starts the movie, and
 * each update advances it, ends it at its end or on an allowed skip, and otherwise shows the
 * caption for the film's playback time. A setup failure is kept in `failed` and ends the scene on
 * its next update. The destructor takes the movie texture out of the GUI, deletes the movie,
 * removes the texture from the texture manager, then destroys the widgets.
 */
#include "cutscenes/VideoCutScene.h"

#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/Utilities.h"
#include "platform/DirectShowMovieTexture.h"
#include "platform/TextConversion.h"

#include <MyGUI.h>
#include <OgreConfigFile.h>
#include <OgreLogManager.h>
#include <OgreStringConverter.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <cmath>

namespace {
// How long a caption takes to fade in, and again to fade out.
constexpr float kCaptionFade = 0.5f;

// Truncates towards zero without overflowing an int on absurd values.
int truncatedInt(float value)
{
    // Written as a negated less-than so that NaN, which fails every comparison, also gives 0; an
    // absurd size such as 2.0e6 gives 0 too.
    if (!(std::fabs(value) < 1.0e6f))
        return 0;
    return static_cast<int>(value);
}
}  // namespace

MyGUI::IntCoord VideoPlacement(const MyGUI::IntSize& view, float w, float h, bool forceFullScreen)
{
    const float viewW = static_cast<float>(view.width);
    const float viewH = static_cast<float>(view.height);
    // A video larger than the view on either axis is scaled even when not forced; for example
    // 640x480 in a 1280x720 view stays native and is centred at (320, 120).
    const bool fullScreen = forceFullScreen || viewW < w || viewH < h;
    if (!fullScreen)
        return MyGUI::IntCoord(truncatedInt((viewW - w) * 0.5f), truncatedInt((viewH - h) * 0.5f), truncatedInt(w),
                               truncatedInt(h));
    // A zero, negative or NaN size gives no ratio to keep, so the picture just fills the view.
    if (!(w > 0.0f) || !(h > 0.0f))
        return MyGUI::IntCoord(0, 0, view.width, view.height);
    // Across the longer axis, keeping the video's aspect ratio.
    if (w >= h) {
        // For example a 1920x1080 film in a 1280x720 view: height 1280*1080/1920 = 720 and top
        // (720-720)/2 = 0.
        const int height = truncatedInt(viewW * h / w);
        return MyGUI::IntCoord(0, (view.height - height) / 2, view.width, height);
    }
    // For example an 800x1000 film in a 1280x720 view: width 720*800/1000 = 576 and left
    // (1280-576)/2 = 352.
    const int width = truncatedInt(viewH * w / h);
    return MyGUI::IntCoord((view.width - width) / 2, 0, width, view.height);
}

VideoCutScene::VideoCutScene(Ogre::RenderWindow* renderWindow_, Ogre::SceneManager* sceneManager_,
                             audio::SoundManager* soundManager_, MyGUI::Gui* gui_, FadeOverlay* fader_, std::string file_,
                             bool flag_, uint32_t index_, GameSession* gameSession_)
    : BasicCutScene(renderWindow_, sceneManager_, soundManager_, gui_, fader_, std::move(file_), flag_, index_,
                    gameSession_)
{
    kind = 1;
}

VideoCutScene::~VideoCutScene()
{
    // Before setup no widget or movie exists, so there is nothing to release.
    if (!loaded)
        return;
    if (movie) {
        // The name is read first because it is still needed after the movie that owns the texture
        // has been deleted, to find the GUI and texture manager entries.
        const std::string name = movie->getMovieTexture()->getName();
        movie->getMovieTexture()->unload();
        movie->stopMovie();
        movie->unloadMovie();
        // The GUI's entry goes before the movie: on this engine it takes the texture out of the
        // texture manager itself, and a second removal there is an error.
        MyGUI::RenderManager& renderManager = MyGUI::RenderManager::getInstance();
        if (MyGUI::ITexture* guiTexture = renderManager.getTexture(name))
            renderManager.destroyTexture(guiTexture);
        delete movie;
        movie = nullptr;
        if (Ogre::TextureManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT))
            Ogre::TextureManager::getSingleton().remove(name, Ogre::RGN_DEFAULT);
    }
    if (background)
        gui->destroyWidget(background);
    if (image)
        gui->destroyWidget(image);
    for (MyGUI::TextBox* copy : captionOutline)
        gui->destroyWidget(copy);
    if (captionBox)
        gui->destroyWidget(captionBox);
}

void VideoCutScene::setup(Ogre::ConfigFile& config)
{
    // A second call does nothing, so the widgets and captions are made only once.
    if (loaded)
        return;
    firstFrame = true;
    loaded = true;

    const MyGUI::IntSize view = viewSize();
    background = gui->createWidget<MyGUI::Widget>("FaderSkin", 0, 0, view.width, view.height, MyGUI::Align::Default,
                                                  "Back", "VideoCUTS_BG");
    // Opaque: where the picture does not reach (the letterbox bars), the view shows black, not
    // whatever the scene behind the cutscene holds.
    background->setAlpha(1.0f);
    background->setColour(MyGUI::Colour::Black);
    image = gui->createWidget<MyGUI::ImageBox>("ImageBox", 0, 0, view.width, view.height, MyGUI::Align::Default,
                                               "Main", "geoCUTS_Video");

    const std::string section = sectionName();
    // A missing key reads as an empty string, which the parsers below turn into their defaults,
    // such as a zero size or false.
    auto value = [&](const char* key) { return stripQuotes(config.getSetting(key, section, "")); };
    const Ogre::Vector2 size = Ogre::StringConverter::parseVector2(value("VideoFileSize"));
    const std::string videoFile = value("Video_File");

    try {
        // If the constructor throws, `movie` stays null and the catch has no texture to clear; the
        // texture's name is given to the image before the file is opened, so the image is bound to
        // it even when loading throws.
        movie = new OgreUtils::DirectShowMovieTexture(truncatedInt(size.x), truncatedInt(size.y), soundManager);
        image->setImageTexture(movie->getMovieTexture()->getName());
        movie->loadMovie("../../Video/" + videoFile);
    } catch (const std::exception& e) {
        // The entry ends on its first update; the picture stays black.
        if (movie)
            movie->clearTexture();
        fail(e.what());
    }

    // Placement runs even after a failure, so the black picture still takes the video's place in
    // the view.
    image->setCoord(VideoPlacement(view, size.x, size.y, Ogre::StringConverter::parseBool(value("ForceFullScreen"))));
    canSkip = Ogre::StringConverter::parseBool(value("Can_Skip"));
    canPause = Ogre::StringConverter::parseBool(value("Can_Pause"));

    // The outline's copies first: a layer draws its widgets in the order they were made. None
    // takes the mouse, so a click never brings one above the words.
    auto captionWidget = [&](const std::string& name) {
        MyGUI::TextBox* box = gui->createWidget<MyGUI::TextBox>("TextBox", 0, 0, view.width, 40, MyGUI::Align::Default,
                                                                "Info", name);
        box->setTextAlign(MyGUI::Align::Center);
        box->setNeedMouseFocus(false);
        box->setVisible(false);
        return box;
    };
    // `captionOutline` and `captionOutlineOffsets` grow together, so entry i of one belongs to
    // entry i of the other; showCaption relies on that pairing.
    for (const MyGUI::IntPoint& offset : outlineOffsets(kTextOutlineWidth)) {
        MyGUI::TextBox* copy = captionWidget("VideoCUTS_CaptionOutline" + std::to_string(captionOutline.size()));
        copy->setTextColour(MyGUI::Colour::Black);
        captionOutline.push_back(copy);
        captionOutlineOffsets.push_back(offset);
    }
    captionBox = captionWidget("VideoCUTS_Caption");
    // After a failure no captions are read, and update ends the scene before any could show.
    if (!failed)
        readCaptions(config);
}

// The words are the game's, not the picture's, so that each player reads them in the language
// of the text tables: "Caption_<n>_text" in the first, "Caption_<n>_text_2" in the second.
void VideoCutScene::readCaptions(Ogre::ConfigFile& config)
{
    const std::string section = sectionName();
    auto value = [&](const std::string& key) { return stripQuotes(config.getSetting(key, section, "")); };
    // An absent or unparsable count reads as 0, which gives no captions.
    const uint32_t count = Ogre::StringConverter::parseUnsignedInt(value("Num_Captions"));
    if (count > kMaxCaptions) {
        Ogre::LogManager::getSingleton().logMessage(sequenceName + " " + section + ": Num_Captions " +
                                                    std::to_string(count) + " is over " +
                                                    std::to_string(kMaxCaptions) + "; the film plays without them");
        return;
    }
    // Without a session or settings, the first language is used.
    const uint32_t language = gameSession && gameSession->settings ? gameSession->settings->Language : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string key = "Caption_" + std::to_string(i + 1);
        VideoCaption caption;
        caption.start = Ogre::StringConverter::parseReal(value(key + "_Start"));
        caption.end = Ogre::StringConverter::parseReal(value(key + "_End"));
        // Language 0 looks for "_text_1" and language 1 for "_text_2"; when that key is missing or
        // empty, the plain "_text" key is used.
        caption.text = value(key + "_text_" + std::to_string(language + 1));
        if (caption.text.empty())
            caption.text = value(key + "_text");
        caption.font = value(key + "_TFont");
        const Ogre::ColourValue colour =
            Ogre::StringConverter::parseColourValue(value(key + "_TColour"), Ogre::ColourValue::White);
        // The parsed alpha is dropped because showCaption sets the fade each frame through the
        // widget's alpha.
        caption.colour = MyGUI::Colour(colour.r, colour.g, colour.b, 1.0f);
        // Within the picture; a value that is no share of it (empty, negative, not a number)
        // keeps the default.
        const float height = Ogre::StringConverter::parseReal(value(key + "_Height"), -1.0f);
        if (height >= 0.0f && height <= 1.0f)
            caption.height = height;
        // A caption with no time span or no words is dropped; the ones after it still read their
        // own numbered keys.
        if (!(caption.end > caption.start) || caption.text.empty())
            continue;
        captions.push_back(std::move(caption));
    }
}

void VideoCutScene::showCaption(double seconds)
{
    if (!captionBox)
        return;
    const float t = static_cast<float>(seconds);
    int current = -1;
    // Captions are searched in file order, so where two overlap the earlier one wins; each range
    // is half-open, so at t == end a caption starting there takes over.
    for (size_t i = 0; i < captions.size(); ++i)
        if (t >= captions[i].start && t < captions[i].end) {
            current = static_cast<int>(i);
            break;
        }
    if (current < 0) {
        hideCaption();
        return;
    }
    const VideoCaption& caption = captions[current];
    // Text, font, colour and place are set only when the caption changes, not every frame;
    // hideCaption resets shownCaption to -1, so a caption that comes back is set up again.
    if (current != shownCaption) {
        shownCaption = current;
        const MyGUI::UString words = toUTFString(caption.text);
        for (MyGUI::TextBox* box : captionOutline) {
            if (!caption.font.empty())
                box->setFontName(caption.font);
            box->setCaption(words);
        }
        if (!caption.font.empty())
            captionBox->setFontName(caption.font);
        captionBox->setTextColour(caption.colour);
        captionBox->setCaption(words);
        // Over the picture, wherever the view placed it.
        const MyGUI::IntCoord picture = image->getCoord();
        // Example: a picture with top 0 and height 720, a height of 0.8 and a 20-pixel font give a
        // 40-pixel box whose top is 576 - 20 = 556, centred 80% of the way down.
        const int boxHeight = captionBox->getFontHeight() * 2;
        const MyGUI::IntCoord place(picture.left,
                                    picture.top + static_cast<int>(caption.height * picture.height) - boxHeight / 2,
                                    picture.width, boxHeight);
        captionBox->setCoord(place);
        for (size_t i = 0; i < captionOutline.size(); ++i)
            captionOutline[i]->setCoord(place + captionOutlineOffsets[i]);
    }
    // Example for a caption from 10 s to 14 s: at 10.2 s the fade is min(1, 0.4, 7.6) = 0.4, at 12
    // s it is 1, and at 13.9 s it is 0.2; the outline copies fade with the words.
    const float fade = std::max(0.0f, std::min({1.0f, (t - caption.start) / kCaptionFade, (caption.end - t) / kCaptionFade}));
    for (MyGUI::TextBox* box : captionOutline) {
        box->setAlpha(fade);
        box->setVisible(true);
    }
    captionBox->setAlpha(fade);
    captionBox->setVisible(true);
}

void VideoCutScene::hideCaption()
{
    for (MyGUI::TextBox* box : captionOutline)
        box->setVisible(false);
    if (captionBox)
        captionBox->setVisible(false);
    shownCaption = -1;
}

void VideoCutScene::play()
{
    // A scene that was never started goes through restart, which calls loadFile first; a paused
    // scene only resumes the movie.
    if (state == CUTSCENE_CREATED) {
        restart();
        return;
    }
    state = CUTSCENE_PLAYING;
    if (movie)
        movie->playMovie();
}

void VideoCutScene::pause()
{
    if (movie)
        movie->pauseMovie();
    state = CUTSCENE_PAUSED;
}

void VideoCutScene::restart()
{
    loadFile();
    if (movie)
        movie->playMovie();
    state = CUTSCENE_PLAYING;
}

void VideoCutScene::stop()
{
    if (movie)
        movie->stopMovie();
    // Any caption still on screen is hidden, because update stops calling showCaption once the
    // state is no longer playing.
    hideCaption();
    state = CUTSCENE_FINISHED;
}

void VideoCutScene::update(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    // A failed setup ends the scene on its first update without touching the movie; firstFrame is
    // still cleared.
    if (failed) {
        firstFrame = false;
        state = CUTSCENE_FINISHED;
        return;
    }
    if (!loaded)
        return;
    firstFrame = false;
    // The press is read before the state check, so it is polled even while paused, but it only
    // ends the scene while playing and when canSkip is set.
    const bool skip = confirmPressed(keyboard, joystick, mouse, true) && canSkip;
    if (state != CUTSCENE_PLAYING)
        return;
    // A missing movie counts as ended, and so does a true return from advance.
    const bool ended = !movie || movie->advance(dt);
    if (ended || skip)
        stop();
    else
        showCaption(movie->getPlaybackTime());
}
