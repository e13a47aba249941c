// Every map's sky on the GL renderer. The dome repeats its texture across the sky, so a texture
// whose opposite edges differ draws a band wherever two copies meet: each sky texture must tile
// both ways, and the sky seen straight up, where the copies meet, must show no band.
#include "support/TestSupport.h"
#include "world/scene/SceneCreator.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace sky {

namespace {

struct MapSky {
    std::string map;
    uint32_t kind = 0;
    std::string material;
};

// The sky of every map in the game tree.
std::vector<MapSky> shippedSkies()
{
    std::vector<MapSky> skies;
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::gameTreeDir() + "/Data/Scenes")) {
        const std::string ini = (entry.path() / "map.ini").string();
        if (!std::filesystem::exists(ini))
            continue;
        MapData data;
        std::string problem;
        EXPECT_TRUE(SceneCreator::readMapIni(ini, data, &problem)) << ini << ": " << problem;
        skies.push_back({entry.path().filename().string(), data.typeBG, data.bgMaterial});
    }
    std::sort(skies.begin(), skies.end(), [](const MapSky& a, const MapSky& b) { return a.map < b.map; });
    return skies;
}

// How far apart two lines of texels lie: the mean difference of their colour channels, of 255.
float lineStep(const Ogre::Image& image, bool rows, size_t a, size_t b)
{
    const size_t length = rows ? image.getWidth() : image.getHeight();
    double sum = 0;
    for (size_t i = 0; i < length; ++i) {
        const Ogre::ColourValue p = rows ? image.getColourAt(i, a, 0) : image.getColourAt(a, i, 0);
        const Ogre::ColourValue q = rows ? image.getColourAt(i, b, 0) : image.getColourAt(b, i, 0);
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
    return static_cast<float>(sum / (3.0 * length) * 255.0);
}

class Sky : public ::testing::Test {
protected:
    static constexpr unsigned kSize = 256;

    // One engine and window for the suite: a second GL window in one process finds no frame
    // buffer configuration.
    static void SetUpTestSuite()
    {
        // Keep the GL driver loaded to the end, so the leak checker can name what it leaks itself.
        for (const char* lib : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
        cwd_ = new testsupport::ScopedWorkDir(testsupport::gameTreeDir() + "/Bin/Game");
        logManager_ = new Ogre::LogManager();
        logManager_->createLog("sky_test.log", true, false, true);
        root_ = new Ogre::Root(testsupport::gameTreeDir() + "/Bin/Game/plugins.cfg", "", "");
        root_->setRenderSystem(root_->getRenderSystemByName("OpenGL Rendering Subsystem"));
        root_->initialise(false);
        window_ = root_->createRenderWindow("sky test", kSize, kSize, false);
        auto& groups = Ogre::ResourceGroupManager::getSingleton();
        for (const char* dir : {"Materials", "Textures"})
            groups.addResourceLocation(testsupport::gameTreeDir() + "/Data/" + dir, "FileSystem", Ogre::RGN_DEFAULT);
        groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    }
    static void TearDownTestSuite()
    {
        delete root_;
        root_ = nullptr;
        window_ = nullptr;
        delete logManager_;
        logManager_ = nullptr;
        delete cwd_;
        cwd_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(window_, nullptr); }

    // The map's sky drawn alone, seen from the ground straight up.
    static std::vector<uint8_t> zenith(const MapSky& sky, const std::string& shot)
    {
        Ogre::SceneManager* scene = root_->createSceneManager();
        SceneCreator::showSky(scene, sky.kind, sky.material);
        Ogre::Camera* camera = scene->createCamera("cam");
        camera->setNearClipDistance(0.5f);
        camera->setFarClipDistance(10000.0f);
        camera->setFOVy(Ogre::Degree(90));
        camera->setAspectRatio(1.0f);
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 2, 0));
        node->setOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_X));
        node->attachObject(camera);
        window_->addViewport(camera)->setBackgroundColour(Ogre::ColourValue(1, 0, 1));
        root_->renderOneFrame();
        std::vector<uint8_t> pixels(kSize * kSize * 3);
        Ogre::PixelBox box(kSize, kSize, 1, Ogre::PF_BYTE_RGB, pixels.data());
        window_->copyContentsToMemory(box, box);
        if (const char* dir = std::getenv("VANTOREL_SHOT_DIR"))
            window_->writeContentsToFile(std::string(dir) + "/sky_" + shot + ".png");
        window_->removeAllViewports();
        root_->destroySceneManager(scene);
        return pixels;
    }

    static inline testsupport::ScopedWorkDir* cwd_ = nullptr;
    static inline Ogre::LogManager* logManager_ = nullptr;
    static inline Ogre::Root* root_ = nullptr;
    static inline Ogre::RenderWindow* window_ = nullptr;
};

}  // namespace

