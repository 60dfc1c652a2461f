// The dialog templates of the WPS page (263) and the WPS profile panel (247).
#pragma once

#include "platform/Win32.h"

namespace corvina {

constexpr WORD IDD_WPS_PAGE = 263;
constexpr WORD IDD_WPS_PROFILE = 247;

// Registers them for every module (once per OS process; they replace the
// empty page areas the main window registers).
void RegisterWpsDialogs();

}  // namespace corvina
