// The story's pictures and words against what they tell: the dawn's beacon shows above the dialog
// box and beside the speakers, each report page shows a picture of its own, a character drawn hurt
// stays so through the scene, a speaker leaving at a scene's end is seen to go, every speaker who
// walks off is seen walking, clear of the other speakers' faces, and the night rally's intro names
// the turns its lights make (run under Xvfb).
#include "CutsceneTestSupport.h"
#include "DialogTestRig.h"
#include "PictureOpacity.h"

#include "core/BinaryIO.h"
#include "core/PlayerProfile.h"

#include <MyGUI.h>
#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace story_shows_what_it_says {

using cutscenetest::shippedSequences;
using dialogtest::DialogRig;
using testsupport::Rgb;
using testsupport::Screenshot;

namespace {

// The sequence as the game reads it: the cache the data builder made.
void readShipped(const std::string& name, CutsceneSequence& sequence)
{
    testsupport::ScopedWorkDir cwd(testsupport::gameTreeDir() + "/Bin/Game");
    PlayerProfile profile("", nullptr);  // no name: reads the tables, touches no profile file
    ASSERT_TRUE(profile.tablesLoaded());
    BinaryReader in;
    ASSERT_TRUE(in.open(testsupport::gameTreeDir() + "/Data/System/" + name + ".ZVN")) << name;
    ASSERT_TRUE(sequence.readSequenceCache(in, name, profile.getLanguageCount(), nullptr)) << name;
}

// An .ini source read plainly: section -> key -> value, quotes taken off.
using IniFile = std::map<std::string, std::map<std::string, std::string>>;

IniFile readIni(const std::string& path)
{
    IniFile ini;
    std::istringstream in(testsupport::readTextFile(path));
    std::string row, section;
    auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \t\r"));
        s.erase(s.find_last_not_of(" \t\r") + 1);
        if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
            s = s.substr(1, s.size() - 2);
        return s;
    };
    while (std::getline(in, row)) {
        row = trim(row);
        if (row.empty() || row[0] == '#' || row[0] == ';')
            continue;
        if (row[0] == '[') {
            section = row.substr(1, row.find(']') - 1);
            continue;
        }
        const size_t eq = row.find('=');
        if (eq != std::string::npos)
            ini[section][trim(row.substr(0, eq))] = trim(row.substr(eq + 1));
    }
    return ini;
}

// The beacon's ring as the dawn picture draws it: pale cyan to white, bluer than the sun and the
// sky around it.
bool ringColour(const Rgb& p) { return p.b >= 235 && p.g >= 228 && p.r >= 170; }

// Every dialog scene of the shipped sequences as the game reads them, each handed to `play` with a
// player of it started and where it is ("<sequence> scene <n>").
void playEveryShippedDialogScene(
    DialogRig& rig,
    const std::function<void(const std::string& where, const DialogCutSceneParams&, DialogCutScene&)>& play)
{
    for (const std::string& name : shippedSequences()) {
        CutsceneSequence sequence;
        ASSERT_NO_FATAL_FAILURE(readShipped(name, sequence));
        for (uint32_t index = 0; index < sequence.entries.size(); ++index) {
            if (sequence.entries[index].type != cutscene_types::Dialog)
                continue;
            std::unique_ptr<DialogCutScene> player = rig.makePlayer(sequence, index);
            player->loadFile();
            player->play();
            play(name + " scene " + std::to_string(index + 1), *sequence.entries[index].dialog(), *player);
        }
    }
}

}  // namespace

