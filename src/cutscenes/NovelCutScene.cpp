/*
 * Shows a novel-style cutscene read from one section of a config file: pages of outlined text
 * paragraphs over a background picture, with numbered images that pages show or hide and that
 * animate by key-frame tracks while visible. setup builds the fixed widgets and reads pages and
 * images once; a failed read leaves no pages, so update stops the scene on its next playing frame.
 * showPage rebuilds the text holder for the current page and applies its image lists; update
 * advances visible images' timers, then turns the page on its timer or on a confirm press and
 * stops after the last page.
 */
#include "cutscenes/NovelCutScene.h"

#include "core/GameSession.h"
#include "core/GameSettings.h"
#include "core/Utilities.h"
#include "platform/TextConversion.h"

#include <MyGUI.h>
#include <OgreConfigFile.h>
#include <OgreStringConverter.h>

#include <cmath>

namespace {
int truncated(float value)
{
    // Catches NaN too, as every comparison with NaN is false: a non-finite or huge value becomes
    // 0, anything else is cut toward zero (12.9 gives 12, -3.7 gives -3).
    if (!(std::fabs(value) < 1.0e6f))
        return 0;
    return static_cast<int>(value);
}

MyGUI::Colour opaque(const Ogre::ColourValue& c)
{
    // The alpha is dropped here; alpha is set on the widget on its own.
    return MyGUI::Colour(c.r, c.g, c.b, 1.0f);
}

float lerp(float a, float b, float f) { return a + (b - a) * f; }
Ogre::Vector2 lerp(const Ogre::Vector2& a, const Ogre::Vector2& b, float f) { return a + (b - a) * f; }
Ogre::ColourValue lerp(const Ogre::ColourValue& a, const Ogre::ColourValue& b, float f) { return a + (b - a) * f; }

// The track's value at time t: held before the first and after the last key frame.
template <class T>
T sampleTrack(const std::vector<NovelKeyFrame<T>>& track, float t)
{
    // The track must not be empty; every caller checks first. Key frames are taken to be in rising
    // time order.
    if (t <= track.front().time)
        return track.front().value;
    for (size_t i = 0; i + 1 < track.size(); ++i) {
        const NovelKeyFrame<T>& a = track[i];
        const NovelKeyFrame<T>& b = track[i + 1];
        if (t < b.time) {
            const float span = b.time - a.time;
            // With keys (0 s, 0) and (2 s, 10), t = 0.5 gives 0 + 10 x 0.25 = 2.5; two keys at one
            // time give the later key's value rather than dividing by zero.
            return span > 0.0f ? lerp(a.value, b.value, (t - a.time) / span) : b.value;
        }
    }
    return track.back().value;
}

// Reads the values of one section, each without its double quotes.
class SectionReader {
public:
    // Holds the config by reference, so the config must outlive the reader.
    SectionReader(Ogre::ConfigFile& config, std::string section) : config_(config), section_(std::move(section)) {}
    std::string text(const std::string& key) const { return stripQuotes(config_.getSetting(key, section_, "")); }
    // A text the player reads: "<key>_<n>" holds it for language n - 1 of the text tables; a
    // language without its own line shows the plain key's.
    std::string languageText(const std::string& key, uint32_t language) const
    {
        // Language 0 reads "<key>_1": with key "Title", language 1 reads "Title_2" and falls back
        // to "Title" if that is empty.
        std::string own = text(key + "_" + std::to_string(language + 1));
        return own.empty() ? text(key) : own;
    }
    // A missing key reads as an empty text, which these parsers turn into their defaults: 0,
    // false, a zero pair, or black for a colour.
    uint32_t count(const std::string& key) const { return Ogre::StringConverter::parseUnsignedInt(text(key)); }
    float real(const std::string& key) const { return Ogre::StringConverter::parseReal(text(key)); }
    bool flag(const std::string& key) const { return Ogre::StringConverter::parseBool(text(key)); }
    Ogre::Vector2 pair(const std::string& key) const { return Ogre::StringConverter::parseVector2(text(key)); }
    Ogre::ColourValue colour(const std::string& key) const
    {
        return Ogre::StringConverter::parseColourValue(text(key), Ogre::ColourValue::Black);
    }

private:
    Ogre::ConfigFile& config_;
    std::string section_;
};
}  // namespace

