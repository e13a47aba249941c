// The same seed and the same keys and mouse on the same frames give the same play. One challenge on
// each map the campaign plays is played twice with one seed, the second time beside processes that
// keep every processor busy, by a fixed script of keys and mouse moves (drive, steer, dash, aim
// round the window, fire both weapons). A digest of the world (every object's and shot's place,
// hit points and state, every pickup, the mechanics variables, the play's phase and the play
// generator's next draw) is taken every second of play, and the two plays must agree in every
// digest, bit for bit. A play with another seed must differ, at a named second and field: the
// digest is sensitive enough to catch a play that goes its own way. The picture drawn at the end of
// each second must agree too, but for a few lone pixels: a player reads the play from it.
#include "audio/SoundManager.h"
#include "core/CampaignData.h"
#include "core/GamePlayData.h"
#include "core/RandomGenerator.h"
#include "core/ZV_GameState.h"
#include "definitions/PickupParams.h"
#include "definitions/goParams.h"
#include "headless/MapPlays.h"
#include "play/GS_PlayOnly.h"
#include "support/BeginnerTry.h"
#include "support/GameHarness.h"
#include "support/PlayTestSupport.h"
#include "world/effects/FxPool.h"
#include "world/effects/VirtualFX.h"
#include "world/effects/VirtualReactor.h"
#include "world/objects/GameObject.h"
#include "world/objects/GameObjectManager.h"
#include "world/pickups/Pickup.h"
#include "world/pickups/PickupManager.h"
#include "world/weapons/Projectile.h"
#include "world/weapons/ProjectileManager.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sched.h>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace same_play {

using testsupport::GameHarness;
using testsupport::HarnessOptions;

