// Globals of the station settings pages that the rest of the utility reads.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

extern CString g_QosPageText;
extern int g_AdvanceChangeState;
extern int g_WpsConfigMode;
extern DWORD g_WpsPinCode;
extern DWORD g_WpsModeSetting;

}  // namespace corvina
