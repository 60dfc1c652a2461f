// Styles and the page helper shared by the page templates.
#pragma once

#include "platform/Win32.h"

namespace corvina::page_templates {

constexpr DWORD kPageStyle = WS_CHILD | DS_SETFONT | DS_CONTROL;
constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kLabel = kShown | SS_LEFT;
constexpr DWORD kPush = kShown | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kCheck = kShown | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kGroup = kShown | BS_GROUPBOX;
constexpr DWORD kEdit = kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kDropList = kShown | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kVirtualList = kShown | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                               LVS_OWNERDATA | LVS_SHOWSELALWAYS;

// A page of cx x cy dialog units in the pages' font.
template <size_t N>
constexpr DLGTEMPLATEDATA Page(short cx, short cy, const DLGITEMTEMPLATEDATA (&items)[N]) {
  return DLGTEMPLATEDATA{kPageStyle, 0, 0, 0, cx, cy, "", "Trebuchet MS", 8, items, static_cast<int>(N)};
}

}  // namespace corvina::page_templates
