// The hidden monitor window: never shown, run modally by the application
// object for the whole life of the program. It owns the program's state:
// the registry proxy, the Native WiFi object, the scan buffers, the tray
// icon and the monitor timers. Pages reach it through g_pHideDlg.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/RegistryProxy.h"
#include "station/device/WlanInterface.h"
#include "station/device/WmiEventWatch.h"
#include "station/settings/MessageBoxDlg.h"
#include "station/shell/ShellGlobals.h"

namespace corvina {

// Whether the Native WiFi connection is the one of WPS credential `index`:
// same SSID, authentication and cipher.
bool IsWpsConnected(CWlanInterface& wlan, int index);
// The same question put to the driver: media connected, and its SSID,
// authentication mode and encryption status those of credential `index`.
bool IsWpsConnectedByDriver(int index);

class CCorvinaDlg;

// The hidden window's timers (see the monitor for what each does).
enum HideTimer : UINT_PTR {
  TIMER_MONITOR = 1,        // 2 s: adapter, link and tray
  TIMER_WEP_STATISTICS = 3, // 10 s after an open or shared WEP connect
  TIMER_WPS_CONNECT = 4,    // 10 s: the next WPS credential
  TIMER_PAGES = 5,          // 1 s: the WPS hardware button
  TIMER_WPS_STATUS = 6,     // 200 ms while a WPS run goes on
  TIMER_SCAN_LIST = 8,      // 4 s, while the radio is on
  TIMER_RECONNECT = 9,
  TIMER_HW_RADIO = 10,
  TIMER_SCAN_REFRESH = 11,
  TIMER_DRIVER_READY = 13,  // 2 s after a resume while the driver is not ready
  TIMER_MAIN_WINDOW = 15,   // 200 ms, while the main window opens
  TIMER_SELF_KILL = 16,
  TIMER_SESSION = 17,       // 2 s: console session changes
};

class CHideDlg : public CDialog {
 public:
  explicit CHideDlg(CWnd* parent = nullptr);
  ~CHideDlg() override;
  CHideDlg(const CHideDlg&) = delete;
  CHideDlg& operator=(const CHideDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange*) override {}
  // The device start-up, run at start and when a lost adapter comes back.
  void StartDevice(int showMainWindow);

  static int IsSmallScreen() { return g_bSmallScreen; }
  int IsMainDlgOpen() const;
  int IsWpsPageOpen() const;
  BOOL IsBusy() const { return m_bBusy || m_Discovery.m_Busy; }

  void ReadEepromBit8(int* out);
  void ReadEepromBit9(int* out);
  void ReadShowCountryRegion();
  void ReadShowPassword();
  void ReadPasswordEncryption();

  // The tray icon.
  BOOL AddTrayIcon();
  BOOL UpdateTrayIcon(UINT iconId);
  BOOL DeleteTrayIcon();
  // The icon's text: the language text of the icon formatted with the
  // current SSID, cut to fit the tooltip.
  CString TrayTooltip(UINT iconId) const;
  void ShowMainWindow();
  // The message box, with tray and menu commands ignored while it is open.
  void ShowMessageWhileBusy(const CString& text);
  // Ends the main window with its object (the adapter went away, or Exit)
  // and the hidden window's message box.
  void CloseMainWindow();
  // Ends the main window with its object, leaving the message box open.
  void DestroyMainWindow();
  // The driver was found in access-point mode: hand the adapter back to
  // station mode (OpMode "0", the driver's mode, the swapper with OFF).
  void SwitchBackToStationMode();

  // Services that no start-up step, timer or page calls (kept callable
  // on their own): copy the ini's 802.11n test switch into the class key,
  // and open the expanded main window when sign-on asks for the password.
  void WriteTGnWifiTest();
  int CheckSsoPrompt();
  // Likewise kept callable: the WAPI certificate-mode start of the current
  // connect record (1 when the WAPI library took the access point's
  // configuration), and the WMI watch of the driver's message and media
  // events for this window (1 when subscribed).
  int StartWAPICA();
  int StartWmiWatch();

