// Renders the briefing film with the engine, from the game's own Town, tank and Ovni: every frame
// of the film, in order, as raw RGB (24 bits, rows top down) to a file or pipe, for an encoder
// to compress. Runs in the game tree's Bin/Game folder, with a display (Xvfb will do).
//
//   filmmaker OUTPUT [WIDTH HEIGHT]     (defaults 1280 720; 25 frames per second)
//   filmmaker --still NAME OUTPUT.png   (one of the story's pictures, below)
//
// The story's pictures are rendered the same way, from the maps, the tank and the Ovni the play
// shows, so that they show what the player meets: each is drawn at twice its size and halved,
// which smooths its edges; a cut-out is drawn over a key colour that becomes transparent.
//
// The film is scripted, not played: every object is placed from the film clock alone, so the
// same program always renders the same film.
#include "core/ExampleApplication.h"
#include "core/GamePlayData.h"
#include "core/InterpolationAffector.h"
#include "core/MainApplication.h"
#include "core/RandomGenerator.h"
#include "core/SceneContext.h"
#include "core/GameSettings.h"
#include "core/Utilities.h"
#include "definitions/FxParamsLibrary.h"
#include "platform/Platform.h"
#include "world/effects/FxPool.h"
#include "world/scene/SceneCreator.h"

#include <Ogre.h>
#include <Overlay/OgreOverlaySystem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 25;
constexpr float kLength = 21.0f;  // seconds
constexpr float kDt = 1.0f / kRate;

using Ogre::Vector3;

