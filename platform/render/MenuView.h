// A popup menu as its user saw it when it opened (sim::ShownMenus), as text
// and as a picture, both from the painting the menu got as it opened: the
// system's string items and what the owner drew for owner-drawn ones.
//
//   menu 132 x 60 at (900, 700)
//     [32771] "Launch Config Utilities"
//     [32773] "Switch to AP Mode" disabled
//     separator
//     [32772] "Exit"
//
// An item's text is every text painted inside its rectangle, in painting
// order; an item nothing was painted in shows "". State words: disabled
// (grey or disabled), checked; a popup item is "popup" before its text.
#pragma once

#include <string>

#include "platform/render/Canvas.h"
#include "platform/sim/Paint.h"

namespace render {

std::string MenuTextView(const sim::PopupMenuView& menu);
// Draws the menu at the canvas's origin.
void DrawMenu(Canvas& canvas, const sim::PopupMenuView& menu);
// A PNG as large as the menu; false with `error` set when it has no area or
// the file cannot be written.
bool SaveMenuPng(const sim::PopupMenuView& menu, const std::string& path, std::string* error = nullptr);

}  // namespace render
