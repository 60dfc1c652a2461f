#include "station/device/WscCredentials.h"

namespace corvina {

WSC_CREDENTIAL_TABLE WscCredentialTable = {};
BYTE g_WpsBssid[6] = {};
int g_WpsChannel = 1;

}  // namespace corvina