MyGUI::Align KeypadAlign(uint32_t value, MyGUI::Align otherwise)
{
    // Numbers laid out as on a keypad, top row first: 1 top-left, 5 centre, 9 bottom-right; 0 and
    // anything above 9 give the caller's fallback.
    switch (value) {
    case 1: return MyGUI::Align::Left | MyGUI::Align::Top;
    case 2: return MyGUI::Align::Top;
    case 3: return MyGUI::Align::Right | MyGUI::Align::Top;
    case 4: return MyGUI::Align::Left;
    case 5: return MyGUI::Align::Center;
    case 6: return MyGUI::Align::Right;
    case 7: return MyGUI::Align::Left | MyGUI::Align::Bottom;
    case 8: return MyGUI::Align::Bottom;
    case 9: return MyGUI::Align::Right | MyGUI::Align::Bottom;
    default: return otherwise;
    }
}

NovelCutScene::NovelCutScene(Ogre::RenderWindow* renderWindow_, Ogre::SceneManager* sceneManager_,
                             audio::SoundManager* soundManager_, MyGUI::Gui* gui_, FadeOverlay* fader_, std::string file_,
                             bool flag_, uint32_t index_, GameSession* gameSession_)
    : BasicCutScene(renderWindow_, sceneManager_, soundManager_, gui_, fader_, std::move(file_), flag_, index_,
                    gameSession_)
{
    kind = 2;
}

NovelCutScene::~NovelCutScene()
{
    // Nothing was made before setup, so an unloaded scene has no widgets to destroy.
    if (!loaded)
        return;
    for (NovelImage& image : images)
        if (image.widget)
            gui->destroyWidget(image.widget);
    images.clear();
    pages.clear();
    for (MyGUI::TextBox* copy : pageCounterOutline)
        gui->destroyWidget(copy);
    // Destroying the text holder also takes the paragraph edit boxes made as its children.
    for (MyGUI::Widget* widget : {background, static_cast<MyGUI::Widget*>(backgroundImage),
                                  static_cast<MyGUI::Widget*>(pageCounter), textHolder})
        if (widget)
            gui->destroyWidget(widget);
}

void NovelCutScene::createTextHolder()
{
    const MyGUI::IntSize view = viewSize();
    // Covers the whole view; showPage destroys and remakes it for each page, so the previous
    // page's paragraphs go with it.
    textHolder = gui->createWidget<MyGUI::Widget>("Widget", 0, 0, view.width, view.height, MyGUI::Align::Default,
                                                  "Main", "NovelCUTS_BG_txtHold");
}

uint32_t NovelCutScene::language() const
{
    // Language 0 without a session or settings.
    return gameSession && gameSession->settings ? gameSession->settings->Language : 0;
}

void NovelCutScene::setup(Ogre::ConfigFile& config)
{
    // Runs once; a repeated load keeps the widgets and data already read.
    if (loaded)
        return;
    firstFrame = true;
    loaded = true;

    const MyGUI::IntSize view = viewSize();
    // A black panel on the back layer, made fully transparent here.
    background = gui->createWidget<MyGUI::Widget>("FaderSkin", 0, 0, view.width, view.height, MyGUI::Align::Default,
                                                  "Back", "NovelCUTS_BG");
    background->setAlpha(0.0f);
    background->setColour(MyGUI::Colour::Black);
    backgroundImage = gui->createWidget<MyGUI::ImageBox>("ImageBox", 0, 0, view.width, view.height,
                                                         MyGUI::Align::Default, "Middle", "NovelCUTS_BG_img");
    backgroundImage->setAlpha(0.0f);
    createTextHolder();
    // The outline first: a layer draws its widgets in the order they were made.
    for (size_t i = 0; i < outlineOffsets(kTextOutlineWidth).size(); ++i) {
        MyGUI::TextBox* copy = gui->createWidget<MyGUI::TextBox>("TextBox", 20, 15, view.width - 40, view.height - 30,
                                                                 MyGUI::Align::Default, "Info");
        copy->setTextColour(MyGUI::Colour::Black);
        copy->setNeedMouseFocus(false);
        pageCounterOutline.push_back(copy);
    }
    // Made after its outline copies so it draws over them; the placeholder caption is replaced in
    // showPage.
    pageCounter = gui->createWidget<MyGUI::TextBox>("TextBox", 20, 15, view.width - 40, view.height - 30,
                                                    MyGUI::Align::Default, "Info", "NovelCUTS_pLister");
    pageCounter->setCaption("Page: 1/2");
    pageCounter->setVisible(false);

    const SectionReader in(config, sectionName());
    canControlPages = in.flag("CanControlPages");
    // The key spelling "ShowPageCout" is what the config must use; the count shows only where
    // pages are under the player's control too.
    showPageCount = canControlPages && in.flag("ShowPageCout");
    if (showPageCount) {
        pageCounter->setVisible(true);
        pageCountPrefix = in.languageText("ShowPageCout_Prefix", language());
        pageCounter->setTextColour(opaque(in.colour("ShowPageCout_TColour")));
        pageCounter->setAlpha(in.real("ShowPageCout_TAlpha"));
        const std::string font = in.text("ShowPageCout_TFont");
        pageCounter->setFontName(font);
        for (MyGUI::TextBox* copy : pageCounterOutline)
            copy->setFontName(font);
        const Ogre::Vector2 offset = in.pair("ShowPageCout_Offset");
        // The offset is measured from (30, 20); with no offset given the counter sits at (30, 20),
        // aligned top-right by default.
        pageCounter->setPosition(truncated(offset.x + 30), truncated(offset.y + 20));
        pageCounter->setTextAlign(KeypadAlign(in.count("ShowPageCout_TAlign"), MyGUI::Align::Right | MyGUI::Align::Top));
    }
    // Runs even when the counter is hidden, so its copies take its hidden state too.
    followPageCounter();

    // readImages is skipped once readPages fails; images read before a failure stay and are
    // destroyed with the scene.
    if (!readPages(config) || !readImages(config)) {
        pages.clear();
        pageCount = 0;
    }
}

