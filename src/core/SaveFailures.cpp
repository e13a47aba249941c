/*
 * Tells the player about files that could not be written. report keeps each path only once for the
 * run, warns on the terminal at once in built-in English and queues a notice.
 * SaveFailureNotice::update later takes that queue. It words each notice in the player's language
 * through saveFailureText and shows them all in one message window, which answers itself after
 * kNoticeSeconds.
 */
#include "core/SaveFailures.h"

#include "core/PlayerProfile.h"
#include "core/UiTextTable.h"
#include "gui/MessageWindow.h"
#include "platform/Platform.h"
#include "platform/TextConversion.h"

#include <MyGUI.h>

#include <filesystem>
#include <system_error>

namespace {

UiTextId whatId(SavedFileKind kind)
{
    switch (kind) {
    case SavedFileKind::Profile: return UiTextId::SaveWhatProfile;
    case SavedFileKind::Progress: return UiTextId::SaveWhatProgress;
    case SavedFileKind::Records: return UiTextId::SaveWhatRecords;
    case SavedFileKind::Settings: return UiTextId::SaveWhatSettings;
    }
    // Reached only for a value outside the enum's four cases.
    return UiTextId::SaveWhatProfile;
}

std::string replaced(std::string text, const std::string& mark, const std::string& with)
{
    // Only the first occurrence of the mark is replaced.
    const size_t at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), with);
    return text;
}

// The folder as the player finds it: absolute, without the game's "../..".
std::string folderOf(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent, so its folder is the working one. When weakly_canonical
    // fails, the relative folder is shown as it stands.
    if (folder.empty())
        folder = ".";
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(folder, ec);
    return (ec ? folder : absolute).string();
}

std::string fill(const std::string& sentence, const std::string& what, const std::string& where)
{
    return replaced(replaced(sentence, "%1", what), "%2", where);
}

}  // namespace

void SaveFailures::report(SavedFileKind kind, const std::string& path)
{
    // insert fails for a path already in the set, so a file that keeps failing is reported only
    // once per run.
    if (!reported_.insert(path).second)
        return;
    pending_.push_back({kind, path});
    const std::string sentence = UiAddedTextTable::builtIn(UiTextId::SaveFailed);
    platform::showWarning(fill(sentence, UiAddedTextTable::builtIn(whatId(kind)), folderOf(path)) + " (" +
                          std::filesystem::path(path).filename().string() + ")");
}

std::vector<SaveFailures::Notice> SaveFailures::takeNotices()
{
    std::vector<Notice> taken;
    // Swapping hands over the queue and leaves it empty, so each notice reaches the window once.
    taken.swap(pending_);
    return taken;
}

bool SaveFailures::wasReported(const std::string& path) const { return reported_.count(path) != 0; }

std::string saveFailureText(const SaveFailures::Notice& notice, const PlayerProfile* profile, uint32_t language)
{
    // The profile's tables are used only for a language they hold; otherwise the built-in English
    // texts are used.
    const bool tables = profile && language < profile->getLanguageCount();
    const auto text = [&](UiTextId id) {
        return tables ? profile->getText(language, id) : std::string(UiAddedTextTable::builtIn(id));
    };
    // Table text is Windows-1252; the folder's name is UTF-8 on disk.
    return fill(text(UiTextId::SaveFailed), text(whatId(notice.kind)), platform::utf8ToCp1252(folderOf(notice.path)));
}

SaveFailureNotice::SaveFailureNotice(MyGUI::Gui* gui) : gui_(gui) {}

SaveFailureNotice::~SaveFailureNotice() = default;

bool SaveFailureNotice::shown() const { return window_ && !window_->answered(); }

void SaveFailureNotice::update(float dt, SaveFailures& failures, const PlayerProfile* profile, uint32_t language)
{
    if (shown()) {
        // Only time while the window awaits an answer counts. Past kNoticeSeconds, the window is
        // answered as if Ok were pressed.
        shownFor_ += dt;
        if (shownFor_ > kNoticeSeconds)
            window_->answer(MessageWindow::Ok);
    }
    const std::vector<SaveFailures::Notice> notices = failures.takeNotices();
    if (notices.empty() || !gui_)
        return;
    // New notices join the text while the window still shows; otherwise they start a fresh text.
    if (!shown())
        text_.clear();
    for (const SaveFailures::Notice& n : notices)
        text_ += (text_.empty() ? "" : "\n") + saveFailureText(n, profile, language);

    // Across the top of the view, above every layer the screens use.
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    // A 1280-wide view gives width 560 at x 360, and a 500-wide view gives width 484 at x 8.
    const int width = std::min(560, view.width - 16);
    const int height = 150;
    // The old window goes before its replacement, which carries the whole text, and the display
    // timer restarts.
    window_.reset();
    window_ = std::make_unique<MessageWindow>(gui_, "Message", MyGUI::IntCoord((view.width - width) / 2, 8, width, height),
                                              MyGUI::Align::Top | MyGUI::Align::HCenter, "Info", "saveFailureNotice",
                                              toUTFString(text_));
    window_->setTextColour(MyGUI::Colour::White);
    window_->show();
    shownFor_ = 0.0f;
}
