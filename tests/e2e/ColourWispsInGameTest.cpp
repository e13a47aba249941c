// The colour modes' wisps as the play camera shows them, at 800 x 600 in real plays with a sight
// player at the controls: in every play that fields them (Colour Furnace and Colour Combo, each on
// its own map) the red, green and blue wisps each show the hue of the chain ball its kill lights,
// and each is far from the others and from the plain wisp's magenta as a play on the same map
// shows it, by day and with every light of the scene down (their bodies glow on their own, so they
// keep their colour where the light is poor).
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/GameSession.h"
#include "core/PlayerProfile.h"
#include "definitions/OvniParams.h"
#include "play/GS_PlayOnly.h"
#include "play/GameRulesManager.h"
#include "headless/MapPlays.h"
#include "support/BeginnerTry.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "support/ScreenColour.h"
#include "support/SightPlayer.h"
#include "support/TestSupport.h"
#include "world/collision/CollisionRays.h"
#include "world/objects/GameObjectManager.h"
#include "world/objects/GroundVehicle.h"
#include "world/objects/Ovni.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace colour_wisps_in_game {

using testsupport::GameHarness;
using testsupport::ScreenColour;

namespace {

constexpr float kDt = 1.0f / 15.0f;
// A wisp is measured once it has flown a second (its warp-in is over) and spans this many pixels.
constexpr int kFramesSettled = 15;
constexpr float kMinSpan = 18.0f;
constexpr int kSamples = 6;    // measurements of each kind
constexpr int kSampleGap = 5;  // frames at least between two of one kind
// The title menu's items are the modes in the mode table's order: Colour Combo is the fifth.
constexpr uint32_t kColourComboMode = 4;
// The radius of the disc round the body's middle whose pixels are read, in parts of its box's side.
constexpr float kDiscShare = 0.25f;
// The game's seed of every play, and of a play begun again for the kinds still short of samples
// (the seed plus the go): every run watches the same plays.
constexpr uint32_t kPlaySeed = 1;

struct Measured {
    std::vector<double> hues;  // one per frame a wisp of the kind was measured in
    // The middle one round the wheel (the least hue distance to all the others): a frame in which
    // a tree or a roof stood in front of the wisp does not move it.
    double hue() const
    {
        double best = 0.0, least = 1e9;
        for (double a : hues) {
            double sum = 0.0;
            for (double b : hues)
                sum += testsupport::hueDistance(a, b);
            if (sum < least) {
                least = sum;
                best = a;
            }
        }
        return best;
    }
    // How many measurements lie more than 30 degrees from it.
    int outliers() const
    {
        return static_cast<int>(std::count_if(hues.begin(), hues.end(),
                                              [this](double h) { return testsupport::hueDistance(h, hue()) > 30.0; }));
    }
};

// Draws the window without the effects (glows, flashes, fire, smoke): the bodies' own colours.
// What it hid shows again once the picture is drawn.
class BodiesOnly : public Ogre::RenderTargetListener {
public:
    explicit BodiesOnly(Ogre::SceneManager* scene) : scene_(scene) {}
    void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override
    {
        hidden_.clear();
        for (const char* type : {"ParticleSystem", "BillboardSet", "BillboardChain", "RibbonTrail"})
            for (const auto& [name, object] : scene_->getMovableObjects(type))
                if (object->getVisible()) {
                    object->setVisible(false);
                    hidden_.push_back(object);
                }
    }
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override
    {
        for (Ogre::MovableObject* o : hidden_)
            o->setVisible(true);
        hidden_.clear();
    }

private:
    Ogre::SceneManager* scene_;
    std::vector<Ogre::MovableObject*> hidden_;
};

// Whether any entity drawn stands between the camera and the disc of the wisp's body whose pixels
// are measured (its radius `discPixels` in a window `height` pixels high): a tree's crown, a roof
// or another object. The pixels would be its own: a blue wisp behind a crown read the leaves' hue,
// 111 degrees, near the green wisps'. The wisp's own entities are no cover.
bool coveredFromCamera(Ogre::SceneManager* scene, Ogre::Camera* camera, const Ovni* ovni, float discPixels,
                       int height)
{
    const Ogre::Vector3 eye = camera->getDerivedPosition();
    const Ogre::Vector3 centre = ovni->getBodyNode()->_getDerivedPosition();
    const float depth = (centre - eye).dotProduct(camera->getDerivedDirection());
    const float radius = discPixels * 2.0f * depth * Ogre::Math::Tan(camera->getFOVy() * 0.5f) / height;
    const Ogre::Vector3 right = camera->getDerivedRight() * radius, up = camera->getDerivedUp() * radius;
    const Ogre::Vector3 disc[] = {centre, centre + right, centre - right, centre + up, centre - up};
    const auto ownEntity = [&](const Ogre::Entity* e) {
        for (const Ogre::Node* n = e->getParentNode(); n; n = n->getParent())
            if (n == ovni->getMainNode())
                return true;
        return false;
    };
    for (const auto& [name, object] : scene->getMovableObjects("Entity")) {
        auto* entity = static_cast<Ogre::Entity*>(object);
        if (!entity->isVisible() || !entity->isInScene() || ownEntity(entity))
            continue;
        const Ogre::AxisAlignedBox box = entity->getWorldBoundingBox(true);
        for (const Ogre::Vector3& point : disc) {
            const float distance = eye.distance(point);
            const Ogre::Ray ray(eye, (point - eye) / distance);
            const std::pair<bool, Ogre::Real> inBox = ray.intersects(box);
            if (!inBox.first || inBox.second >= distance)
                continue;
            Ogre::Vector3 hit;
            float closest = -1.0f;
            if (raycastToMesh(entity, ray, hit, closest) && closest < distance)
                return true;
        }
    }
    return false;
}

struct Box {
    Ogre::Vector2 min, max;
    bool overlaps(const Box& o) const
    {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

// Runs the play with a sight player at the controls (its kills make room for new saucers, its
// driving brings them into view), drawn without the HUD and the effects, and measures each wisp of
// the named kinds that shows whole in the window, big enough, settled, clear of every other
// object's box and with nothing drawn before the middle of its body: the mean hue of the saturated
// pixels round its body's centre. Until each kind has kSamples or `maxFrames` ran. The player
// reads the world, not the pixels, so a frame is drawn only when the one before showed a wisp to
// measure (one that still does after a fifteenth of a second is measured on it): the other frames'
// pictures would be read by nobody.
std::map<std::string, Measured> watchWisps(GameHarness& game, GS_PlayOnly* play, const std::vector<std::string>& kinds,
                                           int maxFrames, const std::string& shotName)
{
    std::map<std::string, Measured> seen;
    // When each object was first seen, and its hit points then.
    std::map<const GameObject*, std::pair<int, float>> firstSeen;
    const auto done = [&] {
        for (const std::string& k : kinds)
            if (seen[k].hues.size() < static_cast<size_t>(kSamples))
                return false;
        return true;
    };
    Ogre::Camera* camera = game.window()->getViewport(0)->getCamera();
    const int w = static_cast<int>(game.window()->getWidth()), h = static_cast<int>(game.window()->getHeight());
    std::map<std::string, bool> shotKept;
    // The camera's picture alone: the HUD's texts and bars are no part of a saucer's colour.
    Ogre::Viewport* viewport = game.window()->getViewport(0);
    viewport->setOverlaysEnabled(false);
    BodiesOnly bodiesOnly(game.sceneManager());
    game.window()->addListener(&bodiesOnly);
    std::map<std::string, int> lastSample;  // frames apart, so the samples are of different moments
    // The wisps that a picture of the world as it stands at `frame` would be measured on, each
    // with its box.
    struct Candidate {
        const Ovni* ovni;
        std::string kind;
        Box box;
    };
    const auto measurable = [&](int frame) {
        // The boxes of everything on screen: a wisp's pixels are taken only where nothing else is.
        std::vector<std::pair<const GameObject*, Box>> boxes;
        for (const GameObjectManager::Slot& slot : play->objects->slots()) {
            const GameObject* o = slot.free ? nullptr : slot.object;
            Box b;
            if (o && o->getEntity() &&
                testsupport::screenRect(camera, o->getEntity()->getWorldBoundingBox(true), w, h, b.min, b.max))
                boxes.emplace_back(o, b);
        }
        std::vector<Candidate> found;
        for (const auto& [o, box] : boxes) {
            const auto* ovni = dynamic_cast<const Ovni*>(o);
            // Not a wisp that was hit: the flash and fire of the hits are no part of its colour.
            if (!ovni || !ovni->getOvniParams() || !firstSeen.count(o) || frame - firstSeen[o].first < kFramesSettled ||
                ovni->getHP() < firstSeen[o].second)
                continue;
            const std::string kind = ovni->getOvniParams()->getName();
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end() ||
                seen[kind].hues.size() >= static_cast<size_t>(kSamples) ||
                (lastSample.count(kind) && frame - lastSample[kind] < kSampleGap))
                continue;
            const Ogre::Vector2 size = box.max - box.min;
            if (box.min.x < 0 || box.min.y < 0 || box.max.x >= w || box.max.y >= h ||
                std::min(size.x, size.y) < kMinSpan)
                continue;
            bool clear = true;
            for (const auto& [other, otherBox] : boxes)
                clear = clear && (other == o || !box.overlaps(otherBox));
            const float disc = kDiscShare * std::min(size.x, size.y);
            if (clear && !coveredFromCamera(game.sceneManager(), camera, ovni, disc, h))
                found.push_back({ovni, kind, box});
        }
        return found;
    };
    testsupport::SightPlayer player(game, play, kDt, 12.0f, 20.0f);
    bool draw = false;
    for (int frame = 0; frame < maxFrames && !done() && play->playData->playPhase == PLAYPHASE_PLAYING; ++frame) {
        player.decide();
        game.setDrawEvery(draw ? 1 : maxFrames + 1);
        if (!game.frame())
            break;
        for (const GameObjectManager::Slot& slot : play->objects->slots())
            if (!slot.free && slot.object && !firstSeen.count(slot.object))
                firstSeen[slot.object] = {frame, slot.object->getHP()};
        const std::vector<Candidate> now = game.lastFrameDrawn() ? measurable(frame) : std::vector<Candidate>{};
        const testsupport::Screenshot shot = now.empty() ? testsupport::Screenshot(0, 0, {}) : game.screenshot();
        for (const Candidate& m : now) {
            // One sample of a kind a frame: the second wisp of a kind waits for the gap.
            if (lastSample.count(m.kind) && frame - lastSample[m.kind] < kSampleGap)
                continue;
            const Ogre::Vector2 size = m.box.max - m.box.min;
            const Ogre::Vector2 centre =
                testsupport::toScreen(camera, m.ovni->getBodyNode()->_getDerivedPosition(), w, h);
            const ScreenColour c = testsupport::colourAround(shot, centre, kDiscShare * std::min(size.x, size.y));
            // Pixels of one hue, or the circle took in what lies beside the body.
            if (c.pixels < 20 || c.agreement < 0.9)
                continue;
            seen[m.kind].hues.push_back(c.hue);
            lastSample[m.kind] = frame;
            if (!shotKept[m.kind]) {
                testsupport::keepShot(shot, shotName + "_" + m.kind);
                shotKept[m.kind] = true;
            }
        }
        draw = !measurable(frame + 1).empty();
    }
    game.setDrawEvery(1);
    player.letGo();
    game.window()->removeListener(&bodiesOnly);
    viewport->setOverlaysEnabled(true);
    return seen;
}

// A play of the challenge from its start to its playing phase, whose frames nobody looks at
// (loading, the briefing): none of them is drawn.
GS_PlayOnly* playUndrawn(GameHarness& game, uint32_t tier, uint32_t challenge)
{
    game.setDrawEvery(1 << 20);
    GS_PlayOnly* play = testsupport::playChallenge(game, tier, challenge);
    game.setDrawEvery(1);
    return play;
}

// A play of the title menu's mode `mode` (one the profile has earned: a new profile has it locked),
// chosen there with Return, from its start to its playing phase; none of its frames drawn.
GS_PlayOnly* modeUndrawn(GameHarness& game, uint32_t mode)
{
    game.setDrawEvery(1 << 20);
    testsupport::leaveStateFor(game, 0);  // the title menu
    GS_PlayOnly* play = nullptr;
    GameModeDef* def = game.session()->profile ? game.session()->profile->getMode(mode) : nullptr;
    if (game.enterMainMenu() && def) {
        def->locked = false;
        game.moveMouseTo(5, 5);  // off the buttons
        game.frame();
        game.session()->selectedIndex = mode;
        game.tapKey(OIS::KC_RETURN);
        play = testsupport::playUntilPlaying(game);
    }
    game.setDrawEvery(1);
    return play;
}

// Every light of the scene off and the ambient light near black.
void lightsDown(Ogre::SceneManager* scene)
{
    scene->setAmbientLight(Ogre::ColourValue(0.04f, 0.04f, 0.05f));
    for (const auto& [name, object] : scene->getMovableObjects("Light"))
        object->setVisible(false);
}

// Plays until each of the kinds was measured kSamples times, three plays at most (begun by
// `start`; the first is `running` when given): a play can end, or keep a kind out of view, before
// then. `dark`: with every light of each play down.
std::map<std::string, Measured> watchKinds(GameHarness& game, const std::function<GS_PlayOnly*()>& start,
                                           GS_PlayOnly* running, const std::vector<std::string>& kinds, bool dark,
                                           const std::string& shotName, testsupport::GameSeed& seed)
{
    std::map<std::string, Measured> measured;
    for (int go = 0; go < 3; ++go) {
        seed.set(kPlaySeed + static_cast<uint32_t>(go));
        GS_PlayOnly* p = running && go == 0 ? running : start();
        if (!p)
            break;
        if (dark)
            lightsDown(game.sceneManager());
        std::vector<std::string> wanted;
        for (const std::string& k : kinds)
            if (measured[k].hues.size() < static_cast<size_t>(kSamples))
                wanted.push_back(k);
        if (wanted.empty())
            break;
        for (auto& [kind, m] : watchWisps(game, p, wanted, static_cast<int>(70.0f / kDt), shotName))
            for (double h : m.hues)
                if (measured[kind].hues.size() < static_cast<size_t>(kSamples))
                    measured[kind].hues.push_back(h);
    }
    return measured;
}

}  // namespace

TEST(ColourWispsInGame, EachShowsItsBallsHueFarFromTheOthersAndTheMagentaWisp)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    testsupport::GameSeed seed(kPlaySeed);
    GameHarness game;  // 800 x 600
    ASSERT_TRUE(game.enterMainMenu());
    CampaignData* campaign = testsupport::openWholeCampaign(game);
    ASSERT_NE(campaign, nullptr);

