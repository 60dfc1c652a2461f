// The station utility's resources as data: dialog templates, icons and
// menus by id, registered under the program's module.
#pragma once

#include "platform/Win32.h"

namespace corvina {

// Dialogs.
constexpr WORD IDD_HIDE = 130;
constexpr WORD IDD_MESSAGEBOX = 249;

// Icons: the program's own, the tray's states and the message box's.
constexpr WORD IDR_MAINFRAME = 128;
constexpr WORD IDI_TRAY_GOOD = 131;
constexpr WORD IDI_TRAY_LOST = 132;
constexpr WORD IDI_TRAY_NORMAL = 159;
constexpr WORD IDI_TRAY_WEAK = 160;
constexpr WORD IDI_TRAY_NOTEXIST = 161;
constexpr WORD IDI_TRAY_WEP_ERROR = 162;
constexpr WORD IDI_MESSAGE = 298;

// Tray menus: with and without the switch to access-point mode.
constexpr WORD IDM_TRAY_WITH_AP = 148;
constexpr WORD IDM_TRAY = 150;

// Registers every resource under `module` (again after a machine is rebuilt
// is harmless).
void RegisterStationResources(HINSTANCE module);

}  // namespace corvina