namespace {

constexpr float kFrameTime = 1.0f / 20.0f;
constexpr int kFramesASecond = 20;
constexpr int kSecondsOfPlay = 8;
// Pixels in which two pictures of one moment may differ. Where two surfaces meet at one depth,
// the engine draws them in an order its own addresses set, and a lone pixel on their edge can
// come out of either; a particle or light of its own would differ in hundreds.
constexpr size_t kLonePixels = 10;

// What the world holds at one second of play: a value for each named field.
struct Digest {
    int second = 0;
    std::map<std::string, std::string> fields;
    // The window's pixels drawn on the second's last frame; empty before the first second.
    int width = 0;
    std::vector<uint8_t> picture;
};
using PlayRecord = std::vector<Digest>;

// A float bit for bit, and readable.
std::string exact(float v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g [%a]", static_cast<double>(v), static_cast<double>(v));
    return text;
}

std::string exact(const Ogre::Vector3& v) { return "(" + exact(v.x) + ", " + exact(v.y) + ", " + exact(v.z) + ")"; }

std::string exact(const Ogre::Quaternion& q)
{
    return "(" + exact(q.w) + ", " + exact(q.x) + ", " + exact(q.y) + ", " + exact(q.z) + ")";
}

Digest digestOf(const GS_PlayOnly& play, int second)
{
    Digest d;
    d.second = second;
    auto& f = d.fields;
    f["play phase"] = std::to_string(play.playData->playPhase);
    // A copy draws what the play's generator would draw next: any draw more or fewer shows.
    RandomGenerator next = *play.random;
    f["play generator's next draw"] = std::to_string(next.nextU32());
    for (uint32_t i = 0; i < play.playData->numMechaVars(); ++i)
        f["mechanics variable " + std::to_string(i)] = exact(play.playData->getMechaValue(i));
    const auto& objects = play.objects->slots();
    for (size_t i = 0; i < objects.size(); ++i) {
        const GameObject* o = objects[i].free ? nullptr : objects[i].object;
        if (!o)
            continue;
        const std::string name = "object " + std::to_string(i) + " (" +
                                 (o->getParams() ? o->getParams()->getName() : std::string("plain")) + ") ";
        f[name + "place"] = exact(o->getMainNode()->getPosition());
        f[name + "facing"] = exact(o->getMainNode()->getOrientation());
        f[name + "hit points"] = exact(o->getHP());
    }
    for (uint32_t i = 0; i < play.projectiles->slotCount(); ++i) {
        const Projectile* p = play.projectiles->projectileInSlot(i);
        if (!p)
            continue;
        const std::string name = "shot " + std::to_string(i) + " ";
        const ProjectileRecord* r = p->getRecord();
        f[name + "owner and state"] = std::to_string(r->ownerId) + ", state " + std::to_string(r->state);
        f[name + "place"] = p->getNode() ? exact(p->getNode()->getPosition()) : "no node";
        f[name + "life"] = exact(p->getLife());
    }
    // The effects and reactors by pool slot: how long each lives decides which slot, and which
    // particle system and stream, the next one takes.
    for (size_t i = 0; i < play.fxPool->effectSlotCount(); ++i) {
        const VirtualFX* e = play.fxPool->effectInSlot(i);
        if (!e)
            continue;
        f["effect " + std::to_string(i)] = "kind " + std::to_string(e->getKind()) + " at " +
                                           exact(e->getNode()->getPosition()) + ", life " + exact(e->getLife()) +
                                           ", linger " + exact(e->getLinger()) + (e->isStopping() ? ", stopping" : "");
    }
    for (size_t i = 0; i < play.fxPool->reactorSlotCount(); ++i) {
        const VirtualReactor* r = play.fxPool->reactorInSlot(i);
        if (!r)
            continue;
        f["reactor " + std::to_string(i)] = r->getParams()->getName() + ", state " + std::to_string(r->getState()) +
                                            ", linger " + exact(r->getLinger()) + (r->isReleased() ? ", released" : "");
    }
    for (uint32_t i = 0; i < play.pickups->slotCount(); ++i) {
        const Pickup* p = play.pickups->pickupInSlot(i);
        if (!p)
            continue;
        const std::string name = "pickup " + std::to_string(i) + " ";
        f[name + "place"] = exact(p->getRootNode()->getPosition());
        f[name + "age"] = exact(p->getAge());
    }
    return d;
}

// The first second at which the plays differ and the first field that differs there, with both
// values; "" when they agree throughout.
std::string firstDifference(const PlayRecord& a, const PlayRecord& b)
{
    for (size_t s = 0; s < std::max(a.size(), b.size()); ++s) {
        if (s >= a.size() || s >= b.size())
            return "the first play took " + std::to_string(a.size()) + " digests, the second " +
                   std::to_string(b.size());
        std::set<std::string> names;
        for (const auto* d : {&a[s], &b[s]})
            for (const auto& field : d->fields)
                names.insert(field.first);
        for (const std::string& name : names) {
            const auto one = a[s].fields.find(name), two = b[s].fields.find(name);
            const std::string x = one == a[s].fields.end() ? "(none)" : one->second;
            const std::string y = two == b[s].fields.end() ? "(none)" : two->second;
            if (x != y)
                return "second " + std::to_string(a[s].second) + " of play (frame " +
                       std::to_string(a[s].second * kFramesASecond) + "), " + name + ": " + x + " against " + y;
        }
        const std::vector<uint8_t>&one = a[s].picture, &two = b[s].picture;
        if (one.size() != two.size())
            return "second " + std::to_string(a[s].second) + ": pictures of " + std::to_string(one.size()) +
                   " and " + std::to_string(two.size()) + " bytes";
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < one.size(); i += 3)
            if (one[i] != two[i] || one[i + 1] != two[i + 1] || one[i + 2] != two[i + 2])
                first = differ++ == 0 ? i / 3 : first;
        if (differ > kLonePixels) {
            const int w = std::max(1, a[s].width);
            return "second " + std::to_string(a[s].second) + " of play, the picture: " + std::to_string(differ) +
                   " pixels differ, the first at (" + std::to_string(first % w) + ", " + std::to_string(first / w) +
                   ")";
        }
    }
    return "";
}

// The script's keys and buttons for a frame of play: drive and steer in turns, dash now and then,
// fire in bursts, the secondary weapon every four seconds, the pointer round the window.
struct Hands {
    bool forward = false, back = false, left = false, right = false, dash = false;
    bool fire = false, secondary = false;
    int x = 0, y = 0;
};

Hands handsAt(int frame, int w, int h)
{
    Hands hands;
    const int t = frame % 240;
    hands.forward = t < 90 || (t >= 150 && t < 210);
    hands.back = t >= 100 && t < 130;
    hands.left = t >= 60 && t < 80;
    hands.right = t >= 170 && t < 200;
    hands.dash = t == 40 || t == 41;
    hands.fire = frame % 40 < 25;
    hands.secondary = frame % 120 >= 60 && frame % 120 < 63;
    // Round the window's middle, one of twelve places every half second.
    static const int kPlaces[12][2] = {{50, 20}, {70, 30}, {80, 50}, {70, 70}, {50, 80}, {30, 70},
                                       {20, 50}, {30, 30}, {50, 35}, {62, 50}, {50, 65}, {38, 50}};
    const int* place = kPlaces[(frame / 10) % 12];
    hands.x = w * place[0] / 100;
    hands.y = h * place[1] / 100;
    return hands;
}

