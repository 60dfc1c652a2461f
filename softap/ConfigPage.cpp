/*
 * Runs the soft-AP's configuration page, from stored values to controls and back to the members
 * that ApplySettings stores and sends. LoadSettings reads the adapter's class key into the
 * members, BuildChannelLists turns the region numbers into channel arrays, and
 * OnWirelessModeChange refills the rate, channel and extension channel lists from them, so the
 * three run in that order. Lists depend on one another: region decides channels, the band picks
 * which of them are offered, and the selected channel decides the extension channel and whether 40
 * MHz is allowed. ExchangeCombos moves values between members and controls; a handler that works
 * from the members saves first, since the refill ends by writing the members back to the page. A
 * one-second timer keeps the visible controls in line with the band and the ini switches.
 */
#include "softap/ConfigPage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"
#include "softap/ApRecords.h"
#include "softap/ApRegistry.h"
#include "softap/HideDlg.h"
#include "softap/UiStr.h"
#include "softap/resources/BelvaneResources.h"
#include "station/shell/IniReader.h"

namespace belvane {

namespace {

constexpr UINT_PTR kPageTimer = 1;
constexpr UINT kPageTimerMs = 1000;
constexpr REGSAM kReadAccess = 0x20019;
constexpr REGSAM kAllAccess = 0xF003F;

// The 802.11n controls the ini switches show and hide; the bandwidth
// radios go with them.
const int kHtControls[] = {1268, 1270, 1271, 6275, 6277, 6276, 1278, 1272, 1279,
                           6281, 6282, 1283, 1284, 1288, 1273, 1274};

// Appends from and to inclusive in steps of four, the spacing of 20 MHz channels at 5 GHz: 36 to
// 48 adds 36, 40, 44 and 48. What the list already holds stays, so calls can be chained to join
// ranges.
void AddRange(std::vector<int>& list, int from, int to) {
  for (int c = from; c <= to; c += 4) list.push_back(c);
}

// Exactly the text "1" switches an option on; "01" or "yes" counts as off.
bool IniIsOne(const char* section, const char* key) {
  char value[256] = {};
  corvina::ReadIniString(section, key, "0", value);
  return std::strcmp(value, "1") == 0;
}

// Mode codes whose rate list leaves out the 1 to 11 Mbps rates. In FillTxRateList the codes 1 and
// 6 are dealt with before this is asked.
bool IsOfdmOnly(int code) { return code == 2 || code == 4 || code == 7 || code == 8 || code == 10; }

// SelectString matches the start of an item, so "1" can land on "10" when the list has no "1".
// Without a match the first item is taken, and an empty list stays unselected.
void SelectPrefix(CComboBox& combo, const CString& text) {
  if (combo.SelectString(-1, text) == CB_ERR && combo.GetCount() > 0) combo.SetCurSel(0);
}

// The reverse of ExtChannelCode: code 1 is the channel four above, code 3 the one four below.
// Channel 36 with code 1 gives "40"; 20 MHz or another code gives "none".
CString ExtChannelText(int bandwidth, int code, int channel) {
  CString text = "none";
  if (bandwidth == 0) return text;
  if (code == 1) text = ChannelNumberToText(channel + 4);
  if (code == 3) text = ChannelNumberToText(channel - 4);
  return text;
}

// Pads channels under 100 with three spaces and the rest with one. Region 1 with 36 and 40 and a
// single space after the colon gives "1: CH   36,   40".
CString RegionText(int region, const std::vector<int>& channels, const char* afterColon) {
  CString text;
  text.Format("%d:%sCH", region, afterColon);
  for (size_t i = 0; i < channels.size(); ++i)
    text.AppendFormat("%s%s%d", i ? "," : "", channels[i] < 100 ? "   " : " ", channels[i]);
  return text;
}

// Drops everything above 165. The list comes in by value, so the caller's own list is unchanged.
std::vector<int> Without169And173(std::vector<int> list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](int c) { return c > 165; }), list.end());
  return list;
}

}  // namespace

// The texts are compared with the interface strings, so the input has to come from g_UiStr or the
// band list. With 802.11n the two bands are modes 9 and 8, without it 0 and 2; an unknown text
// gives 0.
int ApBandTextToWirelessMode(const CString& text) {
  if (text == g_UiStr.IDS_PHY_24G) return g_bHtSupported ? 9 : 0;
  if (text == g_UiStr.IDS_PHY_5G) return g_bHtSupported ? 8 : 2;
  return 0;
}

// Only the 5 GHz mode that fits the card (8 with 802.11n, 2 without) gives the 5 GHz text. Any
// other stored number shows as 2.4 GHz, so the result is one of the two band names.
CString ApWirelessModeToBandText(int mode) {
  if (g_bHtSupported ? mode == 8 : mode == 2) return g_UiStr.IDS_PHY_5G;
  return g_UiStr.IDS_PHY_24G;
}

// Goes from text to mode number, lets FitApWirelessMode adjust it, and comes back to text. An
// unknown band text therefore leaves here as one of the two names.
void FitApWirelessModeName(CString& bandText) {
  bandText = ApWirelessModeToBandText(FitApWirelessMode(ApBandTextToWirelessMode(bandText)));
}

// 33 is the number for automatic MCS, here and in TextToMcs; the two must agree, as the stored
// 802.11n word carries the number and the page carries the text.
CString McsToText(int mcs) {
  if (mcs == 33) return g_UiStr.IDS_AUTO;
  CString text;
  text.Format("%d", mcs);
  return text;
}

// A text that is neither the Auto string nor a number reads as MCS 0, not as Auto.
int TextToMcs(const CString& text) { return text == g_UiStr.IDS_AUTO ? 33 : atoi(text.GetString()); }

// The J channels are kept as 200 plus their number, so "J12" is 212 and cannot be mistaken for
// channel 12. Text without a leading number gives 0.
int ChannelTextToNumber(const CString& text) {
  if (text == "J8") return 208;
  if (text == "J12") return 212;
  if (text == "J16") return 216;
  return atoi(text.GetString());
}

CString ChannelNumberToText(int channel) {
  CString text;
  if (channel == 208 || channel == 212 || channel == 216)
    text.Format("J%d", channel - 200);
  else
    text.Format("%d", channel);
  return text;
}

// Gives 1 when the extension channel lies above the main one, 3 when below, and 0 for 20 MHz,
// "none" or equal channels. "40" beside channel 36 gives 1. The result fits the two bits
// ApplySettings keeps for it at bit 17.
int ExtChannelCode(int bandwidth, const CString& extText, const CString& channelText) {
  if (bandwidth == 0 || extText == "none") return 0;
  const int ext = ChannelTextToNumber(extText);
  const int channel = ChannelTextToNumber(channelText);
  if (ext > channel) return 1;
  if (ext < channel) return 3;
  return 0;
}

std::vector<int> ConfigChannels24(int region) { return ApChannelList(0, static_cast<DWORD>(region) & 0x7F, 0); }

