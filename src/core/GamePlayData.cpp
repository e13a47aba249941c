#include "core/GamePlayData.h"

#include "core/BinaryIO.h"
#include "platform/Platform.h"

#include <OgreSceneNode.h>

#include <cmath>

const char* const GamePlayData::kSettingsPath = "../../Data/System/GPset.Dat";

bool SlowTimeBubble::covers(const Ogre::Vector3& worldPoint) const
{
    const Ogre::SceneNode* centre = ownerNode ? ownerNode : node;
    if (!active || !centre)
        return false;
    const float r = effectiveRadius();
    return centre->_getDerivedPosition().squaredDistance(worldPoint) <= r * r;
}

GamePlayData::GamePlayData() { loadSettings(); }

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

// Default tuning must not pass unnoticed: the one line says which file is at fault.
bool reportUnusable(const std::string& what, const std::string& path)
{
    platform::showWarning("Play settings " + what + ": " + path + "; default tuning in use");
    return false;
}
}  // namespace

bool GamePlayData::loadSettings(const std::string& path)
{
    BinaryReader in;
    if (!in.open(path))
        return reportUnusable("missing or unreadable", path);
    uint32_t magic = 0;
    uint32_t reserved = 0;
    if (!in.readU32(magic) || magic != kSettingsMagic || !in.readU32(reserved))
        return reportUnusable("damaged", path);

    // Read everything into temporaries: a short or damaged file changes nothing.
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
        return reportUnusable("damaged", path);
    // Every value moves, turns or times something in the world each tick; one far outside what
    // a play can use (a climb rate of -3e38 drives an Ovni to an infinite height) is damage.
    bool usable = inPlayRange(timeFactor, kBubbleTimeFactorRange) && inPlayRange(radius, kBubbleRadiusRange);
    for (int i = 0; i < PlaySettingCount; ++i)
        usable = usable && inPlayRange(values[i], kPlaySettingRanges[i]);
    if (!usable)
        return reportUnusable("damaged", path);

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