bool NovelCutScene::readPages(Ogre::ConfigFile& config)
{
    const SectionReader in(config, sectionName());
    pageCount = in.count("num_Pages");
    // Each limit is checked before the matching resize, so a bad count never sizes a vector.
    if (pageCount > kMaxPages) {
        fail("num_Pages " + std::to_string(pageCount) + " is over " + std::to_string(kMaxPages));
        return false;
    }
    pages.resize(pageCount);
    for (uint32_t p = 0; p < pageCount; ++p) {
        NovelPage& page = pages[p];
        // Page keys are 1-based: the first page reads "Page_1_Timer", "Page_1_BGimg" and so on.
        const std::string key = "Page_" + std::to_string(p + 1);
        page.timer = in.real(key + "_Timer");
        page.backgroundFile = in.text(key + "_BGimg");
        page.needPress = in.flag(key + "_NeedPress");
        page.paragraphCount = in.count(key + "_NumParagafs");
        if (page.paragraphCount > kMaxParagraphs) {
            fail(key + "_NumParagafs " + std::to_string(page.paragraphCount) + " is over " +
                 std::to_string(kMaxParagraphs));
            return false;
        }
        page.paragraphs.resize(page.paragraphCount);
        for (uint32_t k = 0; k < page.paragraphCount; ++k) {
            NovelParagraph& paragraph = page.paragraphs[k];
            const std::string pk = key + "_Paragaf_" + std::to_string(k + 1);
            paragraph.text = in.languageText(pk + "_text", language());
            paragraph.offset = in.pair(pk + "_Offset");
            paragraph.font = in.text(pk + "_TFont");
            paragraph.colour = in.colour(pk + "_TColour");
            paragraph.align = in.count(pk + "_TAlign");
            paragraph.alpha = in.real(pk + "_TAlpha");
            // A missing alpha reads as 0, so an unset paragraph is fully opaque; an alpha of
            // exactly 0 cannot be asked for.
            if (paragraph.alpha == 0.0f)
                paragraph.alpha = 1.0f;
        }
        for (const char* list : {"Show", "Hide"}) {
            // The first letter picks the list: "Show" fills showCount and showImages, "Hide" fills
            // hideCount and hideImages.
            const bool show = list[0] == 'S';
            uint32_t& count = show ? page.showCount : page.hideCount;
            std::vector<uint32_t>& numbers = show ? page.showImages : page.hideImages;
            count = in.count(key + "_Num" + list + "Img");
            if (count > kMaxImages) {
                fail(key + "_Num" + list + "Img " + std::to_string(count) + " is over " + std::to_string(kMaxImages));
                return false;
            }
            numbers.resize(count);
            for (uint32_t j = 0; j < count; ++j)
                numbers[j] = in.count(key + "_" + list + "Img_" + std::to_string(j + 1));
        }
    }
    return true;
}

