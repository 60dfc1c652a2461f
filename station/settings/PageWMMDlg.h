// The QoS page of the main window: WMM, WMM power save (APSD) with its
// access categories, direct link setup (DLS) and the direct links that
// stand. Each check box applies at once: the driver gets the value, the
// class key keeps it for the driver's next start, and where the change only
// takes effect on a new association the connection is made again.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

enum WmmControl : int {
  IDC_WMM_STATUS = 1238,
  IDC_WMM_PS_STATUS = 1240,
  IDC_WMM_DL_STATUS = 1242,
  IDC_WMM_ENABLE = 1264,
  IDC_WMM_POWER_SAVE = 1277,
  IDC_WMM_AC_BK = 1227,
  IDC_WMM_AC_BE = 1229,
  IDC_WMM_AC_VI = 1231,
  IDC_WMM_AC_VO = 1233,
  IDC_WMM_DLS = 1250,
  IDC_WMM_MAC1 = 1253,
  IDC_WMM_TIMEOUT = 1255,
  IDC_WMM_SETUP = 1256,
  IDC_WMM_TEAR_DOWN = 1268,
  IDC_WMM_LINKS = 1267,
};

// The driver's direct-link entry.
#pragma pack(push, 1)
struct _DLS_LINK {
  WORD Timeout;  // seconds
  WORD Reserved;
  BYTE Mac[6];
  BYTE State;    // 2: established
  BYTE InUse;    // 1: set up, 0: tear down
};
#pragma pack(pop)
static_assert(sizeof(_DLS_LINK) == 12);

// The WMM requests: the APSD bitmap, the DLS flag and the WMM flag, each
// sent (in this order) when its send field is 1.
struct WMM_SETTINGS {
  DWORD SendApsd;
  DWORD SendDls;
  DWORD SendWmm;
  DWORD Apsd;
  DWORD Dls;
  BYTE Wmm;
};
void SendWmmSettings(const WMM_SETTINGS& s);
// Writes APSDCapable, DLSCapable and WMMCapable ("1" or "0"), each when its
// save argument is 1; 0 only when the class key cannot be opened.
int SaveWmmSettings(int saveApsd, int saveDls, int saveWmm, int apsd, int dls, int wmm);

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct PageWMMDlgGlobals {
  static constexpr char kProgram[] = "Corvina";
  // The selected direct-link row (-1 for none) and its MAC text.
  int g_SelectedDlsRow_ = -1;
  CString g_SelectedDlsMac_;
};
AFX_PROCESS_GLOBAL(PageWMMDlgGlobals, g_SelectedDlsRow)
AFX_PROCESS_GLOBAL(PageWMMDlgGlobals, g_SelectedDlsMac)
#define g_SelectedDlsRow g_SelectedDlsRow_()
#define g_SelectedDlsMac g_SelectedDlsMac_()

class CPageWMMDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 262 };
  explicit CPageWMMDlg(CWnd* parent = nullptr);
  ~CPageWMMDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void UpdateQosControls();
  // WMMCapable, APSDCapable and DLSCapable of the class key into the WMM,
  // power-save and DLS flags; a value that cannot be read leaves its flag.
  void ReadQosCapabilities();
  void LoadDlsMac();
  bool SaveDlsMac(const BYTE mac[6]);
  void RefreshDlsList();
  // Takes the current connection down and up again so that a changed
  // setting is negotiated; with securedOnly only TKIP, CCMP and the
  // vendor's ciphers.
  static void ReconnectCurrentNetwork(int securedOnly);

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnWmmClicked();
  afx_msg void OnPowerSaveClicked();
  afx_msg void OnAccessCategoryClicked();
  afx_msg void OnDlsClicked();
  afx_msg void OnBtnSetup();
  afx_msg void OnBtnTearDown();
  afx_msg void OnListClick(NMHDR* hdr, LRESULT* result);
  afx_msg void OnListDblClick(NMHDR* hdr, LRESULT* result);
  afx_msg LRESULT OnGetCellInfo(WPARAM wParam, LPARAM lParam);

  BOOL m_Wmm = 0;
  BOOL m_PowerSave = 0;
  BOOL m_Dls = 0;
  BOOL m_Be = 0, m_Bk = 0, m_Vi = 0, m_Vo = 0;
  CString m_WmmStatus, m_PowerSaveStatus, m_DlsStatus;
  CString m_Mac[6];
  CString m_Timeout = "60";
  struct DlsRow {
    CString Mac;
    WORD Timeout;
  };
  std::vector<DlsRow> m_Rows;
  BYTE m_AdapterMac[6] = {};
  UINT_PTR m_TimerId = 0;
  CQuickList m_List;
  CSmartEdit m_MacEdits[6];
  CSmartEdit m_TimeoutEdit;
  CFont m_Font;

 private:
  DWORD ApsdBitmapFromFlags() const;
  CString PowerSaveText() const;
  void EnablePowerSaveGroup(bool on);
  void EnableDlsGroup(bool on);
  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
