// State of the station utility that every page reaches without holding a
// pointer: the hidden window, the current association, the action queue,
// the scan buffers and the connection-origin markers. Everything here
// belongs to the UI thread, except the staging scan buffer (see ScanLists).
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/NdisTypes.h"
#include "station/device/StationProfile.h"
#include "station/device/WlanNotify.h"

namespace corvina {

class CHideDlg;

// Window messages of the hidden window beside those the Native WiFi layer
// posts to it (station/device/WlanNotify.h).
constexpr UINT UM_TRAY_NOTIFY = WM_USER + 100;
constexpr UINT UM_WMI_EVENT = WM_APP + 1;
// Posted by the executor when a connect was refused before it reached Native
// WiFi; the hidden window tells the user once the executor has returned.
constexpr UINT UM_CONNECT_REFUSED = WM_APP + 5;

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

// The size of each of the three scan buffers.
constexpr DWORD kScanBufferSize = 65536;

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct ShellGlobals {
  static constexpr char kProgram[] = "Corvina";
  CArray<_ACTION_DATA, _ACTION_DATA&> g_ActionQueue_;
  CHideDlg* g_pHideDlg_ = nullptr;
  int g_bSmallScreen_ = 0;
  int g_bExpanded_ = 0;
  int g_bWapiSupported_ = 0;
  int g_bRadioOn_ = 1;
  int g_bIeee80211h_ = 0;
  int g_b5GHzSupported_ = 0;
  WORD g_DriverVersion_ = 0;
  int g_EepromBit8_ = 0;
  int g_EepromBit9_ = 0;
  NDIS_802_11_SSID g_CurrentSsid_ = {};
  BYTE g_CurrentBssid_[6] = {};
  int g_bWepKeyError_ = 0;
  int g_bConnectFromProfile_ = 1;
  int g_ConnectOrigin_ = 0;
  int g_bConnectFromSurvey_ = 0;
  int g_bWscMode_ = 0;
  int g_bWscCycle_ = 1;
  int g_WscCredentialIndex_ = 0;
  int g_bExiting_ = 0;
  // 1 from the start of a Native WiFi scan until its result (ready or failed)
  // reaches the hidden window.
  int g_bScanPending_ = 0;
  // The three 64 KB scan buffers in the NDIS_802_11_BSSID_LIST_EX layout,
  // owned by the hidden window (locked global memory; null while it is not
  // running).
  BYTE* g_pScanResult_ = nullptr;
  BYTE* g_pScanStaging_ = nullptr;
  BYTE* g_pSiteList_ = nullptr;
  // The connect record of the current or last connection, or null.
  _STATION_PROFILE* g_pCurrentProfile_ = nullptr;
};
AFX_PROCESS_GLOBAL(ShellGlobals, g_ActionQueue)
AFX_PROCESS_GLOBAL(ShellGlobals, g_pHideDlg)
AFX_PROCESS_GLOBAL(ShellGlobals, g_bSmallScreen)
AFX_PROCESS_GLOBAL(ShellGlobals, g_bExpanded)
AFX_PROCESS_GLOBAL(ShellGlobals, g_bWapiSupported)
AFX_PROCESS_GLOBAL(ShellGlobals, g_bRadioOn)
AFX_PROCESS_GLOBAL(ShellGlobals, g_bIeee80211h)
AFX_PROCESS_GLOBAL(ShellGlobals, g_b5GHzSupported)
AFX_PROCESS_GLOBAL(ShellGlobals, g_DriverVersion)
AFX_PROCESS_GLOBAL(ShellGlobals, g_EepromBit8)
AFX_PROCESS_GLOBAL(ShellGlobals, g_EepromBit9)
AFX_PROCESS_GLOBAL(ShellGlobals, g_CurrentSsid)
AFX_PROCESS_GLOBAL(ShellGlobals, g_CurrentBssid)
AFX_PROCESS_GLOBAL(ShellGlobals, g_bWepKeyError)
AFX_PROCESS_GLOBAL(ShellGlobals, g_bConnectFromProfile)
AFX_PROCESS_GLOBAL(ShellGlobals, g_ConnectOrigin)
AFX_PROCESS_GLOBAL(ShellGlobals, g_bConnectFromSurvey)
AFX_PROCESS_GLOBAL(ShellGlobals, g_bWscMode)
AFX_PROCESS_GLOBAL(ShellGlobals, g_bWscCycle)
AFX_PROCESS_GLOBAL(ShellGlobals, g_WscCredentialIndex)
AFX_PROCESS_GLOBAL(ShellGlobals, g_bExiting)
AFX_PROCESS_GLOBAL(ShellGlobals, g_bScanPending)
AFX_PROCESS_GLOBAL(ShellGlobals, g_pScanResult)
AFX_PROCESS_GLOBAL(ShellGlobals, g_pScanStaging)
AFX_PROCESS_GLOBAL(ShellGlobals, g_pSiteList)
AFX_PROCESS_GLOBAL(ShellGlobals, g_pCurrentProfile)
#define g_ActionQueue g_ActionQueue_()
#define g_pHideDlg g_pHideDlg_()
#define g_bSmallScreen g_bSmallScreen_()
#define g_bExpanded g_bExpanded_()
#define g_bWapiSupported g_bWapiSupported_()
#define g_bRadioOn g_bRadioOn_()
#define g_bIeee80211h g_bIeee80211h_()
#define g_b5GHzSupported g_b5GHzSupported_()
#define g_DriverVersion g_DriverVersion_()
#define g_EepromBit8 g_EepromBit8_()
#define g_EepromBit9 g_EepromBit9_()
// The settings pages' names for the two bits: 1 where 40 MHz is allowed in
// the 2.4 GHz and the 5 GHz band.
#define g_bHt40Allowed24G g_EepromBit8
#define g_bHt40Allowed5G g_EepromBit9
#define g_CurrentSsid g_CurrentSsid_()
#define g_CurrentBssid g_CurrentBssid_()
#define g_bWepKeyError g_bWepKeyError_()
#define g_bConnectFromProfile g_bConnectFromProfile_()
#define g_ConnectOrigin g_ConnectOrigin_()
#define g_bConnectFromSurvey g_bConnectFromSurvey_()
#define g_bWscMode g_bWscMode_()
#define g_bWscCycle g_bWscCycle_()
#define g_WscCredentialIndex g_WscCredentialIndex_()
#define g_bExiting g_bExiting_()
#define g_bScanPending g_bScanPending_()
#define g_pScanResult g_pScanResult_()
#define g_pScanStaging g_pScanStaging_()
#define g_pSiteList g_pSiteList_()
#define g_pCurrentProfile g_pCurrentProfile_()

}  // namespace corvina
