/*
 * Builds the parameter rows for the per-map checks. Each rules file under Data/GamePlay with a
 * [SETINGS] section adds its file stem as a mode to the row of its map and border scale. Each map
 * folder under Data/Scenes that no rules file names gets a row at scale 1 with no modes. The rows
 * come out sorted by map, then scale, because they are keyed in a std::map. mapPlayName and
 * PrintTo turn a row into a test name and readable text.
 */
#include "support/MapPlays.h"

#include "definitions/DefinitionCache.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace testsupport {

std::vector<std::string> shippedMaps(const std::string& gameTree)
{
    std::vector<std::string> maps;
    std::error_code ec;
    // A missing folder sets ec instead of throwing, giving an empty list.
    for (const auto& entry : fs::directory_iterator(gameTree + "/Data/Scenes", ec))
        if (entry.is_directory())
            maps.push_back(entry.path().filename().string());
    std::sort(maps.begin(), maps.end());
    return maps;
}

std::vector<MapPlay> mapPlays(const std::string& gameTree)
{
    std::map<std::pair<std::string, float>, std::vector<std::string>> plays;
    std::map<std::string, bool> named;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(gameTree + "/Data/GamePlay", ec))
        if (entry.path().extension() == ".ini")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        // A file without this section adds no row and is never parsed.
        if (text.str().find("[SETINGS]") == std::string::npos)
            continue;
        // Read as the game reads a rules file.
        IniSource ini;
        ini.loadOrThrow(file.string());
        const std::string map = ini.text("SETINGS", "Scene");
        float scale = ini.real("SETINGS", "BorderScale");
        // A zero scale is taken as 1, the scale map folders get below.
        if (scale == 0.0f)
            scale = 1.0f;
        plays[{map, scale}].push_back(file.stem().string());
        named[map] = true;
    }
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
    s << play.borderScale;
    std::string scale = s.str();
    // Example: map Desert at scale 1.5 prints 1.5 and becomes Desert_x1_5.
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
    for (size_t i = 0; i < play.modes.size(); ++i)
        *out << (i ? ", " : "") << play.modes[i];
    *out << (play.modes.empty() ? "no rules file)" : ")");
}

}  // namespace testsupport
