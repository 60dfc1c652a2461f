/*
 * Gives the settings globals their starting values: g_WpsModeSetting 2, the others zero or empty.
 */
#include "station/settings/SettingsGlobals.h"

namespace corvina {

CString g_QosPageText;
int g_AdvanceChangeState = 0;
int g_WpsConfigMode = 0;
DWORD g_WpsPinCode = 0;
DWORD g_WpsModeSetting = 2;

}  // namespace corvina