float smooth(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// 0 before `from`, 1 after `to`, eased between.
float phase(float t, float from, float to) { return smooth((t - from) / (to - from)); }

Vector3 mix(const Vector3& a, const Vector3& b, float k) { return a + (b - a) * k; }

// A definition's key, read the way the game reads its .ini files.
struct Definition {
    explicit Definition(const std::string& name)
    {
        file.loadDirect("../../Data/GamePlay/" + name + ".ini", "\t:=", true);
    }
    std::string text(const char* section, const char* key) const
    {
        return stripQuotes(file.getSetting(key, section, ""));
    }
    Vector3 vector(const char* section, const char* key) const
    {
        return Ogre::StringConverter::parseVector3(text(section, key));
    }
    Ogre::ConfigFile file;
};

// The player's tank as the game assembles it: hull, treads and turret from its definition.
struct Tank {
    Tank(Ogre::SceneManager* scene, const std::string& name)
    {
        const Definition def(name);
        node = scene->getRootSceneNode()->createChildSceneNode();
        node->attachObject(scene->createEntity(def.text("Data", "meshName")));
        for (const char* side : {"1", "2"}) {
            const std::string prefix = std::string("Tread_") + side;
            Ogre::SceneNode* tread = node->createChildSceneNode(def.vector("Wheels", (prefix + "_Pos").c_str()));
            tread->attachObject(scene->createEntity(def.text("Wheels", (prefix + "_Mesh").c_str())));
        }
        turret = node->createChildSceneNode(def.vector("Turret", "TurretPos"));
        turret->attachObject(scene->createEntity(def.text("Turret", "TurretMesh")));
        muzzle = def.vector("Turret", "CannonPos");
    }
    // Where a shell leaves the barrel, in the world.
    Vector3 muzzleWorld() const { return turret->convertLocalToWorldPosition(muzzle + Vector3(0, 0, -3.2f)); }

    Ogre::SceneNode* node = nullptr;
    Ogre::SceneNode* turret = nullptr;
    Vector3 muzzle;
};

// An Ovni: body with its idle animation, gun underneath, bobbing as it hovers.
struct Saucer {
    Saucer(Ogre::SceneManager* scene, const std::string& name)
    {
        const Definition def(name);
        node = scene->getRootSceneNode()->createChildSceneNode();
        Ogre::Entity* body = scene->createEntity(def.text("Data", "meshName"));
        node->attachObject(body);
        const std::string idleName = def.text("Anim", "IdleAnim");
        if (body->hasAnimationState(idleName)) {
            idle = body->getAnimationState(idleName);
            idle->setEnabled(true);
            idle->setLoop(true);
            idleSpeed = Ogre::StringConverter::parseReal(def.text("Anim", "IdleAnimSpd"), 1.0f);
        }
        Ogre::SceneNode* gun = node->createChildSceneNode(def.vector("Turret", "TurPos"));
        gun->attachObject(scene->createEntity(def.text("Turret", "TurMesh")));
        node->setVisible(false);
    }
    void animate(float dt)
    {
        if (idle)
            idle->addTime(dt * idleSpeed);
    }

    Ogre::SceneNode* node = nullptr;
    Ogre::AnimationState* idle = nullptr;
    float idleSpeed = 1.0f;
};

// Where a saucer arrives (high, out of a warp) and where it comes to hover.
struct Arrival {
    float at;
    Vector3 from, to;
};
// The first challenge's saucers: wisps only, as its play sends them.
const Arrival kWisps[] = {
    {6.4f, {-14, 70, -30}, {-10, 14, 4}},
    {7.0f, {20, 75, -40}, {8, 17, -2}},
    {7.6f, {-40, 80, -50}, {-22, 20, -12}},
    {8.1f, {45, 72, -20}, {22, 13, 8}},
    {8.7f, {5, 85, -60}, {2, 24, -20}},
    {9.2f, {-30, 110, -120}, {-6, 30, -52}},
};
constexpr size_t kTarget = 0;        // the wisp the tank shoots
constexpr float kShotAt = 17.0f;     // the cannon fires
constexpr float kShellTime = 0.36f;  // flight of the shell to its target

// The story's pictures.
struct Still {
    const char* name;
    const char* map;
    int width, height;  // as the picture is written
};
// A picture that fills the window has the rows of a 1080-row one; a cut-out is shown at its own size.
const Still kStills[] = {
    {"town", "Town", 1920, 1080},         // the first challenge's morning: a frame of the film
    {"foundry", "Foundry", 1920, 1080},   // the yard among the furnaces, saucers over it
    {"meltdown", "Foundry", 1920, 1080},  // the mothership's end: gone over the yard, in fire and smoke
    {"report", "Foundry", 1920, 1080},    // the yard after it, quiet again
    {"wreck", "Foundry", 1920, 1080},     // the morning after: the wreck in pieces and cold, the furnaces banked
    {"scouts", "Town", 1920, 1080},       // small saucers circling over the town
    {"night", "TownNight", 1920, 1080},   // the night rally's start, across the town by night
    {"wisp", "Town", 256, 256},           // cut-outs, lit as in Town
    {"mothership", "Town", 256, 256},     // breaking apart, as the story shows it
};
// Where the key colour of a cut-out is: pure green, which no saucer wears.
bool isKey(const uint8_t* rgb) { return rgb[0] < 24 && rgb[1] > 230 && rgb[2] < 24; }

// Breaks a cut-out (RGBA, w x h) apart: three pieces of the hull, split along ragged lines from
// its middle, each pushed out from the middle and turned a little, their broken edges glowing.
void breakApart(std::vector<uint8_t>& rgba, int w, int h)
{
    const std::vector<uint8_t> whole = rgba;
    std::fill(rgba.begin(), rgba.end(), 0);
    const float cx = 0.5f * w, cy = 0.5f * h, pi = Ogre::Math::PI;
    // Where each piece begins, going round; each ends where the next begins.
    const float starts[] = {-0.35f * pi, 0.35f * pi, 0.95f * pi};
    struct Move {
        float dx, dy, turn;  // pixels and radians
    };
    const Move moves[] = {{0.09f * w, -0.03f * h, 0.12f}, {-0.01f * w, 0.08f * h, -0.06f}, {-0.09f * w, -0.05f * h, 0.10f}};
    // Which piece a pixel of the whole belongs to, and how near it lies to a break.
    auto pieceAt = [&](float x, float y, float& toBreak) {
        const float r = std::hypot(x - cx, y - cy);
        float a = std::atan2(y - cy, x - cx);
        a += (0.10f * std::sin(r * 0.07f) + 0.03f * std::sin(r * 0.23f + 1.0f)) * std::min(r / 20.0f, 1.0f);  // ragged, not straight
        toBreak = 1e9f;
        int piece = 2;
        for (int k = 0; k < 3; ++k) {
            const float from = starts[k], to = k < 2 ? starts[k + 1] : starts[0] + 2.0f * pi;
            float rel = a - from;
            while (rel < 0.0f)
                rel += 2.0f * pi;
            if (rel < to - from)
                piece = k;
            toBreak = std::min(toBreak, std::fabs(std::remainder(a - from, 2.0f * pi)) * std::max(r, 1.0f));
        }
        return piece;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                // Where this pixel of piece k was in the whole.
                const float px = x + 0.5f - cx - moves[k].dx, py = y + 0.5f - cy - moves[k].dy;
                const float c = std::cos(-moves[k].turn), s = std::sin(-moves[k].turn);
                const float sx = cx + c * px - s * py, sy = cy + s * px + c * py;
                const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
                if (ix < 0 || iy < 0 || ix >= w || iy >= h)
                    continue;
                float toBreak = 0.0f;
                if (pieceAt(sx, sy, toBreak) != k)
                    continue;
                const uint8_t* from = &whole[(static_cast<size_t>(iy) * w + ix) * 4];
                if (from[3] == 0)
                    continue;
                uint8_t* out = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                // Hot metal along the break, orange fading into the hull's own colours.
                const float glow = std::clamp(1.0f - toBreak / 5.0f, 0.0f, 1.0f);
                const float hot[3] = {255.0f, 150.0f, 40.0f};
                for (int i = 0; i < 3; ++i)
                    out[i] = static_cast<uint8_t>(from[i] + (hot[i] - from[i]) * glow * 0.85f);
                out[3] = from[3];
            }
}

class FilmMaker : public ExampleApplication {
public:
    FilmMaker(int width, int height, std::string map = "Town") : width_(width), height_(height), map_(std::move(map)) {}
    ~FilmMaker() override
    {
        // Scene objects before the engine, in the reverse order of their making.
        fx_.reset();
        library_.reset();
        scene_.reset();
        context_.reset();
        playData_.reset();
        destroyEngine();
        delete affectors_;
    }

    // Renders every frame into `out`; false when a frame cannot be written.
    bool roll(std::FILE* out)
    {
        std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
        const int frames = static_cast<int>(std::lround(kLength * kRate));
        for (int n = 0; n < frames; ++n) {
            const float t = static_cast<float>(n) / kRate;
            direct(t);
            mRoot->renderOneFrame(kDt);
            Ogre::PixelBox box(width_, height_, 1, Ogre::PF_BYTE_RGB, rgb.data());
            mWindow->copyContentsToMemory(Ogre::Box(0, 0, width_, height_), box, Ogre::RenderTarget::FB_AUTO);
            if (std::fwrite(rgb.data(), 1, rgb.size(), out) != rgb.size())
                return false;
            if (n % kRate == 0)
                std::cerr << "filmmaker: " << n / kRate << " s\n";
        }
        std::fflush(out);
        std::cerr << frames << " frames of " << width_ << " x " << height_ << " at " << kRate << " per second\n";
        return true;
    }

    // Renders the still `still` and writes it to `path` as PNG; false when it cannot.
    bool snap(const Still& still, const std::string& path)
    {
        const std::string name = still.name;
        bool cutOut = false;
        // The frames before the picture only run the scene on (its fires, smoke and saucers): drawn
        // into a corner of the window, they cost little at the picture's size.
        Ogre::Viewport* view = mWindow->getViewport(0);
        view->setDimensions(0.0f, 0.0f, 0.1f, 0.1f);
        if (name == "town") {
            // The film's moment before the shot: behind the tank, the saucers over the square.
            const int frames = static_cast<int>(std::lround(16.6f * kRate));
            for (int n = 0; n <= frames; ++n) {
                direct(static_cast<float>(n) / kRate);
                mRoot->renderOneFrame(kDt);
            }
        } else if (name == "foundry") {
            yard(YardScene::Saucers);
        } else if (name == "meltdown") {
            yard(YardScene::Burst);
        } else if (name == "report") {
            yard(YardScene::Quiet);
        } else if (name == "wreck") {
            wreckAtDawn();
        } else if (name == "scouts") {
            scoutsOverTown();
        } else if (name == "night") {
            nightStart();
        } else if (name == "wisp" || name == "mothership") {
            portrait(name == "wisp" ? *wisps_[0] : *mother_);
            cutOut = true;
        } else {
            return false;
        }
        view->setDimensions(0.0f, 0.0f, 1.0f, 1.0f);
        mRoot->renderOneFrame(kDt);
        std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
        Ogre::PixelBox box(width_, height_, 1, Ogre::PF_BYTE_RGB, rgb.data());
        mWindow->copyContentsToMemory(Ogre::Box(0, 0, width_, height_), box, Ogre::RenderTarget::FB_AUTO);
        // Halved: each pixel the mean of four, a cut-out's key left out of the colour and counted
        // as transparency.
        const int w = width_ / 2, h = height_ / 2;
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum[3] = {0, 0, 0}, solid = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const uint8_t* p = &rgb[(static_cast<size_t>(2 * y + dy) * width_ + 2 * x + dx) * 3];
                        if (cutOut && isKey(p))
                            continue;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += p[c];
                        ++solid;
                    }
                uint8_t* out = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<uint8_t>(solid ? sum[c] / solid : 0);
                out[3] = static_cast<uint8_t>(solid * 255 / 4);
            }
        if (name == "mothership")
            breakApart(rgba, w, h);
        Ogre::Image image;
        image.loadDynamicImage(rgba.data(), w, h, 1, Ogre::PF_BYTE_RGBA);
        image.save(path);
        return true;
    }

