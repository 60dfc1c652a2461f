// The dialog templates of the CCX configuration page (3246) and of the CCX
// admission-control page (310), and the CCX page's MFP menu (1233).
#pragma once

#include "platform/Win32.h"

namespace corvina {

constexpr WORD IDD_CCX_CONFIG = 3246;
constexpr WORD IDD_CCX_CAC = 310;
constexpr WORD IDM_CCX_MFP = 1233;

// Registers them for every module (once per OS process; they replace the
// empty page area the main window registers).
void RegisterCcxDialogs();

}  // namespace corvina