  // The scan lists (the merge and its helpers live in ScanLists.h; pages
  // reach them through the hidden window).
  void MergeScanList();
  // The refresh from the driver's own BSSID list (DriverScanRefresh.cpp),
  // run by timer 11, which it arms itself while the driver's list is empty
  // (at most three times, one second apart); and the page refresh that may
  // follow it.
  void RefreshScanFromDriver();
  void RefreshPagesAfterDriverScan();
  static void SplitString(const CString& text, const CString& separator, CStringArray& parts);
  static BOOL ParseHtFlags(const NDIS_WLAN_BSSID_EX* entry, int* flag1, int* flag2, int* flag3, BYTE mcs[16]);

  // The registry forwarders: each hands its arguments unchanged to the
  // registry proxy, so a page's write that the registry refuses a standard
  // user still reaches the registry service when an administrator runs the
  // utility or [Advance] AllowStandardUserSetAdvance is "1"; otherwise the
  // local error comes back. ERROR_INVALID_HANDLE while there is no proxy
  // (before start-up or after the window was destroyed).
  LSTATUS RegOpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key);
  LSTATUS RegSetValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size,
                      LPCSTR keyPath, HKEY root, BOOL encrypt);
  LSTATUS RegQueryValue(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size, BOOL decrypt);
  LSTATUS RegCreateKey(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                       LPSECURITY_ATTRIBUTES security, HKEY* key, DWORD* disposition);
  LSTATUS RegDeleteValue(HKEY key, LPCSTR name, LPCSTR keyPath);
  LSTATUS RegDeleteKey(HKEY key, LPCSTR subKey, LPCSTR keyPath);
  LSTATUS RegDeleteTree(HKEY key, LPCSTR subKey, LPCSTR keyPath);
  LSTATUS SetAdapterEnabled(LPCSTR instance, DWORD enable);
  // RegCreateKey and RegSetValue in the form the profile builders take for
  // the WAPI settings (HideDlgForwarder.cpp).
  RegistryForwarder WapiRegistryForwarder();
  // The proxy's two settings-file flags (0 while there is no proxy).
  int GetAllowStandardUserSetAdvance() const;
  int GetAllowStandardUserSetProfile() const;

  // Shows lower panel `index` (0..12) of the main window and hides the
  // others; any other index hides them all. Remembered as the current panel.
  // Nothing while there is no main window. (CorvinaDlg.cpp)
  void ShowMainPage(int index);

  // The action queue (ActionQueue.cpp). AddAction queues one action (0
  // scan, 1 connect with a _STATION_PROFILE the queue then owns, 2 associate
  // by SSID, 3 by BSSID) and says whether the caller must run ActionExec
  // now; every caller does.
  BOOL AddAction(int type, void* data);
  void ActionExec();
  // Queues a scan (its result arrives as UM_SCAN_READY or UM_SCAN_FAILED,
  // which end g_bScanPending) and runs the executor when told to.
  void RequestScan();
  // Queues the current connection again; 0.
  int Reconnect();

  // The monitor (HideDlgTimers.cpp): timers, window messages, power events.
  afx_msg void OnTimer(UINT_PTR id);
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void KillMonitorTimers();
  // 0 when the adapter is present, 2 when it is missing.
  int CheckAdapter();
  void RefreshConnectionState(int* notConnected);
  void UpdateTrayBySignal();
  void CheckConsoleSession();
  afx_msg LRESULT OnConnected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEnableUi(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRadioOn(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAdhocConnectFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConnectRefused(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConnectStart(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCcxEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEapConfigDone(WPARAM wParam, LPARAM lParam);
  // The edited EAP-FAST settings of a profile could not be stored.
  afx_msg LRESULT OnEapConfigNotStored(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWmiEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIgnoredMessage(WPARAM wParam, LPARAM lParam);

  // The tray menu and the switch to access-point mode (TrayMenu.cpp).
  void ShowTrayMenu();
  void SetTrayMenuTexts(CIconMenu* menu, UINT menuId);
  // Whether the switch to access-point mode may be offered: the soft-AP
  // utility and the swapper beside the executable, a chip that can run as
  // access point, the adapter present and administrator rights.
  BOOL CanSwitchToApMode() const;
  afx_msg void OnSwitchToApMode();
  afx_msg void OnUnusedTrayCommand();
  // Follows the hardware-radio field: g_bRadioOn, FollowRadioState, then
  // the class key's Radio value when the user may change adapter settings
  // (a write the key refuses goes to the debug log: no user asked for it).
  void ApplyRadioState();
  // What follows a change of g_bRadioOn, from the hardware switch or the
  // main window's radio button: the button and, while the site survey is
  // there, a fresh scan for it. Each caller stores the state once itself.
  void FollowRadioState();

  // Handlers.
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnScanReady(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScanFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRadioOff(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTrayLaunch();
  afx_msg void OnTrayExit();

  // Fields, in the order the rest of the utility knows them.
  CCorvinaDlg* m_pMainDlg = nullptr;
  int m_CurrentPanel = 0;
  CRegistryProxy* m_pRegistryProxy = nullptr;
  CMessageBoxDlg m_MessageBox;
  HMODULE m_hCertModule = nullptr;
  HMODULE m_hEapFastModule = nullptr;
  DWORD m_RegisterRequest[3] = {};
  CWlanInterface m_Wlan;
  int m_bPasswordEncryption = 0;
  int m_bShowCountryRegion = 0;
  int m_bAdapterPresent = 0;
  int m_bShowMainAtStart = 1;
  // 1 once the station's values went into Default (Exit) or the class key
  // was handed to the soft-AP utility: the shutdown does not save again.
  int m_bKeepStationDefaults = 0;
  CWmiEventWatch m_WmiWatch;
  int m_bHardwareRadioOff = 0;
  int m_bShowPasswords = 1;
  // CCX2Control bit 7 as the CCX page last loaded or stored it.
  int m_bProfileRotation = 0;
  int m_ScanCounter = 0;
  int m_PowerSaveMode = 0;
  int m_bBusy = 0;
  int m_bTrayIconPresent = 0;
  UINT_PTR m_Timer8Id = 0;
  UINT_PTR m_Timer9Id = 0;
  DWORD m_OwnConsoleSession = 0;
  DWORD m_LastConsoleSession = 0;
  int m_ResumeRetryCount = 0;
  // Discovery's state: the device-family table, the driver-not-ready
  // counter and its own busy flag while the chooser runs.
  CAdapterDiscovery m_Discovery;

 private:
  void ExecuteConnect(_STATION_PROFILE* record);
  void AllocScanBuffers();
  void FreeScanBuffers();
  HGLOBAL m_hScanResult = nullptr;
  HGLOBAL m_hScanStaging = nullptr;
  HGLOBAL m_hSiteList = nullptr;

  DECLARE_MESSAGE_MAP()
};

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct HideDlgGlobals {
  static constexpr char kProgram[] = "Corvina";
  // 1 while the monitor last found the adapter, 0 after it went missing.
  int g_bAdapterWasPresent_ = 0;
};
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_bAdapterWasPresent)
#define g_bAdapterWasPresent g_bAdapterWasPresent_()

// Runs the swapper beside the executable with "ON" (hand the adapter to the
// soft-AP utility) or "OFF" (back to the station utility).
void RunSwapper(const char* direction);

// Lets the shell drop tray icons of programs that ended.
void SweepTrayIcons();

// 1 when more than one process named "Corvina.exe" runs on the machine
// (another user runs the station utility too).
int IsSecondStationRunning();
// Ends a WAPI exchange in progress (user cancel, then disassociate) when WAPI
// is offered; run before every connect.
void StopWapiConnection();
// Whether NDIS's media-connect event is held back for the current connect
// record: its WPA, 802.1X, LEAP or CCX handshake reports the link itself.
bool IsMediaConnectHeldBack();

// Loads an outside library that ships beside the executable, never by bare
// name; null when it is missing.
HMODULE LoadLibraryBesideExecutable(const char* fileName);

}  // namespace corvina
