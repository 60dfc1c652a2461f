// The System Config tab of the profile editor: profile name, SSID, network
// type, transmit power, preamble, power saving, RTS and fragmentation
// thresholds, the ad hoc channel and the diagnostic flag.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/NdisTypes.h"
#include "station/profiles/SecurityTabs.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

enum SystemConfigControl : int {
  IDC_SC_PROFILE_NAME = 1151,
  IDC_SC_SSID = 1241,
  IDC_SC_CAM = 1152,
  IDC_SC_PSM = 1153,
  IDC_SC_NETWORK_TYPE = 1154,
  IDC_SC_TX_POWER = 1142,
  IDC_SC_PREAMBLE = 1143,
  IDC_SC_CHANNEL = 1168,
  IDC_SC_USE_RTS = 1157,
  IDC_SC_USE_FRAG = 1158,
  IDC_SC_RTS_SLIDER = 1159,
  IDC_SC_FRAG_SLIDER = 1160,
  IDC_SC_RTS_EDIT = 1161,
  IDC_SC_FRAG_EDIT = 1162,
  IDC_SC_DIAGNOSTIC = 1167,
};

// Menu commands of the tab's three menu buttons.
enum SystemConfigCommand : UINT {
  ID_SC_INFRA = 32877,
  ID_SC_ADHOC = 32878,
  ID_SC_PREAMBLE_AUTO = 32879,
  ID_SC_PREAMBLE_LONG = 32880,
  ID_SC_TX_AUTO = 32881,
  ID_SC_TX_75 = 32882,
  ID_SC_TX_LOWEST = 32886,
  ID_SC_TX_100 = 32891,
};

// The driver's PHY-mode code (word 4 of its configuration block); `code`
// is left as it was when the driver does not answer.
void QueryTxPhyMode(int* code);

class CPageSystemConfigDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 244 };
  explicit CPageSystemConfigDlg(CWnd* parent = nullptr);
  ~CPageSystemConfigDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void ResetValues();
  void InitForNewProfile();
  // A new profile for a network of the site survey: its SSID, network type
  // and channel (`entry` is the scan entry's fixed part).
  void InitFromNetwork(const NDIS_WLAN_BSSID_EX& entry);
  void LoadProfile();
  void FillChannelCombo();
  // The channel combo's selected text becomes the channel text; an
  // infrastructure profile takes the first item.
  void TakeChannelFromCombo();
  void SyncDiagnosticCheck();

  afx_msg void OnInfrastructure();
  afx_msg void OnAdhoc();
  afx_msg void OnTxPower(UINT id);
  afx_msg void OnPreamble(UINT id);
  afx_msg void OnUseRts();
  afx_msg void OnUseFrag();
  afx_msg void OnRtsEditChange();
  afx_msg void OnFragEditChange();
  afx_msg void OnPowerSaveMode();
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnDestroy();

  CSecurityTabs* m_pTabs = nullptr;

  int m_PhyMode = 1;
  CString m_ProfileName;
  CString m_Ssid;
  CString m_ChannelText;
  int m_NetworkType = 0;
  int m_Preamble = 0;
  int m_ACPowerCam = 0;
  int m_PowerSaveMode = 0;
  int m_TxPower = 0;
  int m_UseRts = 0;
  int m_RtsSlider = 2347;
  int m_UseFrag = 0;
  int m_FragSlider = 2346;
  int m_RtsEdit = 2347;
  int m_FragEdit = 2346;
  CString m_DiagnosticSsid;
  int m_UseDiagnostic = 0;

  CSmartEdit m_NameEdit;
  CComboBoxSuper m_SsidCombo;
  CComboBoxSuper m_ChannelCombo;
  CButtonST m_NetworkTypeButton;
  CButtonST m_TxPowerButton;
  CButtonST m_PreambleButton;
  CSmartEdit m_RtsEditCtl;
  CSmartEdit m_FragEditCtl;
  CLinkSlider m_RtsSliderCtl;
  CLinkSlider m_FragSliderCtl;
  CFont m_Font;

 private:
  // Fills the SSID combo from the site list; the index of the last entry
  // whose SSID is `match`, or -1.
  int FillSsidCombo(const CString& match);
  void EnableRow(BOOL enable, int edit, int slider, int low, int high);
  bool m_bControlsMade = false;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
