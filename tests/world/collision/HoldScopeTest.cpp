// The registries' hold scopes nest: a scope ending inside another leaves the registry held until
// the last one ends, whichever ends first.
#include "world/collision/DamageRegistry.h"
#include "world/collision/TargetRegistry.h"

#include "core/GamePlayData.h"
#include "core/SceneContext.h"
#include "support/TestSupport.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(HoldScopes, NestAndEndWithTheLastScope)
{
    testsupport::HeadlessOgre engine;
    GamePlayData playData;
    SceneContext context(nullptr);
    DamageRegistry damage(&playData, engine.root()->createSceneManager(), nullptr, nullptr, &context, nullptr);
    TargetRegistry targets;

    struct Case {
        const char* what;
        std::function<std::shared_ptr<void>()> hold;  // a scope, ended when the last copy goes
        std::function<bool()> held;
        std::function<void()> release;  // a release without a hold
    } cases[] = {
        {"still bodies", [&] { return std::make_shared<DamageRegistry::StillBodies>(damage); },
         // The rays find the bodies through the tree only while held.
         [&] { return damage.bodiesHeldStill() && damage.bodyTree() != nullptr; }, [&] { damage.releaseBodies(); }},
        {"tracked actors", [&] { return std::make_shared<DamageRegistry::TrackedActors>(damage); },
         [&] { return damage.actorBodiesTracked(); }, [&] { damage.releaseActorBodies(); }},
        {"still targets", [&] { return std::make_shared<TargetRegistry::StillTargets>(targets); },
         [&] { return targets.held(); }, [&] { targets.release(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A stray release before any hold must not leave a later hold's end unmatched.
        c.release();
        EXPECT_FALSE(c.held());
        {
            const auto outer = c.hold();
            {
                const auto inner = c.hold();
                EXPECT_TRUE(c.held());
            }
            EXPECT_TRUE(c.held()) << "the inner scope's end let the outer hold go";
        }
        EXPECT_FALSE(c.held()) << "the outer scope's end kept the hold";

        // The outer scope may end first: the inner one still holds.
        auto outer = c.hold();
        auto inner = c.hold();
        outer.reset();
        EXPECT_TRUE(c.held());
        inner.reset();
        EXPECT_FALSE(c.held());
    }
}

}  // namespace