    // Every play that fields the colour wisps, each begun as the player begins it, with a play of
    // the plain wisp on the same map: Colour Furnace with Hot Metal, and the title menu's Colour
    // Combo with First Contact (the challenges first: back at the title the campaign is put away).
    ASSERT_EQ(campaign->getChallengeName(1, 2), "Ch2_ColourFurnace");
    ASSERT_EQ(campaign->getChallengeName(1, 0), "Ch2_HotMetal");
    ASSERT_EQ(campaign->getChallengeName(0, 0), "Ch1_FirstContact");
    struct OnMap {
        const char* colourRules;
        std::function<GS_PlayOnly*()> colour;
        const char* plainRules;
        std::function<GS_PlayOnly*()> plain;
    };
    const std::vector<OnMap> onMaps = {
        {"Ch2_ColourFurnace", [&] { return playUndrawn(game, 1, 2); }, "Ch2_HotMetal",
         [&] { return playUndrawn(game, 1, 0); }},
        {"ColourCombo", [&] { return modeUndrawn(game, kColourComboMode); }, "Ch1_FirstContact",
         [&] { return playUndrawn(game, 0, 0); }},
    };
    const std::vector<std::string> colours = {"wisp_red", "wisp_green", "wisp_blue"};
    std::vector<std::string> listed, fielding;
    for (const OnMap& m : onMaps)
        listed.push_back(m.colourRules);
    const std::string gamePlay = testsupport::gameTreeDir() + "/Data/GamePlay/";
    for (const std::string& rules : testsupport::rulesFiles(gamePlay)) {
        const std::string text = testsupport::readTextFile(gamePlay + rules + ".ini");
        if (std::any_of(colours.begin(), colours.end(),
                        [&](const std::string& c) { return text.find("\"" + c + "\"") != std::string::npos; }))
            fielding.push_back(rules);
    }
    std::sort(listed.begin(), listed.end());
    ASSERT_EQ(listed, fielding) << "the rules files that field colour wisps";

