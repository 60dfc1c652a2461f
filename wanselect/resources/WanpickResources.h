// Resources of the WAN selector: its two dialog templates.
#pragma once

#include "platform/Win32.h"

#define IDD_WANSELECT_DIALOG 132
#define IDD_ICS_WAIT 133

#define IDC_WAN_LABEL 1002
#define IDC_LAN_LABEL 1003
#define IDC_WAN_COMBO 1004
#define IDC_LAN_EDIT 1005
#define IDC_WAIT_TEXT 1006

namespace wanpick {

// The module whose resources the program's dialogs come from. The program's
// resources are registered under a handle of their own so that dialog numbers
// the other programs of the suite also use do not clash.
HINSTANCE ResourceInstance();
// Registers the templates under ResourceInstance(); safe to call again.
void RegisterResources();

}  // namespace wanpick
