// Each particle system draws the engine's random values from a stream of its own, seeded in the
// order the play takes systems: what one system's particles do does not hang on which systems the
// engine happened to advance before it (it goes by its controllers' addresses), and a system that
// came first in the template keeps its affectors behind the stream's.
#include "FxTestEngine.h"

#include "core/EngineRandom.h"
#include "world/effects/FxParticles.h"
#include "world/effects/ParticleStock.h"

#include <OgreParticle.h>
#include <OgreParticleAffector.h>
#include <OgreParticleSystem.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace particle_streams {

namespace {

// Emits a few a second, each with a drawn life, direction and speed.
const char* const kTemplate = "Vantorel/ChimneySmoke";

class ParticleStreams : public ::testing::Test {
protected:
    ParticleStreams()
    {
        fxtest::loadFxResources(engine.root(), &factory, media.path("Particles"), true);
        scene = engine.root()->createSceneManager();
    }

    // Two systems of the template advanced two seconds, `first` or the other first each step;
    // the places and lives of the first system's particles. With `ownStreams`, each is taken as
    // the play takes them; else both are bare copies drawing from one stream.
    std::vector<float> firstSystemsParticles(bool firstFirst, bool ownStreams)
    {
        EngineRandom random(42);
        Ogre::ParticleSystem* systems[2];
        for (int i = 0; i < 2; ++i) {
            const std::string name = "smoke" + std::to_string(runs_++);
            systems[i] = ownStreams ? fx::takeParticleSystem(nullptr, scene, name, kTemplate)
                                    : fx::createParticleSystem(scene, name, kTemplate);
            EXPECT_NE(systems[i], nullptr);
            if (!systems[i])
                return {};
            scene->getRootSceneNode()->createChildSceneNode()->attachObject(systems[i]);
        }
        for (int step = 0; step < 40; ++step)
            for (int k = 0; k < 2; ++k)
                systems[firstFirst ? k : 1 - k]->_update(0.05f);
        std::vector<float> seen;
        for (size_t i = 0; i < systems[0]->getNumParticles(); ++i) {
            const Ogre::Particle* p = systems[0]->getParticle(i);
            seen.insert(seen.end(), {p->mPosition.x, p->mPosition.y, p->mPosition.z, p->mTimeToLive});
        }
        for (Ogre::ParticleSystem* s : systems) {
            Ogre::SceneNode* node = s->getParentSceneNode();
            fx::returnParticleSystem(nullptr, scene, s);
            scene->destroySceneNode(node);
        }
        return seen;
    }

    InterpolationAffectorFactory factory;
    testsupport::ScopedWorkDir cwd{testsupport::gameTreeDir() + "/Bin/Game"};
    testsupport::TempGameTree media{"Bin/Game/plugins.cfg"};
    testsupport::HeadlessOgre engine;
    Ogre::SceneManager* scene = nullptr;
    int runs_ = 0;
};

}  // namespace

TEST_F(ParticleStreams, ASystemsParticlesDoNotHangOnWhichSystemWasAdvancedFirst)
{
    const std::vector<float> before = firstSystemsParticles(true, true);
    ASSERT_GE(before.size(), 4u * 2u);  // some particles, with drawn lives and ways
    EXPECT_EQ(firstSystemsParticles(false, true), before);
    // The same again: the streams are seeded from the play's draws, not from what ran before.
    EXPECT_EQ(firstSystemsParticles(true, true), before);
    // Drawing from one stream, the order shows: the check above can fail.
    EXPECT_NE(firstSystemsParticles(true, false), firstSystemsParticles(false, false));
}

TEST_F(ParticleStreams, TheStreamComesBeforeTheTemplatesAffectorsWhichKeepTheirOrderAndSettings)
{
    EngineRandom random(7);
    Ogre::ParticleSystem* bare = fx::createParticleSystem(scene, "bare", kTemplate);
    Ogre::ParticleSystem* taken = fx::takeParticleSystem(nullptr, scene, "taken", kTemplate);
    ASSERT_TRUE(bare && taken);
    ASSERT_EQ(taken->getNumAffectors(), bare->getNumAffectors() + 1);
    EXPECT_EQ(taken->getAffector(0)->getType(), "DrawStream");
    for (unsigned short i = 0; i < bare->getNumAffectors(); ++i) {
        const Ogre::ParticleAffector* a = bare->getAffector(i);
        const Ogre::ParticleAffector* b = taken->getAffector(static_cast<unsigned short>(i + 1));
        EXPECT_EQ(b->getType(), a->getType());
        for (const auto& parameter : a->getParameters())
            EXPECT_EQ(b->getParameter(parameter.name), a->getParameter(parameter.name))
                << a->getType() << " " << parameter.name;
    }
    // Taken again, it gets a new stream, not a second affector.
    EngineRandom::giveOwnStream(taken);
    EXPECT_EQ(taken->getNumAffectors(), bare->getNumAffectors() + 1);
    fx::returnParticleSystem(nullptr, scene, bare);
    fx::returnParticleSystem(nullptr, scene, taken);
}

}  // namespace particle_streams
