#pragma once
// The maps a game tree ships and the border scales its rules files play each at: the table the
// map checks, the ring drives and the benchmarks run over, so a map added to the tree or named
// by a rules file is checked without a test naming it.
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

struct MapPlay {
    std::string map;
    float borderScale = 1.0f;
    // The rules files (names without .ini) that play the map at this scale; none for a map that
    // no rules file names, which is checked at scale 1.
    std::vector<std::string> modes;
};

// The folders of the tree's Data/Scenes, sorted.
std::vector<std::string> shippedMaps(const std::string& gameTree);

// Each map of Data/Scenes and each map a rules file of Data/GamePlay names (a file with a
// [SETINGS] section; a missing BorderScale or 0 is 1, as the game reads it), once per scale,
// sorted by map then scale. A named map missing from Data/Scenes is listed all the same, so the
// checks over it fail instead of leaving it out.
std::vector<MapPlay> mapPlays(const std::string& gameTree);

// A name for a test's parameter: "Town_x1", "Town_x0_5".
std::string mapPlayName(const MapPlay& play);
// How a test's parameter shows in gtest's lists and failures: the map, its scale and its modes.
void PrintTo(const MapPlay& play, std::ostream* out);

}  // namespace testsupport
