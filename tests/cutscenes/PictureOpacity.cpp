/*
 * Reads each picture file once, keyed by the texture name its image widget draws, and keeps the
 * image with the bounding box of its texels whose alpha is over kOpaque. at() scales a window
 * pixel into that image and tests its alpha. opaqueBounds() scales the texel box out to window
 * pixels. Widgets without a readable picture fall back to opaque everywhere.
 */
#include "PictureOpacity.h"

#include <OgreResourceGroupManager.h>

#include <algorithm>

namespace cutscenetest {

namespace {
// Alpha must be strictly above this, so a texel at exactly 0.25 counts as clear.
constexpr float kOpaque = 0.25f;
}

const PictureOpacity::Picture* PictureOpacity::picture(const MyGUI::Widget* widget)
{
    const auto* image = dynamic_cast<const MyGUI::ImageBox*>(widget);
    const std::string file = image ? image->_getTextureName() : std::string();
    if (file.empty())
        return nullptr;
    auto found = pictures_.find(file);
    if (found == pictures_.end()) {
        // The entry stays even if the image ends up empty; the width check at the end then returns
        // null for it on every later call without loading again.
        found = pictures_.emplace(file, Picture()).first;
        Picture& read = found->second;
        read.image.load(file, Ogre::RGN_DEFAULT);
        const int w = static_cast<int>(read.image.getWidth()), h = static_cast<int>(read.image.getHeight());
        // Starts inverted (left w, right 0) so the first opaque texel sets all four sides; with
        // none, right stays at or below left and the box becomes empty.
        MyGUI::IntRect box(w, h, 0, 0);
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u)
                if (read.image.getColourAt(u, v, 0).a > kOpaque) {
                    box.left = std::min(box.left, u);
                    box.top = std::min(box.top, v);
                    box.right = std::max(box.right, u + 1);
                    box.bottom = std::max(box.bottom, v + 1);
                }
        read.opaqueTexels = box.right > box.left ? box : MyGUI::IntRect();
    }
    return found->second.image.getWidth() == 0 ? nullptr : &found->second;
}

bool PictureOpacity::at(const MyGUI::Widget* widget, int x, int y)
{
    const Picture* read = picture(widget);
    const MyGUI::IntCoord at = widget->getAbsoluteCoord();
    if (!read || at.width <= 0 || at.height <= 0)
        return true;
    const Ogre::Image& image = read->image;
    // Example: widget at left 100, 200 wide, image 64 wide, x = 299 gives 199 * 64 / 200 = 63, the
    // last texel.
    const size_t u = std::min<size_t>(image.getWidth() - 1, size_t(x - at.left) * image.getWidth() / at.width);
    const size_t v = std::min<size_t>(image.getHeight() - 1, size_t(y - at.top) * image.getHeight() / at.height);
    return image.getColourAt(u, v, 0).a > kOpaque;
}

MyGUI::IntRect PictureOpacity::opaqueBounds(const MyGUI::Widget* widget)
{
    const MyGUI::IntCoord at = widget->getAbsoluteCoord();
    const Picture* read = picture(widget);
    if (!read)
        return MyGUI::IntRect(at.left, at.top, at.right(), at.bottom());
    const MyGUI::IntRect& texels = read->opaqueTexels;
    // A picture with no opaque texel yields an empty rectangle, not the widget's box.
    if (texels.right <= texels.left)
        return MyGUI::IntRect();
    // Example: texels 10 to 20 of 64 on a 200-wide widget give 10 * 200 / 64 = 31 and (4000 + 63)
    // / 64 = 63.
    const int w = static_cast<int>(read->image.getWidth()), h = static_cast<int>(read->image.getHeight());
    // Outward to whole pixels: a pixel that holds part of an opaque texel counts.
    return MyGUI::IntRect(at.left + texels.left * at.width / w, at.top + texels.top * at.height / h,
                          at.left + (texels.right * at.width + w - 1) / w,
                          at.top + (texels.bottom * at.height + h - 1) / h);
}

}  // namespace cutscenetest