// Without 802.11h the shared channel table answers, with the 5 GHz region in the second byte of
// its argument. With 802.11h the table below is used, which holds nothing between 48 and 149. A
// region outside 0 to 15 counts as region 0. The result can be empty: region 8 has no channels
// here, and regions 11 to 15 have some only for chip kinds 6 to 10.
std::vector<int> ConfigChannels5(int region, int chipKind, bool ieee80211h) {
  if (region < 0 || region > 15) region = 0;
  if (!ieee80211h) return ApChannelList(2, static_cast<DWORD>(region) << 8, chipKind);
  const bool bc = chipKind == 4 || chipKind == 5;
  const bool n = chipKind >= 6 && chipKind <= 10;
  std::vector<int> l;
  switch (region) {
    case 0: AddRange(l, 36, 48); AddRange(l, 149, 165); break;
    case 1: case 2: case 6: AddRange(l, 36, 48); break;
    case 3: case 5: AddRange(l, 149, 161); break;
    case 4: AddRange(l, 149, 165); break;
    case 7: AddRange(l, 36, 48); AddRange(l, 149, 173); break;
    case 8: break;
    case 9:
      if (bc) l = {34, 38, 42, 46};
      if (n) { AddRange(l, 36, 48); AddRange(l, 149, 165); }
      break;
    case 10:
      if (bc) l = {34, 36, 38, 40, 42, 44, 46, 48};
      if (n) { AddRange(l, 36, 48); AddRange(l, 149, 165); }
      break;
    case 11: if (n) { AddRange(l, 36, 48); AddRange(l, 149, 161); } break;
    case 12: if (n) AddRange(l, 36, 48); break;
    case 13: if (n) AddRange(l, 149, 161); break;
    case 14: if (n) { AddRange(l, 36, 48); AddRange(l, 149, 165); } break;
    case 15: if (n) AddRange(l, 149, 173); break;
    default: break;
  }
  return l;
}

// The position of a text is the region number that is stored and sent, so the order must not
// change. These are labels only; the channels themselves come from ConfigChannels24.
std::vector<CString> RegionTexts24() {
  return {"0: CH1-11", "1: CH1-13", "2: CH10-11", "3: CH10-13", "4: CH14", "5: CH1-14", "6: CH3-9", "7: CH5-13"};
}

// One label per region, with the position as the region number. Chip kinds 0 and 1 get regions 0
// to 7 with 802.11h and 0 to 8 without, kinds 4 and 5 get 0 to 10, kinds 6 to 10 get 0 to 15, and
// other kinds get an empty list.
std::vector<CString> RegionTexts5(int chipKind, bool ieee80211h) {
  std::vector<CString> texts;
  if (chipKind == 0 || chipKind == 1) {
    for (int r = 0; r <= (ieee80211h ? 7 : 8); ++r)
      texts.push_back(RegionText(r, Without169And173(ConfigChannels5(r, chipKind, ieee80211h)), " "));
    return texts;
  }
  if (chipKind < 4 || chipKind > 10) return texts;
  const bool bc = chipKind == 4 || chipKind == 5;
  for (int r = 0; r <= (bc ? 10 : 15); ++r) {
    if (r == 15) {
      texts.push_back("15: CH   149, 153, 157, 161, 165, 169, 173");
    } else if (r == 13 && ieee80211h) {
      texts.push_back("13: CH   149, 153, 157, 161");
    } else if (r == 8 && ieee80211h) {
      texts.push_back(bc ? "8:   No Channel Support" : "8:   No Channel Support ");
    } else {
      std::vector<int> channels = ConfigChannels5(r, chipKind, ieee80211h);
      if (bc && r == 7) channels = Without169And173(channels);
      texts.push_back(RegionText(r, channels, r < 10 ? "   " : " "));
    }
  }
  return texts;
}

// A new channel goes straight to FillExtChannelList, which reads the channel list itself and needs
// no save first. The guard interval and MCS controls share OnRateChoice, because they change
// nothing else on the page but the shown rate.
BEGIN_MESSAGE_MAP(CConfigPage, CPropertyPage)
ON_BN_CLICKED(CConfigPage::IDC_APPLY, &CConfigPage::OnApplyButton)
ON_BN_CLICKED(CConfigPage::IDC_DEFAULT, &CConfigPage::OnDefaultButton)
ON_BN_CLICKED(CConfigPage::IDC_CANCEL_PAGE, &CConfigPage::OnCancelButton)
ON_BN_CLICKED(CConfigPage::IDC_SECURITY, &CConfigPage::OnSecurityButton)
ON_BN_CLICKED(CConfigPage::IDC_USE_MAC, &CConfigPage::OnUseMacAddress)
ON_CBN_SELCHANGE(CConfigPage::IDC_BAND, &CConfigPage::OnWirelessModeChange)
ON_CBN_SELCHANGE(CConfigPage::IDC_REGION24, &CConfigPage::OnRegionChange)
ON_CBN_SELCHANGE(CConfigPage::IDC_REGION5, &CConfigPage::OnRegionChange)
ON_CBN_SELCHANGE(CConfigPage::IDC_CHANNEL, &CConfigPage::FillExtChannelList)
ON_BN_CLICKED(CConfigPage::IDC_AUTO_CHANNEL, &CConfigPage::OnAutoChannel)
ON_BN_CLICKED(CConfigPage::IDC_ALLOW_BW40, &CConfigPage::OnAllowBw40)
ON_BN_CLICKED(CConfigPage::IDC_BW20, &CConfigPage::OnBw20)
ON_BN_CLICKED(CConfigPage::IDC_BW40, &CConfigPage::OnBw40)
ON_BN_CLICKED(CConfigPage::IDC_GI_LONG, &CConfigPage::OnRateChoice)
ON_BN_CLICKED(CConfigPage::IDC_GI_AUTO, &CConfigPage::OnRateChoice)
ON_CBN_SELCHANGE(CConfigPage::IDC_MCS, &CConfigPage::OnRateChoice)
ON_BN_CLICKED(CConfigPage::IDC_RADIO, &CConfigPage::OnRadioButton)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CConfigPage::CConfigPage() : CPropertyPage(IDD_PAGE_CONFIG) {}