// Each copy's last row meets the next copy's first, and its last column the next's first: that
// step may be no harder than the hardest between two neighbouring rows (columns) inside it.
TEST_F(Sky, EachDomeTextureTilesBothWays)
{
    size_t domes = 0;
    for (const MapSky& sky : shippedSkies()) {
        SCOPED_TRACE(sky.map + ": " + sky.material);
        if (sky.kind != 2)
            continue;  // a box shows each of its faces once
        ++domes;
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(sky.material, Ogre::RGN_DEFAULT);
        ASSERT_TRUE(material);
        ASSERT_GT(material->getNumTechniques(), 0u);
        const Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        ASSERT_GT(pass->getNumTextureUnitStates(), 0u);
        const std::string texture = pass->getTextureUnitState(0)->getTextureName();
        Ogre::Image image;
        image.load(texture, Ogre::RGN_DEFAULT);
        ASSERT_GT(image.getWidth(), 1u);
        ASSERT_GT(image.getHeight(), 1u);
        for (bool rows : {true, false}) {
            const size_t lines = rows ? image.getHeight() : image.getWidth();
            float inside = 0;
            for (size_t i = 0; i + 1 < lines; ++i)
                inside = std::max(inside, lineStep(image, rows, i, i + 1));
            const float wrap = lineStep(image, rows, lines - 1, 0);
            EXPECT_LE(wrap, inside) << texture << ": its last " << (rows ? "row" : "column")
                                    << " against its first (the hardest step inside is " << inside << " of 255)";
        }
    }
    EXPECT_GT(domes, 0u);  // the maps show their skies as domes
}

// Straight up, the sky's copies meet on the picture's middle row and column. Along a band every
// pixel steps, where a cloud's edge or a star is a step here and there: the median step between
// two neighbouring rows (columns) of pixels is small everywhere.
TEST_F(Sky, NoBandOverhead)
{
    const std::vector<MapSky> skies = shippedSkies();
    ASSERT_FALSE(skies.empty());
    for (const MapSky& sky : skies) {
        SCOPED_TRACE(sky.map + ": " + sky.material);
        const std::vector<uint8_t> px = zenith(sky, sky.map);
        const size_t middle = (kSize / 2 * kSize + kSize / 2) * 3;
        EXPECT_FALSE(px[middle] == 255 && px[middle + 1] == 0 && px[middle + 2] == 255) << "no sky drawn";
        auto at = [&px](size_t x, size_t y, int c) { return int(px[(y * kSize + x) * 3 + c]); };
        float worst = 0;
        std::string where;
        for (bool rows : {true, false})
            for (size_t line = 0; line + 1 < kSize; ++line) {
                std::vector<int> steps;
                for (size_t i = 0; i < kSize; ++i) {
                    int step = 0;
                    for (int c = 0; c < 3; ++c)
                        step += rows ? std::abs(at(i, line, c) - at(i, line + 1, c))
                                     : std::abs(at(line, i, c) - at(line + 1, i, c));
                    steps.push_back(step);
                }
                std::nth_element(steps.begin(), steps.begin() + kSize / 2, steps.end());
                const float median = steps[kSize / 2] / 3.0f;
                if (median > worst) {
                    worst = median;
                    std::ostringstream s;
                    s << (rows ? "rows " : "columns ") << line << "-" << line + 1;
                    where = s.str();
                }
            }
        EXPECT_LE(worst, 4.0f) << "a band between " << where << ": its pixels' median step is " << worst
                               << " of 255";
    }
}

}  // namespace sky