// "Dawn. The beacon is still burning.": through the ending's first three lines, the ring lies
// wholly above the dialog box and every pixel of it shows past the three speakers standing on it,
// from the smallest window to a wide one, in every shape from 5:4 to 16:9.
TEST(StoryShowsWhatItSays, TheDawnBeaconShowsAboveTheBoxAndBesideTheSpeakers)
{
    CutsceneSequence sequence;
    ASSERT_NO_FATAL_FAILURE(readShipped("Cs_LastLight_Out", sequence));
    ASSERT_FALSE(sequence.entries.empty());
    ASSERT_EQ(sequence.entries[0].dialog()->BackGroundImg, "st_bg_dawn.jpg");
    for (const auto& [width, height] :
         {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1280, 1024}, std::pair{1280, 720},
          std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        DialogRig rig(width, height);
        std::unique_ptr<DialogCutScene> player = rig.makePlayer(sequence, 0);
        player->loadFile();
        player->play();
        for (int line = 1; line <= 3; ++line) {
            SCOPED_TRACE("line " + std::to_string(line));
            for (int f = 0; f < 5000 && player->typing; ++f)
                rig.step(*player);
            for (int f = 0; f < 90; ++f)  // the box and the speakers come in
                rig.frame(*player);
            ASSERT_EQ(player->state, CUTSCENE_PLAYING);
            const Screenshot shown = rig.engine.screenshot();
            // The picture alone.
            std::vector<bool> visible;
            for (const ActorView& actor : player->actors) {
                visible.push_back(actor.image->getVisible());
                actor.image->setVisible(false);
            }
            player->dialogBox->setVisible(false);
            rig.engine.render();
            const Screenshot picture = rig.engine.screenshot();
            player->dialogBox->setVisible(true);
            for (size_t a = 0; a < visible.size(); ++a)
                player->actors[a].image->setVisible(visible[a]);

            const int boxTop = player->dialogBox->getAbsoluteTop();
            int ring = 0, underTheBox = 0, showing = 0, lowest = -1;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (ringColour(picture.at(x, y))) {
                        ++ring;
                        underTheBox += y >= boxTop;
                        showing += ringColour(shown.at(x, y));
                        lowest = y;
                    }
            std::cout << "[ MEASURED ] " << width << "x" << height << " line " << line << ": " << ring
                      << " ring px down to row " << lowest << ", the box from row " << boxTop << "; " << showing
                      << " of them showing\n";
            if (ring == 0 || underTheBox > 0 || showing < ring) {
                playertest::CutsceneEngine::keep(shown, "dawn_beacon_" + std::to_string(width));
                playertest::CutsceneEngine::keep(picture, "dawn_beacon_" + std::to_string(width) + "_picture");
            }
            EXPECT_GE(ring, 200) << "the ring is drawn";
            EXPECT_EQ(underTheBox, 0) << "ring pixels at or below the box's top, row " << boxTop;
            EXPECT_EQ(showing, ring) << "of " << ring << " ring pixels, the speakers leave these showing";
            rig.tap(*player);
        }
    }
}

// A report page shows a picture of what it tells, made for it: not the picture of another page,
// and not a pattern of a few colours that stands in for a picture.
TEST(StoryShowsWhatItSays, EveryReportPageShowsAPictureOfItsOwn)
{
    playertest::CutsceneEngine engine;  // loads the shipped pictures
    int pages = 0;
    for (const std::string& name : shippedSequences()) {
        const IniFile ini = readIni(testsupport::repoDataDir() + "/game/Data/Cutscene/" + name + ".ini");
        std::set<std::string> shown;
        for (const auto& [section, keys] : ini) {
            const auto type = keys.find("CutScene_Type");
            if (type == keys.end() || type->second != "2")
                continue;
            const int count = std::stoi(keys.at("num_Pages"));
            for (int page = 1; page <= count; ++page) {
                const std::string where = name + " " + section + " page " + std::to_string(page);
                SCOPED_TRACE(where);
                const auto file = keys.find("Page_" + std::to_string(page) + "_BGimg");
                ASSERT_NE(file, keys.end());
                EXPECT_TRUE(shown.insert(file->second).second) << file->second << " is another page's picture";
                Ogre::Image image;
                ASSERT_NO_THROW(image.load(file->second, Ogre::RGN_DEFAULT)) << file->second;
                // Colours told apart at 32 levels a channel: a rendered or drawn scene has hundreds,
                // bars or a gradient a few dozen.
                std::set<int> colours;
                for (uint32_t y = 0; y < image.getHeight(); ++y)
                    for (uint32_t x = 0; x < image.getWidth(); ++x) {
                        const Ogre::ColourValue c = image.getColourAt(x, y, 0);
                        auto level = [](float v) { return std::clamp(static_cast<int>(v * 255.0f) >> 3, 0, 31); };
                        colours.insert(level(c.r) << 10 | level(c.g) << 5 | level(c.b));
                    }
                EXPECT_GE(colours.size(), 150u) << file->second << " is a pattern, not a picture";
                ++pages;
            }
        }
    }
    EXPECT_GE(pages, 3) << "the field report's pages were read";
}

