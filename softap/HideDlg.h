// The soft-AP utility's hidden monitor window: never shown, run modally by
// the application for the whole life of the program. It finds the adapter,
// starts the access point, owns the tray icon and its menu, opens the
// property sheet, and every 2 s checks the adapter (radio, security, signal,
// event log, the open sheet, the Wireless Zero Configuration service). It
// follows suspend, resume and the removal and return of the card.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "softap/ApOids.h"

namespace belvane {

class CKvPropSheet;

enum HideTimer : UINT_PTR {
  TIMER_STATUS = 1,       // 2000 ms, for the whole program
  TIMER_DRIVER_WAIT = 4,  // one-shot 1000 ms, re-armed while the driver initialises
};

// The tray callback message.
constexpr UINT UM_TRAY_NOTIFY = WM_USER + 100;

constexpr size_t kApEventLogLimit = 100;

// Percent of a signal in dBm: -40 and above 100; -80..-41 2 x dBm + 180;
// -84..-81 5 x (dBm + 84); below 0.
int ApRssiToPercent(int dBm);
// The wireless-mode rule: fits a stored code to the adapter's bands.
int FitApWirelessMode(int mode);
// AuthenType -> authentication mode: 1 and 3 to 9 stay, the rest is 0.
int MapAuthenType(long value);
// Encryption -> encryption status: 0, 4, 6 and 8 stay, the rest is 1.
int MapEncryption(long value);
// The channels of the channel check for the wireless mode and region word.
std::vector<int> ApChannelList(int wirelessMode, DWORD regionWord, int chipKind);
// DSConfig in kHz of a channel, 0 for a channel outside the table.
DWORD ApChannelToKhz(int channel);
// Copies every value of `source` into `destination` through the registry
// client (the service fallback names `destinationPath`), each whole. TRUE
// when every value was written; FALSE at the first write that fails.
BOOL CopyRegValues(HKEY source, HKEY destination, LPCSTR destinationPath);
// Copies every value of the class key's subkey `name` (ApDefault, Default)
// over the class key.
enum class SubKeyCopy { kCopied, kNoSubKey, kFailed };
SubKeyCopy CopySubKeyOverClassKey(const char* name, REGSAM sourceAccess = KEY_READ);

// A page's change to ApDefault and its copy over the class key, stored
// whole or not at all: made before the first write, it keeps the values of
// both keys; `Keep(false)` (a write or the copy failed) puts each key back
// as it was, the values the change added removed, so neither key is left
// half changed and the next start does not bring in what the user was told
// was not stored.
class ApDefaultChange {
 public:
  ApDefaultChange();
  ApDefaultChange(const ApDefaultChange&) = delete;
  ApDefaultChange& operator=(const ApDefaultChange&) = delete;
  // Copies ApDefault over the class key; false when it failed.
  bool CopyOverClassKey();
  // `stored` as given; when false both keys are put back as they were.
  bool Keep(bool stored);

  struct Value {
    std::string name;
    DWORD type;
    std::vector<BYTE> data;
  };

 private:
  struct Key {
    std::string path;
    bool read = false;
    std::vector<Value> values;
  };
  Key m_ApDefault, m_ClassKey;
  static void Read(Key* key);
  static void PutBack(const Key& key);
};

class CHideDlg : public CDialog {
 public:
  explicit CHideDlg(CWnd* parent = nullptr);
  ~CHideDlg() override;
  CHideDlg(const CHideDlg&) = delete;
  CHideDlg& operator=(const CHideDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange*) override {}

  // Adapter discovery (ApDiscovery.cpp): TRUE when an adapter was found,
  // its globals are set and its driver reports ready. The card chosen once
  // (by the user, the sharing preference or as the only one) is taken again
  // by later discoveries of this window. Without `mayAsk` several cards are
  // never put to the user: the discovery then finds nothing (a modal
  // dialog from a timer would come back on every tick).
  BOOL DiscoverAdapter(BOOL mayAsk = TRUE);

  // The access-point start-up and apply sequence (ApSettings.cpp).
  void StartAccessPoint(BOOL openSheet);
  BOOL WriteOpMode(int mode);
  BOOL RunOnceInitConfigTxBurst();
  BOOL InitApDefault();
  BOOL CheckChannel();
  void ApplyAllSettings();

  // The property sheet.
  void ShowPropertySheet();
  void DestroySheet();
  void ReadCheckBuild();

