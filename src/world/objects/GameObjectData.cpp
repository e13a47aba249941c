/*
 * Builds the per-object record from a kind and a definition. The kind picks the name prefix, the
 * category and the behaviour kind. The definition gives the second name, the hit points and the
 * absorb-splash flag. The float hit points go through a conversion that clamps large values and
 * wraps negative ones into a word.
 */
#include "world/objects/GameObjectData.h"

#include "definitions/goParams.h"

#include <cmath>

GameObjectData::GameObjectData(std::string name_, std::string name2_, std::string name3_, std::string name4_,
                               uint32_t category_, uint32_t behaviourKind_, uint32_t team_, uint32_t hitPoints_,
                               bool absorbSplash_)
    : name(std::move(name_)),
      name2(std::move(name2_)),
      name3(std::move(name3_)),
      name4(std::move(name4_)),
      category(category_),
      behaviourKind(behaviourKind_),
      team(team_),
      hitPoints(hitPoints_),
      absorbSplash(absorbSplash_)
{
}

std::unique_ptr<GameObjectData> GameObjectData::forDefinition(GameObjectKind kind, uint32_t objectId,
                                                              const goParams& def, std::string name3,
                                                              std::string name4, uint32_t team)
{
    auto data = std::make_unique<GameObjectData>(objectName(kind, objectId), def.gameName, std::move(name3),
                                                 std::move(name4), categoryOf(kind), behaviourKindOf(kind), team,
                                                 hitPointsFromFloat(def.HP), def.AbsorbSplash);
    // The constructor takes no object id, so it is set here after construction; until then it is
    // 0.
    data->objectId = objectId;
    return data;
}

std::string GameObjectData::objectName(GameObjectKind kind, uint32_t objectId)
{
    const char* prefix = "go_";
    switch (kind) {
    case GameObjectKind::GroundObject:
    case GameObjectKind::GroundVehicle: prefix = "GrndO_"; break;
    case GameObjectKind::AirObject: prefix = "AirO_"; break;
    case GameObjectKind::Ovni: prefix = "Ovni_"; break;
    default: break;
    }
    // For example an air object with id 12 gives "AirO_12", while a kind without a case above
    // keeps "go_".
    return prefix + std::to_string(objectId);
}

uint32_t GameObjectData::categoryOf(GameObjectKind kind)
{
    // Only the two ground kinds give 1; every other value of the kind, listed or not, gives 3.
    return (kind == GameObjectKind::GroundObject || kind == GameObjectKind::GroundVehicle) ? 1 : 3;
}

uint32_t GameObjectData::behaviourKindOf(GameObjectKind kind)
{
    switch (kind) {
    case GameObjectKind::GroundObject:
    case GameObjectKind::GroundVehicle: return 3;
    case GameObjectKind::AirObject:
    case GameObjectKind::Ovni: return 5;
    default: return 1;
    }
}

uint32_t GameObjectData::hitPointsFromFloat(float hp)
{
    // NaN is checked first because every comparison below is false for it.
    if (std::isnan(hp))
        return 0;
    // Truncation is done in double so the bounds compare exactly: 3.9 gives 3, -1.5 gives -1,
    // which the final cast turns into 4294967295, 5e9 clamps to 4294967295 and -3e9 to 2147483648.
    const double t = std::trunc(static_cast<double>(hp));
    if (t >= 4294967295.0)
        return 0xFFFFFFFFu;
    if (t <= -2147483648.0)
        return 0x80000000u;
    // Through a signed 64-bit value so the wrap of negative values is the defined modular one.
    return static_cast<uint32_t>(static_cast<int64_t>(t));
}
