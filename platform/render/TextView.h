// A window as its user sees it, written as text: the window's title, then
// every control a user can see, in the order the dialog made them, one a
// line and indented under the child dialog that holds it. A control hidden
// itself, inside a hidden parent, or placed wholly outside its parent's
// client area is left out, which is what a test that only sends messages
// cannot notice.
//
//   "Select a Wireless LAN card"
//     static "Select wireless lan card"
//     [1094] combo "Korvel Card in the Desk" (2 items)
//     [1095] edit "Korvel 802.11n PCI Adapter" read-only
//     [1] button "OK" default
//     [1124] button "Profile" disabled
//     [2001] dialog
//       [1201] checkbox "Enable" checked
//
// A window of the program's own class, or a dialog, also lists the texts it
// painted ("painted \" Bad key \""), under its own line.
//
// Each line: "[id] " (left out for the -1 and 0 ids of plain labels), the
// kind (static, image, button, checkbox, radio, group, edit, combo, list,
// listview, tabs, slider, progress, ipaddress, dialog, or the class name of
// any other window), the text in quotes (a password edit's text as it
// paints it: its password character, '*' by default, one a character),
// then its state words: disabled (itself or through a
// parent), checked / indeterminate, default, read-only, the combo's item
// count and "open" while its list is down, a list's rows below it, a tab
// control's items with the current one marked, a slider's or progress
// bar's position in its range, and the window's own scroll bars: "scrolls"
// (for a list with the rows in view: "scrolls, rows 4..13 of 64 in view")
// and "scrolls sideways".
//
// Reading it changes nothing in the machine (WindowShot.h).
#pragma once

#include <string>

#include "platform/render/WindowShot.h"
#include "platform/sim/Kernel.h"

namespace render {

// The text view of the window; empty when it is no window.
std::string TextView(sim::Kernel& kernel, HWND window);
// The same, from a shot already taken.
std::string TextView(const WindowShot& shot);
// The kind word of a control's line ("static", "checkbox", "tabs", ...).
std::string KindName(const WindowShot& shot);

}  // namespace render
