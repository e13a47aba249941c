#pragma once
// The maps a game tree ships and the border scales its rules files play each at: the table the
// map checks, the ring drives and the benchmarks run over, so a map added to the tree or named
// by a rules file is checked without a test naming it. Every test and benchmark that needs the
// map a mode names reads it here. It reads the rules files (.ini), not the caches the game plays
// from, with the readers the data builder writes those caches with, so a tree whose caches are not
// built yet can be listed; ModeMap's test holds what it reads to the map the cache keeps.
#include <ostream>
#include <string>
#include <vector>

class SceneCreator;

namespace testsupport {

// The rules files of a GamePlay folder: its .ini files with a [SETINGS] section, as names
// without .ini, sorted.
std::vector<std::string> rulesFiles(const std::string& gamePlayDir);

// The map a rules file names and the border scale it plays it at.
struct ModeMap {
    std::string map;  // "" when the file names none or cannot be read
    float borderScale = 1.0f;
};
// Read from the .ini as the data builder reads it into the mode's cache: its Scene as the rules
// manager takes it (quoted or not, with or without spaces round the "="), its BorderScale through
// the play data (a missing one or 0 is 1).
ModeMap modeMap(const std::string& rulesFile);

struct MapPlay {
    std::string map;
    float borderScale = 1.0f;
    // The rules files (names without .ini) that play the map at this scale; none for a map that
    // no rules file names, which is checked at scale 1.
    std::vector<std::string> modes;
};

// The folders of the tree's Data/Scenes, sorted.
std::vector<std::string> shippedMaps(const std::string& gameTree);

// Each map of Data/Scenes and each map a rules file of Data/GamePlay names, once per scale,
// sorted by map then scale. A named map missing from Data/Scenes is listed all the same, so the
// checks over it fail instead of leaving it out.
std::vector<MapPlay> mapPlays(const std::string& gameTree);

// A name for a test's parameter: "Town_x1", "Town_x0_5".
std::string mapPlayName(const MapPlay& play);
// How a test's parameter shows in gtest's lists and failures: the map, its scale and its modes.
void PrintTo(const MapPlay& play, std::ostream* out);

// "" when the scene creator holds `map` built from its cache; otherwise why not. The creator
// takes a map's name before it opens the cache, so its name alone does not tell: a missing map
// is named all the same and builds nothing. Relative to the working directory, a tree's Bin/Game.
std::string mapNotBuilt(const SceneCreator& creator, const std::string& map);

}  // namespace testsupport
