#pragma once
// Colours the menus and the play's panels share.
#include <MyGUI_Colour.h>

inline const MyGUI::Colour kOrange(1.0f, 0.5f, 0.0f, 1.0f);
inline const MyGUI::Colour kGrey(0.5f, 0.5f, 0.5f, 1.0f);