void apply(GameHarness& game, const Hands& now, const Hands& before)
{
    const struct {
        bool Hands::*held;
        OIS::KeyCode key;
    } keys[] = {{&Hands::forward, OIS::KC_W}, {&Hands::back, OIS::KC_S},   {&Hands::left, OIS::KC_A},
                {&Hands::right, OIS::KC_D},   {&Hands::dash, OIS::KC_LCONTROL}};
    for (const auto& k : keys)
        if (now.*k.held != before.*k.held) {
            if (now.*k.held)
                game.press(k.key);
            else
                game.release(k.key);
        }
    const struct {
        bool Hands::*held;
        OIS::MouseButtonID button;
    } buttons[] = {{&Hands::fire, OIS::MB_Left}, {&Hands::secondary, OIS::MB_Right}};
    for (const auto& b : buttons)
        if (now.*b.held != before.*b.held) {
            if (now.*b.held)
                game.mouseDown(b.button);
            else
                game.mouseUp(b.button);
        }
    game.moveMouseTo(now.x, now.y);
}

// Every processor kept busy by a child process while it lives.
class BusyProcessors {
public:
    BusyProcessors()
    {
        // The processors this test may run on: under a pinned run (taskset, a container's share)
        // the machine's count would put several rivals on each and starve the tests beside it.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const long count = sched_getaffinity(0, sizeof(allowed), &allowed) == 0
                               ? std::max(1, CPU_COUNT(&allowed))
                               : std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
        for (long i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Gone with the test, whatever ends it.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                // A little below the test: the processors stay busy and every wait of the game's
                // threads meets a rival, while the play itself still gets most of a processor.
                const int niceness = nice(5);
                (void)niceness;
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                children_.push_back(pid);
        }
    }
    ~BusyProcessors()
    {
        for (pid_t pid : children_)
            kill(pid, SIGKILL);
        for (pid_t pid : children_)
            waitpid(pid, nullptr, 0);
    }
    BusyProcessors(const BusyProcessors&) = delete;
    BusyProcessors& operator=(const BusyProcessors&) = delete;
    size_t count() const { return children_.size(); }

private:
    std::vector<pid_t> children_;
};

struct Challenge {
    uint32_t tier = 0, index = 0;
    std::string name;  // "" when none was found
};

// The campaign's first challenge whose rules file plays `map`.
Challenge firstChallengeOn(const CampaignData& campaign, const std::string& map)
{
    const std::string rules = testsupport::gameTreeDir() + "/Data/GamePlay/";
    for (uint32_t tier = 0; tier < campaign.getTierCount(); ++tier)
        for (uint32_t index = 0; index < campaign.getChallengeCount(tier); ++index) {
            const std::string name = campaign.getChallengeName(tier, index);
            if (testsupport::modeMap(rules + name + ".ini").map == map)
                return Challenge{tier, index, name};
        }
    return Challenge{};
}

