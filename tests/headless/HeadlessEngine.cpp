/*
 * Sets up the rendering engine without a window or render system, then loads the game's particle
 * effects into it. The constructor builds the engine's pieces in a fixed order: the log, then the
 * root with no config files, then the controller and buffer managers. Only after that does it
 * initialise the material, mesh and particle managers, because they rely on those pieces. The
 * destructor deletes what the constructor made. loadHeadlessEffects needs a constructed engine,
 * because it uses the resource and particle singletons.
 */
#include "headless/HeadlessEngine.h"

#include "core/InterpolationAffector.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

HeadlessEngine::HeadlessEngine(const std::string& logName)
{
    // This log is made before the root: it is the default log, with no debugger output and no log
    // file.
    logManager_ = new Ogre::LogManager();
    logManager_->createLog(logName, true, false, true);
    // The empty plugin, config and log file names keep the root from reading or writing any file.
    root_ = new Ogre::Root("", "", "");
    // Normally made when a render system starts; particle systems need it to attach to nodes.
    if (!Ogre::ControllerManager::getSingletonPtr())
        controllerManager_ = new Ogre::ControllerManager();
    // Buffers live in system memory, so meshes can load with no render system.
    bufferManager_ = new Ogre::DefaultHardwareBufferManager();
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::MeshManager::getSingleton()._initialise();
    // Registers the billboard renderer, so particle systems can be made without a window.
    Ogre::ParticleSystemManager::getSingleton()._initialise();
}

HeadlessEngine::~HeadlessEngine()
{
    delete root_;
    // Deleting a null pointer does nothing, which covers the case where a controller manager
    // already existed.
    delete controllerManager_;
    delete bufferManager_;
    delete logManager_;
}

void loadHeadlessEffects(Ogre::Root* root, InterpolationAffectorFactory* factory, const std::string& gameTree,
                         const std::string& mediaDir, const std::string& group)
{
    Ogre::ConfigFile plugins;
    plugins.loadDirect(gameTree + "/Bin/Game/plugins.cfg");
    // The plug-in path is the PluginFolder setting with "/Plugin_ParticleFX" appended.
    root->loadPlugin(plugins.getSetting("PluginFolder") + "/Plugin_ParticleFX");
    Ogre::ParticleSystemManager::getSingleton().addAffectorFactory(factory);
    const fs::path data = fs::path(gameTree) / "Data";
    fs::create_directories(mediaDir);
    std::string materials;
    for (const auto& entry : fs::directory_iterator(data / "Particles")) {
        if (entry.path().extension() == ".particle")
            fs::copy_file(entry.path(), fs::path(mediaDir) / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        if (entry.path().extension() == ".material") {
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
                if (line.rfind("material ", 0) == 0)
                    materials += line + "\n{\n}\n";
        }
    }
    std::ofstream(fs::path(mediaDir) / "standin.material") << materials;
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(mediaDir, "FileSystem", group);
    groups.addResourceLocation((data / "Sounds").string(), "FileSystem", group);
    // Initialising the group parses the copied particle scripts and the empty materials together.
    groups.initialiseResourceGroup(group);
}
