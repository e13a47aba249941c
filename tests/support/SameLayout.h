#pragma once
// Comparing a panel laid out again for a new view size with the same panel built at that size.
#include <string>
#include <vector>

namespace MyGUI {
class Gui;
class Widget;
}

namespace testsupport {

// The GUI's root widgets, in the order they were made.
std::vector<MyGUI::Widget*> rootWidgets(MyGUI::Gui* gui);
// Those made since `before` was taken.
std::vector<MyGUI::Widget*> rootWidgetsSince(MyGUI::Gui* gui, const std::vector<MyGUI::Widget*>& before);

// The two sets of trees, widget by widget in the order they were made, have the same places and
// sizes on the screen (a place may differ by `slack` pixels); a failure names the widget by its
// path. The number of widgets compared.
int expectSameLayout(const std::vector<MyGUI::Widget*>& laidOutAgain, const std::vector<MyGUI::Widget*>& builtThere,
                     const std::string& name, int slack = 0);

}  // namespace testsupport
