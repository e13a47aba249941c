#pragma once
// Collects what the game writes to the engine's log while it lives, to check the lines a
// failure leaves. Makes a quiet log manager of its own when the test has none.
//
// The engine's log guards neither its list of listeners nor their calls, and its work-queue
// threads log as they start and stop: a capture is made before an engine's threads start (before
// its root is initialised) and gone after they end (after the root is deleted). Made while they
// run, it throws. Its lines are kept behind a lock of its own, whatever thread logs them.
#include <OgreLog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Ogre {
class LogManager;
}

namespace testsupport {

class LogCapture : public Ogre::LogListener {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        std::string text;
        Ogre::LogMessageLevel level;
    };
    std::vector<Line> lines() const;
    // Lines that contain the text.
    size_t count(const std::string& text) const;
    void clear();

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug,
                       const Ogre::String& logName, bool& skip) override;

private:
    std::unique_ptr<Ogre::LogManager> ownManager_;
    Ogre::Log* log_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace testsupport
