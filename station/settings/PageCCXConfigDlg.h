// The CCX configuration page of the main window: the CCX feature bits of the
// adapter's CCX2Control value (stored in the class key and sent to the
// driver), the admission-control commands, and the CCX diagnostic test over
// the Native WiFi IHV extension's diagnostic channel.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

// One stored profile as the diagnostic list shows it.
struct CcxDiagnosticRow {
  CString Name;
  CString Ssid;
  CString Capability;  // "YES" or "NO"
};

class CPageCCXConfigDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 3246 };
  enum Control : int {
    IDC_CCX = 1112,
    IDC_CCX_LABEL = 1408,
    IDC_LEAP_CCKM = 1110,
    IDC_LEAP_CCKM_LABEL = 1203,
    IDC_RADIO_MEASURE = 1114,
    IDC_RADIO_MEASURE_LABEL = 1204,
    IDC_NON_SERVING = 1115,
    IDC_NON_SERVING_LABEL = 1224,
    IDC_LIMIT = 1220,
    IDC_LIMIT_LABEL = 1225,
    IDC_NETWORK_EAP = 1118,
    IDC_NETWORK_EAP_LABEL = 1206,
    IDC_CAC_ENABLE = 1116,
    IDC_CAC_ENABLE_LABEL = 1205,
    IDC_ROTATE = 1117,
    IDC_ROTATE_LABEL = 1207,
    IDC_RF_ROAM = 1120,
    IDC_RF_ROAM_LABEL = 1209,
    IDC_VOICE_RATE = 1111,
    IDC_VOICE_RATE_LABEL = 1211,
    IDC_MFP_LABEL = 1208,
    IDC_MFP = 1137,
    IDC_APPLY = 1136,
    IDC_CAC_LABEL = 1344,
    IDC_CAC_LIST = 1391,
    IDC_CAC_APPLY = 1138,
    IDC_DIAGNOSTIC_LABEL = 1210,
    IDC_DIAGNOSTIC_CONNECT = 1147,
    IDC_PROFILE_LABEL = 1352,
    IDC_PROFILE_LIST = 1340,
    IDC_START = 1150,
    IDC_INFO_GROUP = 1353,
    IDC_NAME_LABEL = 1354,
    IDC_NAME = 1355,
    IDC_SSID_LABEL = 1356,
    IDC_SSID = 1357,
    IDC_CAPABILITY_LABEL = 1358,
    IDC_CAPABILITY = 1359,
  };
  static constexpr UINT ID_MFP_NONE = 32895;
  static constexpr UINT ID_MFP_OPTIONAL = 32896;
  static constexpr UINT ID_MFP_REQUIRED = 32897;
  static constexpr UINT_PTR kTestTimer = 3;
  // The limit is kept in 10 bits of the word.
  static constexpr DWORD kMaxLimit = 1023;

  explicit CPageCCXConfigDlg(CWnd* parent = nullptr);
  ~CPageCCXConfigDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void LoadSettings();
  bool SaveSettings();
  void SendSettings();
  void FillProfileList();
  void SyncData(BOOL save);
  // The word this page writes, built from the stored value.
  DWORD BuildCcx2Control(DWORD stored) const;
  void StartDiagnosticTest();
  void StopDiagnosticTest();
  void ConnectDiagnosticChannel();
  void ReportStatus(const char* text);

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnCcxEnable();
  afx_msg void OnRadioMeasure();
  afx_msg void OnNonServing();
  afx_msg void OnLimitChange();
  afx_msg void OnMfp(UINT id);
  afx_msg void OnApply();
  afx_msg void OnCacApply();
  afx_msg void OnProfileChange();
  afx_msg void OnStart();
  afx_msg void OnDiagnosticConnect();
  afx_msg LRESULT OnChannelConnect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTestFinished(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDiagnosticMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTestNotRun(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();

  int m_bCcx = 0;
  int m_bLeapCckm = 0;
  int m_bRadioMeasure = 0;
  int m_bNonServing = 0;
  DWORD m_Limit = 250;
  int m_bNetworkEap = 0;
  int m_bCac = 0;
  int m_bRotateProfile = 0;
  int m_bRfRoam = 0;
  int m_Mfp = 0;
  int m_bVoiceRate = 0;
  CString m_ShownName;
  CString m_ShownSsid;
  CString m_ShownCapability;
  std::vector<CcxDiagnosticRow> m_Rows;
  // 1 while a diagnostic run goes on: the hidden window then forwards the
  // driver's CCX events here.
  int m_bDiagnosticRunning = 0;
  int m_TickCount = 0;
  UINT_PTR m_TestTimerId = 0;

  CButtonST m_Checks[9];
  CSmartEdit m_LimitEdit;
  CButtonST m_MfpButton;
  CComboBoxSuper m_CacList;
  CComboBoxSuper m_ProfileList;
  CShadeButtonST m_ApplyButton;
  CShadeButtonST m_CacApplyButton;
  CShadeButtonST m_DiagnosticConnectButton;
  CShadeButtonST m_StartButton;
  CFont m_Font;

  DECLARE_MESSAGE_MAP()

 private:
  void ApplyEnableRules();
  void ShowRow(int index);
};

}  // namespace corvina