// The DDX_Control lines come first: on the first pass they attach the combo objects, which the
// text exchange at the end uses. When a value fails to convert or validate while saving, the
// exchange stops there and UpdateData returns FALSE, with the members before it already written
// and those after it unchanged.
void CConfigPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_REGION5, m_Region5Combo);
  DDX_Control(dx, IDC_REGION24, m_Region24Combo);
  DDX_Control(dx, IDC_BAND, m_BandCombo);
  DDX_Control(dx, IDC_TX_POWER, m_TxPowerCombo);
  DDX_Control(dx, IDC_BG_PROTECTION, m_BgProtectionCombo);
  DDX_Control(dx, IDC_TX_RATE, m_TxRateCombo);
  DDX_Control(dx, IDC_PREAMBLE, m_PreambleCombo);
  DDX_Control(dx, IDC_CHANNEL, m_ChannelCombo);
  DDX_Control(dx, IDC_MCS, m_McsCombo);
  DDX_Control(dx, IDC_EXT_CHANNEL, m_ExtChannelCombo);
  DDX_Control(dx, IDC_RADIO_PICTURE, m_RadioPicture);
  DDX_Text(dx, IDC_SSID, m_Ssid);
  // 32 characters is the 802.11 limit for an SSID. MFC wants this check directly after the
  // exchange of the same control, so that a failure puts the focus on it.
  DDV_MaxChars(dx, m_Ssid, 32);
  DDX_ApCBIndex(dx, IDC_PREAMBLE, m_PreambleType);
  DDX_Text(dx, IDC_BEACON, m_BeaconPeriod);
  DDX_Text(dx, 1159, m_FragThresh);
  DDX_Text(dx, 1158, m_RtsThresh);
  DDX_Check(dx, 1154, m_TxBurst);
  DDX_Check(dx, 1151, m_NoForwarding);
  DDX_Check(dx, 1152, m_HideSsid);
  DDX_Text(dx, 1167, m_LabelTxAntenna);
  DDX_Text(dx, 1168, m_LabelRxAntenna);
  DDX_Text(dx, 1199, m_LabelChannel);
  DDX_Text(dx, 1203, m_LabelFrag);
  DDX_Text(dx, 1202, m_LabelRts);
  DDX_Text(dx, 1197, m_LabelSsid);
  DDX_Text(dx, 1198, m_LabelTxRate);
  DDX_Text(dx, 1200, m_LabelPreamble);
  DDX_Text(dx, 1201, m_LabelBeacon);
  DDX_Check(dx, 1169, m_TurboRate);
  DDX_Check(dx, 1170, m_ShortSlot);
  DDX_ApCBIndex(dx, IDC_BG_PROTECTION, m_BgProtection);
  DDX_Check(dx, IDC_AUTO_CHANNEL, m_AutoChannelSelect);
  DDX_ApCBIndex(dx, IDC_TX_POWER, m_TxPower);
  DDX_Text(dx, 1208, m_LabelWirelessMode);
  DDX_Text(dx, 1209, m_LabelBgProtection);
  DDX_Text(dx, 1210, m_LabelTxPower);
  DDX_ApCBIndex(dx, IDC_REGION24, m_CountryRegion);
  DDX_ApCBIndex(dx, IDC_REGION5, m_CountryRegionABand);
  DDX_Text(dx, IDC_IDLE, m_IdleTime);
  DDX_Radio(dx, 6277, m_Stbc);
  // A radio group is exchanged as the position of the checked button, counted from the first one
  // named here: 0 is 20 MHz and 1 is 40 MHz.
  DDX_Radio(dx, IDC_BW20, m_Bandwidth);
  DDX_Radio(dx, IDC_GI_LONG, m_GuardInterval);
  DDX_Radio(dx, 6282, m_HtMode);
  DDX_Check(dx, IDC_ALLOW_BW40, m_AllowBw40);
  DDX_ApCBIndex(dx, IDC_TX_RATE, m_TransRate);
  // The band, MCS and extension channel travel as texts: an unselected
  // combo keeps the text it had, and loading selects by the text's start.
  if (dx->m_bSaveAndValidate) {
    SelectedText(m_BandCombo, m_BandText);
    SelectedText(m_McsCombo, m_McsText);
    SelectedText(m_ExtChannelCombo, m_ExtChannelText);
  } else {
    SelectPrefix(m_BandCombo, m_BandText);
    // A text the list does not hold leaves the list's own selection.
    m_McsCombo.SelectString(-1, m_McsText);
    m_ExtChannelCombo.SelectString(-1, m_ExtChannelText);
  }
}

// The selected item's text; false (text untouched) when nothing is selected.
bool CConfigPage::SelectedText(CComboBox& combo, CString& text) {
  const int sel = combo.GetCurSel();
  if (sel == CB_ERR) return false;
  combo.GetLBText(sel, text);
  return true;
}

// UpdateData plus the channel text, which DoDataExchange does not carry. If a save fails
// validation, the channel text stays as it was and the caller is not told.
void CConfigPage::ExchangeCombos(BOOL save) {
  if (!UpdateData(save)) return;
  if (save) {
    SelectedText(m_ChannelCombo, m_ChannelText);
    SelectedText(m_McsCombo, m_McsText);
  } else {
    // The match must be exact: in a list of channels 10 to 13 a search by prefix would answer "1"
    // with 10. Without a match the current selection stays.
    const int exact = m_ChannelCombo.FindStringExact(-1, m_ChannelText);
    if (exact != CB_ERR) m_ChannelCombo.SetCurSel(exact);
  }
}

