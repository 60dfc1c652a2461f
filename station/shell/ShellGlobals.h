// State of the station utility that every page reaches without holding a
// pointer: the hidden window, the current association, the action queue,
// the scan buffers and the connection-origin markers. Everything here
// belongs to the UI thread, except the staging scan buffer (see ScanLists).
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/NdisTypes.h"
#include "station/device/StationProfile.h"

namespace corvina {

class CHideDlg;

// Window messages between the Native WiFi layer, the hidden window and the
// pages.
constexpr UINT UM_CONNECTED = WM_USER + 1;
constexpr UINT UM_ROAMING_END = WM_USER + 2;
constexpr UINT UM_INTERFACE_ARRIVAL = WM_USER + 3;
constexpr UINT UM_SCAN_READY = WM_USER + 4;
constexpr UINT UM_DISCONNECTED = WM_USER + 5;
constexpr UINT UM_SCAN_FAILED = WM_USER + 6;
constexpr UINT UM_RADIO_ON = WM_USER + 8;
constexpr UINT UM_RADIO_OFF = WM_USER + 9;
constexpr UINT UM_ADHOC_CONNECT_FAILED = WM_USER + 10;
constexpr UINT UM_CONNECT_FAILED = WM_USER + 11;
constexpr UINT UM_CONNECT_START = WM_USER + 12;
constexpr UINT UM_CCX_EVENT = WM_USER + 13;  // to WM_USER + 16
constexpr UINT UM_TRAY_NOTIFY = WM_USER + 100;
constexpr UINT UM_WMI_EVENT = WM_APP + 1;

// Commands of the tray menu; a second start of the program posts
// ID_TRAY_LAUNCH to the running copy.
constexpr UINT ID_TRAY_LAUNCH = 32771;
constexpr UINT ID_TRAY_EXIT = 32772;
constexpr UINT ID_TRAY_SWITCH_AP_MODE = 32773;
// Commands of menus nothing loads; they do nothing.
constexpr UINT ID_TRAY_SWITCH_KVCONFIG = 32774;
constexpr UINT ID_TRAY_SWITCH_ZEROCONFIG = 32775;

// One entry of the action queue: what to do and the data it owns.
enum ActionType : int { ACTION_SCAN = 0, ACTION_CONNECT = 1, ACTION_ASSOCIATE_SSID = 2, ACTION_ASSOCIATE_BSSID = 3 };
struct _ACTION_DATA {
  int Type = ACTION_SCAN;
  void* Data = nullptr;  // a _STATION_PROFILE for ACTION_CONNECT
};
// 8 bytes with 32-bit pointers; only the order of the fields is fixed here.
static_assert(offsetof(_ACTION_DATA, Type) == 0);
static_assert(offsetof(_ACTION_DATA, Data) == 8);

extern CArray<_ACTION_DATA, _ACTION_DATA&> g_ActionQueue;

extern CHideDlg* g_pHideDlg;
extern int g_bSmallScreen;
extern int g_bExpanded;
extern int g_bWapiSupported;
extern int g_bRadioOn;
extern int g_bIeee80211h;
extern int g_b5GHzSupported;
extern WORD g_DriverVersion;
extern int g_EepromBit8;
extern int g_EepromBit9;
extern NDIS_802_11_SSID g_CurrentSsid;
extern BYTE g_CurrentBssid[6];
extern int g_bWepKeyError;
extern int g_bConnectFromProfile;
extern int g_ConnectOrigin;
extern int g_bConnectFromSurvey;
extern int g_bWscMode;
extern int g_bWscCycle;
extern int g_WscCredentialIndex;
extern int g_bExiting;
// 1 from the start of a Native WiFi scan until its result (ready or failed)
// reaches the hidden window.
extern int g_bScanPending;

// The three 64 KB scan buffers in the NDIS_802_11_BSSID_LIST_EX layout,
// owned by the hidden window (locked global memory; null while it is not
// running).
constexpr DWORD kScanBufferSize = 65536;
extern BYTE* g_pScanResult;
extern BYTE* g_pScanStaging;
extern BYTE* g_pSiteList;

// The connect record of the current or last connection, or null.
extern _STATION_PROFILE* g_pCurrentProfile;

}  // namespace corvina
