// The advanced settings page of the main window: band, B/G protection,
// TX burst, the TCP window tuning, fast roaming with its threshold, the two
// country regions and, on adapters with 802.11n settings, the HT transmit
// settings. Apply (PageAdvanceApply.cpp) stores them in the adapter's class
// key and sends them to the driver.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/settings/MessageBoxDlg.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"
#include "station/survey/HTTable.h"

namespace corvina {

enum AdvanceControl : int {
  IDC_ADV_BAND = 1107,
  IDC_ADV_BG_LABEL = 1208,
  IDC_ADV_BG_BUTTON = 1207,
  IDC_ADV_TXRATE_LABEL = 1054,
  IDC_ADV_TXRATE = 1044,
  IDC_ADV_TX_BURST = 1109,
  IDC_ADV_TCP_WINDOW = 1119,
  IDC_ADV_TCP_WINDOW_LABEL = 1201,
  IDC_ADV_FAST_ROAMING = 1117,
  IDC_ADV_THRESHOLD = 1106,
  IDC_ADV_SHOW_AUTH = 1312,
  IDC_ADV_SHOW_AUTH_LABEL = 1313,
  IDC_ADV_REGION_SEPARATOR = 1227,
  IDC_ADV_REGION24_LABEL = 1239,
  IDC_ADV_REGION24 = 1000,
  IDC_ADV_REGION5_LABEL = 1240,
  IDC_ADV_REGION5 = 1001,
  IDC_ADV_HT_SEPARATOR = 1262,
  IDC_ADV_HT_MM = 3282,
  IDC_ADV_HT_GF = 1283,
  IDC_ADV_HT_11B = 3283,
  IDC_ADV_HT_11G = 1288,
  IDC_ADV_BW_20 = 3273,
  IDC_ADV_BW_AUTO = 3274,
  IDC_ADV_GI_LONG = 4275,
  IDC_ADV_GI_AUTO = 4276,
  IDC_ADV_STBC_NONE = 3277,
  IDC_ADV_STBC_AUTO = 1278,
  IDC_ADV_MCS = 1279,
  IDC_ADV_PHY_RATE = 1280,
  IDC_ADV_EXT_NONE = 1285,
  IDC_ADV_EXT_ABOVE = 1286,
  IDC_ADV_EXT_BELOW = 1287,
  IDC_ADV_APPLY = 1136,
};

// B/G protection menu commands.
enum : UINT { ID_BG_ON = 32887, ID_BG_AUTO = 32888, ID_BG_OFF = 32889 };

// MCS list texts: 33 is automatic (the IDS_AUTO text).
constexpr int MCS_AUTO = 33;
CString McsToText(int mcs);
int TextToMcs(const CString& text);

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct PageAdvanceDlgGlobals {
  static constexpr char kProgram[] = "Corvina";
  // The last applied list indexes of the band, 2.4 GHz and 5 GHz region
  // lists; set by the first fill and by each apply.
  int g_AppliedBandIndex_ = 0;
  int g_AppliedRegion24Index_ = 0;
  int g_AppliedRegion5Index_ = 0;
};
AFX_PROCESS_GLOBAL(PageAdvanceDlgGlobals, g_AppliedBandIndex)
AFX_PROCESS_GLOBAL(PageAdvanceDlgGlobals, g_AppliedRegion24Index)
AFX_PROCESS_GLOBAL(PageAdvanceDlgGlobals, g_AppliedRegion5Index)
#define g_AppliedBandIndex g_AppliedBandIndex_()
#define g_AppliedRegion24Index g_AppliedRegion24Index_()
#define g_AppliedRegion5Index g_AppliedRegion5Index_()

class CPageAdvanceDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 145 };
  explicit CPageAdvanceDlg(CWnd* parent = nullptr);
  ~CPageAdvanceDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // FALSE when reading the controls was refused by a check.
  BOOL SyncData(BOOL read);
  void LoadSettings();
  void InitControls();
  void FillRegionLists();
  void FillMcsList();
  void ShowHtControls(int show, int code);
  void UpdateTxRateLabel();
  // 1 when the wireless-mode code may use 40 MHz on this adapter.
  static int Is40MHzAllowed(int code);
  static void ParseRegionSpan(const CString& text, int* first, int* last);

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnBandChange();
  afx_msg void OnRegion24Change();
  afx_msg void OnRateChoice();
  afx_msg void OnHtChoice();
  afx_msg void OnBgAuto();
  afx_msg void OnBgOn();
  afx_msg void OnBgOff();
  afx_msg void OnFastRoaming();
  afx_msg void OnThresholdChange();
  afx_msg void OnApply();

  // The apply (PageAdvanceApply.cpp).
  bool SaveSettings();
  bool SetOid();
  DWORD BuildCcx2Control();
  DWORD BuildTransmitSetting() const;

  CString m_BandText;
  int m_BgProtection = 0;
  int m_TxRateIndex = 0;
  BOOL m_TxBurst = 0;
  BOOL m_TcpWindow = 0;
  BOOL m_FastRoaming = 0;
  int m_Threshold = -70;
  int m_Region24 = 0;
  int m_Region5 = 0;
  BOOL m_ShowAuthStatus = 0;
  int m_Stbc = 0;
  int m_Bandwidth = 0;
  int m_GuardInterval = 0;
  int m_HtMode = 0;
  int m_ExtChannel = 0;
  CString m_McsText;
  CHTTable m_RateTable;
  CMessageBoxDlg m_Notice;
  BOOL m_bFirstFill = 1;
  CFont m_Font;

  CComboBox m_BandList;
  CComboBox m_TxRateList;
  CComboBox m_Region24List;
  CComboBox m_Region5List;
  CComboBox m_McsList;
  // The country-region and 802.11n headings: etched lines with captions.
  CSeparator m_RegionSeparator;
  CSeparator m_HtSeparator;
  CButtonST m_BgButton;
  CSmartEdit m_ThresholdEdit;

 private:
  void SetBgCaption(int value);
  void ShowRegionRows(int code);
  void TakeMcsText();
  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