int CConfigPage::ShowMessage(const CString& text) {
  return ::MessageBoxA(m_hWnd, text, g_UiStr.IDS_BELVANEMSG, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CConfigPage::OnInitDialog() {
  // The base class runs the first data exchange, which attaches the combo objects; the calls on
  // them below would fail before it.
  CPropertyPage::OnInitDialog();
  m_Rates.BuildTables();
  m_bShowCountryRegion = IniIsOne("CountryRegion", "ShowCountryRegion");
  // Starting values for what the class key may not hold, as LoadSettings leaves a member alone
  // when its value does not read.
  m_BandText = g_UiStr.IDS_PHY_24G;
  m_AllowBw40 = m_SavedAllowBw40 = g_bBw40In24GHz ? 1 : 0;
  m_McsText = g_UiStr.IDS_AUTO;

  SetDlgItemText(IDC_DEFAULT, g_UiStr.IDS_DEFAULT);
  SetDlgItemText(IDC_APPLY, g_UiStr.IDS_APPLY);
  SetDlgItemText(IDC_CANCEL_PAGE, g_UiStr.IDS_CANCEL);
  SetDlgItemText(IDC_SECURITY, g_UiStr.IDS_TAB_AUTHSEC);
  SetDlgItemText(IDC_USE_MAC, g_UiStr.IDS_USE_MAC_ADDRESS);
  SetDlgItemText(1154, g_UiStr.IDS_TX_BURST);
  SetDlgItemText(1169, g_UiStr.IDS_TURBO_RATE);
  SetDlgItemText(1170, g_UiStr.IDS_SHORT_SLOT);
  SetDlgItemText(1152, g_UiStr.IDS_HIDE_SSID);
  SetDlgItemText(1151, g_UiStr.IDS_NO_FORWARDING);
  SetDlgItemText(IDC_AUTO_CHANNEL, g_UiStr.IDS_AUTOCHANNEL);
  SetDlgItemText(IDC_ALLOW_BW40, g_UiStr.IDS_ALLOW_BW40_CAPABILITY);
  SetDlgItemText(IDC_RADIO, g_UiStr.IDS_OFFRADIO);
  SetDlgItemText(1211, g_UiStr.IDS_COUNTRY_REGION);
  SetDlgItemText(1217, g_UiStr.IDS_CONFIGPAGE_IDLETIME);
  // These labels are exchanged members, so they reach the screen with the next UpdateData(FALSE),
  // at the latest at the end of LoadSettings.
  m_LabelBgProtection = g_UiStr.IDS_BGPROTECTION;
  m_LabelTxPower = g_UiStr.IDS_SYS_TXPOWER;
  m_LabelWirelessMode = g_UiStr.IDS_WIRELESSMODE;
  m_LabelTxRate = g_UiStr.IDS_TXRATE;
  m_LabelTxAntenna = g_UiStr.IDS_SYS_ANTENNA_TX;
  m_LabelRxAntenna = g_UiStr.IDS_SYS_ANTENNA_RX;
  m_LabelChannel = g_UiStr.IDS_CHANNEL;
  m_LabelSsid = g_UiStr.IDS_SSID;
  m_LabelPreamble = g_UiStr.IDS_SYS_PREAMBLE;
  m_LabelFrag = g_UiStr.IDS_SYS_CHECK_FRAG;
  m_LabelRts = g_UiStr.IDS_SYS_CHECK_RTS;
  m_LabelBeacon = g_UiStr.IDS_BEACON;

  // The region lists must be filled before LoadSettings, whose closing exchange selects the stored
  // regions in them by position.
  BuildRegionTexts();

  // Hidden controls still take part in the data exchange, so their stored values pass through the
  // page unchanged.
  for (int id : {static_cast<int>(IDC_PREAMBLE), 1170, static_cast<int>(IDC_AUTO_CHANNEL), 1200}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  if (!g_bRegion24Settable || !m_bShowCountryRegion) {
    GetDlgItem(1211)->EnableWindow(FALSE);
    m_Region24Combo.EnableWindow(FALSE);
  }
  if (!g_bRegion5Settable || !m_bShowCountryRegion) {
    GetDlgItem(1211)->EnableWindow(FALSE);
    m_Region5Combo.EnableWindow(FALSE);
  }
  if (!g_b5GHzSupported) {
    GetDlgItem(1213)->ShowWindow(SW_HIDE);
    m_Region5Combo.ShowWindow(SW_HIDE);
  }
  // The page owns both bitmaps and deletes them in OnDestroy; the picture control only borrows
  // them.
  m_hRadioOn = LoadBitmapA(BelvaneInstance(), MAKEINTRESOURCEA(IDB_RADIO_ON));
  m_hRadioOff = LoadBitmapA(BelvaneInstance(), MAKEINTRESOURCEA(IDB_RADIO_OFF));
  ShowRadioState();

  // In the three lists below the position is the stored number, so the order is fixed: protection
  // 0 is auto, 1 on and 2 off, and power runs from 0 for 100 percent to 4 for the lowest.
  for (const CString* text : {&g_UiStr.IDS_AUTO, &g_UiStr.IDS_ON, &g_UiStr.IDS_OFF}) m_BgProtectionCombo.AddString(*text);
  for (const CString* text : {&g_UiStr.IDS_SYS_LONG, &g_UiStr.IDS_SYS_SHORT}) m_PreambleCombo.AddString(*text);
  for (const CString* text : {&g_UiStr.IDS_100PERCENT, &g_UiStr.IDS_75PERCENT, &g_UiStr.IDS_50PERCENT,
                              &g_UiStr.IDS_25PERCENT, &g_UiStr.IDS_LOWEST})
    m_TxPowerCombo.AddString(*text);
  m_BandCombo.AddString(g_UiStr.IDS_PHY_24G);
  if (g_b5GHzSupported) m_BandCombo.AddString(g_UiStr.IDS_PHY_5G);
  m_BgProtectionCombo.SetCurSel(m_BgProtection);
  m_PreambleCombo.SetCurSel(m_PreambleType);
  m_TxPowerCombo.SetCurSel(m_TxPower);
  HideHtControls();

  BYTE mac[6] = {};
  DWORD returned = 0;
  QueryApOid(OID_802_3_CURRENT_ADDRESS, mac, sizeof mac, &returned);
  // A default name from the last byte of the adapter's address, such as "SoftAP-3C" for 0x3C. It
  // has to be set before LoadSettings, which replaces it when an SSID is stored.
  m_Ssid.Format("SoftAP-%02X", mac[5]);

  // The order matters: loading sets the regions that BuildChannelLists reads and the check box
  // that OnAutoChannel reads, and OnWirelessModeChange then fills the lists. The rate list is
  // still empty at that point, so the mode change keeps the loaded m_TransRate instead of reading
  // it from the list.
  LoadSettings();
  SelectBandItem();
  FillMcsList();
  BuildChannelLists();
  OnAutoChannel();
  ExchangeCombos(FALSE);
  OnWirelessModeChange();

  m_MacSsid.Format("AP%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  m_Timer = SetTimer(kPageTimer, kPageTimerMs, nullptr);
  return TRUE;
}

BOOL CConfigPage::OnSetActive() {
  // The same timer id as in OnInitDialog, so this restarts that timer instead of adding a second
  // one.
  m_Timer = SetTimer(kPageTimer, kPageTimerMs, nullptr);
  return CPropertyPage::OnSetActive();
}

// The timer stops while another page is in front; OnSetActive starts it again.
BOOL CConfigPage::OnKillActive() {
  KillTimer(kPageTimer);
  m_Timer = 0;
  return CPropertyPage::OnKillActive();
}

// Reads the text back after selecting, so that m_BandText is the name of a real list item even
// when the selection fell back to the first one.
void CConfigPage::SelectBandItem() {
  SelectPrefix(m_BandCombo, m_BandText);
  SelectedText(m_BandCombo, m_BandText);
}

// Fills both region lists for this card. If the query brings nothing, the word stays 0 and both
// lists are shown whole.
void CConfigPage::BuildRegionTexts() {
  DWORD word = 0;
  DWORD returned = 0;
  QueryApOid(OID_KX_AP_COUNTRY_REGION, &word, sizeof word, &returned);
  // Bytes 2 and 3 give how many texts of each list the driver offers; 0, or
  // more than the list holds, shows the whole list.
  auto shown = [](BYTE byte, size_t length) {
    // The byte is the highest region number, so one is added to get a count: 4 shows regions 0 to
    // 4, five texts. The sum is made in size_t, so 255 does not wrap to 0.
    const size_t wanted = static_cast<size_t>(byte) + 1;
    return byte == 0 || wanted > length ? length : wanted;
  };
  m_Region24Combo.ResetContent();
  m_Region5Combo.ResetContent();
  const std::vector<CString> texts24 = RegionTexts24();
  const size_t n24 = shown(static_cast<BYTE>(word >> 16), texts24.size());
  for (size_t i = 0; i < n24; ++i) m_Region24Combo.AddString(texts24[i]);
  const std::vector<CString> texts5 = RegionTexts5(g_ChipKind, g_bIeee80211h != 0);
  const size_t n5 = shown(static_cast<BYTE>(word >> 24), texts5.size());
  for (size_t i = 0; i < n5; ++i) m_Region5Combo.AddString(texts5[i]);
}

void CConfigPage::HideHtControls() {
  if (g_bHtSupported) return;
  for (int id : kHtControls) GetDlgItem(id)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_TX_RATE_TEXT)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_ALLOW_BW40)->ShowWindow(SW_HIDE);
}

// Reads the class key into the members and the page. It also sends the wireless mode and the
// 802.11n setting to the driver, so opening the page or pressing Cancel reaches the driver too.
// When the key does not open, the members keep what they had, those two requests still go out, and
// the result is TRUE all the same.
BOOL CConfigPage::LoadSettings() {
  HKEY key = nullptr;
  ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, kReadAccess, &key);
  char text[256];
  // A value that does not read leaves its member as it was.
  auto readText = [&](const char* name, CString& out) {
    if (key && ApRegReadText(key, name, text, sizeof text) == ERROR_SUCCESS) {
      out = text;
      return true;
    }
    return false;
  };
  // True means that a text was read, not that it was a number: "abc" stores 0. Values with a
  // limited range are therefore checked by the lines that use this.
  auto readInt = [&](const char* name, int& out) {
    CString value;
    if (!readText(name, value)) return false;
    out = atoi(value.GetString());
    return true;
  };
  DWORD returned = 0;

  readText("SSID", m_Ssid);
  int mode = 0;
  if (readInt("WirelessMode", mode)) m_BandText = ApWirelessModeToBandText(mode);
  FitApWirelessModeName(m_BandText);
  // Set before the 802.11n part, which takes the mode from this global.
  g_CurrentWirelessMode = BandCode();
  SendApU32(OID_KX_AP_WIRELESS_MODE, static_cast<DWORD>(g_CurrentWirelessMode));

  // Read before the 802.11n word, since the extension channel's text is worked out from this
  // channel.
  readText("Channel", m_ChannelText);

  if (g_bHtSupported) {
    readInt("AllowBW40Capability", m_AllowBw40);
    BYTE raw[256] = {};
    DWORD size = sizeof raw;
    int extCode = 0;
    if (key && RegQueryValueExA(key, "TransmitSetting", nullptr, nullptr, raw, &size) == ERROR_SUCCESS) {
      // Put together byte by byte from a zeroed buffer, so a stored value shorter than four bytes
      // has zeros at the top. As an example, 0x2BA19 is mode 9, MCS 33 (Auto), 40 MHz, guard
      // interval 1, STBC 1, HT mode 0 and extension code 1; its mode bits are not used here, as
      // WirelessMode has decided that.
      const DWORD word = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<DWORD>(raw[3]) << 24);
      m_Bandwidth = static_cast<int>((word >> 11) & 1);
      const int code = g_CurrentWirelessMode;
      // Without the 40 MHz switch, modes 8 and 9 are brought down to 20 MHz. This must come before
      // the extension channel's text is made, which is then "none".
      if (!g_bBw40In24GHz && (code == 8 || code == 9)) m_Bandwidth = 0;
      m_GuardInterval = static_cast<int>((word >> 12) & 1);
      m_Stbc = static_cast<int>((word >> 13) & 1);
      m_HtMode = static_cast<int>((word >> 16) & 1);
      m_McsText = McsToText(static_cast<int>((word >> 4) & 0x7F));
      extCode = static_cast<int>((word >> 17) & 3);
      m_ExtChannelText = ExtChannelText(m_Bandwidth, extCode, ChannelTextToNumber(m_ChannelText));
    } else {
      // No stored word: the extension code is worked out from the texts the page already holds.
      extCode = ExtChannelCode(m_Bandwidth, m_ExtChannelText, m_ChannelText);
    }
    // Filled from the members, so the driver gets the mode and width after the adjustments above.
    // Transmit mode 2 is the same fixed value ApplySettings packs into the stored word.
    _AP_TRANSMIT_SETTING_DATA t = {};
    t.PhyMode = static_cast<DWORD>(g_CurrentWirelessMode);
    t.TransmitMode = 2;
    t.HtMode = static_cast<BYTE>(m_HtMode);
    t.ExtensionChannel = static_cast<BYTE>(extCode);
    t.Mcs = static_cast<BYTE>(TextToMcs(m_McsText));
    t.Bandwidth40 = static_cast<BYTE>(m_Bandwidth);
    t.Stbc = static_cast<BYTE>(m_Stbc);
    t.ShortGuardInterval = static_cast<BYTE>(m_GuardInterval);
    SetApOidWithRetry(OID_KX_AP_TRANSMIT_SETTING, &t, sizeof t, &returned, kApApplyAttempts);
  }

  // Only the lower limit is checked here. The upper one depends on the wireless mode, so
  // FillTxRateList applies it.
  if (readInt("TransRate", m_TransRate) && m_TransRate < 0) m_TransRate = 0;
  readInt("TXPower", m_TxPower);
  readInt("BGProtection", m_BgProtection);

  int region = 0;
  if (g_bRegion24Settable) {
    if (readInt("CountryRegion", region)) m_CountryRegion = region & 0x7F;
  } else {
    // When the region cannot be set, it is taken from the global region word: bits 0 to 6 for 2.4
    // GHz, bits 8 to 14 for 5 GHz. 0x0703 is region 3 and region 7.
    m_CountryRegion = static_cast<int>(g_CountryRegion & 0x7F);
  }
  if (g_bRegion5Settable) {
    if (readInt("CountryRegionABand", region)) m_CountryRegionABand = region & 0x7F;
  } else {
    m_CountryRegionABand = static_cast<int>((g_CountryRegion >> 8) & 0x7F);
  }

  if (readInt("PreambleType", m_PreambleType) && (m_PreambleType > 1 || m_PreambleType < 0)) m_PreambleType = 0;
  readInt("BeaconPeriod", m_BeaconPeriod);
  readInt("RtsThresh", m_RtsThresh);
  readInt("FragThresh", m_FragThresh);
  readInt("TXBurst", m_TxBurst);
  readInt("TurboRate", m_TurboRate);
  readInt("NoForwarding", m_NoForwarding);
  readInt("HideSSID", m_HideSsid);
  readInt("ShortSlot", m_ShortSlot);
  readInt("AutoChannelSelect", m_AutoChannelSelect);

  ApSecuritySettings& s = m_Security;
  if (readInt("AuthenType", s.AuthenType)) s.AuthenType = MapAuthenType(s.AuthenType);
  if (readInt("Encryption", s.Encryption)) s.Encryption = MapEncryption(s.Encryption);
  CString value;
  // The address is the decimal text of its 32-bit number, the one form the
  // apply writes and both applies read.
  if (readText("RadiusIP", value)) s.RadiusIP = static_cast<DWORD>(strtoul(value.GetString(), nullptr, 10));
  readInt("RadiusPort", s.RadiusPort);
  if (readText("RadiusKey", value)) s.RadiusKey = DecryptSecret(value);
  readInt("RekeyInterval", s.RekeyInterval);
  readInt("RekeyMethod", s.RekeyMethod);
  if (readText("WPAPSK", value)) {
    // The global copy is what ApplySettings passes on for the WDS record, so both are set
    // together.
    s.WPAPSK = DecryptSecret(value);
    g_WpaPassphrase = s.WPAPSK;
  }
  int use = 0;
  // Stored as 1 to 4 but held as 0 to 3: a stored 3 becomes 2. A number outside that range selects
  // the first key.
  if (readInt("WEPKeyUse", use)) s.WEPKeyUse = use >= 1 && use <= 4 ? use - 1 : 0;
  for (int k = 0; k < 4; ++k) {
    char name[24];
    std::snprintf(name, sizeof name, "WEPKey%dType", k + 1);
    if (readInt(name, s.WEPKeyType[k]) && s.WEPKeyType[k] != 1) s.WEPKeyType[k] = 0;
    std::snprintf(name, sizeof name, "WEPKey%d", k + 1);
    if (readText(name, value)) s.WEPKey[k] = DecryptSecret(value);
  }

  // The same range OnApplyButton accepts, so a value loaded here does not block the next APPLY.
  if (readInt("IdleTime", m_IdleTime) && (m_IdleTime < 60 || m_IdleTime > 3600)) m_IdleTime = 300;

  ApRegCloseKey(key);
  // The controls must show the loaded values before returning, because callers go on to read some
  // of them back, such as the automatic channel box and the rate list.
  ExchangeCombos(FALSE);
  return TRUE;
}