bool NovelCutScene::readImages(Ogre::ConfigFile& config)
{
    const SectionReader in(config, sectionName());
    const uint32_t count = in.count("Num_Images");
    if (count > kMaxImages) {
        fail("Num_Images " + std::to_string(count) + " is over " + std::to_string(kMaxImages));
        return false;
    }
    const MyGUI::IntSize view = viewSize();
    images.reserve(count);
    for (uint32_t n = 0; n < count; ++n) {
        const std::string key = "Image_" + std::to_string(n + 1);
        images.emplace_back();
        // Kept equal to images.size() at each step, so it still matches when a later check returns
        // early.
        imageCount = static_cast<uint32_t>(images.size());
        NovelImage& image = images.back();
        image.timer = 0.0f;
        image.widget = gui->createWidget<MyGUI::ImageBox>("ImageBox", 10, 10, view.width - 10, view.height - 10,
                                                          MyGUI::Align::Default, "Modal");
        // The picture is set before sizing, as sizeImage reads the widget's texture to fit its
        // proportions.
        showPicture(image.widget, in.text(key + "_File"));
        image.relativeSize = in.flag(key + "_RelativeSize");
        image.relativePos = in.flag(key + "_RelativePos");
        sizeImage(image, in.pair(key + "_Size"));
        image.widget->setAlpha(in.real(key + "_TAlpha"));
        image.anchor = Ogre::Vector2::ZERO;
        image.align = in.count(key + "_TAlign");
        // Needs the fitted size just set, and must come before placeImage, which adds the offset
        // to this anchor.
        computeAnchor(n);
        image.offset = in.pair(key + "_Offset");
        placeImage(image, image.offset);
        image.colour = in.colour(key + "_Colour");
        image.widget->setColour(opaque(image.colour));
        image.widget->setVisible(in.flag(key + "_Show"));

        // Key-frame tracks: alpha, colour, size, offset.
        auto trackLength = [&](const std::string& track, uint32_t& length) {
            length = in.count(key + track + "_NumKeyFs");
            if (length <= kMaxKeyFrames)
                return true;
            fail(key + track + "_NumKeyFs " + std::to_string(length) + " is over " + std::to_string(kMaxKeyFrames));
            return false;
        };
        auto frameKey = [&](const std::string& track, uint32_t k, const char* part) {
            // For Image_1's alpha track, key frame 1 reads "Image_1_TAlpha_KeyF_1_V" for its value
            // and "..._T" for its time.
            return key + track + "_KeyF_" + std::to_string(k + 1) + part;
        };
        uint32_t length = 0;
        if (!trackLength("_TAlpha", length))
            return false;
        for (uint32_t k = 0; k < length; ++k)
            image.alphaTrack.push_back({in.real(frameKey("_TAlpha", k, "_V")), in.real(frameKey("_TAlpha", k, "_T"))});
        if (!trackLength("_Colour", length))
            return false;
        for (uint32_t k = 0; k < length; ++k)
            image.colourTrack.push_back(
                {in.colour(frameKey("_Colour", k, "_V")), in.real(frameKey("_Colour", k, "_T"))});
        if (!trackLength("_Size", length))
            return false;
        for (uint32_t k = 0; k < length; ++k)
            image.sizeTrack.push_back({in.pair(frameKey("_Size", k, "_V")), in.real(frameKey("_Size", k, "_T"))});
        if (!trackLength("_Offset", length))
            return false;
        for (uint32_t k = 0; k < length; ++k)
            image.offsetTrack.push_back(
                {in.pair(frameKey("_Offset", k, "_V")), in.real(frameKey("_Offset", k, "_T"))});
    }
    return true;
}

void NovelCutScene::followPageCounter()
{
    const std::vector<MyGUI::IntPoint> offsets = outlineOffsets(kTextOutlineWidth);
    // Stops at the shorter list, so a mismatch between copies and offsets never reads past either.
    for (size_t i = 0; i < pageCounterOutline.size() && i < offsets.size(); ++i) {
        MyGUI::TextBox* copy = pageCounterOutline[i];
        copy->setCoord(pageCounter->getCoord() + offsets[i]);
        copy->setTextAlign(pageCounter->getTextAlign());
        copy->setAlpha(pageCounter->getAlpha());
        copy->setCaption(pageCounter->getCaption());
        copy->setVisible(pageCounter->getVisible());
    }
}

