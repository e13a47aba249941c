#pragma once
// Panels are built in code for the view size of the moment. A ViewLayout remembers how each of
// a panel's widgets was placed in its parent (the view, for a widget of a layer): at a fixed
// distance from the start, the end, the middle or the first third of the free space, or
// stretched with fixed margins. When the window changes size, fit() places them all again for
// the new size exactly as the panel's own create would have.
#include <MyGUI_Types.h>

#include <limits>
#include <vector>

namespace MyGUI {
class Widget;
}

class ViewLayout {
public:
    // Along one side of the parent: the widget keeps its distance from the start, the first
    // third or the middle of the room left beside it, or from the end; or it stretches.
    enum class Anchor { Start, Third, Centre, End, Stretch };

    // Takes the widget's place as it stands now. A widget that the panel moves again later (to
    // slide it in, or to give it a new width) is followed again by calling this once more.
    // Parents before their children.
    void follow(MyGUI::Widget* widget, Anchor horizontal, Anchor vertical);
    // As above, for a widget that must keep clear of something fixed at the view's left (or top):
    // it never starts left of `leastLeft` nor above `leastTop` (placed there now if it does).
    void follow(MyGUI::Widget* widget, Anchor horizontal, Anchor vertical, int leastLeft,
                int leastTop = std::numeric_limits<int>::min());
    void clear();
    // Places every followed widget for the view's present size when it differs from the size
    // they were placed for; true when anything moved.
    bool fit();

private:
    struct Axis {
        Anchor anchor = Anchor::Start;
        int offset = 0;  // from the anchor's point; for Stretch, the place
        int spare = 0;   // for Stretch: the parent's side less the widget's
        int least = std::numeric_limits<int>::min();  // the smallest place it may take
    };
    struct Followed {
        MyGUI::Widget* widget = nullptr;
        Axis x, y;
    };
    static Axis measure(Anchor anchor, int place, int size, int parentSide);
    static void place(const Axis& axis, int parentSide, int& place, int& size);
    static MyGUI::IntSize parentSizeOf(const MyGUI::Widget* widget);

    std::vector<Followed> followed_;
    MyGUI::IntSize viewSize_;
};