// Copies the channels of both regions into the page's arrays, at most 32 each; further ones are
// dropped. Run it after a region number changes and before FillChannelList, which reads only the
// arrays.
void CConfigPage::BuildChannelLists() {
  auto copy = [](const std::vector<int>& list, BYTE* out, int* count) {
    *count = 0;
    std::memset(out, 0, 32);
    for (int c : list)
      if (*count < 32) out[(*count)++] = static_cast<BYTE>(c);
  };
  copy(ConfigChannels24(m_CountryRegion), m_Channels24, &m_Channels24Count);
  copy(ConfigChannels5(m_CountryRegionABand, g_ChipKind, g_bIeee80211h != 0), m_Channels5, &m_Channels5Count);
}

// Refills the channel list for the current band and keeps the old channel if it is still offered,
// otherwise taking the first. m_ChannelText follows the selection, so what is applied is what is
// shown.
void CConfigPage::FillChannelList() {
  m_ChannelCombo.ResetContent();
  const int code = BandCode();
  auto add = [this](const BYTE* list, int count) {
    for (int i = 0; i < count; ++i) m_ChannelCombo.AddString(ChannelNumberToText(list[i]));
  };
  if (code == 2 || code == 8) {
    add(m_Channels5, m_Channels5Count);
  } else if (code == 3) {
    add(m_Channels24, m_Channels24Count);
    add(m_Channels5, m_Channels5Count);
  } else {
    if (code == 9) {
      // A 40 MHz pair needs two channels four apart, so the list must span at least that: channels
      // 1 to 11 span 10 and pass, 10 to 13 span 3 and do not. The test relies on the list being in
      // ascending order.
      const bool room = m_Channels24Count > 0 && m_Channels24[m_Channels24Count - 1] - m_Channels24[0] >= 4;
      const BOOL on = m_AllowBw40 && g_bBw40In24GHz && room;
      GetDlgItem(1284)->EnableWindow(on);
      GetDlgItem(IDC_EXT_CHANNEL)->EnableWindow(on);
      // In mode 9 the width follows the 40 MHz box and replaces whatever the width buttons held.
      m_Bandwidth = on ? 1 : 0;
    }
    add(m_Channels24, m_Channels24Count);
  }
  if (m_ChannelCombo.GetCount() > 0) {
    SelectPrefix(m_ChannelCombo, m_ChannelText);
    // Going through the number brings a stored "208" to the list's own form, "J8". The exact
    // search then corrects a prefix match that hit a longer number.
    const CString display = ChannelNumberToText(ChannelTextToNumber(m_ChannelText));
    int exact = m_ChannelCombo.FindStringExact(-1, display);
    if (exact == CB_ERR) exact = 0;
    m_ChannelCombo.SetCurSel(exact);
    m_ChannelCombo.GetLBText(exact, m_ChannelText);
  }
  // Runs after the selection above, because the extension channels are worked out from the
  // selected channel.
  FillExtChannelList();
  ExchangeCombos(FALSE);
}

