#pragma once
#include <OgreCommon.h>
#include <OgreConfigOptionMap.h>

#include <cstdint>
#include <string>
#include <vector>

// The user's settings from config.ini.
struct GameSettings {
    GameSettings();

    Ogre::NameValuePairList renderOptions;
    uint32_t width = 800;
    uint32_t height = 600;
    bool fullscreen = true;
    int32_t GraficQuality = 0;
    int32_t ModelQuality = 0;
    int32_t TextureQuality = 0;
    int32_t WorldQuality = 0;
    int32_t EffectsQuality = 0;
    int32_t EffectsNumber = 0;
    int32_t SFXVolume = 0;
    int32_t VoiceVolume = 0;
    int32_t MusicVolume = 0;
    int32_t EnvironmentVolume = 0;
    uint32_t Language = 1;
    // The score server, "host" or "host:port"; empty: scores stay offline.
    std::string ScoreServer;
    // config.ini's width or height as it stood when it was no size at all (missing, not a
    // number, 0, negative, or past what 32 bits hold): the side then reads 0, and the message
    // that refuses it names this text.
    std::string refusedWidth;
    std::string refusedHeight;
};

// The size to open the render window with.
struct WindowSize {
    uint32_t width;
    uint32_t height;
};
// The smallest window in which every screen fits whole; the screens are laid out for it.
constexpr WindowSize kSmallestWindow{800, 600};
struct WindowSizeChoice {
    WindowSize size;
    // One line for the player when the settings' size was refused or changed; "" otherwise.
    std::string message;
};
// A side the display cannot show (refused by the reader, absent, negative, or wider or taller
// than the largest of the `offered` modes or 8192) gives the default 800 x 600, or the largest
// offered mode when that is smaller; a side below kSmallestWindow's is raised to it, where every
// screen fits (no further than the largest offered mode).
// With no offered modes only the 8192 limit holds. The settings keep what was read.
WindowSizeChoice chooseWindowSize(const GameSettings& settings, const std::vector<WindowSize>& offered);
// The "W x H" modes of the render system's "Video Mode" option.
std::vector<WindowSize> offeredWindowSizes(const Ogre::ConfigOptionMap& options);