// A character drawn hurt (a pose whose picture is a "hurt" one: the Pilot's bandage) is drawn hurt
// for the rest of the scene, whatever the lines after make of the face.
TEST(StoryShowsWhatItSays, ACharacterDrawnHurtStaysHurtThroughTheScene)
{
    DialogRig rig;
    int hurtSeen = 0;
    playEveryShippedDialogScene(rig, [&](const std::string& where, const DialogCutSceneParams& scene,
                                         DialogCutScene& player) {
        std::vector<bool> hurt(scene.characters.size(), false);
        for (size_t click = 0; click <= scene.actions.size() && player.state == CUTSCENE_PLAYING; ++click) {
            for (int f = 0; f < 5000 && player.typing; ++f)
                rig.step(player);
            for (size_t c = 0; c < scene.characters.size(); ++c) {
                const uint32_t pose = player.actors[c].pose;
                if (pose == 0)
                    continue;
                const std::string& picture = scene.characters[c].poses[pose - 1].Img;
                const bool nowHurt = picture.find("hurt") != std::string::npos;
                if (hurt[c] && !nowHurt)
                    ADD_FAILURE() << where << ": " << scene.characters[c].CharName
                                  << " drawn as " << picture << " at step " << player.actionIndex + 1
                                  << ", hurt before";
                hurtSeen += nowHurt && !hurt[c];
                hurt[c] = nowHurt;  // one failure for each time the bandage goes
            }
            rig.tap(player);
        }
    });
    EXPECT_GE(hurtSeen, 1) << "the Meltdown's Pilot is drawn hurt";
}

// A speaker who leaves is seen to leave: where a scene's last line ends in speakers leaving, each
// of them is still drawn whole on the frame after the click that ends it, and before the scene is
// over it is seen on its way out, walked off by a quarter of its width or faded by half, still drawn.
TEST(StoryShowsWhatItSays, ASpeakerLeavingAtTheEndIsSeenToLeave)
{
    DialogRig rig;
    int leaving = 0;
    playEveryShippedDialogScene(rig, [&](const std::string& where, const DialogCutSceneParams& scene,
                                         DialogCutScene& player) {
        // The leaves after the last line.
        size_t last = scene.actions.size();
        while (last > 0 && scene.actions[last - 1]->type == DialogActionType::LeaveActor)
            --last;
        std::vector<uint32_t> leavers;
        for (size_t a = last; a < scene.actions.size(); ++a)
            leavers.push_back(static_cast<const DialogAction_LeaveAParam&>(*scene.actions[a]).ActorIndx);
        if (leavers.empty() || last == 0 || scene.actions[last - 1]->type != DialogActionType::Phrase)
            return;
        SCOPED_TRACE(where);
        for (int click = 0; click < 100 && player.actionIndex + 1 < last; ++click) {
            for (int f = 0; f < 5000 && player.typing; ++f)
                rig.step(player);
            rig.tap(player);
        }
        ASSERT_EQ(player.actionIndex + 1, last) << "the last line shows";
        for (int f = 0; f < 5000 && player.typing; ++f)
            rig.step(player);
        for (int f = 0; f < 60; ++f)  // everyone has come and stands still
            rig.frame(player);
        std::vector<MyGUI::IntCoord> from;
        for (uint32_t c : leavers) {
            const MyGUI::ImageBox* image = player.actors.at(c).image;
            ASSERT_TRUE(image->getVisible()) << scene.characters.at(c).CharName << " stands there";
            from.push_back(image->getCoord());
        }
        rig.tap(player);  // the click that ends the last line: one frame down, one up
        std::vector<bool> seenLeaving(leavers.size(), false);
        for (size_t i = 0; i < leavers.size(); ++i) {
            const MyGUI::ImageBox* image = player.actors[leavers[i]].image;
            EXPECT_TRUE(image->getVisible() && image->getAlpha() > 0.8f)
                << scene.characters[leavers[i]].CharName << " vanished at once";
        }
        for (int f = 0; f < 600 && player.state == CUTSCENE_PLAYING; ++f) {
            for (size_t i = 0; i < leavers.size(); ++i) {
                const MyGUI::ImageBox* image = player.actors[leavers[i]].image;
                const bool walked = std::abs(image->getLeft() - from[i].left) >= from[i].width / 4 ||
                                    std::abs(image->getTop() - from[i].top) >= from[i].height / 4;
                const bool faded = image->getAlpha() <= 0.5f;
                if (image->getVisible() && image->getAlpha() > 0.0f && (walked || faded))
                    seenLeaving[i] = true;
            }
            rig.frame(player);
        }
        EXPECT_EQ(player.state, CUTSCENE_FINISHED);
        for (size_t i = 0; i < leavers.size(); ++i) {
            EXPECT_TRUE(seenLeaving[i]) << scene.characters[leavers[i]].CharName << " is never seen leaving";
            ++leaving;
        }
    });
    EXPECT_GE(leaving, 4) << "the foundry's two and the dawn's two";
}

