// The WPS page of the main window: runs Wi-Fi Protected Setup as the
// driver's client. The driver performs the exchange; the page picks the
// access point, the method (PIN or push button) and the role, starts the
// run, polls its progress, stores the credentials it produced and has the
// shell connect with them until the connection stands.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/NdisTypes.h"
#include "station/device/WpsCredentials.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"
#include "station/survey/InfoWnd.h"

namespace corvina {

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct PageWPSDlgGlobals {
  static constexpr char kProgram[] = "Corvina";
  // What the driver is running for the page: nothing, a PIN run or a
  // push-button run; and the access-point row of the current PIN run (-1).
  int g_WpsRunningKind_ = 0;
  int g_WpsPinApIndex_ = -1;
};
AFX_PROCESS_GLOBAL(PageWPSDlgGlobals, g_WpsRunningKind)
AFX_PROCESS_GLOBAL(PageWPSDlgGlobals, g_WpsPinApIndex)
#define g_WpsRunningKind g_WpsRunningKind_()
#define g_WpsPinApIndex g_WpsPinApIndex_()

#pragma pack(push, 1)
struct _WPS_START_DATA {
  DWORD Mode;  // 0x10000000 PIN, 0x20000000 PBC
  char Pin[8];  // "%08u", no terminating zero
  NDIS_802_11_SSID Ssid;
  BYTE Bssid[6];
  BYTE Channel;
  BYTE Role;  // 1 enrollee, 2 registrar
};
#pragma pack(pop)
static_assert(sizeof(_WPS_START_DATA) == 56);

struct _WPS_AP_ENTRY {
  int State = 0;
  CString Ssid;
  CString Bssid;
  CString Channel;
  CString DevicePasswordId;
  int Secured = 0;
  int Rssi = 0;
};

struct _WPS_CREDENTIAL_ROW {
  int State = -1;  // -1 none, 0 connected, 1 connecting
  CString Ssid;
  CString Second;
  int Secured = 0;
};

// The WPS PIN checksum digit of seven digits.
int WscPinChecksum(DWORD sevenDigits);
// A new PIN of eight digits (the last one the checksum) from the operating
// system's cryptographic generator; FALSE, and *pin unchanged, when the
// generator failed.
BOOL GenerateWpsPin(DWORD* pin);
// `count` bytes from the operating system's cryptographic generator.
BOOL FillRandomBytes(BYTE* out, DWORD count);
// Writes the WPS store from the globals; `deleteOld` also removes the own
// Native WiFi profiles named by the stored credentials. FALSE when a write
// failed (a full disk, a read-only store).
BOOL SaveWscProfilesNow(int deleteOld);

class CPageWPSDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 263 };
  enum Control : int {
    IDC_SEPARATOR_AP = 1247,
    IDC_SEPARATOR_PROFILE = 1248,
    IDC_AP_LIST = 3255,
    IDC_CREDENTIAL_LIST = 5258,
    IDC_RESCAN = 3256,
    IDC_INFORMATION = 3261,
    IDC_PIN_GROUP = 1244,
    IDC_PIN_EDIT = 1243,
    IDC_RENEW = 3258,
    IDC_CONFIG_GROUP = 1328,
    IDC_CONFIG_COMBO = 1363,
    IDC_PROFILE_DETAIL = 1265,
    IDC_CONNECT = 3266,
    IDC_ROTATE = 4267,
    IDC_DISCONNECT = 4268,
    IDC_IMPORT_PROFILE = 4270,
    IDC_DELETE = 4269,
    IDC_PIN = 3257,
    IDC_PBC = 3262,
    IDC_ASSOCIATE_CHECK = 3271,
    IDC_ASSOCIATE_LABEL = 1245,
    IDC_PROBE_CHECK = 4272,
    IDC_PROBE_LABEL = 1246,
    IDC_AUTO_CHECK = 1349,
    IDC_AUTO_LABEL = 1350,
    IDC_BAND_LABEL = 1344,
    IDC_BAND_COMBO = 1343,
    IDC_PROGRESS = 5264,
    IDC_STATUS = 4260,
  };
  enum Timer : UINT_PTR {
    TIMER_UNUSED = 1,
    TIMER_STATUS = 2,
    TIMER_CONNECT = 3,
    TIMER_BUTTON = 5,
    TIMER_AUTO_END = 6,
    TIMER_AUTO_NEXT = 7,
  };
  static constexpr DWORD kPinMode = 0x10000000;
  static constexpr DWORD kPbcMode = 0x20000000;
  // Posted to the page itself when a write of the WPS store failed.
  static constexpr UINT UM_WSC_STORE_FAILED = WM_APP + 1;

  explicit CPageWPSDlg(CWnd* parent = nullptr);
  ~CPageWPSDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void UpdateButtons();
  BOOL RefreshApList();
  void FillCredentialList();
  void ResetAfterRun();
  void RestoreControls(int zeroBar);
  void StartStatusPoll();
  void StopWps();
  BOOL ValidatePinEntry();
  void MakeRegistrarCredential();
  void OnHardwareButton();

  afx_msg void OnBtnPbc();
  afx_msg void OnBtnPin();
  afx_msg void OnBtnRescan();
  afx_msg void OnBtnInformation();
  afx_msg void OnBtnConnect();
  afx_msg void OnBtnRotate();
  afx_msg void OnBtnDisconnect();
  afx_msg void OnBtnDelete();
  afx_msg void OnBtnProfileDetail();
  afx_msg void OnBtnImportProfile();
  afx_msg void OnBtnRenew();
  afx_msg void OnAutoSelectClicked();
  afx_msg void OnSelchangeConfigMode();
  afx_msg void OnSelchangeBand();
  afx_msg void OnListClick(NMHDR* hdr, LRESULT* result);
  afx_msg LRESULT OnGetCellInfo(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScanReady(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScanFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStoreFailed(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();

  const std::vector<_WPS_AP_ENTRY>& ApRows() const { return m_ApRows; }
  const std::vector<_WPS_CREDENTIAL_ROW>& CredentialRows() const { return m_CredentialRows; }
  // The focused row of a list, searched from the top; -1 when none.
  static int FocusedRow(const CListCtrl& list);

  int m_bProbeIe = 1;
  int m_bAssociateIe = 1;
  int m_bAutoSelect = 0;
  int m_bAutoTimersRunning = 0;
  CString m_PinText;
  CString m_StatusText;
  int m_TickCounter = 1;
  DWORD m_GeneratedPin = 0;
  BYTE m_AdapterMac[6] = {};
  LONGLONG m_PbcStartTime = 0;

  CQuickList m_ApList;
  CQuickList m_CredentialList;
  CImageList m_Images;
  CFont m_Font;
  CSmartEdit m_PinEdit;
  CComboBox m_ConfigCombo;
  CComboBox m_BandCombo;
  CProgressCtrlX m_Progress;
  CButtonST m_AssociateCheck;
  CButtonST m_ProbeCheck;
  CButtonST m_AutoCheck;
  CSeparator m_SeparatorAp;
  CSeparator m_SeparatorProfile;
  CShadeButtonST m_Buttons[12];
  CInfoWnd m_Info;

  DECLARE_MESSAGE_MAP()

 private:
  // Clears the credentials of a new run: the list, the table, the WPS
  // BSSID and channel, the store.
  void ClearCredentials();
  void DeleteOwnNativeProfiles();
  void DisconnectAndDeleteProfiles();
  void SetWpsMode();
  void SendRunRequests(const _WPS_START_DATA& start, int withAutoSelect);
  void SetBar(int position);
  void ColourBar();
  void MarkCredentials(int state);
  void MarkSelected(int state);
  void PinContinuation(bool stopAutoTimerFirst);
  void OnStatusTick();
  void OnConnectTick();
  void QueueConnect();
  // WPS mode on with the chosen credential marked and stored, then the
  // connection through the credentials (Connect and Rotate).
  void ConnectWithCredentials();
  // The next access-point row for an automatic PIN run; -1 when none.
  int NextAutomaticRow();
  void EnablePbc();
  void RedrawLists();
  // Tells the user, once for the user's action, when a write of the WPS
  // store failed: a run writes the store at its start and again when it
  // ends, and the automatic PIN runs go on from timers, all for one press.
  // An action begins with a click or a choice on the page or with the
  // adapter's push button. The message box comes after the handler
  // (posted), so a run's status tick is never interrupted by it.
  void ReportStore(BOOL saved);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL SaveSettingsNow();

  std::vector<_WPS_AP_ENTRY> m_ApRows;
  std::vector<_WPS_CREDENTIAL_ROW> m_CredentialRows;
  HGLOBAL m_hListed = nullptr;
  BYTE* m_pListed = nullptr;
  // A failed write has been reported for the current action.
  bool m_bStoreFailureReported = false;
};

}  // namespace corvina
