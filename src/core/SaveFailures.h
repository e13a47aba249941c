#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace MyGUI {
class Gui;
}
class MessageWindow;
class PlayerProfile;

// What a file the game failed to write held for the player.
enum class SavedFileKind { Profile, Progress, Records, Settings };

// Tells the player when one of their files could not be written, once per file for the
// program's run: on the terminal (and in the log) at once, and in the game through
// SaveFailureNotice at the next frame. Play goes on; what was stored stays as it was.
class SaveFailures {
public:
    struct Notice {
        SavedFileKind kind;
        std::string path;  // the file, UTF-8
    };

    void report(SavedFileKind kind, const std::string& path);
    // The notices the game has not shown yet, oldest first; taking them empties the list.
    std::vector<Notice> takeNotices();
    bool wasReported(const std::string& path) const;

private:
    std::set<std::string> reported_;
    std::vector<Notice> pending_;
};

// The player's words for a notice (Windows-1252 text): from the profile's added texts in that
// language, the built-in English ones without a profile or its tables.
std::string saveFailureText(const SaveFailures::Notice& notice, const PlayerProfile* profile, uint32_t language);

// The game's window for the notices: shown over every screen until the player presses its Ok
// or kNoticeSeconds of frames have passed; notices that come while it shows join its text.
class SaveFailureNotice {
public:
    static constexpr float kNoticeSeconds = 12.0f;

    explicit SaveFailureNotice(MyGUI::Gui* gui);
    ~SaveFailureNotice();
    SaveFailureNotice(const SaveFailureNotice&) = delete;
    SaveFailureNotice& operator=(const SaveFailureNotice&) = delete;

    // Takes the new notices and shows them; counts the time the window has shown.
    void update(float dt, SaveFailures& failures, const PlayerProfile* profile, uint32_t language);
    // The window while it shows, else null.
    MessageWindow* window() const { return shown() ? window_.get() : nullptr; }

private:
    bool shown() const;

    MyGUI::Gui* gui_ = nullptr;
    std::unique_ptr<MessageWindow> window_;
    std::string text_;
    float shownFor_ = 0.0f;
};
