// The first page of the property sheet: the access point's basic settings
// (SSID, band, channel, country regions, power, beacon, idle time, the
// 802.11n transmit choices) and, through SECURITY..., its security record.
// The page edits its own members; nothing reaches the adapter key or the
// driver except through loading (wireless mode and transmit setting are
// sent as read), the radio button and APPLY.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "softap/ApControls.h"
#include "softap/AuthSecuDlg.h"
#include "softap/HtRateTable.h"

namespace belvane {

// Band text <-> wireless-mode code (9 and 8 on an 802.11n card, 0 and 2
// otherwise); any other text gives 0 and any other code the 2.4 GHz text.
int ApBandTextToWirelessMode(const CString& text);
CString ApWirelessModeToBandText(int mode);
// The band text fitted to the adapter's bands (text -> code -> the
// wireless-mode rule -> text).
void FitApWirelessModeName(CString& bandText);
// MCS 33 is the automatic choice, shown as the text of IDS_AUTO.
CString McsToText(int mcs);
int TextToMcs(const CString& text);
// "J8", "J12", "J16" are 208, 212, 216; any other text its number.
int ChannelTextToNumber(const CString& text);
CString ChannelNumberToText(int channel);
// 0 without 40 MHz or with "none"; 1 when the extension channel lies above
// the channel, 3 below, 0 when equal.
int ExtChannelCode(int bandwidth, const CString& extText, const CString& channelText);
// The region lists of the Config page: 2.4 GHz by CountryRegion, 5 GHz by
// CountryRegionABand, chip kind and 802.11h.
std::vector<int> ConfigChannels24(int region);
std::vector<int> ConfigChannels5(int region, int chipKind, bool ieee80211h);
// The region combos' texts.
std::vector<CString> RegionTexts24();
std::vector<CString> RegionTexts5(int chipKind, bool ieee80211h);

class CConfigPage : public CPropertyPage {
 public:
  enum {
    IDC_APPLY = 1157,
    IDC_DEFAULT = 1156,
    IDC_CANCEL_PAGE = 1225,
    IDC_SECURITY = 1143,
    IDC_USE_MAC = 1144,
    IDC_BAND = 1149,
    IDC_REGION24 = 1155,
    IDC_REGION5 = 1162,
    IDC_CHANNEL = 1032,
    IDC_AUTO_CHANNEL = 6171,
    IDC_ALLOW_BW40 = 1218,
    IDC_BW20 = 1273,
    IDC_BW40 = 1274,
    IDC_GI_LONG = 6275,
    IDC_GI_AUTO = 6276,
    IDC_MCS = 1279,
    IDC_TX_RATE_TEXT = 1280,
    IDC_EXT_CHANNEL = 1288,
    IDC_RADIO = 1222,
    IDC_RADIO_PICTURE = 1223,
    IDC_SSID = 1062,
    IDC_BEACON = 1153,
    IDC_IDLE = 1216,
    IDC_TX_RATE = 1161,
    IDC_TX_POWER = 1030,
    IDC_BG_PROTECTION = 1150,
    IDC_PREAMBLE = 1160,
  };

  CConfigPage();
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  BOOL LoadSettings();
  void BuildChannelLists();
  void BuildRegionTexts();
  void FillChannelList();
  afx_msg void FillExtChannelList();
  void FillMcsList();
  void UpdateBw40Check(BOOL value);
  void ApplyIniVisibility(int ht);
  void HideHtControls();
  void ShowTxRate();
  void ExchangeCombos(BOOL save);
  // The second half of APPLY (ConfigApply.cpp): stores every value and
  // brings the driver into line. FALSE when a value could not be stored;
  // the user has then been told.
  BOOL ApplySettings();

  afx_msg void OnApplyButton();
  afx_msg void OnDefaultButton();
  afx_msg void OnCancelButton();
  afx_msg void OnSecurityButton();
  afx_msg void OnUseMacAddress();
  afx_msg void OnWirelessModeChange();
  afx_msg void OnRegionChange();
  afx_msg void OnAutoChannel();
  afx_msg void OnAllowBw40();
  afx_msg void OnBw20();
  afx_msg void OnBw40();
  afx_msg void OnRateChoice();
  afx_msg void OnRadioButton();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  // The radio button's text and picture follow the radio state.
  void ShowRadioState();

  CHTTable m_Rates;
  CResizeWidthComboBox m_Region5Combo;
  CResizeWidthComboBox m_Region24Combo;
  CComboBox m_BandCombo;
  CComboBox m_TxPowerCombo;
  CComboBox m_BgProtectionCombo;
  CComboBox m_TxRateCombo;
  CComboBox m_PreambleCombo;
  CComboBox m_ChannelCombo;
  CString m_Ssid;
  int m_PreambleType = 0;
  int m_BeaconPeriod = 100;
  int m_FragThresh = 2346;
  int m_RtsThresh = 2347;
  int m_TxBurst = 1;
  int m_NoForwarding = 0;
  int m_HideSsid = 0;
  CString m_LabelTxAntenna, m_LabelRxAntenna, m_LabelChannel, m_LabelFrag, m_LabelRts, m_LabelSsid, m_LabelTxRate,
      m_LabelPreamble, m_LabelBeacon;
  int m_TurboRate = 0;
  int m_ShortSlot = 1;
  CString m_BandText;
  int m_BgProtection = 0;
  int m_AutoChannelSelect = 0;
  int m_TxPower = 0;
  CString m_LabelWirelessMode, m_LabelBgProtection, m_LabelTxPower;
  int m_CountryRegion = 0;
  int m_CountryRegionABand = 0;
  int m_IdleTime = 300;
  CComboBox m_McsCombo;
  int m_Stbc = 1;
  int m_Bandwidth = 1;
  int m_GuardInterval = 1;
  int m_HtMode = 0;
  CString m_McsText;
  CString m_ExtChannelText = "none";
  CComboBox m_ExtChannelCombo;
  int m_AllowBw40 = 0;
  CStatic m_RadioPicture;
  ApSecuritySettings m_Security;
  BYTE m_Channels5[32] = {};
  int m_Channels5Count = 0;
  BYTE m_Channels24[32] = {};
  int m_Channels24Count = 0;
  int m_TransRate = 0;
  CString m_ChannelText;
  BOOL m_bShowCountryRegion = FALSE;
  int m_SavedAllowBw40 = 0;
  CString m_MacSsid;

 private:
  static bool SelectedText(CComboBox& combo, CString& text);
  void SelectBandItem();
  int BandCode() const { return ApBandTextToWirelessMode(m_BandText); }
  int SelectedChannel();
  void ShowRegionControls(int code);
  void FillTxRateList(int code);
  int ShowMessage(const CString& text);
  UINT_PTR m_Timer = 0;
  HBITMAP m_hRadioOn = nullptr;
  HBITMAP m_hRadioOff = nullptr;
  DECLARE_MESSAGE_MAP()
};

}  // namespace belvane