// -1 means that nothing is selected; no channel text gives a negative number in practice, so
// callers can test for it.
int CConfigPage::SelectedChannel() {
  CString text;
  if (!SelectedText(m_ChannelCombo, text)) return -1;
  return ChannelTextToNumber(text);
}

// Offers the channels that can join the selected one for 40 MHz, then rechecks the 40 MHz box,
// which depends on the channel as well. With no channel selected, the list stays empty and the box
// is left alone.
void CConfigPage::FillExtChannelList() {
  m_ExtChannelCombo.ResetContent();
  std::vector<int> items;
  for (int i = 0; i < m_ChannelCombo.GetCount(); ++i) {
    CString text;
    m_ChannelCombo.GetLBText(i, text);
    items.push_back(ChannelTextToNumber(text));
  }
  const int channel = SelectedChannel();
  if (channel < 0) return;
  if (channel >= 36) {
    // At 5 GHz the partners are fixed: 36 joins 40 and 40 joins 36, never 44. A channel in no
    // pair, such as 165, offers "none".
    static const int kPairs[][2] = {{36, 40},   {44, 48},   {52, 56},   {60, 64},   {100, 104}, {108, 112},
                                    {116, 120}, {124, 128}, {132, 136}, {149, 153}, {157, 161}};
    CString partner = "none";
    for (const auto& pair : kPairs) {
      if (pair[0] == channel) partner = ChannelNumberToText(pair[1]);
      if (pair[1] == channel) partner = ChannelNumberToText(pair[0]);
    }
    m_ExtChannelCombo.SetCurSel(m_ExtChannelCombo.AddString(partner));
  } else {
    // At 2.4 GHz the channels four below and four above are offered if the list has them. The
    // loops stop at the selected channel and so need ascending order. The upper one is added last
    // and ends up selected: channel 6 of 1 to 11 offers 2 and 10 and selects 10, while channel 1
    // offers only 5.
    for (size_t i = 0; i < items.size() && items[i] < channel; ++i) {
      if (items[i] == channel - 4) {
        m_ExtChannelCombo.SetCurSel(m_ExtChannelCombo.AddString(ChannelNumberToText(items[i])));
        break;
      }
    }
    // The index is tested before it is lowered, so the unsigned counter ends the loop at 0 instead
    // of wrapping.
    for (size_t i = items.size(); i-- > 0 && items[i] > channel;) {
      if (items[i] == channel + 4) {
        m_ExtChannelCombo.SetCurSel(m_ExtChannelCombo.AddString(ChannelNumberToText(items[i])));
        break;
      }
    }
  }
  UpdateBw40Check(m_AllowBw40);
}

// Shows, enables and ticks the 40 MHz box for the selected channel. The caller picks the value to
// restore: m_AllowBw40 keeps the present state, while m_SavedAllowBw40 brings back a tick that an
// earlier channel took away.
void CConfigPage::UpdateBw40Check(BOOL value) {
  const int code = BandCode();
  CWnd* box = GetDlgItem(IDC_ALLOW_BW40);
  if (g_bHtSupported) box->ShowWindow(code == 6 || code == 8 || code == 9 ? SW_SHOW : SW_HIDE);
  const int channel = SelectedChannel();
  bool off = false;
  if (code == 0 || code == 9) {
    const bool room = m_Channels24Count > 0 && m_Channels24[m_Channels24Count - 1] - m_Channels24[0] >= 4;
    // Channels with no partner for 40 MHz turn the box off, and so does a 2.4 GHz list too short
    // to hold a pair.
    off = !room || channel == 14 || channel == 140 || channel == 165;
  } else {
    off = channel == 140 || channel == 165 || channel == 169 || channel == 173;
  }
  if (off) {
    // The box shows what the driver will get; the user's own choice stays
    // in the saved value for a channel that allows 40 MHz again.
    m_AllowBw40 = 0;
    CheckDlgButton(IDC_ALLOW_BW40, BST_UNCHECKED);
    box->EnableWindow(FALSE);
    return;
  }
  CheckDlgButton(IDC_ALLOW_BW40, value == 1 ? BST_CHECKED : BST_UNCHECKED);
  box->EnableWindow(TRUE);
  m_AllowBw40 = value;
}

// Auto goes in first, then 0 to 15 and 32. The search is exact so that "1" does not match "10"; an
// MCS the list lacks, such as 20, falls back to the first item, and m_McsText changes with it.
void CConfigPage::FillMcsList() {
  m_McsCombo.ResetContent();
  m_McsCombo.AddString(McsToText(33));
  for (int mcs = 0; mcs <= 15; ++mcs) m_McsCombo.AddString(McsToText(mcs));
  m_McsCombo.AddString(McsToText(32));
  const int exact = m_McsCombo.FindStringExact(-1, m_McsText);
  if (exact != CB_ERR) {
    m_McsCombo.SetCurSel(exact);
  } else {
    m_McsCombo.SetCurSel(0);
    m_McsCombo.GetLBText(0, m_McsText);
  }
}

// Decides from the ini switches what is visible. The rate and protection controls show when their
// switch is on; otherwise they show only on a card without 802.11n. A nonzero ht stands for an
// 802.11n mode: it lets the 802.11n controls appear and disables the plain rate list when that is
// shown by its switch.
void CConfigPage::ApplyIniVisibility(int ht) {
  const int show = SW_SHOW;
  const int hide = SW_HIDE;
  if (IniIsOne("Advance", "TxRate")) {
    GetDlgItem(1198)->ShowWindow(show);
    m_TxRateCombo.ShowWindow(show);
    m_TxRateCombo.EnableWindow(ht == 0);
  } else {
    GetDlgItem(1198)->ShowWindow(g_bHtSupported ? hide : show);
    m_TxRateCombo.ShowWindow(g_bHtSupported ? hide : show);
  }
  if (IniIsOne("Advance", "BgProtection")) {
    GetDlgItem(1209)->ShowWindow(show);
    m_BgProtectionCombo.ShowWindow(show);
  } else {
    GetDlgItem(1209)->ShowWindow(g_bHtSupported ? hide : show);
    m_BgProtectionCombo.ShowWindow(g_bHtSupported ? hide : show);
  }
  const bool htShown = IniIsOne("Advance", "HT Setting") && ht != 0;
  for (int id : kHtControls) GetDlgItem(id)->ShowWindow(htShown ? show : hide);
  // The rate line belongs to the 802.11n choices; a card without 802.11n
  // never shows it.
  GetDlgItem(IDC_TX_RATE_TEXT)->ShowWindow(htShown && g_bHtSupported ? show : hide);
}

