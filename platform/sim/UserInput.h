// User gestures on controls that no single Windows message carries: a
// choice from an open combo-box list, a drag of a slider's thumb, a click on
// a tab or on a cell of a list view. Each is posted to the control's thread
// and plays the messages and notifications a real gesture gives. Tests and
// the script runner use these; the system's code never does.
#pragma once

#include <vector>

#include "platform/win32/types.h"

namespace sim {

// Opens the list, chooses item `index`, closes it: CBN_DROPDOWN,
// CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE.
bool PickComboItem(HWND combo, int index);
// Drags the thumb through `positions` (SB_THUMBTRACK each) and releases it
// at the last one (SB_THUMBPOSITION, SB_ENDSCROLL).
bool DragSlider(HWND slider, const std::vector<int>& positions);
// Clicks tab `index` (TCN_SELCHANGING, TCN_SELCHANGE). A tab out of view
// (a row wider than the control, scrolled past it) cannot be clicked: the
// click changes nothing, and the scroll arrows bring the tab into view.
bool PickTab(HWND tab, int index);
// Clicks the left or the right scroll arrow of a tab control whose row is
// wider than the control; false when no arrows show.
bool ClickTabArrow(HWND tab, bool right);
// A click on the window's own scroll bar (SB_VERT or SB_HORZ): on an arrow
// (SB_LINEUP, SB_LINEDOWN) or on the track beside the thumb (SB_PAGEUP,
// SB_PAGEDOWN), then the button's release; the bar reports both to its
// window (WM_VSCROLL / WM_HSCROLL, the code then SB_ENDSCROLL) as Windows'
// bar does. False when the window shows no such bar.
bool ClickScrollBar(HWND window, int bar, UINT code);
// Drags the bar's thumb through `positions` (SB_THUMBTRACK each) and lets
// it go at the last one (SB_THUMBPOSITION, SB_ENDSCROLL), each position
// kept within the bar's range, no further than its last page. The window
// hears each message before the call returns; while it handles a
// SB_THUMBTRACK or SB_THUMBPOSITION, GetScrollInfo's SIF_TRACKPOS gives the
// thumb's position, as Windows' bar does. False when no such bar shows.
bool DragScrollThumb(HWND window, int bar, const std::vector<int>& positions);
// Clicks (or double-clicks) the cell of a report-view list control, or an
// item of a list box (`subItem` unused). False when there is no such row.
bool ClickListItem(HWND list, int item, int subItem = 0, bool doubleClick = false);

}  // namespace sim
