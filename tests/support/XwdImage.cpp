#include "support/XwdImage.h"

#include "support/ProcessRunner.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace {
uint32_t readBigEndian(const std::vector<uint8_t>& d, size_t at)
{
    return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | d[at + 3];
}

int shiftOf(uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}
}  // namespace

double RgbImage::fractionBrighterThan(int threshold) const
{
    if (width == 0 || height == 0)
        return 0.0;
    size_t count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] > threshold || rgb[i + 1] > threshold || rgb[i + 2] > threshold)
            ++count;
    return double(count) / (double(width) * height);
}

bool parseXwd(const std::vector<uint8_t>& d, RgbImage& out)
{
    if (d.size() < 100)
        return false;
    auto field = [&](int i) { return readBigEndian(d, static_cast<size_t>(i) * 4); };
    const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
    const uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), ncolors = field(19);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 ||
        width > 8192 || height > 8192)
        return false;
    const size_t offset = size_t(headerSize) + size_t(ncolors) * 12;
    if (d.size() < offset + size_t(bytesPerLine) * height)
        return false;
    const size_t bytesPerPixel = bitsPerPixel / 8;
    out.width = int(width);
    out.height = int(height);
    out.rgb.assign(size_t(width) * height * 3, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &d[offset + size_t(y) * bytesPerLine + x * bytesPerPixel];
            uint32_t v = 0;
            for (size_t b = 0; b < bytesPerPixel; ++b)
                v |= uint32_t(p[b]) << (byteOrder == 0 ? 8 * b : 8 * (bytesPerPixel - 1 - b));
            uint8_t* o = &out.rgb[(size_t(y) * width + x) * 3];
            o[0] = uint8_t((v & redMask) >> shiftOf(redMask));
            o[1] = uint8_t((v & greenMask) >> shiftOf(greenMask));
            o[2] = uint8_t((v & blueMask) >> shiftOf(blueMask));
        }
    }
    return true;
}

bool captureWindow(const std::string& windowId, RgbImage& out)
{
    const CommandResult r = runCommand({"xwd", "-silent", "-id", windowId}, "", false);
    if (r.exitCode != 0)
        return false;
    return parseXwd(std::vector<uint8_t>(r.output.begin(), r.output.end()), out);
}

std::vector<uint8_t> capturePatch(const std::string& windowId, int x, int y, int halfWidth, int halfHeight)
{
    RgbImage image;
    if (!captureWindow(windowId, image))
        return {};
    std::vector<uint8_t> patch;
    for (int py = y - halfHeight; py <= y + halfHeight; ++py)
        for (int px = x - halfWidth; px <= x + halfWidth; ++px) {
            if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                return {};
            const uint8_t* p = image.pixel(px, py);
            patch.insert(patch.end(), p, p + 3);
        }
    return patch;
}

namespace {

// Mean difference per colour channel of two boxes; 255 when their sizes differ or they are empty.
double patchDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 255.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// Dark pixels (the letters' outline) in a box of the image.
int darkPixels(const RgbImage& image, int left, int top, int width, int height)
{
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(top + height, image.height); ++y)
        for (int x = std::max(left, 0); x < std::min(left + width, image.width); ++x) {
            const uint8_t* p = image.pixel(x, y);
            count += std::max({p[0], p[1], p[2]}) < 60 ? 1 : 0;
        }
    return count;
}

// Whether the flat fill of an unselected menu button covers the middle of the button at (x, y).
// Scenery, the panels' see-through backs and a screen fading in or out never have that colour.
bool menuButtonShown(const RgbImage& image, int x, int y)
{
    int fill = 0, all = 0;
    for (int py = y - 8; py <= y + 8; ++py)
        for (int px = x - 45; px <= x + 45; ++px) {
            if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                return false;
            const uint8_t* p = image.pixel(px, py);
            ++all;
            // Exactly the skin's colour: the see-through panel over the hills comes close to it.
            fill += std::abs(p[0] - 40) <= 2 && std::abs(p[1] - 64) <= 2 && std::abs(p[2] - 96) <= 2 ? 1 : 0;
        }
    // The caption covers part of the button.
    return fill * 5 > all * 2;
}

}  // namespace

bool titlePromptShown(const std::string& windowId)
{
    RgbImage image;
    if (!captureWindow(windowId, image) || image.width < 190 || image.height < 60 ||
        image.fractionBrighterThan(24) <= 0.5)
        return false;
    const int left = (image.width - 190) / 2, top = (image.height - 24) / 2;
    // The prompt pulses; near full strength its outline gives well over a thousand dark pixels.
    // The splash logo, fading out over the map, has outlined letters there too, and as many just
    // above: the prompt alone leaves the sky above it clear.
    const int prompt = darkPixels(image, left, top, 190, 24);
    return prompt > 300 && darkPixels(image, left, top - 34, 190, 30) * 20 < prompt;
}

bool profileScreenShown(const std::string& windowId)
{
    RgbImage image;
    return captureWindow(windowId, image) && menuButtonShown(image, 300, 316);
}

bool mainMenuShown(const std::string& windowId)
{
    RgbImage image;
    return captureWindow(windowId, image) && menuButtonShown(image, 400, 300) && menuButtonShown(image, 400, 340) &&
           !menuButtonShown(image, 300, 276);
}

bool waitForPatchToSettle(const std::string& windowId, int x, int y, const std::vector<uint8_t>& before,
                          double seconds)
{
    std::vector<uint8_t> last;
    return waitUntil(
        [&] {
            std::vector<uint8_t> now = capturePatch(windowId, x, y);
            const bool settled = !now.empty() && patchDifference(now, before) > 20.0 &&
                                 patchDifference(now, last) < 1.0;
            last = std::move(now);
            return settled;
        },
        seconds, 150);
}

}  // namespace testsupport
