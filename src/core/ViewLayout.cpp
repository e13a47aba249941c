/*
 * Stores one Axis per direction for each followed widget, measured against its parent when
 * followed and turned back into a place and size by fit(). fit() walks widgets in the order they
 * were followed and reads each parent's size as it stands then. A parent must therefore be placed
 * before its children.
 */
#include "core/ViewLayout.h"

#include <MyGUI.h>

#include <algorithm>

namespace {
// The share of the room beside the widget that lies before it.
int before(ViewLayout::Anchor anchor, int room)
{
    // Shares are integer divisions: with 300 to spare, Third gives 100, Centre 150 and End 300,
    // while Start and Stretch give 0. A widget larger than its parent makes the room, and so the
    // share, negative.
    switch (anchor) {
    case ViewLayout::Anchor::Third: return room / 3;
    case ViewLayout::Anchor::Centre: return room / 2;
    case ViewLayout::Anchor::End: return room;
    default: return 0;
    }
}
}  // namespace

MyGUI::IntSize ViewLayout::parentSizeOf(const MyGUI::Widget* widget)
{
    if (const MyGUI::Widget* parent = widget->getParent())
        return parent->getClientCoord().size();
    return MyGUI::RenderManager::getInstance().getViewSize();
}

ViewLayout::Axis ViewLayout::measure(Anchor anchor, int place, int size, int parentSide)
{
    Axis axis;
    axis.anchor = anchor;
    if (anchor == Anchor::Stretch) {
        axis.offset = place;
        axis.spare = parentSide - size;
    } else {
        // Example: Centre, parent 800, width 200, left 350 gives room 600, share 300 and offset
        // 50. On a parent of 1000, place() then puts it at 400 + 50 = 450.
        axis.offset = place - before(anchor, parentSide - size);
    }
    return axis;
}

void ViewLayout::place(const Axis& axis, int parentSide, int& place, int& size)
{
    if (axis.anchor == Anchor::Stretch) {
        place = axis.offset;
        // The right margin, spare less offset, stays as measured, and the width never drops below
        // zero. The least bound is not applied to stretched widgets.
        size = std::max(parentSide - axis.spare, 0);
    } else {
        place = std::max(before(axis.anchor, parentSide - size) + axis.offset, axis.least);
    }
}

void ViewLayout::follow(MyGUI::Widget* widget, Anchor horizontal, Anchor vertical)
{
    if (!widget)
        return;
    // The view size is taken with the first widget, so fit() does nothing until the view actually
    // changes.
    if (followed_.empty())
        viewSize_ = MyGUI::RenderManager::getInstance().getViewSize();
    const MyGUI::IntCoord c = widget->getCoord();
    const MyGUI::IntSize parent = parentSizeOf(widget);
    Followed f{widget, measure(horizontal, c.left, c.width, parent.width),
               measure(vertical, c.top, c.height, parent.height)};
    for (Followed& old : followed_)
        if (old.widget == widget) {
            old = f;
            return;
        }
    followed_.push_back(f);
}

void ViewLayout::follow(MyGUI::Widget* widget, Anchor horizontal, Anchor vertical, int leastLeft, int leastTop)
{
    follow(widget, horizontal, vertical);
    if (!widget)
        return;
    for (Followed& f : followed_)
        if (f.widget == widget) {
            f.x.least = leastLeft;
            f.y.least = leastTop;
            widget->setPosition(std::max(widget->getLeft(), leastLeft), std::max(widget->getTop(), leastTop));
        }
}

void ViewLayout::clear() { followed_.clear(); }

bool ViewLayout::fit()
{
    const MyGUI::IntSize view = MyGUI::RenderManager::getInstance().getViewSize();
    if (followed_.empty() || view == viewSize_)
        return false;
    viewSize_ = view;
    for (Followed& f : followed_) {
        const MyGUI::IntSize parent = parentSizeOf(f.widget);
        MyGUI::IntCoord c = f.widget->getCoord();
        place(f.x, parent.width, c.left, c.width);
        place(f.y, parent.height, c.top, c.height);
        f.widget->setCoord(c);
    }
    return true;
}
