/*
 * Start values of the state the shell's windows share: no association, scan buffers or connect
 * record yet, and the radio taken as on.
 */
#include "station/shell/ShellGlobals.h"

namespace corvina {

CArray<_ACTION_DATA, _ACTION_DATA&> g_ActionQueue;

CHideDlg* g_pHideDlg = nullptr;
int g_bSmallScreen = 0;
int g_bExpanded = 0;
int g_bWapiSupported = 0;
int g_bRadioOn = 1;
int g_bIeee80211h = 0;
int g_b5GHzSupported = 0;
WORD g_DriverVersion = 0;
int g_EepromBit8 = 0;
int g_EepromBit9 = 0;
// Until this is set, SsidLength 0 makes TrayTooltip format its text with an empty name.
NDIS_802_11_SSID g_CurrentSsid = {};
BYTE g_CurrentBssid[6] = {};
int g_bWepKeyError = 0;
int g_bConnectFromProfile = 1;
int g_ConnectOrigin = 0;
int g_bConnectFromSurvey = 0;
int g_bWscMode = 0;
int g_bWscCycle = 1;
int g_WscCredentialIndex = 0;
int g_bExiting = 0;
int g_bScanPending = 0;

BYTE* g_pScanResult = nullptr;
BYTE* g_pScanStaging = nullptr;
BYTE* g_pSiteList = nullptr;

// StartWAPICA returns 0 while this is null.
_STATION_PROFILE* g_pCurrentProfile = nullptr;

}  // namespace corvina
