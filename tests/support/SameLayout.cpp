/*
 * Checks that two lists of MyGUI widget trees match in screen geometry, and finds the root widgets
 * made after a snapshot so a test can take the roots of a newly built panel. expectSameLayout
 * pairs the roots by index, and compare walks each pair depth-first, naming every node by the path
 * pathOf builds; the count returned is the number of widgets whose coordinates were compared.
 */
#include "support/SameLayout.h"

#include <MyGUI.h>
#include <gtest/gtest.h>

#include <set>

namespace testsupport {

namespace {
std::string pathOf(const std::string& parent, const MyGUI::Widget* w, size_t index)
{
    // An unnamed widget is named by its index among its siblings, as in "Panel/#2".
    return parent + "/" + (w->getName().empty() ? "#" + std::to_string(index) : w->getName());
}

void compare(const MyGUI::Widget* again, const MyGUI::Widget* there, const std::string& where, int slack, int& count)
{
    // Positions may differ by `slack`, but sizes must be equal.
    const MyGUI::IntCoord a = again->getAbsoluteCoord(), b = there->getAbsoluteCoord();
    EXPECT_NEAR(a.left, b.left, slack) << where;
    EXPECT_NEAR(a.top, b.top, slack) << where;
    EXPECT_EQ(a.width, b.width) << where;
    EXPECT_EQ(a.height, b.height) << where;
    ++count;
    // The node is already counted; on a child-count mismatch the assertion ends only this call, so
    // its children are skipped while its siblings are still compared.
    ASSERT_EQ(again->getChildCount(), there->getChildCount()) << where;
    for (size_t i = 0; i < again->getChildCount(); ++i)
        compare(again->getChildAt(i), there->getChildAt(i), pathOf(where, again->getChildAt(i), i), slack, count);
}
}  // namespace

std::vector<MyGUI::Widget*> rootWidgets(MyGUI::Gui* gui)
{
    std::vector<MyGUI::Widget*> out;
    for (auto e = gui->getEnumerator(); e.next();)
        out.push_back(e.current());
    return out;
}

std::vector<MyGUI::Widget*> rootWidgetsSince(MyGUI::Gui* gui, const std::vector<MyGUI::Widget*>& before)
{
    // The output keeps the enumerator's order; the set only answers membership.
    const std::set<MyGUI::Widget*> old(before.begin(), before.end());
    std::vector<MyGUI::Widget*> out;
    for (MyGUI::Widget* w : rootWidgets(gui))
        if (!old.count(w))
            out.push_back(w);
    return out;
}

int expectSameLayout(const std::vector<MyGUI::Widget*>& laidOutAgain, const std::vector<MyGUI::Widget*>& builtThere,
                     const std::string& name, int slack)
{
    // A size mismatch is reported, but the pairs both lists hold are still compared.
    EXPECT_EQ(laidOutAgain.size(), builtThere.size()) << name;
    int count = 0;
    for (size_t i = 0; i < laidOutAgain.size() && i < builtThere.size(); ++i)
        compare(laidOutAgain[i], builtThere[i], pathOf(name, laidOutAgain[i], i), slack, count);
    return count;
}

}  // namespace testsupport