namespace {

// The head every speaker's cut-out draws (face, ears and cap or helmet), in the 256 x 384 picture.
constexpr int kCutOutWidth = 256, kCutOutHeight = 384;
const MyGUI::IntRect kHead(70, 84, 186, 224);

// The head of the speaker `image` draws, in the window, right and bottom outside it.
MyGUI::IntRect headOf(const MyGUI::Widget* image)
{
    const MyGUI::IntCoord at = image->getAbsoluteCoord();
    return MyGUI::IntRect(at.left + kHead.left * at.width / kCutOutWidth,
                          at.top + kHead.top * at.height / kCutOutHeight,
                          at.left + kHead.right * at.width / kCutOutWidth,
                          at.top + kHead.bottom * at.height / kCutOutHeight);
}

bool shows(const MyGUI::Widget* image) { return image->getVisible() && image->getAlpha() > 0.0f; }

// One speaker walking off, frame by frame from the click that sent it.
struct WalkOff {
    uint32_t action = 0;  // 1-based, as the scene file numbers it
    uint32_t actor = 0;
    MyGUI::IntCoord from;
    int firstMove = -1;  // the frame it first stood elsewhere
    int gone = -1;       // the first frame none of it showed in the window, or the scene was over
    bool walkedInSight = false;
    int faceCovered = 0;  // the most head pixels of another speaker it drew over on one frame
    std::string coveredWho;
};

constexpr float kWalkFrame = 1.0f / 60.0f;
// The least time a walk off is seen for, from its first step until the speaker is out of the
// window: below it a speaker vanishes to the eye.
constexpr float kLeastWalkSeen = 0.3f;

}  // namespace

