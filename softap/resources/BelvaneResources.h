// The soft-AP utility's resources as data: dialog templates, icons and
// menus by id, registered under the program's module.
#pragma once

#include "platform/Win32.h"

namespace belvane {

constexpr WORD IDD_HIDE = 149;
constexpr WORD IDD_SELCARD = 177;
constexpr WORD IDD_ICS_SELECT = 224;
constexpr WORD IDD_ICS_PROCEEDING = 225;
// The property sheet's pages.
constexpr WORD IDD_PAGE_BLOCK_ACK = 3218;
constexpr WORD IDD_PAGE_ABOUT = 136;
constexpr WORD IDD_PAGE_CONFIG = 194;
constexpr WORD IDD_PAGE_ACCESS_CONTROL = 192;
constexpr WORD IDD_PAGE_WDS = 196;
constexpr WORD IDD_PAGE_MAC_TABLE = 190;
constexpr WORD IDD_PAGE_EVENT_LOG = 191;
constexpr WORD IDD_PAGE_STATISTICS = 135;
constexpr WORD IDD_PAGE_REGSET = 175;
constexpr WORD IDD_PAGE_LINK_STATUS = 133;
constexpr WORD IDD_ADD_BLOCK_ACK = 3219;
constexpr WORD IDD_DELETE_BLOCK_ACK = 3220;
constexpr WORD IDD_AUTH_SECURITY = 132;
// The radio button's pictures (on, off).
constexpr WORD IDB_RADIO_ON = 188;
constexpr WORD IDB_RADIO_OFF = 189;

// Icons: the program's own and the tray's states.
constexpr WORD IDR_MAINFRAME = 128;
constexpr WORD IDI_AP_GOOD = 161;
constexpr WORD IDI_AP_LOST = 163;
constexpr WORD IDI_AP_NOTEXIST = 179;
constexpr WORD IDI_AP_NORMAL = 156;
constexpr WORD IDI_AP_WEAK = 159;

// Tray menus: with and without the switch to station mode.
constexpr WORD IDM_AP_TRAY_WITH_STATION = 3217;
constexpr WORD IDM_AP_TRAY = 3215;
constexpr UINT ID_AP_TRAY_OPEN = 32774;
constexpr UINT ID_AP_TRAY_EXIT = 32776;
constexpr UINT ID_TRAY_STATION = 32778;

HINSTANCE BelvaneInstance();
// Registers every resource under the program's module (again after a
// machine is rebuilt is harmless).
void RegisterBelvaneResources();

}  // namespace belvane
