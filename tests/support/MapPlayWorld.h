#pragma once
// A headless world on one map of the game tree at one border scale its rules files play it at, in
// a copy of the tree's data: the base of the checks that run over every row of the map table.
#include "headless/HeadlessWorld.h"
#include "headless/MapPlays.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace testsupport {

class MapPlayWorld : public ::testing::TestWithParam<MapPlay> {
protected:
    HeadlessWorld::Options options()
    {
        HeadlessWorld::Options o;
        o.gameTree = gameTreeDir();
        o.mediaDir = tree.path("Particles");
        o.playMap = GetParam().map;
        o.playAreaScale = GetParam().borderScale;
        return o;
    }

    const bool nullOutput = useNullSoundOutput();
    TempGameTree tree{"Data/System", "Data/Scenes", "Bin/Game/plugins.cfg"};
    ScopedWorkDir cwd{tree.workDir()};
    HeadlessWorld headless{options()};
};

}  // namespace testsupport
