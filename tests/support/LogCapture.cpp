/*
 * Captures every message the engine's default log passes to its listeners, keeping each with its
 * level in a vector behind a mutex, so any logging thread can append while a test reads. The
 * constructor throws once the root is initialised, creates a log manager when none exists, then
 * registers itself on the default log; the destructor unregisters it.
 */
#include "support/LogCapture.h"

#include <OgreLogManager.h>
#include <OgreRoot.h>

#include <stdexcept>

namespace testsupport {

LogCapture::LogCapture()
{
    const Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (root && root->isInitialised())
        throw std::logic_error("LogCapture made while the engine's threads may log: make it before the root is "
                               "initialised");
    if (!Ogre::LogManager::getSingletonPtr()) {
        ownManager_ = std::make_unique<Ogre::LogManager>();
        // Made as the default log, with no debugger or file output, so the line below picks it up.
        ownManager_->createLog("capture.log", true, false, true);
    }
    log_ = Ogre::LogManager::getSingleton().getDefaultLog();
    log_->addListener(this);
}

LogCapture::~LogCapture()
{
    log_->removeListener(this);
}

std::vector<LogCapture::Line> LogCapture::lines() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

size_t LogCapture::count(const std::string& text) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const Line& line : lines_)
        n += line.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

void LogCapture::clear()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

void LogCapture::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool,
                               const Ogre::String&, bool&)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back({message, level});
}

}  // namespace testsupport