    struct Seen {
        std::string rules, map;
        Measured magenta;                       // the plain wisp on the map, by day
        std::map<std::string, double> ballHue;  // the chain ball each kind's kill lights
        std::map<std::string, Measured> day, dark;
    };
    std::vector<Seen> seenOn;
    for (const OnMap& onMap : onMaps) {
        SCOPED_TRACE(onMap.colourRules);
        Seen seen;
        seen.rules = onMap.colourRules;
        GS_PlayOnly* play = onMap.plain();
        ASSERT_NE(play, nullptr);
        ASSERT_EQ(game.session()->getLevelName(), onMap.plainRules);
        seen.map = play->rules->Scene;
        const std::string plainShots = std::string(onMap.plainRules) + "_day";
        seen.magenta = watchKinds(game, onMap.plain, play, {"wisp"}, false, plainShots, seed)["wisp"];

        play = onMap.colour();
        ASSERT_NE(play, nullptr);
        ASSERT_EQ(game.session()->getLevelName(), onMap.colourRules);
        ASSERT_EQ(play->rules->Scene, seen.map) << "the plain wisp's play is on another map";
        for (const OvniSpawnType& type : play->playData->ovniTypes) {
            ASSERT_GE(type.colourIndex, 1u) << type.name;
            ASSERT_LE(type.colourIndex, play->rules->colourStates.size()) << type.name;
            seen.ballHue[type.name] = testsupport::hueOf(play->rules->colourStates[type.colourIndex - 1].colour);
        }
        for (const std::string& c : colours)
            ASSERT_TRUE(seen.ballHue.count(c)) << c << " does not spawn";
        seen.day = watchKinds(game, onMap.colour, play, colours, false, seen.rules + "_day", seed);
        seen.dark = watchKinds(game, onMap.colour, nullptr, colours, true, seen.rules + "_dark", seed);
        seenOn.push_back(seen);
    }