// Shows the region list of the band in use, or both for modes 3, 5 and 10. The 5 GHz one also
// needs a card that supports the band; mode 6 leaves everything as it is.
void CConfigPage::ShowRegionControls(int code) {
  if (code == 6) return;
  const bool five = code == 2 || code == 8;
  const bool both = code == 3 || code == 5 || code == 10;
  GetDlgItem(1212)->ShowWindow(five && !both ? SW_HIDE : SW_SHOW);
  m_Region24Combo.ShowWindow(five && !both ? SW_HIDE : SW_SHOW);
  const bool fiveShown = (five || both) && g_b5GHzSupported;
  GetDlgItem(1213)->ShowWindow(fiveShown ? SW_SHOW : SW_HIDE);
  m_Region5Combo.ShowWindow(fiveShown ? SW_SHOW : SW_HIDE);
}

// The list position is the rate number that is stored, and its meaning changes with the mode: 3 is
// 5.5 Mbps in mode 1 but 12 Mbps in the modes without the slow rates. A number past the end of the
// two shorter lists goes back to 0, Auto, as in ApplySettings. Those modes also set protection to
// 0 and lock its list.
void CConfigPage::FillTxRateList(int code) {
  m_TxRateCombo.ResetContent();
  const CString* cck[] = {&g_UiStr.IDS_AUTO, &g_UiStr.IDS_1MBPS, &g_UiStr.IDS_2MBPS, &g_UiStr.IDS_55MBPS,
                          &g_UiStr.IDS_11MBPS};
  const CString* ofdm[] = {&g_UiStr.IDS_6MBPS,  &g_UiStr.IDS_9MBPS,  &g_UiStr.IDS_12MBPS, &g_UiStr.IDS_18MBPS,
                           &g_UiStr.IDS_24MBPS, &g_UiStr.IDS_36MBPS, &g_UiStr.IDS_48MBPS, &g_UiStr.IDS_54MBPS};
  if (code == 6) return;
  if (code == 1) {
    for (const CString* t : cck) m_TxRateCombo.AddString(*t);
    m_BgProtection = 0;
    if (m_TransRate > 4) m_TransRate = 0;
    m_BgProtectionCombo.EnableWindow(FALSE);
    return;
  }
  if (IsOfdmOnly(code)) {
    m_TxRateCombo.AddString(g_UiStr.IDS_AUTO);
    for (const CString* t : ofdm) m_TxRateCombo.AddString(*t);
    m_BgProtection = 0;
    if (m_TransRate > 8) m_TransRate = 0;
    m_BgProtectionCombo.EnableWindow(FALSE);
    return;
  }
  for (const CString* t : cck) m_TxRateCombo.AddString(*t);
  for (const CString* t : ofdm) m_TxRateCombo.AddString(*t);
  m_BgProtectionCombo.EnableWindow(TRUE);
}

// The common refresh after a change of band, a load or a reset. It takes the selections from the
// lists first, because refilling them clears what was selected.
void CConfigPage::OnWirelessModeChange() {
  SelectedText(m_McsCombo, m_McsText);
  SelectedText(m_ExtChannelCombo, m_ExtChannelText);
  SelectedText(m_BandCombo, m_BandText);
  // Skipped while the list is empty, as on the first run, so that a loaded rate is not replaced by
  // 0.
  if (m_TxRateCombo.GetCount() > 0) {
    const int sel = m_TxRateCombo.GetCurSel();
    m_TransRate = sel == CB_ERR ? 0 : sel;
  }
  // The state without 802.11n is set first; the block for modes 5 to 10 below then overrides it.
  ApplyIniVisibility(0);
  UpdateBw40Check(m_AllowBw40);
  const int code = BandCode();
  ShowRegionControls(code);
  FillTxRateList(code);
  if (code >= 5 && code <= 10) {
    ShowTxRate();
    ApplyIniVisibility(1);
    GetDlgItem(IDC_EXT_CHANNEL)->EnableWindow(m_Bandwidth == 1);
  }
  // Comes after the refill, which may have put the rate back to 0. A rate beyond the list leaves
  // nothing selected, and ApplySettings takes that as 0.
  m_TxRateCombo.SetCurSel(m_TransRate);
  FillChannelList();
  ExchangeCombos(FALSE);
}

// Works from the members, so a handler has to save the page first or the line shows the rate of
// the previous choice. A combination the rate table does not know shows as not available.
void CConfigPage::ShowTxRate() {
  double mbps = 0;
  CString text = "Tx Rate: Not Available";
  if (m_Rates.GetDataRate(m_Bandwidth, m_GuardInterval, TextToMcs(m_McsText), &mbps))
    text.Format("Tx Rate: %.2f Mbps", mbps);
  SetDlgItemText(IDC_TX_RATE_TEXT, text);
}

// The new region number must be saved before the arrays are rebuilt, and the arrays before the
// list. The last call passes the user's own 40 MHz choice, which the new region's channels may
// allow again.
void CConfigPage::OnRegionChange() {
  ExchangeCombos(TRUE);
  BuildChannelLists();
  FillChannelList();
  UpdateBw40Check(m_SavedAllowBw40);
}

void CConfigPage::OnAutoChannel() {
  SelectedText(m_McsCombo, m_McsText);
  // Reads the box itself and not the member, so it works both on a click and after a load. An
  // automatic channel locks the list.
  m_ChannelCombo.EnableWindow(IsDlgButtonChecked(IDC_AUTO_CHANNEL) == BST_CHECKED ? FALSE : TRUE);
}

void CConfigPage::OnAllowBw40() {
  ExchangeCombos(TRUE);
  // Only a click on the box records the user's choice here; the channel rules change m_AllowBw40
  // alone.
  m_SavedAllowBw40 = m_AllowBw40;
  m_Bandwidth = m_AllowBw40 ? 1 : 0;
  // In mode 9 this can set the width back to 20 MHz, so the exchange, the rate line and the
  // extension list's state come after it.
  FillChannelList();
  ExchangeCombos(FALSE);
  ShowTxRate();
  GetDlgItem(IDC_EXT_CHANNEL)->EnableWindow(m_Bandwidth == 1);
}

void CConfigPage::OnBw20() {
  ExchangeCombos(TRUE);
  ShowTxRate();
  GetDlgItem(IDC_EXT_CHANNEL)->EnableWindow(FALSE);
}

void CConfigPage::OnBw40() {
  ExchangeCombos(TRUE);
  ShowTxRate();
  GetDlgItem(IDC_EXT_CHANNEL)->EnableWindow(TRUE);
  // Runs last because in mode 9 it decides the width anew: if the 40 MHz box is clear or the
  // channels are too few, it returns to 20 MHz and locks the extension list again.
  FillChannelList();
}

void CConfigPage::OnRateChoice() {
  ExchangeCombos(TRUE);
  ShowTxRate();
}

void CConfigPage::OnUseMacAddress() {
  m_Ssid = m_MacSsid;
  // Only the SSID changes: other edits the user made stay on the page.
  SetDlgItemText(IDC_SSID, m_Ssid);
}

// The dialog edits a copy, so cancelling it changes nothing. Accepted values stay in m_Security
// until APPLY stores and sends them.
void CConfigPage::OnSecurityButton() {
  CAuthSecuDlg dialog(this);
  dialog.m_Record = m_Security;
  if (dialog.DoModal() == IDOK) m_Security = dialog.m_Record;
}

