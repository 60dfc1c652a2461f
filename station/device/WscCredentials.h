// The WPS credentials received by the station and the WPS globals kept
// beside them. Present form: the storage the start-up clears.
#pragma once

#include "platform/Win32.h"

namespace corvina {

struct WSC_CREDENTIAL_TABLE {
  BYTE Raw[996];
};
static_assert(sizeof(WSC_CREDENTIAL_TABLE) == 996);

extern WSC_CREDENTIAL_TABLE WscCredentialTable;
extern BYTE g_WpsBssid[6];
extern int g_WpsChannel;

}  // namespace corvina