  // The tray.
  BOOL AddTrayIcon();
  BOOL UpdateTrayIcon(UINT iconId);
  BOOL DeleteTrayIcon();
  void ShowTrayMenu();
  void CloseMessageBoxes();
  BOOL IsAdministrator();

  // Mode swap and sharing hooks (ModeSwap.cpp).
  BOOL LeaveApMode();
  void BindSharingLibrary();
  void EnableSharingDhcp();
  void DisableSharingDhcp();

  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTrayOpen();
  afx_msg void OnTrayExit();
  afx_msg void OnSwitchToStation();
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CKvPropSheet* m_pSheet = nullptr;
  BOOL m_bTrayAdded = FALSE;
  BOOL m_bReady = FALSE;
  BOOL m_bBusy = FALSE;
  BOOL m_bOpenSheetAtStart = TRUE;
  int m_AppliedAuthMode = 0;
  int m_AppliedEncryption = 1;
  CString m_WpaPassphrase;
  CString m_WepKeys[4];
  int m_DefaultWepKey = 0;
  CString m_Ssid;
  UINT_PTR m_StatusTimer = 0;
  UINT_PTR m_DriverWaitTimer = 0;
  int m_DriverWaitTicks = 0;
  int m_UnreadyDiscoveries = 0;
  CString m_ChosenCard;  // device path of the card discovery chose
  int m_WaitForDriverInitialized = 5;
  HMODULE m_hSharingLibrary = nullptr;
  typedef int (*EnableDhcpProc)(void* buffer32, int flag);
  typedef int (*DisableDhcpProc)();
  EnableDhcpProc m_pfnEnableDhcp = nullptr;
  DisableDhcpProc m_pfnDisableDhcp = nullptr;
  UINT m_TrayIcon = 0;  // the icon shown last

 private:
  void StatusCheck();
  void Recover();
  void PollEventLog();
  int ShowBox(const CString& text, UINT type);

  DECLARE_MESSAGE_MAP()
};

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct HideDlgGlobals {
  static constexpr char kProgram[] = "Belvane";
  // Program-wide values the window keeps for the pages.
  int g_bAdministrator_ = 0;
  int g_bDeviceLost_ = 0;
  int g_bRadioOn_ = 1;
  // The newest (at most 100) access-point events and the event page's read
  // position in them.
  std::vector<_KX_802_11_EVENT_LOG> g_ApEventLog_;
  int g_ApEventLogShown_ = 0;
  // Values the apply sequence keeps for the pages and the status check.
  int g_CurrentWirelessMode_ = 9;  // 9 at start
  DWORD g_CountryRegion_ = 0;  // the region word last read or kept
  int g_bRegion24Settable_ = 1;
  int g_bRegion5Settable_ = 1;
  int g_AppliedAuthMode_ = 0;
  CString g_WpaPassphrase_;
  int g_bWdsAllowed_ = 1;
  CHideDlg* g_pHideDlg_ = nullptr;
};
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_bAdministrator)
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_bDeviceLost)
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_bRadioOn)
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_ApEventLog)
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_ApEventLogShown)
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_CurrentWirelessMode)
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_CountryRegion)
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_bRegion24Settable)
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_bRegion5Settable)
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_AppliedAuthMode)
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_WpaPassphrase)
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_bWdsAllowed)
AFX_PROCESS_GLOBAL(HideDlgGlobals, g_pHideDlg)
#define g_bAdministrator g_bAdministrator_()
#define g_bDeviceLost g_bDeviceLost_()
#define g_bRadioOn g_bRadioOn_()
#define g_ApEventLog g_ApEventLog_()
#define g_ApEventLogShown g_ApEventLogShown_()
#define g_CurrentWirelessMode g_CurrentWirelessMode_()
#define g_CountryRegion g_CountryRegion_()
#define g_bRegion24Settable g_bRegion24Settable_()
#define g_bRegion5Settable g_bRegion5Settable_()
#define g_AppliedAuthMode g_AppliedAuthMode_()
#define g_WpaPassphrase g_WpaPassphrase_()
#define g_bWdsAllowed g_bWdsAllowed_()
#define g_pHideDlg g_pHideDlg_()

// Stops the Wireless Zero Configuration service when it runs; failures are
// silent.
BOOL IsWzcServiceRunning();
void StopWzcService();
// TRUE when more than one process runs "Belvane.exe".
BOOL IsSecondInstanceRunning();
// Copies the station's saved values (subkey Default) back into the class key;
// TRUE as well when there are none. FALSE when a value could not be written.
BOOL RestoreStationDefaults();

}  // namespace belvane
