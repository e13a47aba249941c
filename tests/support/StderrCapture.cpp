/*
 * Points descriptor 2 at a pipe whose read end a background thread drains into `text_`, so all
 * error output gathers in memory. `finish` puts the old descriptor back and hands over the text.
 */
#include "support/StderrCapture.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>

#include <unistd.h>

namespace testsupport {

StderrCapture::StderrCapture()
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("no pipe");
    // Both the C++ and the C stream are flushed first, so text buffered before the capture does
    // not land in the pipe.
    std::cerr.flush();
    std::fflush(stderr);
    saved_ = ::dup(2);
    ::dup2(fds[1], 2);
    ::close(fds[1]);
    // The reader drains while others write, since a full pipe would block writers. It stops when
    // `read` returns 0, once the write end is gone.
    reader_ = std::thread([this, in = fds[0]] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;)
            text_.append(buffer, static_cast<size_t>(n));
        ::close(in);
    });
}

StderrCapture::~StderrCapture() { finish(); }

std::string StderrCapture::finish()
{
    // With `saved_` reset to -1, later calls, the destructor's included, only return the text.
    if (saved_ >= 0) {
        std::cerr.flush();
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
        // The join comes after `dup2` closes the pipe's write end at 2; joined earlier, the reader
        // would never see end of file.
        reader_.join();
    }
    return text_;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search resumes one past each match, so overlapping matches count: "aa" in "aaa" is 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace testsupport