// Every speaker who walks off is seen on the way: from the frame the walk first moves it until
// none of it shows in the window (or the scene is over), at least 0.3 s pass, at the smallest window
// and at a wide one; and no speaker on its way off is drawn over another speaker's head.
TEST(StoryShowsWhatItSays, EveryWalkOffIsSeenAndCrossesNoFace)
{
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        DialogRig rig(width, height);
        cutscenetest::PictureOpacity opacity;
        int walks = 0;
        playEveryShippedDialogScene(rig, [&](const std::string& where, const DialogCutSceneParams& scene,
                                             DialogCutScene& player) {
            const uint32_t count = static_cast<uint32_t>(scene.actions.size());
            for (int click = 0; click < 100 && player.state == CUTSCENE_PLAYING && player.actionIndex < count;
                 ++click) {
                for (int f = 0; f < 5000 && player.typing; ++f)
                    rig.step(player);
                for (int f = 0; f < 120; ++f)  // whoever walks on has arrived
                    rig.step(player);
                const uint32_t before = player.actionIndex;
                std::vector<MyGUI::IntCoord> standing;
                for (const ActorView& view : player.actors)
                    standing.push_back(view.image->getAbsoluteCoord());
                rig.engine.keyboard.press(OIS::KC_RETURN);
                rig.step(player);  // frame 0: the click's
                rig.engine.keyboard.release(OIS::KC_RETURN);
                std::vector<WalkOff> walking;
                for (uint32_t a = before + 1; a <= std::min(player.actionIndex, count - 1); ++a)
                    if (scene.actions[a]->type == DialogActionType::LeaveActor) {
                        const auto& leave = static_cast<const DialogAction_LeaveAParam&>(*scene.actions[a]);
                        if (leave.MoveOut) {
                            WalkOff walk;
                            walk.action = a + 1;
                            walk.actor = leave.ActorIndx;
                            walk.from = standing.at(leave.ActorIndx);
                            walking.push_back(walk);
                        }
                    }
                for (int frame = 0; frame < 600; ++frame) {
                    bool anyLeft = false;
                    for (WalkOff& walk : walking) {
                        if (walk.gone >= 0)
                            continue;
                        const MyGUI::ImageBox* image = player.actors[walk.actor].image;
                        const MyGUI::IntCoord at = image->getAbsoluteCoord();
                        const MyGUI::IntRect body = opacity.opaqueBounds(image);
                        const bool inWindow = body.right > 0 && body.left < width && body.bottom > 0 &&
                                              body.top < height;
                        if (player.state != CUTSCENE_PLAYING || !shows(image) || !inWindow) {
                            walk.gone = frame;
                            continue;
                        }
                        anyLeft = true;
                        if (at.left == walk.from.left && at.top == walk.from.top)
                            continue;
                        if (walk.firstMove < 0)
                            walk.firstMove = frame;
                        walk.walkedInSight = walk.walkedInSight ||
                                             std::abs(at.left - walk.from.left) >= at.width / 4 ||
                                             std::abs(at.top - walk.from.top) >= at.height / 4;
                        for (uint32_t other = 0; other < player.actors.size(); ++other) {
                            const MyGUI::ImageBox* them = player.actors[other].image;
                            if (other == walk.actor || !shows(them))
                                continue;
                            const MyGUI::IntRect head = headOf(them);
                            const int left = std::max({head.left, body.left, 0});
                            const int right = std::min({head.right, body.right, width});
                            const int top = std::max({head.top, body.top, 0});
                            const int bottom = std::min({head.bottom, body.bottom, height});
                            int covered = 0;
                            for (int y = top; y < bottom; ++y)
                                for (int x = left; x < right; ++x)
                                    covered += opacity.at(image, x, y) ? 1 : 0;
                            if (covered > walk.faceCovered) {
                                walk.faceCovered = covered;
                                walk.coveredWho = scene.characters.at(other).CharName;
                            }
                        }
                    }
                    if (!anyLeft)
                        break;
                    rig.step(player, kWalkFrame);
                }
                for (const WalkOff& walk : walking) {
                    const std::string who = where + ": " + scene.characters.at(walk.actor).CharName + " (action " +
                                            std::to_string(walk.action) + ")";
                    ++walks;
                    if (walk.gone < 0) {
                        ADD_FAILURE() << who << " never left the window";
                        continue;
                    }
                    // Gone before it was seen elsewhere: it left in one frame.
                    const float seen = walk.firstMove < 0 ? 0.0f : (walk.gone - walk.firstMove) * kWalkFrame;
                    std::cout << "[ MEASURED ] " << size << " " << who << ": seen walking " << seen << " s\n";
                    EXPECT_GE(seen, kLeastWalkSeen) << who << " vanished to the eye";
                    EXPECT_TRUE(walk.walkedInSight) << who << " went before it was seen to walk";
                    EXPECT_EQ(walk.faceCovered, 0) << who << " walked over " << walk.coveredWho << "'s face";
                }
            }
        });
        EXPECT_GE(walks, 6) << "the pilot's in Hold the Line, the foundry's three and the dawn's two";
    }
}