// `seconds` of play of the campaign's first challenge on `map` with `seed` by the script, digested
// every second. `soundDevice`, when given, tells whether the game had a sound device.
PlayRecord playByScript(const std::string& map, uint32_t seed, int seconds, const std::string& shotName,
                        bool* soundDevice = nullptr)
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    testsupport::GameSeed fixed(seed);
    HarnessOptions options;
    options.frameTime = kFrameTime;
    options.width = 400;
    options.height = 300;
    // Drawn only on each second's last frame, the picture digested.
    options.drawEvery = 1 << 20;
    GameHarness game(options);
    PlayRecord record;
    EXPECT_TRUE(game.enterMainMenu());
    if (soundDevice)
        *soundDevice = game.state() && game.state()->soundManager && game.state()->soundManager->hasDevice();
    const CampaignData* campaign = testsupport::openWholeCampaign(game);
    EXPECT_NE(campaign, nullptr);
    const Challenge challenge = campaign ? firstChallengeOn(*campaign, map) : Challenge{};
    EXPECT_NE(challenge.name, "") << "no challenge plays " << map;
    if (challenge.name.empty())
        return record;
    GS_PlayOnly* play = testsupport::playChallenge(game, challenge.tier, challenge.index);
    EXPECT_NE(play, nullptr) << challenge.name;
    if (!play)
        return record;
    const int w = static_cast<int>(options.width), h = static_cast<int>(options.height);
    Hands before;
    for (int frame = 0; frame <= seconds * kFramesASecond; ++frame) {
        if (game.stateAs<GS_PlayOnly>() != play)
            break;
        if (frame % kFramesASecond == 0) {
            record.push_back(digestOf(*play, frame / kFramesASecond));
            if (frame > 0) {
                const testsupport::Screenshot shot = game.screenshot();
                testsupport::keepShot(shot, shotName + "_" + std::to_string(frame / kFramesASecond));
                record.back().width = shot.width();
                record.back().picture.assign(shot.rgbBytes(),
                                             shot.rgbBytes() + static_cast<size_t>(shot.width()) * shot.height() * 3);
            }
        }
        const Hands now = handsAt(frame, w, h);
        apply(game, now, before);
        before = now;
        if ((frame + 1) % kFramesASecond == 0)
            game.runFramesDrawingLast(1);
        else
            game.frame();
    }
    game.runFramesDrawingLast(1);
    testsupport::keepShot(game.screenshot(), shotName);
    return record;
}

// Whether an object stands elsewhere in `b` than in `a`.
bool anObjectMoved(const Digest& a, const Digest& b)
{
    for (const auto& field : a.fields) {
        const std::string& name = field.first;
        if (name.rfind("object ", 0) != 0 || name.size() < 6 || name.compare(name.size() - 6, 6, " place") != 0)
            continue;
        const auto there = b.fields.find(name);
        if (there != b.fields.end() && there->second != field.second)
            return true;
    }
    return false;
}

// A record through a file, for a play made in another process.
bool writeRecord(const std::string& path, const PlayRecord& record)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    auto number = [out](uint64_t n) { std::fwrite(&n, sizeof n, 1, out); };
    auto text = [&](const std::string& t) {
        number(t.size());
        std::fwrite(t.data(), 1, t.size(), out);
    };
    number(record.size());
    for (const Digest& d : record) {
        number(static_cast<uint64_t>(d.second));
        number(d.fields.size());
        for (const auto& field : d.fields) {
            text(field.first);
            text(field.second);
        }
        number(static_cast<uint64_t>(d.width));
        number(d.picture.size());
        std::fwrite(d.picture.data(), 1, d.picture.size(), out);
    }
    return std::fclose(out) == 0;
}

bool readRecord(const std::string& path, PlayRecord& record)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    bool ok = true;
    auto number = [&]() {
        uint64_t n = 0;
        ok = ok && std::fread(&n, sizeof n, 1, in) == 1;
        return ok ? n : 0;
    };
    auto bytes = [&](size_t size, void* to) { ok = ok && (size == 0 || std::fread(to, 1, size, in) == size); };
    auto text = [&]() {
        std::string t(number(), '\0');
        bytes(t.size(), t.data());
        return t;
    };
    record.assign(number(), Digest{});
    for (Digest& d : record) {
        d.second = static_cast<int>(number());
        for (uint64_t n = number(); ok && n > 0; --n) {
            const std::string name = text();
            d.fields[name] = text();
        }
        d.width = static_cast<int>(number());
        d.picture.resize(number());
        bytes(d.picture.size(), d.picture.data());
    }
    std::fclose(in);
    return ok;
}

// The script's play, as playByScript, in a child process with no sound device at all. The sound
// library chooses its output once per process, at the first call: forked before this process
// has made any, the child chooses none (an ALSOFT_DRIVERS naming no output). Empty when the child
// failed; `soundDevice` tells whether it had one all the same.
PlayRecord playWithNoSoundDevice(const std::string& map, uint32_t seed, int seconds, const std::string& shotName,
                                 bool& soundDevice)
{
    const std::string path = ::testing::TempDir() + shotName + "_" + std::to_string(getpid()) + ".record";
    std::remove(path.c_str());
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        ::setenv("ALSOFT_DRIVERS", "none", 1);
        const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int partsBefore = result.total_part_count();
        bool device = true;
        const PlayRecord record = playByScript(map, seed, seconds, shotName, &device);
        // What the child found wrong shows in its output; the parent sees its exit code.
        bool ok = writeRecord(path, record);
        for (int i = partsBefore; i < result.total_part_count(); ++i)
            ok = ok && !result.GetTestPartResult(i).failed();
        std::fflush(nullptr);
        ::_exit(ok ? (device ? 3 : 0) : 1);
    }
    PlayRecord record;
    soundDevice = true;
    int status = 0;
    EXPECT_GT(pid, 0);
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        ADD_FAILURE() << "the play with no sound device did not end by itself";
        return record;
    }
    EXPECT_NE(WEXITSTATUS(status), 1) << "the play with no sound device failed";
    soundDevice = WEXITSTATUS(status) == 3;
    EXPECT_TRUE(readRecord(path, record)) << path;
    std::remove(path.c_str());
    return record;
}

}  // namespace