void NovelCutScene::computeAnchor(uint32_t i)
{
    NovelImage& image = images[i];
    const MyGUI::IntSize view = viewSize();
    const MyGUI::IntSize size = image.widget->getSize();
    // With an 800-wide view and a 200-wide image, midX is 300 and farX 600; an image wider than
    // the view gets negative values.
    const int midX = (view.width - size.width) / 2, farX = view.width - size.width;
    const int midY = (view.height - size.height) / 2, farY = view.height - size.height;
    int x = 0, y = 0;
    // Keypad numbering as in KeypadAlign; 1, 0 and any unknown number keep the top-left corner (0,
    // 0).
    switch (image.align) {
    case 2: x = midX; break;
    case 3: x = farX; break;
    case 4: y = midY; break;
    case 5: x = midX; y = midY; break;
    case 6: x = farX; y = midY; break;
    case 7: y = farY; break;
    case 8: x = midX; y = farY; break;
    case 9: x = farX; y = farY; break;
    default: break;
    }
    image.anchor = Ogre::Vector2(static_cast<float>(x), static_cast<float>(y));
}

// Departure: the size is the picture's box, not its size: the picture fills as much of it as its
// own proportions let it.
void NovelCutScene::sizeImage(NovelImage& image, const Ogre::Vector2& size)
{
    const MyGUI::IntSize view = viewSize();
    // A relative size is a fraction of the view: (0.5, 0.5) on an 800x600 view gives a 400x300
    // box.
    const MyGUI::IntSize box = image.relativeSize
                                   ? MyGUI::IntSize(truncated(view.width * size.x), truncated(view.height * size.y))
                                   : MyGUI::IntSize(truncated(size.x), truncated(size.y));
    image.widget->setSize(fittedSize(box, pictureSize(image.widget->_getTextureName())));
}

void NovelCutScene::placeImage(NovelImage& image, const Ogre::Vector2& offset)
{
    const MyGUI::IntSize view = viewSize();
    // A relative offset is a fraction of the view: anchor x 300 with offset 0.1 on an 800-wide
    // view puts the image at x 380.
    if (image.relativePos)
        image.widget->setPosition(truncated(image.anchor.x + view.width * offset.x),
                                  truncated(image.anchor.y + view.height * offset.y));
    else
        image.widget->setPosition(truncated(image.anchor.x + offset.x), truncated(image.anchor.y + offset.y));
}

void NovelCutScene::showPage()
{
    // Out-of-range pages, including any page when the read failed, show nothing.
    if (currentPage >= pages.size())
        return;
    const NovelPage& page = pages[currentPage];
    const MyGUI::IntSize view = viewSize();
    if (textHolder) {
        gui->destroyWidget(textHolder);
        textHolder = nullptr;
    }
    if (showPageCount) {
        // 1-based for the reader: prefix "Page" on the second of five pages reads "Page 2/5".
        pageCounter->setCaption(toUTFString(pageCountPrefix + " " + std::to_string(currentPage + 1) + "/" +
                                            std::to_string(pageCount)));
        followPageCounter();
    }
    backgroundImage->setAlpha(1.0f);
    createTextHolder();
    // So the text keeps each paragraph's own alpha rather than taking the holder's.
    textHolder->setInheritsAlpha(false);
    coverPicture(backgroundImage, page.backgroundFile);

    const std::vector<MyGUI::IntPoint> outline = outlineOffsets(kTextOutlineWidth);
    for (uint32_t k = 0; k < page.paragraphCount; ++k) {
        const NovelParagraph& paragraph = page.paragraphs[k];
        // Names hold the 0-based page and paragraph; each outline copy adds "o" and its index, so
        // no two widgets share a name.
        const std::string name = "NovelCUTS_p" + std::to_string(currentPage) + "p" + std::to_string(k);
        // Paragraph offsets count from (30, 30), inside a box 30 pixels in from every edge of the
        // view.
        const MyGUI::IntCoord place(truncated(paragraph.offset.x + 30), truncated(paragraph.offset.y + 30),
                                    view.width - 60, view.height - 60);
        auto write = [&](const MyGUI::IntCoord& coord, const std::string& editName, const MyGUI::Colour& colour) {
            auto* edit = textHolder->createWidget<MyGUI::EditBox>("WordWrapEmpty", coord, MyGUI::Align::Default, editName);
            edit->setFontName(paragraph.font);
            edit->setTextColour(colour);
            edit->setInheritsAlpha(false);
            edit->setAlpha(paragraph.alpha);
            edit->setCaption(toUTFString(paragraph.text));
            edit->setTextAlign(KeypadAlign(paragraph.align, MyGUI::Align::Left | MyGUI::Align::Top));
            edit->setNeedMouseFocus(false);
        };
        // The outline's copies first, under the words.
        for (size_t i = 0; i < outline.size(); ++i)
            write(place + outline[i], name + "o" + std::to_string(i), MyGUI::Colour::Black);
        write(place, name, opaque(paragraph.colour));
    }

    // Hiding first, so a page that hides and shows one picture leaves it shown.
    for (uint32_t number : page.hideImages) {
        if (number >= 1 && number <= imageCount) {
            images[number - 1].widget->setVisible(false);
            // Resetting the timer makes a hidden image's tracks start again from their first key
            // frame when a later page shows it.
            images[number - 1].timer = 0.0f;
        }
    }
    for (uint32_t number : page.showImages)
        if (number >= 1 && number <= imageCount)
            images[number - 1].widget->setVisible(true);
}

