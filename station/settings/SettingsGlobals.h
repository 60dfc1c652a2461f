// Globals of the station settings pages that the rest of the utility reads.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct SettingsGlobals {
  static constexpr char kProgram[] = "Corvina";
  CString g_QosPageText_;
  int g_AdvanceChangeState_ = 0;
  int g_WpsConfigMode_ = 0;
  DWORD g_WpsPinCode_ = 0;
  DWORD g_WpsModeSetting_ = 2;
};
AFX_PROCESS_GLOBAL(SettingsGlobals, g_QosPageText)
AFX_PROCESS_GLOBAL(SettingsGlobals, g_AdvanceChangeState)
AFX_PROCESS_GLOBAL(SettingsGlobals, g_WpsConfigMode)
AFX_PROCESS_GLOBAL(SettingsGlobals, g_WpsPinCode)
AFX_PROCESS_GLOBAL(SettingsGlobals, g_WpsModeSetting)
#define g_QosPageText g_QosPageText_()
#define g_AdvanceChangeState g_AdvanceChangeState_()
#define g_WpsConfigMode g_WpsConfigMode_()
#define g_WpsPinCode g_WpsPinCode_()
#define g_WpsModeSetting g_WpsModeSetting_()

}  // namespace corvina
