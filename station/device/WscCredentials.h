// The WPS credentials received by the station and the WPS globals kept
// beside them. Present form: the storage the start-up clears.
#pragma once

#include "platform/Win32.h"
#include "platform/afx/ProcessLocal.h"

namespace corvina {

struct _WSC_CREDENTIAL_TABLE {
  BYTE Raw[996];
};
static_assert(sizeof(_WSC_CREDENTIAL_TABLE) == 996);

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct WscCredentialsGlobals {
  static constexpr char kProgram[] = "Corvina";
  _WSC_CREDENTIAL_TABLE WscCredentialTable_ = {};
  BYTE g_WpsBssid_[6] = {};
  int g_WpsChannel_ = 1;
};
AFX_PROCESS_GLOBAL(WscCredentialsGlobals, WscCredentialTable)
AFX_PROCESS_GLOBAL(WscCredentialsGlobals, g_WpsBssid)
AFX_PROCESS_GLOBAL(WscCredentialsGlobals, g_WpsChannel)
#define WscCredentialTable WscCredentialTable_()
#define g_WpsBssid g_WpsBssid_()
#define g_WpsChannel g_WpsChannel_()

}  // namespace corvina
