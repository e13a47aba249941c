#pragma once
// Where a GUI picture is opaque, texel by texel as its file holds it, at the place its widget
// draws it: what the tests that look at cut-outs over other pictures read on any frame, without
// drawing it. The widget is taken to show its whole file, as the cut-outs and insets do.
#include <MyGUI.h>
#include <OgreImage.h>

#include <map>
#include <string>

namespace cutscenetest {

class PictureOpacity {
public:
    // Whether the picture `widget` shows is opaque (over a quarter) at the window's pixel (x, y).
    // A widget without a picture counts as opaque all over.
    bool at(const MyGUI::Widget* widget, int x, int y);
    // The window's rectangle (right and bottom outside it) that holds every opaque pixel of the
    // picture as `widget` draws it; an empty one when nothing of it is opaque.
    MyGUI::IntRect opaqueBounds(const MyGUI::Widget* widget);

private:
    struct Picture {
        Ogre::Image image;
        MyGUI::IntRect opaqueTexels;  // right and bottom outside it; empty when none is opaque
    };
    // The widget's picture, read once; null for a widget without one or a file that cannot be read.
    const Picture* picture(const MyGUI::Widget* widget);
    std::map<std::string, Picture> pictures_;
};

}  // namespace cutscenetest
