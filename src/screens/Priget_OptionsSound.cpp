/*
 * Builds the audio options panel: a master slider above four channel sliders (music, voice, SFX
 * and environment), each with a caption and a number that shows its position. create() loads the
 * channels from GameSettings, clamped to the slider range, and records those positions in
 * openedAt. Dragging the master shifts every channel by the master's change since its last
 * position. destroy() compares each channel with openedAt, writes only the changed ones back to
 * the settings, saves config.ini when any changed, and then removes the widgets.
 */
#include "screens/Priget_OptionsSound.h"

#include "core/ConfigManager.h"
#include "core/GameSettings.h"

#include <MyGUI.h>

#include <algorithm>

namespace {

// Makes a 280 by 24 caption at the given top; a label and its number share a row and differ only
// in alignment, left for the name and right for the value.
MyGUI::TextBox* makeText(MyGUI::Widget* parent, int top, const std::string& name, const std::string& caption,
                         MyGUI::Align align)
{
    auto* text = parent->createWidget<MyGUI::TextBox>("TextBox", 8, top, 280, 24, MyGUI::Align::Default, name);
    text->setTextAlign(align | MyGUI::Align::VCenter);
    text->setTextColour(MyGUI::Colour::White);
    text->setInheritsAlpha(false);
    text->setCaption(caption);
    return text;
}

void showPosition(MyGUI::TextBox* text, size_t position)
{
    text->setCaption(std::to_string(position));
}

// A hand-edited config.ini may hold any number; a slider takes 0 to 99.
size_t sliderPositionFor(int32_t volume)
{
    // Example: 150 becomes 99 and -5 becomes 0, so a slider never gets a position past its 100
    // steps.
    return static_cast<size_t>(std::clamp<int32_t>(volume, 0, Priget_OptionsSound::kRange - 1));
}

}  // namespace

Priget_OptionsSound::Priget_OptionsSound(MyGUI::Gui* gui_, Ogre::Root* root_, ConfigManager* config_,
                                         GameSettings* settings_, const std::string&, bool createNow, bool visible_)
    : Priget(gui_), settings(settings_), root(root_), config(config_)
{
    // Both flags start cleared so that the create() below builds the widgets.
    visible = 0;
    created = 0;
    if (createNow)
        create(visible_);
}

Priget_OptionsSound::~Priget_OptionsSound()
{
    // destroyPanel only removes widgets; the volumes are stored only by destroy().
    destroyPanel();
}

void Priget_OptionsSound::destroyPanel()
{
    if (panel)
        gui->destroyWidget(panel);
    panel = nullptr;
    // Clearing every widget pointer lets a later call, such as the destructor's after destroy(),
    // find panel null and skip the removal.
    masterSlider = sfxSlider = musicSlider = voiceSlider = environmentSlider = nullptr;
    masterValue = sfxValue = musicValue = voiceValue = environmentValue = nullptr;
}

void Priget_OptionsSound::create(bool visible_)
{
    // A second create() before destroy() keeps the existing widgets and positions.
    if (created)
        return;
    Priget::create(visible_);
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    // 296 wide at view.width - 344, which leaves 48 pixels to the right edge of the view.
    panel = gui->createWidget<MyGUI::Widget>("RimPanel", view.width - 344, 80, 296, 216, MyGUI::Align::Default, "Main",
                                             "p_Opt_OS");
    panel->setAlpha(0.5f);
    layout.follow(panel, ViewLayout::Anchor::End, ViewLayout::Anchor::Start);
    const auto slider = [this](int top, const std::string& name) {
        auto* s = panel->createWidget<MyGUI::ScrollBar>("SliderH", 8, top, 280, 8, MyGUI::Align::Default, name);
        s->setVerticalAlignment(false);
        s->setInheritsAlpha(false);
        // A range of kRange (100) gives positions 0 to 99.
        s->setScrollRange(kRange);
        s->setScrollPosition(0);
        return s;
    };
    masterSlider = slider(28, "p_Opt_OS_mastV");
    makeText(panel, 8, "p_Opt_OS_stRes", "[Master Volume]", MyGUI::Align::Left);
    masterValue = makeText(panel, 8, "p_Opt_OS_stRes", "0", MyGUI::Align::Right);
    makeText(panel, 48, "p_Opt_OS_vSMus", "[Music Volume]", MyGUI::Align::Left);
    musicValue = makeText(panel, 48, "p_Opt_OS_vRMus", "0", MyGUI::Align::Right);
    musicSlider = slider(68, "p_Opt_OS_MusicV");
    makeText(panel, 88, "p_Opt_OS_vSVoic", "[Voice Volume]", MyGUI::Align::Left);
    voiceValue = makeText(panel, 88, "p_Opt_OS_vVoic", "0", MyGUI::Align::Right);
    voiceSlider = slider(108, "p_Opt_OS_voiceV");
    makeText(panel, 128, "p_Opt_OS_vSSFX", "[SFX Volume]", MyGUI::Align::Left);
    sfxValue = makeText(panel, 128, "p_Opt_OS_vSFX", "0", MyGUI::Align::Right);
    sfxSlider = slider(148, "p_Opt_OS_SFXV");
    makeText(panel, 168, "p_Opt_OS_vSEnv", "[Enviorment Volume]", MyGUI::Align::Left);
    environmentValue = makeText(panel, 168, "p_Opt_OS_vEnv", "0", MyGUI::Align::Right);
    environmentSlider = slider(188, "p_Opt_OS_EnvV");

    // The handlers are attached before the positions are loaded, and the number labels below are
    // written directly from the sliders.
    masterSlider->eventScrollChangePosition += MyGUI::newDelegate(this, &Priget_OptionsSound::onMasterVolume);
    sfxSlider->eventScrollChangePosition += MyGUI::newDelegate(this, &Priget_OptionsSound::onSfxVolume);
    voiceSlider->eventScrollChangePosition += MyGUI::newDelegate(this, &Priget_OptionsSound::onVoiceVolume);
    musicSlider->eventScrollChangePosition += MyGUI::newDelegate(this, &Priget_OptionsSound::onMusicVolume);
    environmentSlider->eventScrollChangePosition +=
        MyGUI::newDelegate(this, &Priget_OptionsSound::onEnvironmentVolume);

    // Without settings the channels stay at 0. The master is never loaded and always opens at 0,
    // so its first move can only raise the channels.
    if (settings) {
        environmentSlider->setScrollPosition(sliderPositionFor(settings->EnvironmentVolume));
        musicSlider->setScrollPosition(sliderPositionFor(settings->MusicVolume));
        sfxSlider->setScrollPosition(sliderPositionFor(settings->SFXVolume));
        voiceSlider->setScrollPosition(sliderPositionFor(settings->VoiceVolume));
    }
    showPosition(environmentValue, environmentSlider->getScrollPosition());
    showPosition(musicValue, musicSlider->getScrollPosition());
    showPosition(sfxValue, sfxSlider->getScrollPosition());
    showPosition(voiceValue, voiceSlider->getScrollPosition());
    // The master's opening position is the baseline for its first delta.
    lastMasterPosition = static_cast<uint32_t>(masterSlider->getScrollPosition());
    for (size_t i = 0; i < kChannels; ++i)
        openedAt[i] = channelSliders()[i]->getScrollPosition();
    panel->setVisible(visible_);
}