void NovelCutScene::play()
{
    // A new scene goes through restart, which loads and shows the first page; later calls only
    // resume and redraw the current page.
    if (state == CUTSCENE_CREATED) {
        restart();
        return;
    }
    state = CUTSCENE_PLAYING;
    if (loaded)
        showPage();
}

void NovelCutScene::restart()
{
    loadFile();
    // Back to the first page with a fresh timer, so a restart is like a first play.
    pageTimer = 0.0f;
    currentPage = 0;
    if (loaded)
        showPage();
    state = CUTSCENE_PLAYING;
}

void NovelCutScene::stop()
{
    // The sequence player moves to its next entry when it sees this state.
    state = CUTSCENE_FINISHED;
}

void NovelCutScene::animateImage(NovelImage& image)
{
    if (!image.alphaTrack.empty())
        image.widget->setAlpha(sampleTrack(image.alphaTrack, image.timer));
    if (!image.colourTrack.empty()) {
        image.colour = sampleTrack(image.colourTrack, image.timer);
        image.widget->setColour(opaque(image.colour));
    }
    if (!image.sizeTrack.empty()) {
        sizeImage(image, sampleTrack(image.sizeTrack, image.timer));
        // The anchor depends on the widget's size, so it is recomputed; the index comes from the
        // image's place in images, which it must belong to.
        computeAnchor(static_cast<uint32_t>(&image - images.data()));
    }
    if (!image.offsetTrack.empty())
        placeImage(image, sampleTrack(image.offsetTrack, image.timer));
    else if (!image.sizeTrack.empty())
        placeImage(image, image.offset);
}

void NovelCutScene::update(float dt, OIS::Keyboard* keyboard, OIS::JoyStick* joystick, OIS::Mouse* mouse)
{
    // A failed read ends the scene on its next update, whatever its state.
    if (failed) {
        firstFrame = false;
        state = CUTSCENE_FINISHED;
        return;
    }
    if (!loaded)
        return;
    firstFrame = false;
    // Polled on every loaded frame, before the state check, even when the scene is not playing.
    const bool pressed = confirmPressed(keyboard, joystick, mouse, false);
    if (state != CUTSCENE_PLAYING)
        return;
    if (pages.empty()) {
        stop();
        return;
    }

    for (NovelImage& image : images) {
        // Only visible images advance their timers, so a hidden image's animation stays where it
        // stopped.
        if (!image.widget->getVisible())
            continue;
        image.timer += dt;
        animateImage(image);
    }

    // The input was up when the last frame looked, so a press came after that look: the page must
    // already have stood for the guard then, however long this frame took.
    const bool settled = pageTimer >= kPressGuard;
    pageTimer += dt;
    const NovelPage& page = pages[currentPage];
    // A timed page turns by itself, and at a press too: a reader who has read it need not wait.
    const bool timed = page.timer > 0.0f && !page.needPress;
    if ((timed && pageTimer >= page.timer) || (pressed && settled)) {
        // The last page stops the scene instead of turning.
        if (currentPage + 1 >= pageCount) {
            stop();
            return;
        }
        ++currentPage;
        pageTimer = 0.0f;
        showPage();
    }
}
