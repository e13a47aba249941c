#include "core/GamePlayData.h"

#include "core/BinaryIO.h"
#include "core/ShippedDefaults.h"
#include "platform/Platform.h"

#include <OgreConfigFile.h>
#include <OgreDataStream.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>

#include <cmath>
#include <cstring>

const char* const GamePlayData::kSettingsPath = "../../Data/System/GPset.Dat";

bool SlowTimeBubble::covers(const Ogre::Vector3& worldPoint) const
{
    const Ogre::SceneNode* centre = ownerNode ? ownerNode : node;
    if (!active || !centre)
        return false;
    const float r = effectiveRadius();
    return centre->_getDerivedPosition().squaredDistance(worldPoint) <= r * r;
}

GamePlayData::GamePlayData()
{
    useShippedSettings();
    loadSettings();
}

GamePlayData::GamePlayData(ShippedTuningOnly) { useShippedSettings(); }

GamePlayData::~GamePlayData() { clearArrays(); }

namespace {
struct PlayRange {
    float low, high;
};
// What a play can use of each value, wide around the shipped tuning.
constexpr PlayRange kPlaySettingRanges[GamePlayData::PlaySettingCount] = {
    {0.0f, 60.0f},        // DoubleTapWindow, seconds
    {0.0f, 100000.0f},    // ProjFloatPitchRate, degrees per second
    {-10000.0f, 10000.0f},  // ProjFloatHeight, units above the floor
    {0.001f, 100.0f},     // TurboTimeFactor: 0 would freeze a vehicle in turbo
    {-10000.0f, 10000.0f},  // OvniHoverHeight, units above the floor
    {0.0f, 10000.0f},     // VerticalFloatSpeed, units per second (below 0, a hover runs away)
};
constexpr PlayRange kBubbleTimeFactorRange{0.0f, 100.0f};
constexpr PlayRange kBubbleRadiusRange{0.0f, 10000.0f};

// Not a number fails both tests.
bool inPlayRange(float v, const PlayRange& range) { return v >= range.low && v <= range.high; }

// The shipped tuning standing in must not pass unnoticed: the one line says which file is at fault.
bool reportUnusable(const std::string& what, const std::string& path)
{
    platform::showWarning("Play settings " + what + ": " + path + "; shipped tuning in use");
    return false;
}

const char* const kPlaySettingKeys[GamePlayData::PlaySettingCount] = {
    "DoubleTapWindow", "ProjFloatPitchRate", "ProjFloatHeight",
    "TurboTimeFactor", "OvniHoverHeight",    "VerticalFloatSpeed"};
}  // namespace

void GamePlayData::useShippedSettings()
{
    const char* text = shippedPlaySettingsIni();
    // The stream only borrows the built-in text.
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(text), std::strlen(text), false, true));
    Ogre::ConfigFile ini;
    ini.load(stream, "=", true);
    auto number = [&](const char* key, const char* section, float fallback) {
        return Ogre::StringConverter::parseReal(ini.getSetting(key, section), fallback);
    };
    for (int i = 0; i < PlaySettingCount; ++i)
        playSettings[i] = number(kPlaySettingKeys[i], "PlaySettings", playSettings[i]);
    bubbleMeshName = ini.getSetting("Mesh", "SlowTimeBubble");
    bubble.timeFactor = number("TimeFactor", "SlowTimeBubble", 1.0f);
    bubble.radius = number("Radius", "SlowTimeBubble", 1.0f);
    playReactorName = ini.getSetting("PlayReactor", "SlowTimeBubble");
}

bool GamePlayData::loadSettings(const std::string& path)
{
    auto unusable = [&](const std::string& what) {
        useShippedSettings();
        return reportUnusable(what, path);
    };
    BinaryReader in;
    if (!in.open(path))
        return unusable("missing or unreadable");
    uint32_t magic = 0;
    uint32_t reserved = 0;
    if (!in.readU32(magic) || magic != kSettingsMagic || !in.readU32(reserved))
        return unusable("damaged");

    // Read everything into temporaries: nothing of a short or damaged file is used.
    std::array<float, PlaySettingCount> values{};
    for (float& v : values)
        in.readF32(v);
    std::string meshName = readBinString(in);
    float timeFactor = 0.0f;
    float radius = 0.0f;
    in.readF32(timeFactor);
    in.readF32(radius);
    std::string reactorName = readBinString(in);
    if (!in.ok())
        return unusable("damaged");
    // Every value moves, turns or times something in the world each tick; one far outside what
    // a play can use (a climb rate of -3e38 drives an Ovni to an infinite height) is damage.
    bool usable = inPlayRange(timeFactor, kBubbleTimeFactorRange) && inPlayRange(radius, kBubbleRadiusRange);
    for (int i = 0; i < PlaySettingCount; ++i)
        usable = usable && inPlayRange(values[i], kPlaySettingRanges[i]);
    if (!usable)
        return unusable("damaged");

    playSettings = values;
    bubbleMeshName = std::move(meshName);
    bubble.timeFactor = timeFactor;
    bubble.radius = radius;
    playReactorName = std::move(reactorName);
    return true;
}

void GamePlayData::clearArrays()
{
    // The rows go with their spawn types; every count becomes 0.
    ovniTypes.clear();
    ovniTypes.shrink_to_fit();
    intervalPickupTypes.clear();
    intervalPickupTypes.shrink_to_fit();
    timePickupTypes.clear();
    timePickupTypes.shrink_to_fit();
    mechaVars.clear();
    mechaVars.shrink_to_fit();
    areaRows.clear();
    areaRows.shrink_to_fit();
}