namespace {

// The eight points of the compass, from north clockwise, in each language.
const char* const kCompass[2][8] = {
    {"north", "north-east", "east", "south-east", "south", "south-west", "west", "north-west"},
    {"norte", "noreste", "este", "sureste", "sur", "suroeste", "oeste", "noroeste"},
};

// A text's words, lower case; a hyphen joins ("north-east").
std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char ch : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '-') {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The compass points a line names, in order: in English every one; in Spanish those after "al"
// ("al este"), as "este" alone is also "this".
std::vector<std::string> directionsNamed(const std::string& text, int language)
{
    const std::vector<std::string> words = wordsOf(text);
    std::vector<std::string> named;
    for (size_t i = 0; i < words.size(); ++i)
        for (const char* point : kCompass[language])
            if (words[i] == point && (language == 0 || (i > 0 && words[i - 1] == "al")))
                named.push_back(point);
    return named;
}

}  // namespace

// A challenge whose map lays a line of lights to follow: its intro, where it names a way, names the
// turns the lights make, in order, in both languages, and never calls the way straight when it turns.
TEST(StoryShowsWhatItSays, AnIntroNamesTheTurnsOfTheLightsItsChallengeFollows)
{
    const std::string data = testsupport::repoDataDir();
    const IniFile campaign = readIni(data + "/tables/GCampA.ini");
    int introsChecked = 0;
    for (const auto& [section, keys] : campaign) {
        const auto intro = keys.find("IntroCutscene");
        const auto play = keys.find("Name");
        if (intro == keys.end() || intro->second.empty() || play == keys.end())
            continue;
        const IniFile rules = readIni(data + "/game/Data/GamePlay/" + play->second + ".ini");
        const std::string scene = rules.count("SETINGS") ? rules.at("SETINGS").at("Scene") : "";
        if (scene.empty() || !std::filesystem::exists(data + "/game/Data/Scenes/" + scene + "/map.ini"))
            continue;
        // The lights in their order, WayLight1, WayLight2, ...
        std::map<int, Ogre::Vector3> lights;
        for (const auto& [node, nodeKeys] : readIni(data + "/game/Data/Scenes/" + scene + "/map.ini")) {
            const auto nodeName = nodeKeys.find("sn_name");
            if (nodeName != nodeKeys.end() && nodeName->second.rfind("WayLight", 0) == 0)
                lights[std::stoi(nodeName->second.substr(8))] =
                    Ogre::StringConverter::parseVector3(nodeKeys.at("sn_Pos"));
        }
        if (lights.size() < 2)
            continue;
        SCOPED_TRACE(section + " " + play->second + ", intro " + intro->second);
        // The legs of the line: the point of the compass (north is -z, east +x) each light lies
        // in from the one before, a run of the same point one leg.
        std::vector<int> legs;
        for (auto at = std::next(lights.begin()); at != lights.end(); ++at) {
            const Ogre::Vector3 step = at->second - std::prev(at)->second;
            const float degrees = Ogre::Math::ATan2(step.x, -step.z).valueDegrees();
            const int point = (static_cast<int>(std::lround(degrees / 45.0f)) + 8) % 8;
            if (legs.empty() || legs.back() != point)
                legs.push_back(point);
        }
        const IniFile sequence = readIni(data + "/game/Data/Cutscene/" + intro->second + ".ini");
        for (int language = 0; language < 2; ++language) {
            std::vector<std::string> expected;
            for (int point : legs)
                expected.push_back(kCompass[language][point]);
            int linesNamingTheWay = 0;
            for (const auto& [part, partKeys] : sequence)
                for (const auto& [key, text] : partKeys) {
                    const std::string tail = "_PhraseText_" + std::to_string(language + 1);
                    if (key.size() < tail.size() || key.compare(key.size() - tail.size(), tail.size(), tail) != 0)
                        continue;
                    if (legs.size() > 1) {
                        for (const std::string& word : wordsOf(text))
                            EXPECT_TRUE(word != "straight" && word != "recta" && word != "recto")
                                << key << ": " << text;
                    }
                    const std::vector<std::string> named = directionsNamed(text, language);
                    if (named.empty())
                        continue;
                    EXPECT_EQ(named, expected) << key << ": " << text;
                    ++linesNamingTheWay;
                }
            EXPECT_GE(linesNamingTheWay, 1) << "language " << language << ": no line names the way";
        }
        ++introsChecked;
    }
    EXPECT_GE(introsChecked, 1) << "the night rally's intro was checked";
}

}  // namespace story_shows_what_it_says
