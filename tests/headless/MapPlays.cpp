/*
 * Lists a game tree's rules files and maps, then groups them into map plays that tests take as
 * parameters. rulesFiles and shippedMaps each return sorted names, and a folder that is missing
 * gives an empty list rather than an exception. modeMap reads the map name and border scale from
 * one rules file. mapPlays keys those results by map and scale in an ordered map, which gives the
 * output its order. mapPlayName and PrintTo format a play for gtest, and mapNotBuilt explains why
 * a scene creator holds no built map.
 */
#include "headless/MapPlays.h"

#include "core/ConfigManager.h"
#include "core/GamePlayData.h"
#include "definitions/DefinitionCache.h"
#include "world/scene/SceneCreator.h"

#include <OgreConfigFile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace testsupport {

std::vector<std::string> rulesFiles(const std::string& gamePlayDir)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overload ends the loop quietly when the folder cannot be read.
    for (const auto& entry : fs::directory_iterator(gamePlayDir, ec)) {
        if (entry.path().extension() != ".ini")
            continue;
        // The engine's reader, as the data builder reads the game's sources.
        Ogre::ConfigFile file;
        // A file counts as a rules file only if it loads and has a section named exactly SETINGS.
        if (loadRegularIniFile(file, entry.path().string(), 16u * 1024u * 1024u) &&
            file.getSettingsBySection().count("SETINGS"))
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

ModeMap modeMap(const std::string& rulesFile)
{
    IniSource ini;
    // An unreadable file gives the defaults: an empty map name and scale 1.
    if (!ini.load(rulesFile))
        return {};
    GamePlayData data(GamePlayData::ShippedTuningOnly{});
    data.loadSettingsIni(ini);
    // Scene is read straight from the ini; BorderScale comes from the play data, which loaded the
    // settings.
    return {ini.text("SETINGS", "Scene"), data.BorderScale};
}

std::vector<std::string> shippedMaps(const std::string& gameTree)
{
    std::vector<std::string> maps;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(gameTree + "/Data/Scenes", ec))
        if (entry.is_directory())
            maps.push_back(entry.path().filename().string());
    std::sort(maps.begin(), maps.end());
    return maps;
}

std::vector<MapPlay> mapPlays(const std::string& gameTree)
{
    // Pair keys sort by map and then by scale. Modes are appended in rulesFiles' sorted order, so
    // two files naming Town at scale 1 share one entry, while Town at 0.5 gets a separate entry.
    std::map<std::pair<std::string, float>, std::vector<std::string>> plays;
    std::map<std::string, bool> named;
    const std::string gamePlay = gameTree + "/Data/GamePlay/";
    for (const std::string& mode : rulesFiles(gamePlay)) {
        const ModeMap m = modeMap(gamePlay + mode + ".ini");
        plays[{m.map, m.borderScale}].push_back(mode);
        named[m.map] = true;
    }
    // operator[] on named defaults an unnamed map to false. The plays[...] expression creates the
    // map's scale-1 entry with no modes.
    for (const std::string& map : shippedMaps(gameTree))
        if (!named[map])
            plays[{map, 1.0f}];
    std::vector<MapPlay> out;
    for (const auto& [key, modes] : plays)
        out.push_back({key.first, key.second, modes});
    return out;
}

std::string mapPlayName(const MapPlay& play)
{
    std::ostringstream s;
    // The default stream format writes 0.5 as "0.5" and 1 as "1", which become "0_5" and "1":
    // "Town_x0_5" and "Town_x1".
    s << play.borderScale;
    std::string scale = s.str();
    std::replace(scale.begin(), scale.end(), '.', '_');
    std::string name = play.map + "_x" + scale;
    // gtest takes letters, digits and underscores only.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

void PrintTo(const MapPlay& play, std::ostream* out)
{
    *out << play.map << " at border scale " << play.borderScale << " (";
    // Modes are joined by commas, and an empty list prints "no rules file" instead.
    for (size_t i = 0; i < play.modes.size(); ++i)
        *out << (i ? ", " : "") << play.modes[i];
    *out << (play.modes.empty() ? "no rules file)" : ")");
}

std::string mapNotBuilt(const SceneCreator& creator, const std::string& map)
{
    // A creator holding some other map is reported before anything else is checked.
    if (creator.currentMap() != map)
        return "the scene creator holds '" + creator.currentMap() + "', not '" + map + "'";
    // A single node record is enough for the map to count as built.
    if (!creator.nodeRecords().empty())
        return "";
    // Nothing built: say why, as the creator's own read of the cache does.
    MapData data;
    std::string problem;
    if (!SceneCreator::readMapCache(SceneCreator::cachePath(map), data, &problem)) {
        std::string why = "'" + map + "' built nothing: its cache " + SceneCreator::cachePath(map) + " " + problem;
        std::error_code ec;
        // The working directory is the tree's Bin/Game, so this path reaches the tree's
        // Data/Scenes.
        if (!fs::is_directory(fs::path("../../Data/Scenes") / map, ec))
            why += "; no such map in the game tree";
        return why;
    }
    // The cache was read but yielded no nodes.
    return "'" + map + "' built no scene node from its cache";
}

}  // namespace testsupport
