// What the foundry's chimney smoke costs the picture. Foundry's first challenge (2-1 Hot Metal) in
// an 800 x 600 window, the whole game running each frame, seen as the play camera sees the tank
// in three views taken in turn, a batch of frames each, round after round:
// - "smoke": the tank's place in the yard's north-west corner, under the west chimney's smoke;
// - "yard": its start in the open yard, where the window shows no smoke;
// - "clear": the smoke's view again with the smoke's particle systems hidden.
// The tank stays at its start: the views are the play camera's pose moved to those places. The
// smoke first burns long enough to fill its plumes. It prints each view's median frame and the
// share of the window the smoke changes, then one line:
//   smoke frame: 1.10x the open yard's (median 34.406 ms against 31.405 ms); 1.19x the same view without it
// A frame with smoke on screen should cost at most 1.2x one of the open yard.
// The exit status is 1 when the play did not start or ended during the run, or the smoke's view
// shows no smoke; 2 on bad arguments. It needs a display (run it under xvfb-run without one).
//   smoke_frame_bench [--frames N] [--tree GAME_TREE]
// --frames: frames drawn for each view (300 by default).
#include "core/GamePlayData.h"
#include "play/GS_PlayOnly.h"
#include "play/PlayCamera.h"
#include "support/DrawnAlone.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/objects/GroundVehicle.h"

#include <Ogre.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
// Long enough for the oldest puffs to have drifted their whole way.
constexpr int kWarmFrames = 14 * 60;
constexpr int kBatch = 20;
// Where the tank would stand: under the smoke in the north-west corner, and at its start.
const Ogre::Vector3 kUnderSmoke(-85.0f, 0.0f, -74.0f);
const Ogre::Vector3 kOpenYard(0.0f, 0.0f, 60.0f);

int usage()
{
    std::fprintf(stderr, "usage: smoke_frame_bench [--frames N] [--tree GAME_TREE]\n");
    return 2;
}

std::vector<Ogre::ParticleSystem*> smokeSystems(Ogre::SceneManager* scene)
{
    std::vector<Ogre::ParticleSystem*> smoke;
    for (const auto& [name, object] : scene->getMovableObjects("ParticleSystem")) {
        auto* system = static_cast<Ogre::ParticleSystem*>(object);
        if (system->isInScene() && system->getMaterialName() == "Vantorel/Particle/Smoke")
            smoke.push_back(system);
    }
    return smoke;
}

}  // namespace

int main(int argc, char** argv)
{
    long frames = 300;
    std::string tree;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        errno = 0;
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::strtol(argv[++i], &end, 10);
            if (errno || *end || frames < 1 || frames > 100000)
                return usage();
        } else if (!std::strcmp(argv[i], "--tree") && i + 1 < argc) {
            tree = argv[++i];
        } else {
            return usage();
        }
    }
    if (!testsupport::readyToPlayThroughAWindow("smoke_frame_bench", tree))
        return 2;

    testsupport::HarnessOptions options;  // 800 x 600
    options.frameTime = kFrameTime;
    options.drawEvery = 1;  // a frame's drawing is what is timed
    testsupport::playTreeData(options, tree);
    testsupport::GameHarness game(options);
    GS_PlayOnly* play = nullptr;
    if (game.enterMainMenu("Pilot") && testsupport::openWholeCampaign(game))
        play = testsupport::playChallenge(game, 1, 0);
    if (!play || !play->playerVehicle() || !play->camera || !play->camera->followCam) {
        std::fprintf(stderr, "smoke_frame_bench: the Foundry play did not start\n");
        return 1;
    }
    {
        testsupport::GameHarness::UndrawnWalk warm(game);
        game.runFrames(kWarmFrames);
    }

    // The play camera's pose against the tank, carried to each place.
    Ogre::Camera* follow = play->camera->followCam;
    const Ogre::Vector3 offset = follow->getDerivedPosition() - play->playerVehicle()->getMainNode()->getPosition();
    const Ogre::Quaternion facing = follow->getDerivedOrientation();
    Ogre::SceneManager* scene = follow->getSceneManager();
    Ogre::Viewport* viewport = game.window()->getViewport(0);
    Ogre::Camera* camera = scene->createCamera("SmokeBenchCam");
    camera->setNearClipDistance(follow->getNearClipDistance());
    camera->setFarClipDistance(follow->getFarClipDistance());
    camera->setFOVy(follow->getFOVy());
    camera->setAspectRatio(follow->getAspectRatio());
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode();
    node->attachObject(camera);
    node->setOrientation(facing);
    viewport->setCamera(camera);

    enum View { Smoke, Yard, Clear };
    const char* names[] = {"smoke", "yard", "clear"};
    const auto show = [&](View v) {
        node->setPosition((v == Yard ? kOpenYard : kUnderSmoke) + offset);
        for (Ogre::ParticleSystem* s : smokeSystems(scene))
            s->setVisible(v != Clear);
    };

    // How much of the smoke's view the smoke changes.
    show(Clear);
    game.window()->update(false);
    const testsupport::Screenshot clear = game.screenshot();
    show(Smoke);
    game.window()->update(false);
    const testsupport::Screenshot smoky = game.screenshot();
    testsupport::keepShot(smoky, "smoke_bench_view");
    int changed = 0;
    for (int y = 0; y < smoky.height(); ++y)
        for (int x = 0; x < smoky.width(); ++x)
            changed += smoky.at(x, y).near(clear.at(x, y), 10) ? 0 : 1;
    const double share = static_cast<double>(changed) / (smoky.width() * smoky.height());

    std::vector<double> ms[3];
    bool ended = false;
    for (long done = 0; done < frames && !ended; done += kBatch)
        for (View v : {Smoke, Yard, Clear}) {
            show(v);
            game.frame();  // the first frame after a move pays for what the view newly shows
            for (int i = 0; i < kBatch; ++i) {
                const auto start = std::chrono::steady_clock::now();
                ended = !game.frame() || play->playData->playPhase != PLAYPHASE_PLAYING;
                ms[v].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        }
    show(Smoke);
    viewport->setCamera(follow);
    node->detachObject(camera);
    scene->destroyCamera(camera);
    scene->destroySceneNode(node);

    double m[3];
    for (View v : {Smoke, Yard, Clear}) {
        m[v] = testsupport::median(ms[v]);
        std::printf("%-6s %5zu frames, median %.3f ms\n", names[v], ms[v].size(), m[v]);
    }
    std::printf("the smoke changes %.0f%% of its view's pixels\n", 100.0 * share);
    std::printf("smoke frame: %.2fx the open yard's (median %.3f ms against %.3f ms); %.2fx the same view without it%s\n",
                m[Smoke] / m[Yard], m[Smoke], m[Yard], m[Smoke] / m[Clear], m[Smoke] / m[Yard] > 1.2 ? ", over 1.2x" : "");
    if (ended) {
        std::fprintf(stderr, "smoke_frame_bench: the play ended during the run\n");
        return 1;
    }
    if (share < 0.05) {
        std::fprintf(stderr, "smoke_frame_bench: the smoke's view shows no smoke\n");
        return 1;
    }
    return 0;
}