protected:
    bool configure() override
    {
        const Ogre::RenderSystemList& renderers = mRoot->getAvailableRenderers();
        if (renderers.empty())
            return false;
        mRoot->setRenderSystem(renderers.front());
        mRoot->initialise(false);
        Ogre::NameValuePairList options;
        options["vsync"] = "false";
        mWindow = mRoot->createRenderWindow("Briefing film", width_, height_, false, &options);
        platform::keepGraphicsDriverLoaded();
        return true;
    }

    void chooseSceneManager() override
    {
        mSceneMgr = mRoot->createSceneManager("OctreeSceneManager");
        mSceneMgr->addRenderQueueListener(mOverlaySystem);
    }

    void loadResources() override
    {
        affectors_ = new InterpolationAffectorFactory();
        Ogre::ParticleSystemManager::getSingleton().addAffectorFactory(affectors_);
        addGameArchives();
        Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    }

    void createScene() override
    {
        settings_.WorldQuality = 0;  // the finest shadows
        random_.seed(1955);
        playData_ = std::make_unique<GamePlayData>();
        context_ = std::make_unique<SceneContext>(nullptr);
        scene_ = std::make_unique<SceneCreator>(playData_.get(), mSceneMgr, mWindow, nullptr, &settings_, map_,
                                                context_.get(), nullptr);
        scene_->applyShadowSettings();
        // The arena's fence belongs to play, not to the town seen from the sky.
        if (scene_->borderNode())
            scene_->borderNode()->setVisible(false);
        library_ = std::make_unique<FxParamsLibrary>();
        fx_ = std::make_unique<FxPool>(mSceneMgr, library_.get(), nullptr, &random_, "FILM");

        mCamera->getParentSceneNode()->setFixedYawAxis(true);  // never rolls as it turns
        mCamera->setNearClipDistance(0.5f);
        // Beyond the sky dome, which the engine draws at 4000.
        mCamera->setFarClipDistance(10000.0f);
        mCamera->setAspectRatio(static_cast<float>(width_) / static_cast<float>(height_));

        if (map_ == "Town")
            extendGround();
        tank_ = std::make_unique<Tank>(mSceneMgr, "abrams");
        for (size_t i = 0; i < std::size(kWisps); ++i)
            wisps_.push_back(std::make_unique<Saucer>(mSceneMgr, "wisp"));
        mother_ = std::make_unique<Saucer>(mSceneMgr, "monolith_mother");
        shell_ = mSceneMgr->getRootSceneNode()->createChildSceneNode();
        shell_->attachObject(mSceneMgr->createEntity("proj_bomb.mesh"));
        shell_->setVisible(false);
    }