    std::ostringstream report;
    for (Seen& seen : seenOn) {
        report << seen.rules << " on " << seen.map << ": magenta wisp " << seen.magenta.hue() << " ("
               << seen.magenta.hues.size() << ", " << seen.magenta.outliers() << " off)";
        for (const auto& [light, measured] : {std::pair{"day", &seen.day}, std::pair{"dark", &seen.dark}})
            for (const std::string& c : colours)
                report << ", " << light << " " << c << " " << (*measured)[c].hue() << " ("
                       << (*measured)[c].hues.size() << ", " << (*measured)[c].outliers() << " off, ball "
                       << seen.ballHue[c] << ")";
        report << "; ";
    }
    ::testing::Test::RecordProperty("hues", report.str());
    std::cout << "hues: " << report.str() << "\n";

    for (Seen& seen : seenOn) {
        SCOPED_TRACE(seen.rules + " on " + seen.map);
        ASSERT_EQ(seen.magenta.hues.size(), static_cast<size_t>(kSamples)) << report.str();
        // Most frames agree on each hue: the middle one is the wisp's, not what stood before it.
        EXPECT_LT(seen.magenta.outliers() * 2, kSamples) << report.str();
        for (const auto& [light, measured] : {std::pair{"day", &seen.day}, std::pair{"dark", &seen.dark}}) {
            SCOPED_TRACE(light);
            for (size_t i = 0; i < colours.size(); ++i) {
                const Measured& m = (*measured)[colours[i]];
                ASSERT_EQ(m.hues.size(), static_cast<size_t>(kSamples)) << colours[i] << ": " << report.str();
                EXPECT_LT(m.outliers() * 2, kSamples) << colours[i] << ": " << report.str();
                EXPECT_LE(testsupport::hueDistance(m.hue(), seen.ballHue[colours[i]]), 30.0) << colours[i];
                EXPECT_GE(testsupport::hueDistance(m.hue(), seen.magenta.hue()), 60.0)
                    << colours[i] << " and the magenta wisp";
                for (size_t j = i + 1; j < colours.size(); ++j)
                    EXPECT_GE(testsupport::hueDistance(m.hue(), (*measured)[colours[j]].hue()), 60.0)
                        << colours[i] << " and " << colours[j];
            }
        }
    }
}

}  // namespace colour_wisps_in_game
