#pragma once
// What this process writes to the terminal's error stream for a scope (the game's warnings and
// whatever a library prints there). A pipe, not a file: a full disk must not swallow it.
#include <string>
#include <thread>

namespace testsupport {

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Puts the stream back and gives everything written to it since the capture began.
    std::string finish();

private:
    int saved_ = -1;
    std::thread reader_;
    std::string text_;
};

// How often `part` occurs in `text`.
size_t occurrences(const std::string& text, const std::string& part);

}  // namespace testsupport