private:
    // The town's ground is a square of 800; from the air the film sees past it. Around it the
    // same ground runs on far beyond the haze, its tiles in line with the town's, so that the
    // land fades into the haze as it does in play instead of ending in a straight edge.
    void extendGround()
    {
        constexpr float kTown = 400.0f, kFar = 6000.0f, kCell = 100.0f, kTile = 16.0f;
        // Nothing stands out there to cast a shadow on it, and as a receiver it would be drawn
        // once more for every shadow texture, to the horizon.
        Ogre::MaterialPtr far = Ogre::MaterialManager::getSingleton().getByName("VT/Ground")->clone("FilmGround");
        far->setReceiveShadows(false);
        // Seen edge-on to the horizon, it would take the software renderer minutes a frame with
        // anisotropic filtering; the haze hides what that filtering would add.
        far->setTextureFiltering(Ogre::TFO_TRILINEAR);
        Ogre::ManualObject* ground = mSceneMgr->createManualObject("FilmGround");
        ground->setCastShadows(false);
        ground->begin("FilmGround", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        const int cells = static_cast<int>(2.0f * kFar / kCell);
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i) {
                const float x = -kFar + i * kCell, z = -kFar + j * kCell;
                ground->position(x, 0.0f, z);
                ground->normal(Vector3::UNIT_Y);
                ground->textureCoord((x + kTown) / kTile, (z + kTown) / kTile);
            }
        const uint32_t row = static_cast<uint32_t>(cells + 1);
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                const float x = -kFar + (i + 0.5f) * kCell, z = -kFar + (j + 0.5f) * kCell;
                if (std::fabs(x) < kTown && std::fabs(z) < kTown)
                    continue;  // the town's own ground
                const uint32_t a = static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i), b = a + row;
                ground->triangle(a, b, a + 1);
                ground->triangle(a + 1, b, b + 1);
            }
        ground->end();
        // Drawn before the scene in a queue without shadows (after the sky dome, which is
        // drawn without a depth test).
        constexpr uint8_t kQueue = Ogre::RENDER_QUEUE_SKIES_EARLY + 1;
        mSceneMgr->getRenderQueue()->getQueueGroup(kQueue)->setShadowsEnabled(false);
        ground->setRenderQueueGroup(kQueue);
        mSceneMgr->getRootSceneNode()->createChildSceneNode()->attachObject(ground);
        hazeTheHorizon(kQueue);
    }

    // Beyond the fog's end the ground is all fog colour, and the sky dome above it is not: the
    // land would end in a straight line against the blue. A band of the fog colour round the
    // horizon, opaque at it and clear some degrees up, fades the one into the other as a
    // morning haze does. It follows the camera, as the dome does, and is drawn between the two.
    void hazeTheHorizon(uint8_t groundQueue)
    {
        constexpr float kRadius = 3000.0f, kClearAt = 9.0f, kBelow = -20.0f;  // degrees of elevation
        constexpr int kSides = 72, kRows = 12;
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(
            "FilmHaze", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        pass->setLightingEnabled(false);
        pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
        pass->setDepthWriteEnabled(false);
        pass->setDepthCheckEnabled(false);
        pass->setFog(true, Ogre::FOG_NONE);
        pass->setCullingMode(Ogre::CULL_NONE);
        material->setReceiveShadows(false);
        Ogre::ColourValue colour = mSceneMgr->getFogColour();
        Ogre::ManualObject* haze = mSceneMgr->createManualObject("FilmHaze");
        haze->setCastShadows(false);
        haze->begin("FilmHaze", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        // Row 0 well below the horizon (under the ground, which is drawn after it); row 1 at
        // it; then up to clear, eased.
        for (int r = 0; r <= kRows + 1; ++r) {
            const float k = r == 0 ? 0.0f : static_cast<float>(r - 1) / kRows;
            const float elevation = r == 0 ? kBelow : kClearAt * k;
            colour.a = 1.0f - smooth(k);
            const float y = kRadius * std::tan(Ogre::Degree(elevation).valueRadians());
            for (int i = 0; i <= kSides; ++i) {
                const float a = Ogre::Math::TWO_PI * static_cast<float>(i) / kSides;
                haze->position(kRadius * std::cos(a), y, kRadius * std::sin(a));
                haze->colour(colour);
            }
        }
        const uint32_t row = kSides + 1;
        for (uint32_t r = 0; r <= kRows; ++r)
            for (uint32_t i = 0; i < kSides; ++i) {
                const uint32_t a = r * row + i, b = a + row;
                haze->triangle(a, b, a + 1);
                haze->triangle(a + 1, b, b + 1);
            }
        haze->end();
        // With the sky, after the dome.
        haze->setRenderQueueGroupAndPriority(groundQueue - 1, OGRE_RENDERABLE_DEFAULT_PRIORITY + 1);
        haze_ = mSceneMgr->getRootSceneNode()->createChildSceneNode();
        haze_->attachObject(haze);
    }

    // A particle system of the game's, grown by `scale` (its particles and their speed), run on
    // for `seconds` at `at`.
    void burning(const char* name, const char* kind, const Vector3& at, float scale, float seconds)
    {
        Ogre::ParticleSystem* ps = mSceneMgr->createParticleSystem(name, kind);
        ps->setDefaultDimensions(ps->getDefaultWidth() * scale, ps->getDefaultHeight() * scale);
        for (unsigned short i = 0; i < ps->getNumEmitters(); ++i) {
            Ogre::ParticleEmitter* emitter = ps->getEmitter(i);
            emitter->setParticleVelocity(emitter->getMinParticleVelocity() * scale, emitter->getMaxParticleVelocity() * scale);
        }
        mSceneMgr->getRootSceneNode()->createChildSceneNode(at)->attachObject(ps);
        ps->fastForward(seconds, kDt);
    }

    // Places everything for film time t (seconds).
    void direct(float t)
    {
        placeSaucers(t);
        placeTank(t);
        placeCamera(t);
        scene_->updateAnimations(kDt);
        fx_->update(kDt);
    }

    void effect(const char* name, const Vector3& at, const Vector3& direction = Vector3::ZERO)
    {
        fx_->spawnEffect(library_->getEffectParams(name), at, direction);
    }

    // Crossed the moment `at` in the frame that ends at t.
    static bool now(float t, float at) { return t >= at && t - kDt < at; }

    // A hovering saucer's place: its arrival glide, then a slow bob of its own.
    static Vector3 hover(const Arrival& a, float t, float seed)
    {
        const float k = phase(t, a.at, a.at + 2.6f);
        Vector3 p = mix(a.from, a.to, k);
        p.y += std::sin(t * 1.7f + seed) * 1.2f * k;
        p.x += std::sin(t * 0.6f + seed * 2.0f) * 2.0f * k;
        return p;
    }

    void placeSaucers(float t)
    {
        for (size_t i = 0; i < wisps_.size(); ++i) {
            const Arrival& a = kWisps[i];
            Saucer& s = *wisps_[i];
            if (now(t, a.at))
                effect("warp_in", a.from);
            if (t < a.at)
                continue;
            const bool shotDown = i == kTarget && t >= kShotAt + kShellTime;
            s.node->setVisible(!shotDown);
            Vector3 p = hover(a, t, static_cast<float>(i));
            // After the shot the others climb away.
            if (i != kTarget)
                p.y += 18.0f * phase(t, kShotAt + 0.5f, kShotAt + 3.5f);
            s.node->setPosition(p);
            // Facing the square, with a little lean as they glide in.
            s.node->setOrientation(Ogre::Quaternion(Ogre::Degree(180.0f + 25.0f * std::sin(t * 0.5f + i)), Vector3::UNIT_Y));
            s.animate(kDt);
        }
    }

    Vector3 targetAt(float t) const { return hover(kWisps[kTarget], t, static_cast<float>(kTarget)); }

    void placeTank(float t)
    {
        // Up the south road to the crossing, then a stop to aim.
        const Vector3 start(8, 0, 150), stop(8, 0, 30);
        const float k = phase(t, 10.8f, 15.2f);
        tank_->node->setPosition(mix(start, stop, k));
        tank_->node->setOrientation(Ogre::Quaternion::IDENTITY);  // facing north (-z)
        // The turret swings onto the saucer it will shoot.
        const Vector3 aim = targetAt(kShotAt) - tank_->turret->_getDerivedPosition();
        const float aimYaw = std::atan2(-aim.x, -aim.z);
        const float swing = phase(t, 13.6f, 16.4f);
        tank_->turret->setOrientation(Ogre::Quaternion(Ogre::Radian(-0.6f * (1.0f - swing) + aimYaw * swing), Vector3::UNIT_Y));
        // A small kick back on the shot.
        if (t >= kShotAt && t < kShotAt + 0.4f)
            tank_->node->translate(0, 0, 0.5f * std::sin((t - kShotAt) / 0.4f * Ogre::Math::PI));

        if (now(t, kShotAt)) {
            const Vector3 muzzle = tank_->muzzleWorld();
            effect("muzzle_flash", muzzle, (targetAt(kShotAt) - muzzle).normalisedCopy());
            shellFrom_ = muzzle;
        }
        const float flight = (t - kShotAt) / kShellTime;
        shell_->setVisible(flight >= 0.0f && flight < 1.0f);
        if (flight >= 0.0f && flight < 1.0f) {
            const Vector3 to = targetAt(kShotAt + kShellTime);
            shell_->setPosition(mix(shellFrom_, to, flight));
            shell_->setDirection((to - shellFrom_).normalisedCopy(), Ogre::Node::TS_WORLD, Vector3::NEGATIVE_UNIT_Z);
        }
        if (now(t, kShotAt + kShellTime))
            effect("exp_ovni_small", targetAt(kShotAt + kShellTime));
    }

    // The foundry yard seen from its south end, the reactor and the north furnace ahead: saucers
    // among the furnaces, the mothership's end over the yard (the ship gone, its blast still
    // burning where it was, smoke rising and wreckage falling onto the furnaces), or the tank alone.
    enum class YardScene { Saucers, Burst, Quiet };
    void yard(YardScene what)
    {
        const bool burst = what == YardScene::Burst;
        tank_->node->setPosition(-5, 0, 54);
        tank_->node->setOrientation(Ogre::Quaternion(Ogre::Degree(-10), Vector3::UNIT_Y));
        tank_->turret->setOrientation(Ogre::Quaternion(Ogre::Degree(15), Vector3::UNIT_Y));
        const Vector3 places[] = {{-20, 12, 28}, {16, 15, 20}, {-40, 19, 6}, {34, 11, 34}, {4, 22, -6}, {-6, 9, 38}};
        for (size_t i = 0; i < wisps_.size(); ++i) {
            wisps_[i]->node->setVisible(what == YardScene::Saucers || (burst && i < 4));
            wisps_[i]->node->setPosition(places[i] + (burst ? Vector3(0, 8, 0) : Vector3::ZERO));
            wisps_[i]->node->setOrientation(Ogre::Quaternion(Ogre::Degree(160.0f + 15.0f * i), Vector3::UNIT_Y));
        }
        mother_->node->setVisible(false);
        mCamera->getParentSceneNode()->setPosition(6, 8, 82);
        mCamera->getParentSceneNode()->lookAt(Vector3(-2, 14, -20), Ogre::Node::TS_WORLD);
        mCamera->setFOVy(Ogre::Degree(50));
        if (burst) {
            // Where the ship was: the smoke of its blast hanging over the yard, fire still in it,
            // and burning wreckage raining onto the furnaces below.
            const Vector3 mother(2, 24, 6);
            burning("FilmBlastSmoke", "Vantorel/ExpSmokeColumn", mother + Vector3(0, -2, 0), 4.0f, 3.0f);
            burning("FilmBlastSmokeWest", "Vantorel/ExpSmokeColumn", mother + Vector3(-7, -4, 2), 3.0f, 2.6f);
            burning("FilmBlastFire", "Vantorel/ExpFireball", mother, 2.5f, 2.0f);
            burning("FilmWreckEast", "Vantorel/FallingWreck", mother + Vector3(5, 0, 0), 2.0f, 2.0f);
            burning("FilmWreckWest", "Vantorel/FallingWreck", mother + Vector3(-6, 1, 1), 2.0f, 2.2f);
            burning("FilmDebris", "Vantorel/ExpDebris", mother + Vector3(0, 1, 0), 2.0f, 1.5f);
        }
        // The scene's fires and smoke running.
        for (int n = 0; n < 3 * kRate; ++n) {
            scene_->updateAnimations(kDt);
            for (auto& wisp : wisps_)
                wisp->animate(kDt);
            fx_->update(kDt);
            mRoot->renderOneFrame(kDt);
        }
    }

    // A plain solid of one colour, for the few things no game mesh shows: a box or a ball of the
    // given size, its middle at `at`.
    Ogre::SceneNode* solid(Ogre::SceneManager::PrefabType shape, const Vector3& at, const Vector3& size,
                           const Ogre::ColourValue& colour, Ogre::SceneNode* parent = nullptr)
    {
        const std::string material = "FilmSolid" + std::to_string(solids_++);
        Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(
            material, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        m->setDiffuse(colour);
        m->setAmbient(colour);
        m->setSpecular(Ogre::ColourValue::Black);
        Ogre::Entity* entity = mSceneMgr->createEntity(shape);
        entity->setMaterialName(material);
        Ogre::SceneNode* node = (parent ? parent : mSceneMgr->getRootSceneNode())->createChildSceneNode(at);
        node->attachObject(entity);
        node->setScale(size / 100.0f);  // the prefabs are 100 across
        return node;
    }

    // A fire engine, its front towards `facing` (radians from -z, turning left): a red body with a
    // white band, a cab with its windscreen, and a ladder on its roof.
    void fireEngine(const Vector3& at, float facing)
    {
        Ogre::SceneNode* truck = mSceneMgr->getRootSceneNode()->createChildSceneNode(at);
        truck->setOrientation(Ogre::Quaternion(Ogre::Radian(facing), Vector3::UNIT_Y));
        const Ogre::ColourValue red(0.72f, 0.08f, 0.06f), white(0.9f, 0.9f, 0.86f), dark(0.08f, 0.09f, 0.1f);
        solid(Ogre::SceneManager::PT_CUBE, {0, 1.6f, 0.9f}, {2.5f, 2.4f, 5.2f}, red, truck);      // the body
        solid(Ogre::SceneManager::PT_CUBE, {0, 1.3f, 0.9f}, {2.56f, 0.3f, 5.24f}, white, truck);  // its band
        solid(Ogre::SceneManager::PT_CUBE, {0, 1.4f, -2.6f}, {2.5f, 2.0f, 1.8f}, red, truck);     // the cab
        solid(Ogre::SceneManager::PT_CUBE, {0, 1.9f, -3.5f}, {2.2f, 0.8f, 0.06f}, dark, truck);   // its windscreen
        solid(Ogre::SceneManager::PT_CUBE, {0, 2.95f, 0.9f}, {1.0f, 0.2f, 5.4f}, white, truck);   // the ladder
        for (float z : {-2.4f, 2.2f})
            for (float x : {-1.1f, 1.1f})
                solid(Ogre::SceneManager::PT_SPHERE, {x, 0.45f, z}, {0.5f, 0.9f, 0.9f}, dark, truck);  // wheels
    }

    // One of a fire crew: dark coat and trousers, a yellow helmet.
    void fireFighter(const Vector3& feet)
    {
        solid(Ogre::SceneManager::PT_SPHERE, feet + Vector3(0, 0.85f, 0), {0.55f, 1.7f, 0.45f},
              Ogre::ColourValue(0.1f, 0.12f, 0.16f));
        solid(Ogre::SceneManager::PT_SPHERE, feet + Vector3(0, 1.82f, 0), {0.36f, 0.3f, 0.36f},
              Ogre::ColourValue(0.95f, 0.78f, 0.1f));
    }

    // The mothership's hull scorched dark, its lights out: cold metal, lit only by the day.
    void scorch(Saucer& piece)
    {
        for (auto* object : piece.node->getAttachedObjects())
            if (auto* entity = dynamic_cast<Ogre::Entity*>(object))
                for (size_t i = 0; i < entity->getNumSubEntities(); ++i) {
                    Ogre::SubEntity* part = entity->getSubEntity(i);
                    Ogre::MaterialPtr burnt = part->getMaterial()->clone("FilmWreck" + std::to_string(solids_++));
                    for (auto* technique : burnt->getTechniques())
                        for (auto* pass : technique->getPasses()) {
                            pass->setLightingEnabled(true);
                            pass->setDiffuse(Ogre::ColourValue(0.5f, 0.46f, 0.44f));
                            pass->setAmbient(Ogre::ColourValue(0.3f, 0.28f, 0.27f));
                            pass->setSelfIllumination(Ogre::ColourValue::Black);
                            for (auto* unit : pass->getTextureUnitStates())
                                unit->setColourOperationEx(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_MANUAL,
                                                           Ogre::ColourValue::White, Ogre::ColourValue(0.42f, 0.38f, 0.36f));
                        }
                    part->setMaterial(burnt);
                }
    }

    // The yard the morning after the mothership came down: the furnaces banked (no fire at their
    // mouths, their metal dark), the ship broken in two on the ground among them, cold (no steam,
    // no glow), its plates strewn about and the ground scorched where it fell; the fire crews'
    // work done, their engines parked and the hoses off; the light of early morning.
    void wreckAtDawn()
    {
        for (auto& wisp : wisps_)
            wisp->node->setVisible(false);
        tank_->node->setVisible(false);
        for (const char* fire : {"FurnaceWestFire", "FurnaceEastFire", "FurnaceNorthFire", "ReactorCore"})
            if (Ogre::SceneNode* node = scene_->findNode(fire))
                node->setVisible(false);
        // Banked: the metal in the furnaces' mouths gone dark.
        Ogre::MaterialManager::getSingleton()
            .getByName("VT/Molten")
            ->getTechnique(0)
            ->getPass(0)
            ->getTextureUnitState(0)
            ->setColourOperationEx(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_MANUAL, Ogre::ColourValue::White,
                                   Ogre::ColourValue(0.14f, 0.12f, 0.12f));
        // Early morning: a low sun from the east, a pale haze and sky.
        mSceneMgr->setAmbientLight(Ogre::ColourValue(0.44f, 0.44f, 0.47f));
        if (Ogre::Light* sun = scene_->sunLight()) {
            sun->setDiffuseColour(1.0f, 0.86f, 0.7f);
            sun->getParentSceneNode()->setDirection(Vector3(-1.0f, -0.5f, 0.25f).normalisedCopy(), Ogre::Node::TS_WORLD);
        }
        const Ogre::ColourValue haze(0.78f, 0.74f, 0.7f);
        mSceneMgr->setFog(Ogre::FOG_LINEAR, haze, 0.002f, 140.0f, 600.0f);
        mWindow->getViewport(0)->setBackgroundColour(haze);
        Ogre::MaterialPtr sky = Ogre::MaterialManager::getSingleton().getByName("VT/SkyFoundry")->clone("FilmSkyDawn");
        Ogre::TextureUnitState* clouds = sky->getTechnique(0)->getPass(0)->getTextureUnitState(0);
        clouds->setColourOperationEx(Ogre::LBX_MODULATE_X2, Ogre::LBS_TEXTURE, Ogre::LBS_MANUAL, Ogre::ColourValue::White,
                                     Ogre::ColourValue(0.9f, 0.88f, 0.92f));
        SceneCreator::showSky(mSceneMgr, 2, "FilmSkyDawn");

        // The ground burnt black where it fell.
        const Ogre::ColourValue burnt(0.06f, 0.055f, 0.05f);
        solid(Ogre::SceneManager::PT_SPHERE, {1, 0.0f, 21}, {30, 0.08f, 16}, burnt);
        solid(Ogre::SceneManager::PT_SPHERE, {-9, 0.0f, 26}, {10, 0.06f, 7}, burnt);
        // The hull in two: each half stands on its broken edge, sunk into the ground where it
        // ploughed in, the halves apart; scorched, its lights out.
        mother_->node->setVisible(true);
        mother_->node->setPosition(-6, -1.2f, 22);
        mother_->node->setOrientation(Ogre::Quaternion(Ogre::Degree(25), Vector3::UNIT_Y) *
                                      Ogre::Quaternion(Ogre::Degree(62), Vector3::UNIT_Z));
        scorch(*mother_);
        piece_ = std::make_unique<Saucer>(mSceneMgr, "monolith_mother");
        piece_->node->setVisible(true);
        piece_->node->setScale(Vector3(0.9f));
        piece_->node->setPosition(8, -1.0f, 18);
        piece_->node->setOrientation(Ogre::Quaternion(Ogre::Degree(-30), Vector3::UNIT_Y) *
                                     Ogre::Quaternion(Ogre::Degree(-58), Vector3::UNIT_Z));
        scorch(*piece_);
        // Its plates, strewn over the yard where they fell.
        struct Plate {
            Vector3 at, size;
            float yaw, tilt;  // degrees
        };
        const Plate plates[] = {
            {{-13, 0.2f, 30}, {3.2f, 0.25f, 2.0f}, 20, 8},   {{4, 0.4f, 28}, {2.4f, 0.3f, 1.6f}, -35, 14},
            {{-4, 0.2f, 34}, {1.6f, 0.2f, 1.1f}, 60, 5},     {{16, 0.3f, 25}, {2.0f, 0.25f, 2.6f}, 10, 18},
            {{-18, 0.3f, 18}, {2.6f, 0.3f, 1.4f}, -15, 22},  {{1, 0.15f, 37}, {1.0f, 0.15f, 0.8f}, 75, 0},
            {{11, 0.2f, 33}, {1.4f, 0.2f, 1.0f}, 40, 6},     {{0, 0.6f, 20}, {3.0f, 0.3f, 1.2f}, 50, 35},
        };
        const Ogre::ColourValue plate(0.2f, 0.2f, 0.21f);
        for (const Plate& p : plates)
            solid(Ogre::SceneManager::PT_CUBE, p.at, p.size, plate)
                ->setOrientation(Ogre::Quaternion(Ogre::Degree(p.yaw), Vector3::UNIT_Y) *
                                 Ogre::Quaternion(Ogre::Degree(p.tilt), Vector3::UNIT_X));
        // The fire crews done: their engines parked at the yard's edge, the crews by them, all
        // within the middle that a window of any shape shows of the picture.
        fireEngine({-6, 0, 44}, Ogre::Math::PI * 0.15f);
        fireEngine({12, 0, 41}, -Ogre::Math::PI * 0.2f);
        const Vector3 crew[] = {{-2.4f, 0, 47.2f}, {-1.2f, 0, 48.2f}, {8.6f, 0, 45.2f}};
        for (const Vector3& feet : crew)
            fireFighter(feet);

        mCamera->getParentSceneNode()->setPosition(6, 10, 70);
        mCamera->getParentSceneNode()->lookAt(Vector3(1, 3, 16), Ogre::Node::TS_WORLD);
        mCamera->setFOVy(Ogre::Degree(42));
        for (int n = 0; n < 3 * kRate; ++n) {
            scene_->updateAnimations(kDt);
            fx_->update(kDt);
            mRoot->renderOneFrame(kDt);
        }
    }

    // The town by day from the south-west, beyond its edge: small saucers on a wide ring over the
    // houses and the square, each banking into its turn.
    void scoutsOverTown()
    {
        tank_->node->setVisible(false);
        constexpr int kScouts = 9;
        while (wisps_.size() < kScouts)
            wisps_.push_back(std::make_unique<Saucer>(mSceneMgr, "wisp"));
        const Vector3 middle(0, 36, -10);
        for (int i = 0; i < kScouts; ++i) {
            Saucer& s = *wisps_[i];
            const float a = Ogre::Math::TWO_PI * i / kScouts + 0.3f;
            const Vector3 at = middle + Vector3(42.0f * std::cos(a), 3.0f * std::sin(3.0f * a), 34.0f * std::sin(a));
            s.node->setVisible(true);
            s.node->setPosition(at);
            // Flying round the ring anticlockwise seen from above, leaning into it.
            const Vector3 ahead(-std::sin(a), 0, std::cos(a));
            s.node->setOrientation(Ogre::Quaternion(Ogre::Radian(std::atan2(-ahead.x, -ahead.z)), Vector3::UNIT_Y) *
                                   Ogre::Quaternion(Ogre::Degree(18), Vector3::UNIT_Z));
            s.animate(0.1f * i);
        }
        mCamera->getParentSceneNode()->setPosition(-52, 12, 82);
        mCamera->getParentSceneNode()->lookAt(Vector3(-3, 11, -12), Ogre::Node::TS_WORLD);
        mCamera->setFOVy(Ogre::Degree(48));
        if (haze_)
            haze_->setPosition(mCamera->getParentSceneNode()->getPosition());
        for (int n = 0; n < kRate; ++n) {
            scene_->updateAnimations(kDt);
            fx_->update(kDt);
            mRoot->renderOneFrame(kDt);
        }
    }

    // The tank at the rally's start in the south-west corner, facing east across the town by
    // night, its street lamps lit.
    void nightStart()
    {
        for (auto& wisp : wisps_)
            wisp->node->setVisible(false);
        tank_->node->setPosition(-85, 0, 60);
        tank_->node->setOrientation(Ogre::Quaternion(Ogre::Degree(-70), Vector3::UNIT_Y));
        tank_->turret->setOrientation(Ogre::Quaternion::IDENTITY);
        mCamera->getParentSceneNode()->setPosition(-108, 11, 76);
        mCamera->getParentSceneNode()->lookAt(Vector3(-20, 0, 30), Ogre::Node::TS_WORLD);
        mCamera->setFOVy(Ogre::Degree(50));
        for (int n = 0; n < kRate; ++n) {
            scene_->updateAnimations(kDt);
            fx_->update(kDt);
            mRoot->renderOneFrame(kDt);
        }
    }

    // One saucer alone over the key colour, seen a little from above and its side.
    void portrait(Saucer& saucer)
    {
        for (auto& wisp : wisps_)
            wisp->node->setVisible(false);
        tank_->node->setVisible(false);
        shell_->setVisible(false);
        if (scene_->borderNode())
            scene_->borderNode()->setVisible(false);
        // Only the saucer: the map's own nodes and sky stay out of the picture.
        for (Ogre::Node* child : mSceneMgr->getRootSceneNode()->getChildren())
            if (child != saucer.node && child != mCamera->getParentSceneNode())
                if (auto* sceneNode = dynamic_cast<Ogre::SceneNode*>(child))
                    sceneNode->setVisible(false);
        // Hiding a node turns its lights off too: the map's lights go on lighting the saucer.
        for (const auto& light : mSceneMgr->getMovableObjects("Light"))
            light.second->setVisible(true);
        mSceneMgr->setSkyDome(false, "");
        mSceneMgr->setSkyBox(false, "");
        mSceneMgr->setSkyPlane(false, Ogre::Plane(), "");
        mSceneMgr->setFog(Ogre::FOG_NONE);
        mSceneMgr->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
        mWindow->getViewport(0)->setBackgroundColour(Ogre::ColourValue(0, 1, 0));
        saucer.node->setVisible(true);
        saucer.node->setPosition(Vector3::ZERO);
        saucer.node->setOrientation(Ogre::Quaternion(Ogre::Degree(200), Vector3::UNIT_Y));
        saucer.animate(0.3f);
        saucer.node->_update(true, true);
        Ogre::AxisAlignedBox bounds;
        for (auto* object : saucer.node->getAttachedObjects())
            bounds.merge(object->getWorldBoundingBox(true));
        const Vector3 centre = bounds.getCenter();
        const float radius = bounds.getHalfSize().length();
        mCamera->getParentSceneNode()->setPosition(centre + Vector3(0.3f, 0.22f, 1.0f).normalisedCopy() * radius * 2.1f);
        mCamera->getParentSceneNode()->lookAt(centre, Ogre::Node::TS_WORLD);
        mCamera->setFOVy(Ogre::Degree(40));
        mCamera->setNearClipDistance(radius * 0.1f);
    }

    // One camera move per shot: from one place and aim to another, eased.
    struct Shot {
        float from, to;
        Vector3 eyeA, lookA, eyeB, lookB;
        float fov;  // degrees, vertical
    };

    void placeCamera(float t)
    {
        const Vector3 tank = tank_->node->getPosition();
        const Shot shots[] = {
            // High over the outskirts, sweeping in over the rooftops to the square.
            {0.0f, 6.2f, {-260, 150, 260}, {0, 0, 0}, {-70, 48, 110}, {0, 8, -20}, 50},
            // From the square, looking up as they come out of the sky.
            {6.2f, 11.0f, {-4, 2.5f, 44}, {0, 22, -10}, {-2, 2.2f, 36}, {0, 18, -6}, 40},
            // Beside the road as the tank rolls in.
            {11.0f, 15.6f, {-14, 3, 75}, tank + Vector3(0, 2, 0), {-12, 4, 46}, tank + Vector3(0, 4, -10), 45},
            // Behind the tank, the saucers ahead.
            {15.6f, kLength, tank + Vector3(5, 4.5f, 15), tank + Vector3(0, 7, -40), tank + Vector3(8, 4, 13),
             tank + Vector3(-4, 12, -40), 50},
        };
        for (const Shot& s : shots) {
            if (t >= s.to && &s != &shots[std::size(shots) - 1])
                continue;
            const float k = phase(t, s.from, s.to);
            mCamera->getParentSceneNode()->setPosition(mix(s.eyeA, s.eyeB, k));
            mCamera->getParentSceneNode()->lookAt(mix(s.lookA, s.lookB, k), Ogre::Node::TS_WORLD);
            mCamera->setFOVy(Ogre::Degree(s.fov));
            if (haze_)
                haze_->setPosition(mCamera->getParentSceneNode()->getPosition());
            return;
        }
    }

    int width_, height_;
    GameSettings settings_;
    RandomGenerator random_;
    InterpolationAffectorFactory* affectors_ = nullptr;
    std::unique_ptr<GamePlayData> playData_;
    std::unique_ptr<SceneContext> context_;
    std::unique_ptr<SceneCreator> scene_;
    std::unique_ptr<FxParamsLibrary> library_;
    std::unique_ptr<FxPool> fx_;
    std::unique_ptr<Tank> tank_;
    std::vector<std::unique_ptr<Saucer>> wisps_;
    std::unique_ptr<Saucer> mother_;
    std::unique_ptr<Saucer> piece_;  // the wreck's smaller part
    std::string map_;
    Ogre::SceneNode* shell_ = nullptr;
    Ogre::SceneNode* haze_ = nullptr;
    Vector3 shellFrom_;
    int solids_ = 0;  // names the materials of the plain solids
};

}  // namespace

int main(int argc, char** argv)
{
    const bool stillMode = argc == 4 && std::string(argv[1]) == "--still";
    const Still* still = nullptr;
    if (stillMode)
        for (const Still& s : kStills)
            if (argv[2] == std::string(s.name))
                still = &s;
    if (stillMode ? !still : (argc != 2 && argc != 4)) {
        std::cerr << "usage: filmmaker OUTPUT [WIDTH HEIGHT]   (run in the game tree's Bin/Game)\n"
                     "       filmmaker --still NAME OUTPUT.png  (NAME:";
        for (const Still& s : kStills)
            std::cerr << " " << s.name;
        std::cerr << ")\n";
        return 2;
    }
    const int width = still ? 2 * still->width : argc == 4 ? std::atoi(argv[2]) : 1280;
    const int height = still ? 2 * still->height : argc == 4 ? std::atoi(argv[3]) : 720;
    if (width < 16 || height < 16 || width > 4096 || height > 4096) {
        std::cerr << "filmmaker: a size of 16 to 4096 pixels a side\n";
        return 2;
    }
    std::FILE* out = nullptr;
    if (!still) {
        out = std::fopen(argv[1], "wb");
        if (!out) {
            std::cerr << "filmmaker: cannot write " << argv[1] << "\n";
            return 1;
        }
    }
    Ogre::LogManager logs;
    logs.createLog("FilmMaker.log", true, false, false);
    platform::keepEnginePluginsLoaded("plugins.cfg");
    bool ok = false;
    try {
        FilmMaker film(width, height, still ? still->map : "Town");
        ok = film.setup() && (still ? film.snap(*still, argv[3]) : film.roll(out));
    } catch (const Ogre::Exception& e) {
        std::cerr << "filmmaker: " << e.getDescription() << "\n";
    }
    if (out)
        ok = std::fclose(out) == 0 && ok;
    if (!ok)
        std::cerr << (still ? "filmmaker: the picture was not made" : "filmmaker: the film is incomplete")
                  << " (see FilmMaker.log)\n";
    return ok ? 0 : 1;
}