TEST(SameSeedSamePlay, OnEveryMapTheSameSeedAndInputGiveTheSameWorldEverySecondAtAnyLoad)
{
    // Every map the game ships, so a new one is played too.
    const std::vector<std::string> maps = testsupport::shippedMaps(testsupport::gameTreeDir());
    ASSERT_FALSE(maps.empty());
    for (const std::string& map : maps) {
        SCOPED_TRACE(map);
        const PlayRecord quiet = playByScript(map, 20261214, kSecondsOfPlay, "same_play_" + map + "_quiet");
        PlayRecord busy;
        {
            BusyProcessors load;
            ASSERT_GT(load.count(), 0u);
            busy = playByScript(map, 20261214, kSecondsOfPlay, "same_play_" + map + "_busy");
        }
        ASSERT_EQ(quiet.size(), static_cast<size_t>(kSecondsOfPlay + 1));
        // The script made the play move: shots flew, and things stand elsewhere at the last second
        // than at the first.
        EXPECT_TRUE(std::any_of(quiet.begin(), quiet.end(), [](const Digest& d) {
            return std::any_of(d.fields.begin(), d.fields.end(),
                               [](const auto& f) { return f.first.rfind("shot ", 0) == 0; });
        }));
        EXPECT_TRUE(anObjectMoved(quiet.front(), quiet.back()));
        // The pictures show the play moving, not one still frame.
        EXPECT_NE(quiet[1].picture, quiet.back().picture);
        EXPECT_EQ(firstDifference(quiet, busy), "");
    }
}

// A replay needs no sound device: the shots, effects and reactors wait for their sounds' plays
// counted in play time from each file's length, so with none at all they last as long and take
// the same slots as in the play with one.
TEST(SameSeedSamePlay, WithNoSoundDeviceAtAllTheSameSeedAndInputGiveTheSamePlay)
{
    const std::vector<std::string> maps = testsupport::shippedMaps(testsupport::gameTreeDir());
    ASSERT_FALSE(maps.empty());
    // First every silent play, while this process has made no call to the sound library.
    std::map<std::string, PlayRecord> silentPlays;
    for (const std::string& map : maps) {
        bool silentDevice = true;
        silentPlays[map] =
            playWithNoSoundDevice(map, 20261214, kSecondsOfPlay, "same_play_" + map + "_silent", silentDevice);
        EXPECT_FALSE(silentDevice) << map << ": the sound library had chosen its output before the child began";
    }
    for (const std::string& map : maps) {
        SCOPED_TRACE(map);
        const PlayRecord& silent = silentPlays[map];
        bool heardDevice = false;
        const PlayRecord heard =
            playByScript(map, 20261214, kSecondsOfPlay, "same_play_" + map + "_heard", &heardDevice);
        EXPECT_TRUE(heardDevice);
        ASSERT_EQ(heard.size(), static_cast<size_t>(kSecondsOfPlay + 1));
        // The world, effects and reactors, and the pictures: the sound update once refreshed the
        // world places of the nodes that carry a sound, so that their particles emitted from
        // elsewhere than without a device (a few hundred pixels at 400 x 300).
        EXPECT_EQ(firstDifference(heard, silent), "");
    }
}

TEST(SameSeedSamePlay, AnotherSeedGivesAnotherPlayAndTheComparisonNamesWhereItParts)
{
    const PlayRecord one = playByScript("Town", 20261214, 3, "same_play_seed_one");
    const PlayRecord other = playByScript("Town", 7, 3, "same_play_seed_other");
    const std::string difference = firstDifference(one, other);
    EXPECT_NE(difference.find("second "), std::string::npos) << difference;
    EXPECT_NE(difference.find(" against "), std::string::npos) << difference;
    // The same record against itself agrees.
    EXPECT_EQ(firstDifference(one, one), "");
}

}  // namespace same_play
