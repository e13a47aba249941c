#pragma once
// Shared between the sound manager and its sounds only.
#include <OgreDataStream.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>

namespace audio {

// Decoded data of one file, shared by every loaded (not streamed) sound of that file.
struct SoundBuffer {
    unsigned id = 0;
    double seconds = 0.0;  // played at pitch 1
    SoundBuffer() = default;
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;
    ~SoundBuffer();
};

// The file through the engine's resource groups; null when it is not found.
Ogre::DataStreamPtr openSoundFile(const std::string& fileName);
void logSoundProblem(const std::string& text);

// A node's place and turn in the world, worked out from its own and its parents' without
// refreshing what the engine keeps of them: a refresh here would change where a particle system
// on the same node emits (particles emit before the engine updates the scene), so that the
// pictures would depend on whether a sound device is open.
struct WorldPlace {
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
};
WorldPlace worldPlaceOf(const Ogre::Node& node);

}  // namespace audio
