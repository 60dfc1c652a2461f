// The site survey page of the main window: the networks in the air as a
// virtual list (the merged and aged site list), the connected mark, three
// sort orders, Rescan, and the three things a user does with a network:
// connect to it, add it to a new profile, look at its details.
#pragma once

#include <memory>
#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/NdisTypes.h"
#include "station/device/StationProfile.h"
#include "station/device/WlanConnector.h"
#include "station/profiles/EapSettings.h"
#include "station/resources/SurveyImages.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct PageSiteSurveyDlgGlobals {
  static constexpr char kProgram[] = "Corvina";
  // The survey shows signal levels in dBm instead of percent (also the link
  // status panel's captions).
  int g_bShowDbm_ = 0;
};
AFX_PROCESS_GLOBAL(PageSiteSurveyDlgGlobals, g_bShowDbm)
#define g_bShowDbm g_bShowDbm_()

// Order of the list: the sort radios.
enum SurveySortOrder : int { SORT_BY_SSID = 0, SORT_BY_CHANNEL = 1, SORT_BY_SIGNAL = 2 };

// Security classes of an authentication text.
enum SecurityClass : int {
  SECURITY_OTHER = 0,
  SECURITY_WPA = 1,
  SECURITY_WPA_PSK = 2,
  SECURITY_WPA_NONE = 3,
  SECURITY_WPA2 = 4,
  SECURITY_WPA2_PSK = 5,
  SECURITY_WAPI_PSK = 6,
  SECURITY_WAPI_CA = 7,
};


// The columns of the list.
enum SurveyColumn : int {
  COL_CONNECTED = 0,
  COL_SSID,
  COL_NETWORK_TYPE,
  COL_CHANNEL,
  COL_BAND_A,
  COL_BAND_B,
  COL_BAND_G,
  COL_BAND_N,
  COL_SECURITY,
  COL_SIGNAL_TEXT,
  COL_SIGNAL_BAR,
  kSurveyColumnCount,
};

// One listed network. `Entry` is the byte offset of its scan entry in the
// page's list copy: a malformed entry is left out of the rows, so the row
// index alone does not find the entry.
struct SurveyRow {
  int Connected = 0;
  int Infrastructure = 0;
  CString Ssid;
  int NetworkType = 0;
  CString Channel;
  int Secured = 0;
  int Wps = 0;
  int Ht = 0;
  int Signal = 0;
  int GOnly = 0;
  int WapiKind = 0;
  size_t Entry = 0;
};

// The signal bar colour of a percent.
COLORREF SurveySignalColor(int percent);

class CPageSiteSurveyDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 144 };
  enum Control : int {
    IDC_SORT_LABEL = 1066,
    IDC_SORT_SSID = 1062,
    IDC_SORT_CHANNEL = 1063,
    IDC_SORT_SIGNAL = 1064,
    IDC_SHOW_DBM = 1065,
    // The radios and the check box are the kit's icons; their texts stand
    // in labels beside them.
    IDC_SSID_LABEL = 1287,
    IDC_CHANNEL_LABEL = 1288,
    IDC_SIGNAL_LABEL = 1289,
    IDC_SHOW_DBM_LABEL = 1290,
    IDC_SEPARATOR = 1045,
    IDC_LIST = 1014,
    IDC_RESCAN = 1015,
    IDC_CONNECT = 1016,
    IDC_ADD_PROFILE = 1067,
  };
  static constexpr UINT_PTR kRefreshTimer = 1;
  static constexpr UINT kRefreshMs = 2000;

  explicit CPageSiteSurveyDlg(CWnd* parent = nullptr);
  ~CPageSiteSurveyDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  static int ClassifySecurity(const CString& authentication);

  // Rebuilds the rows and the list from the site list in the current order.
  void FillList();
  // Sorts g_pSiteList (and the last-seen times with it) in place.
  static void SortSiteList(int order);
  void RefreshConnected();
  void UpdateButtons();
  // Forgets the network the user last picked and goes back to the first
  // sort order: after the radio comes back on, the old list means nothing.
  void ResetSelectionAndSort();

  // Connecting (the Connect command and what the security editor and the
  // hidden-SSID panels finish with).
  void ResetPending();
  void ConnectSelected();
  // Shows the security editor panel for the selected network.
  void ShowSecurityEditor();

  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnRescan();
  afx_msg void OnConnect();
  afx_msg void OnAddToProfile();
  afx_msg void OnSortChange(UINT id);
  afx_msg void OnShowDbm();
  afx_msg void OnListClick(NMHDR* hdr, LRESULT* result);
  afx_msg void OnListDblClick(NMHDR* hdr, LRESULT* result);
  afx_msg LRESULT OnScanReady(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEapConfigDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetItemInfo(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();

  // The list's rows and the scan entry behind a row (null when none).
  const std::vector<SurveyRow>& Rows() const { return m_Rows; }
  const NDIS_WLAN_BSSID_EX* RowEntry(int row) const;
  // The focused row, searched from the top; -1 when none.
  int FocusedRow() const;

  int m_SortOrder = SORT_BY_SSID;
  // Byte copy of the entry last clicked, connected or added (empty: none).
  std::vector<BYTE> m_SelectedNetwork;
  int m_SecurityClass = 0;
  CString m_AuthText;
  CString m_CipherText;
  int m_bSecured = 0;
  // Set when the list must be rebuilt at the next tick that finds no scan
  // pending; the controls stay disabled meanwhile.
  int m_bRefillPending = 0;
  int m_bPrevQuiet = 0;

  // Pending connection settings.
  int m_WorkingAuth = 0;
  int m_WorkingCipher = 1;
  int m_AuthIndex = 0;
  int m_CipherIndex = 0;
  int m_bUse8021X = 0;
  CString m_PreSharedKey;
  int m_TxKeyIndex = 0;
  int m_WepKeyLength[kWepKeySlots] = {};
  BYTE m_WepKey[kWepKeySlots][14] = {};
  _EAP_SETTINGS_DATA m_Eap;
  int m_ServerCertLen = 0;
  BYTE m_ServerCertData[kCertDataMax] = {};
  int m_ClientCertLen = 0;
  BYTE m_ClientCertData[kCertDataMax] = {};
  int m_bSmartCard = 0;
  int m_WapiPskFormat = 0;
  CString m_LeapUser;
  CString m_LeapPassword;
  CString m_LeapDomain;
  int m_LeapCipher = 0;
  BYTE m_LeapCckm = 0;
  // The adapter's CCX flags as the security editor read them (bits 0 and 1
  // of the class key's CCX2Control).
  int m_CcxFlags[2] = {};
  int m_bHidden = 0;
  _STATION_PROFILE* m_pPending = nullptr;
  // The answer of the EAP-FAST method's dialog, from its start until the
  // pending record, given that answer, is queued. The dialog's thread holds
  // a share of its own and never touches the record, which goes with the
  // page when the page goes first.
  std::shared_ptr<CEapConfigAnswer> m_pEapConfig;
  NDIS_802_11_SSID m_Ssid = {};
  CString m_WapiUserCert;
  CString m_WapiAsCert;

  CQuickList m_List;
  CImageList m_Images;
  CFont m_Font;
  CButtonST m_SortButtons[3];
  CButtonST m_ShowDbmButton;
  CSeparator m_Separator;
  CShadeButtonST m_BtnRescan;
  CShadeButtonST m_BtnConnect;
  CShadeButtonST m_BtnAddProfile;

  DECLARE_MESSAGE_MAP()

 private:
  void MergeAndFill();
  // Replaces the selected network copy with the entry of `row`; false when
  // the row has none.
  bool SelectRow(int row);
  // The security summary of the selected network into the texts, the class
  // and the secured flag; false when the summary has fewer than two fields.
  bool ReadSelectedSecurity();
  void ReleasePending();
  // Hands the pending record to the action queue and runs the executor.
  void QueuePending();
  void RedrawVisibleRows();

  std::vector<SurveyRow> m_Rows;
  HGLOBAL m_hListCopy = nullptr;
  BYTE* m_pListCopy = nullptr;
};

}  // namespace corvina
