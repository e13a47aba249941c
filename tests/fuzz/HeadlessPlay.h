#pragma once
// One play of the game on a headless engine, set up with the game core's own start-up pieces and
// the way the play state sets one up, over whatever files the working directory's game tree
// holds: settings and key bindings, the profile, the campaign and its progress, the record table,
// the global sounds, the play settings, the map, the mode's rules with their player and Ovni,
// every object, pickup, effect and reactor of the game spawned about the player, a few seconds of
// ticks with the player driving and firing, and every cutscene sequence loaded.
#include "headless/HeadlessWorld.h"

#include <string>
#include <utility>
#include <vector>

namespace fuzz {

// What the cases share: the engine with the game's particle scripts and sounds, and every mesh
// loaded once (no damaged file is a mesh). Made once, before the cases fork.
struct PlayEngine : HeadlessWorld::Engine {
    // treeRoot: the game tree whose Bin/Game is the working directory; mediaDir: a scratch folder.
    PlayEngine(const std::string& treeRoot, const std::string& mediaDir) : Engine(treeRoot, mediaDir) { loadMeshes(); }
};

struct PlayOptions {
    std::string mode = "ArcadeMode";
    float seconds = 3.0f;
    float dt = 1.0f / 30.0f;
    // The game's definitions by name, to spawn beside the mode's own (object names with their kind).
    std::vector<std::pair<std::string, int>> objects;
    std::vector<std::string> pickups, effects, reactors, cutscenes;
};

// The names the shipped tree holds, found from its caches.
PlayOptions shippedContent(const std::string& treeRoot);
// The kind an object definition of the tree is spawned as (0 for none).
int objectKindOf(const std::string& name);

// Runs the play; "" when it went through, otherwise what went wrong that the sanitizers and the
// process cannot tell on their own (a tick over a second of processor time).
std::string runPlay(PlayEngine& engine, audio::SoundManager& sounds, const PlayOptions& options);

}  // namespace fuzz