// Beacon period and idle time are checked on the raw text before the exchange, so a wrong number
// leaves the members as they were. An empty field reads as 0 and is refused by both ranges.
void CConfigPage::OnApplyButton() {
  CString text;
  GetDlgItemText(IDC_BEACON, text);
  const int beacon = atoi(text.GetString());
  if (beacon < 20 || beacon > 1000) {
    ShowMessage(g_UiStr.IDS_BEACON_PERIOD_ERR);
    return;
  }
  GetDlgItemText(IDC_IDLE, text);
  const int idle = atoi(text.GetString());
  if (idle < 60 || idle > 3600) {
    ShowMessage(g_UiStr.IDS_IDLE_TIME_ERR);
    return;
  }
  // A failed exchange has already shown its own message, so this returns without another.
  if (!UpdateData(TRUE)) return;
  SelectedText(m_ChannelCombo, m_ChannelText);
  SelectedText(m_McsCombo, m_McsText);
  if (m_Ssid.IsEmpty()) {
    ShowMessage(g_UiStr.IDS_ADHOCINPUTSSID);
    return;
  }
  ApplySettings();
}

// Puts default values on the page only; APPLY stores them. The regions go back to 0 only where the
// user could change them.
void CConfigPage::OnDefaultButton() {
  const bool region24 = g_bRegion24Settable && m_bShowCountryRegion;
  const bool region5 = g_bRegion5Settable && m_bShowCountryRegion;
  if (region24) m_Region24Combo.SetCurSel(0);
  if (region5) m_Region5Combo.SetCurSel(0);
  // Must run before the defaults are set: it saves the whole page into the members and would
  // overwrite them with the old entries.
  if (region24 || region5) OnRegionChange();

  BYTE mac[6] = {};
  DWORD returned = 0;
  QueryApOid(OID_802_3_CURRENT_ADDRESS, mac, sizeof mac, &returned);
  m_Ssid.Format("SoftAP-%02X", mac[5]);
  m_BandText = g_UiStr.IDS_PHY_24G;
  if (region24) m_CountryRegion = 0;
  if (region5) m_CountryRegionABand = 0;
  m_TransRate = 0;
  m_TxPower = 0;
  m_BgProtection = 0;
  m_PreambleType = 0;
  m_BeaconPeriod = 100;
  m_RtsThresh = 2347;
  m_FragThresh = 2346;
  m_TxBurst = 0;
  m_TurboRate = 0;
  m_NoForwarding = 0;
  m_HideSsid = 0;
  m_ShortSlot = 1;
  m_AutoChannelSelect = 0;
  m_AllowBw40 = 1;
  // A fresh record also clears the passphrase, the WEP keys and the RADIUS secret.
  m_Security = ApSecuritySettings();
  m_Security.RadiusPort = 0;
  m_Security.RadiusIP = 0;

  m_ChannelCombo.EnableWindow(TRUE);
  if (m_ChannelCombo.GetCount() > 0) {
    m_ChannelCombo.SetCurSel(0);
    m_ChannelCombo.GetLBText(0, m_ChannelText);
  }
  m_IdleTime = 300;
  m_Stbc = 1;
  m_Bandwidth = 1;
  m_GuardInterval = 1;
  m_HtMode = 0;
  m_McsText = g_UiStr.IDS_AUTO;
  m_ExtChannelText = "none";

  // The defaults must reach the controls before OnWirelessModeChange, which reads band, MCS and
  // rate back from them and would otherwise bring the old selections back.
  ExchangeCombos(FALSE);
  SelectBandItem();
  OnWirelessModeChange();
}

// Takes the page back to the stored values in the same order as the first load. A value the class
// key does not hold keeps what the page has now.
void CConfigPage::OnCancelButton() {
  LoadSettings();
  BuildChannelLists();
  OnAutoChannel();
  // Puts the loaded rate into the list, which is no longer empty here, so that
  // OnWirelessModeChange reads back the loaded one.
  ExchangeCombos(FALSE);
  SelectBandItem();
  OnWirelessModeChange();
}

// Switches the radio in the driver and, for an administrator, stores the state. Other users switch
// it for now only, with nothing written.
void CConfigPage::OnRadioButton() {
  g_bRadioOn = g_bRadioOn ? 0 : 1;
  if (g_bAdministrator) {
    // The stored text is the reverse of the number sent to the driver: "0" is radio on here, while
    // the request below sends 1 for on.
    const char* value = g_bRadioOn ? "0" : "1";
    HKEY key = nullptr;
    ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, kAllAccess, &key);
    LSTATUS stored = ApRegSetText(key, "Radio", value, g_AdapterClassKeyPath);
    ApRegCloseKey(key);
    // Stored in ApDefault as well, because APPLY copies ApDefault over the class key and would
    // otherwise bring an older state back.
    const std::string apDefault = std::string(g_AdapterClassKeyPath) + "\\ApDefault";
    key = nullptr;
    ApRegOpenKey(HKEY_LOCAL_MACHINE, apDefault.c_str(), 0, kAllAccess, &key);
    const LSTATUS sub = ApRegSetText(key, "Radio", value, apDefault.c_str());
    // Keeps the first failure, so a write that failed under the class key is still reported when
    // the second one succeeds.
    if (stored == ERROR_SUCCESS) stored = sub;
    ApRegCloseKey(key);
    // The radio switches now; a state that was not stored comes back at the
    // next start, so the user hears of it.
    if (stored != ERROR_SUCCESS) ShowMessage(g_UiStr.IDS_REGISTRYFAIL);
  }
  SendApU32(OID_KX_AP_RADIO, g_bRadioOn ? 1 : 0);
  ShowRadioState();
  if (g_bRadioOn) {
    // With the radio on again, all settings are sent to the driver anew; this follows the request
    // that turned it on.
    if (g_pHideDlg) g_pHideDlg->ApplyAllSettings();
  } else if (g_pHideDlg) {
    g_pHideDlg->UpdateTrayIcon(IDI_AP_LOST);
  }
}

// The button names what a click will do, so it reads "off" while the radio is on; the picture
// shows the present state.
void CConfigPage::ShowRadioState() {
  SetDlgItemText(IDC_RADIO, g_bRadioOn ? g_UiStr.IDS_OFFRADIO : g_UiStr.IDS_ONRADIO);
  m_RadioPicture.SetBitmap(g_bRadioOn ? m_hRadioOn : m_hRadioOff);
}

void CConfigPage::OnDestroy() {
  KillTimer(kPageTimer);
  // The control lets go of its bitmap before the handles are deleted, so it cannot draw one that
  // no longer exists.
  m_RadioPicture.SetBitmap(nullptr);
  for (HBITMAP* bitmap : {&m_hRadioOn, &m_hRadioOff}) {
    if (*bitmap) DeleteObject(*bitmap);
    *bitmap = nullptr;
  }
  CPropertyPage::OnDestroy();
}

void CConfigPage::OnTimer(UINT_PTR id) {
  if (id != kPageTimer) {
    CPropertyPage::OnTimer(id);
    return;
  }
  // Stopped during the work and started again at the end, so the next tick comes a full second
  // after this one is done.
  KillTimer(kPageTimer);
  const int code = BandCode();
  if (code == 5 || code == 6 || code == 8 || code == 9) {
    // The ini switch is read anew on each tick, so a change to it shows without reopening the
    // page.
    ApplyIniVisibility(IniIsOne("Advance", "HT Setting") ? 1 : 0);
    GetDlgItem(IDC_ALLOW_BW40)->ShowWindow(SW_SHOW);
  } else {
    GetDlgItem(IDC_ALLOW_BW40)->ShowWindow(SW_HIDE);
  }
  m_Timer = SetTimer(kPageTimer, kPageTimerMs, nullptr);
}

}  // namespace belvane