void Priget_OptionsSound::destroy()
{
    if (!created)
        return;
    // Only a volume the player moved is stored: one the page merely showed keeps its stored value
    // (a hand-edited one outside the sliders' range included), and config.ini is left as it is.
    bool moved = false;
    if (settings) {
        // This order must match channelSliders() (music, SFX, environment, voice), since
        // volumes[i] is written from the i-th slider.
        int32_t* volumes[kChannels] = {&settings->MusicVolume, &settings->SFXVolume, &settings->EnvironmentVolume,
                                       &settings->VoiceVolume};
        for (size_t i = 0; i < kChannels; ++i) {
            const size_t position = channelSliders()[i]->getScrollPosition();
            // A slider dragged away and back to its opening position counts as unmoved.
            if (position == openedAt[i])
                continue;
            *volumes[i] = static_cast<int32_t>(position);
            moved = true;
        }
    }
    // config.ini is rewritten only when at least one channel changed and a ConfigManager was
    // given; the master position itself is never stored.
    if (moved && config)
        config->writeConfigIni();
    destroyPanel();
    Priget::destroy();
}

std::array<MyGUI::ScrollBar*, Priget_OptionsSound::kChannels> Priget_OptionsSound::channelSliders() const
{
    return {musicSlider, sfxSlider, environmentSlider, voiceSlider};
}

void Priget_OptionsSound::onMasterVolume(MyGUI::ScrollBar*, size_t position)
{
    showPosition(masterValue, position);
    // The delta is taken as signed 64-bit, so a downward move gives a negative step instead of
    // wrapping as size_t.
    const long long delta = static_cast<long long>(position) - static_cast<long long>(lastMasterPosition);
    const long long last = static_cast<long long>(kRange) - 1;
    const std::pair<MyGUI::ScrollBar*, MyGUI::TextBox*> channels[] = {
        {musicSlider, musicValue}, {sfxSlider, sfxValue}, {environmentSlider, environmentValue}, {voiceSlider, voiceValue}};
    for (const auto& [slider, value] : channels) {
        const long long moved = static_cast<long long>(slider->getScrollPosition()) + delta;
        // Clamped per channel: when the master moves from 10 to 30 (delta 20), music at 90 goes to
        // 99, not 110. Moving the master back to 10 then takes it to 79, so the channels' spacing
        // is not restored.
        slider->setScrollPosition(static_cast<size_t>(std::clamp(moved, 0LL, last)));
        showPosition(value, slider->getScrollPosition());
    }
    // Stored after the channels move, so the next event's delta counts only from this position.
    lastMasterPosition = static_cast<uint32_t>(position);
}

void Priget_OptionsSound::onSfxVolume(MyGUI::ScrollBar*, size_t position)
{
    // The channel handlers only refresh their number; the value reaches GameSettings only in
    // destroy().
    showPosition(sfxValue, position);
}

void Priget_OptionsSound::onVoiceVolume(MyGUI::ScrollBar*, size_t position)
{
    showPosition(voiceValue, position);
}

void Priget_OptionsSound::onMusicVolume(MyGUI::ScrollBar*, size_t position)
{
    showPosition(musicValue, position);
}

void Priget_OptionsSound::onEnvironmentVolume(MyGUI::ScrollBar*, size_t position)
{
    showPosition(environmentValue, position);
}
