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
// Takes the slider's thumb with the mouse, moves it through `positions`
// and lets it go at the last one; the slider tells its owner as Windows'
// trackbar does (WM_HSCROLL, or WM_VSCROLL for TBS_VERT: TB_THUMBTRACK at
// each position it reaches, then TB_THUMBPOSITION and TB_ENDTRACK). False,
// posting nothing, when a position is outside the range or no pixel of the
// channel gives it.
bool DragSlider(HWND slider, const std::vector<int>& positions);
// Clicks tab `index` with the mouse (TCN_SELCHANGING, TCN_SELCHANGE). A
// tab out of view (a row wider than the control, scrolled past it) is
// first brought into view with the scroll arrows, a click at a time, as a
// user does. False when there is no such tab.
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
