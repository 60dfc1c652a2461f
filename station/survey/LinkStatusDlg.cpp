/*
 * Turns driver answers and Native WiFi queries into the texts, bars and histograms of the link
 * page. OnShowWindow resets the page and starts the poll timer, and hiding or destroying the page
 * stops it. Each OnTimer tick either fills the fields for a live connection or passes to
 * NotConnected, and both finish with UpdateData(FALSE), which moves the members to the controls.
 * Byte counts, link quality and first chain strength are kept from tick to tick, because
 * throughput is a difference and the two bars are smoothed.
 */
#include "station/survey/LinkStatusDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "station/device/WlanInterface.h"
#include "station/resources/SurveyDialogs.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShellGlobals.h"
#include "station/survey/LanguageFont.h"
#include "station/survey/PageSiteSurveyDlg.h"
#include "station/survey/SignalColors.h"

namespace corvina {

namespace {

// Bar order shared by m_Bars, the caption arrays and SetBar: 0 is quality, 1 to 3 are the receive
// chains, 4 is noise. A change here must be made in those places too.
constexpr int kBarIds[5] = {CLinkStatusDlg::IDC_QUALITY, CLinkStatusDlg::IDC_STRENGTH0, CLinkStatusDlg::IDC_STRENGTH1,
                            CLinkStatusDlg::IDC_STRENGTH2, CLinkStatusDlg::IDC_NOISE};
// Marks a chain whose RSSI query failed. OnTimer compares with exactly this value to draw an empty
// bar.
constexpr int kNoChainRssi = -200;
// Preset for an SNR before its query. A value still equal to it afterwards is shown as n/a.
constexpr DWORD kNoSnr = 44;

// The link status codes' texts (string resources 297 to 307).
const char* const kLinkStatusTexts[11] = {
    "Link is Up",
    "Link is Down",
    "Hardware radio off",
    "Software radio off",
    "Open authentication fail",
    "Shared authentication fail",
    "Association failed",
    "Deauthencation because MIC failure",
    "Deauthencation on 4-way handshake timeout",
    "Deauthencation on group key handshake timeout",
    "EAP succeed",
};

// Callers set the value to a default before the call and test the result where a failed query must
// look different from that default.
bool QueryU32(DWORD oid, DWORD* value) {
  DWORD returned = 0;
  return QueryOid(oid, value, sizeof(*value), &returned) != 0;
}

bool IsChipKind(std::initializer_list<int> kinds) {
  return std::find(kinds.begin(), kinds.end(), g_ChipKind) != kinds.end();
}
// Chip kinds 2, 3 and those above 10 are neither first nor later: OnTimer then asks for no counter
// bytes and leaves the receive rate at its 1.0 default.
bool IsLaterChip() { return g_ChipKind >= 6 && g_ChipKind <= 10; }
bool IsFirstChip() { return IsChipKind({0, 1, 4, 5}); }

// A language text with its first "%d" replaced by the number. The text comes
// from a file the user may edit, so it is never used as a format.
CString WithNumber(const CString& text, int number) {
  // With the number -65, "Signal %d dBm" becomes "Signal -65 dBm"; at + 2 steps over the two
  // characters of the placeholder. A text without "%d" comes back unchanged.
  const std::string t = static_cast<LPCSTR>(text);
  const size_t at = t.find("%d");
  if (at == std::string::npos) return text;
  return CString((t.substr(0, at) + std::to_string(number) + t.substr(at + 2)).c_str());
}

// The cast to DWORD lets the vendor values, which have the top bit set and are negative as int,
// match their case labels. An unlisted value reads as "Open".
CString AuthText(int algorithm) {
  switch (static_cast<DWORD>(algorithm)) {
    case 1: return "Open";
    case 2: return "Shared";
    case 3: return "WPA";
    case 4: return "WPA-PSK";
    case 5: return "WPA-NONE";
    case 6: return "WPA2";
    case 7: return "WPA2-PSK";
    case 0x80000001: return "CCKM";
    case 0x80000102: return "WAPI-PSK";
    case 0x80000103: return "WAPI-CA";
    default: return "Open";
  }
}

CString CipherText(int algorithm) {
  switch (static_cast<DWORD>(algorithm)) {
    case 0: return "NONE";
    case 2: return "TKIP";
    case 4: return "AES";
    case 0x101: return "WEP";
    case 0x80000001: return "AES";
    case 0x80000002: return "TKIP";
    case 0x80000003: return "SMS4";
    default: return "NONE";
  }
}

// Read as a signed number, so an answer of 0xFFFFFFFF is -1 and shows as "100%". Values 0 to 6
// show as "Lowest", 50 as "50%", and a failed query gives an empty text.
CString TxPowerText() {
  DWORD power = 0;
  if (!QueryU32(OID_KX_TX_POWER, &power)) return "";
  const int value = static_cast<int>(power);
  if (value >= 0 && value <= 6) return "Lowest";
  if (value == 100 || value == -1) return "100%";
  CString text;
  text.Format("%d%%", value);
  return text;
}

// The connected row of the site survey marks an 802.11n network.
bool ConnectedRowIsHt() {
  CCorvinaDlg* main = g_pHideDlg && g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr;
  if (!main || !main->m_pSiteSurveyPage) return false;
  for (const SurveyRow& row : main->m_pSiteSurveyPage->Rows())
    if (row.Connected) return row.Ht != 0;
  return false;
}

}  // namespace

// Bits 14 and 15 choose how the low seven bits are read: mode 0 as a CCK rate code, mode 1 as an
// OFDM index, modes 2 and 3 as an MCS looked up in the HT table. For example 0x4007 is mode 1 with
// index 7, which gives 54, and 0x8087 is mode 2, MCS 7, 40 MHz, long guard interval.
double DecodeRateWord(DWORD word, const CHTTable& table) {
  const int mcs = static_cast<int>(word & 0x7F);
  switch ((word >> 14) & 3) {
    case 0: {
      switch (mcs) {
        // Codes 8 to 11 give the same four rates as 0 to 3.
        case 0: case 8: return 1.0;
        case 1: case 9: return 2.0;
        case 2: case 10: return 5.5;
        case 3: case 11: return 11.0;
        default: return 0;
      }
    }
    case 1: {
      static const double kOfdm[8] = {6, 9, 12, 18, 24, 36, 48, 54};
      // The index field can hold up to 127 but the table has eight rates, so the bound keeps the
      // read inside it.
      return mcs < 8 ? kOfdm[mcs] : 0;
    }
    default: {
      double rate = 0;
      if (!table.GetDataRate((word >> 7) & 1, (word >> 8) & 1, mcs, &rate)) return 0;
      return rate;
    }
  }
}

// A rate of 0.25 gives "250.000 Kbps" and 1 gives "1.000 Mbps".
CString ThroughputText(double mbps) {
  CString text;
  if (mbps >= 1)
    text.Format("%.3f Mbps", mbps);
  else
    text.Format("%.3f Kbps", mbps * 1000);
  return text;
}

BEGIN_MESSAGE_MAP(CLinkStatusDlg, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLinkStatusDlg::CLinkStatusDlg(CWnd* parent) : CStationPage(IDD, parent) { RegisterSurveyDialogs(); }

void CLinkStatusDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  for (int i = 0; i < 5; ++i) DDX_Control(dx, kBarIds[i], m_Bars[i]);
  // Each histogram is bound twice: here as a control, and further down by its window text, which
  // carries the "Max" caption.
  DDX_Control(dx, IDC_TX_HISTOGRAM, m_TxHistogram);
  DDX_Control(dx, IDC_RX_HISTOGRAM, m_RxHistogram);
  DDX_Control(dx, 1052, m_Separators[0]);
  DDX_Control(dx, 1053, m_Separators[1]);
  DDX_Control(dx, IDC_HT_SEPARATOR, m_Separators[2]);
  DDX_Text(dx, IDC_STATUS, m_Status);
  DDX_Text(dx, IDC_PEER_NAME, m_PeerName);
  DDX_Text(dx, IDC_EXTRA, m_Extra);
  DDX_Text(dx, IDC_CHANNEL, m_Channel);
  DDX_Text(dx, IDC_AUTH, m_Auth);
  DDX_Text(dx, IDC_ENCRY, m_Encry);
  DDX_Text(dx, IDC_NETWORK_TYPE, m_NetworkType);
  DDX_Text(dx, IDC_IP, m_Ip);
  DDX_Text(dx, IDC_MASK, m_Mask);
  DDX_Text(dx, IDC_GATEWAY, m_Gateway);
  DDX_Text(dx, IDC_TX_RATE, m_TxRate);
  DDX_Text(dx, IDC_TX_THROUGHPUT, m_TxThroughput);
  DDX_Text(dx, IDC_RX_RATE, m_RxRate);
  DDX_Text(dx, IDC_RX_THROUGHPUT, m_RxThroughput);
  DDX_Text(dx, IDC_TX_HISTOGRAM, m_TxMaxText);
  DDX_Text(dx, IDC_RX_HISTOGRAM, m_RxMaxText);
}

BOOL CLinkStatusDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreateLanguageFont(m_Font, 16);
  const CLangStrings& t = g_LangStrings;
  const struct {
    int id;
    const CString* text;
  } labels[] = {{1026, &t.IDS_LINK_STATUS},     {1028, &t.IDS_LINK_EXTRA_INFO}, {1030, &t.IDS_LINK_CHANNEL},
                {1032, &t.IDS_LINK_AUTHEN},     {1034, &t.IDS_LINK_ENCRY},      {1036, &t.IDS_NETWORK_TYPE},
                {1038, &t.IDS_LINK_IP_ADDR},    {1040, &t.IDS_LINK_SUB_MASK},   {1042, &t.IDS_LINK_DEF_GATEWAY},
                {1052, &t.IDS_LINK_TRANSMIT},   {1053, &t.IDS_LINK_RECEIVE},    {1054, &t.IDS_LINK_TXRATE},
                {1055, &t.IDS_LINK_TXRATE},     {1056, &t.IDS_LINK_THROUGHT},   {1057, &t.IDS_LINK_THROUGHT}};
  for (const auto& l : labels) ShowControlText(this, l.id, *l.text);
  const CString* captions[5] = {&t.IDS_LINK_QUALITY, &t.IDS_LINK_STRENGTH, &t.IDS_LINK_STRENGTH2,
                                &t.IDS_LINK_STRENGTH3, &t.IDS_NOISELEVEL};
  for (int i = 0; i < 5; ++i) {
    SetBarColor(m_Bars[i], 0xFF00);
    m_Bars[i].SetRange(0, 100);
    m_Bars[i].SetText(*captions[i]);
    m_Bars[i].SetPos(0);
  }
  // Walks the child windows instead of a list of IDs, so controls without an enumerator get the
  // font as well.
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) c->SetFont(&m_Font, FALSE);

  DWORD returned = 0;
  // Read once for the life of the page. ReadIpAddresses uses this MAC address to find the adapter
  // among those of the system.
  QueryOid(OID_802_3_CURRENT_ADDRESS, m_Mac, sizeof m_Mac, &returned);
  for (CHistogramStatic* h : {&m_TxHistogram, &m_RxHistogram}) {
    h->SetCapacity(kThroughputHistory);
    h->SetRange(0, 100);
    h->ClearValues();
  }
  m_TxMaxText = "Max " + ThroughputText(0);
  m_RxMaxText = m_TxMaxText;
  // The histories are process globals and can hold samples from an earlier instance of the page,
  // so they are cleared here to match the emptied histograms.
  std::fill(std::begin(g_TxHistory), std::end(g_TxHistory), 0.0);
  std::fill(std::begin(g_RxHistory), std::end(g_RxHistory), 0.0);
  UpdateData(FALSE);
  return TRUE;
}

void CLinkStatusDlg::OnDestroy() {
  KillTimer(kPollTimer);
  CResizeDlg::OnDestroy();
}

// Showing the page prepares everything a tick relies on before the timer starts; hiding it stops
// the polling, so the driver is not queried for a page nobody sees.
void CLinkStatusDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show) {
    KillTimer(kPollTimer);
    return;
  }
  // DecodeRateWord looks HT rates up in this table during a tick, so it is built before SetTimer.
  m_HtTable.BuildTables();
  for (CString* text : {&m_Status, &m_PeerName, &m_Extra, &m_Channel, &m_Auth, &m_Encry, &m_NetworkType, &m_Ip,
                        &m_Mask, &m_Gateway, &m_TxRate, &m_TxThroughput, &m_RxRate, &m_RxThroughput})
    text->Empty();
  m_TxMax = m_RxMax = 0;
  m_TxMaxText = "Max 0.000 Mbps";
  m_RxMaxText = m_TxMaxText;
  m_TxHistogram.ClearValues();
  m_RxHistogram.ClearValues();

  // Receive chains the adapter does not have: their bars go, and the noise
  // bar takes the place of the first missing one.
  DWORD value = 0;
  auto moveNoiseTo = [this](int id) {
    CWnd* place = GetDlgItem(id);
    CWnd* noise = GetDlgItem(IDC_NOISE);
    if (!place || !noise) return;
    RECT r = {};
    place->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates while MoveWindow places a child in its parent's
    // client coordinates, hence the conversion.
    ScreenToClient(&r);
    noise->MoveWindow(&r, TRUE);
    noise->ShowWindow(SW_HIDE);
  };
  // Just the success of these queries counts here, not the value. A missing chain 1 also removes
  // the bar of chain 2, whatever the second query said.
  const bool chain1 = QueryU32(OID_KX_RSSI_1, &value);
  const bool chain2 = QueryU32(OID_KX_RSSI_2, &value);
  if (!chain1) {
    for (int id : {IDC_STRENGTH1, IDC_STRENGTH2})
      if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
    moveNoiseTo(IDC_STRENGTH1);
  } else if (!chain2) {
    if (CWnd* c = GetDlgItem(IDC_STRENGTH2)) c->ShowWindow(SW_HIDE);
    moveNoiseTo(IDC_STRENGTH2);
  }

  const int shown = g_bHtSettingSupported ? SW_SHOW : SW_HIDE;
  for (int id : {int{IDC_HT_SEPARATOR}, 3269, int{IDC_HT_BW}, 3270, int{IDC_HT_GI}, 3272, int{IDC_HT_MCS}, 1275,
                 int{IDC_HT_SNR0}, 1276, int{IDC_HT_SNR1}})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(shown);
  // The STBC pair is hidden even where the other HT fields show, so the STBC text that SetHtValues
  // writes is not seen.
  for (int id : {3271, int{IDC_HT_STBC}})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
  UpdateData(FALSE);
  SetTimer(kPollTimer, kPollMs, nullptr);
}

// Writes straight to the controls. These fields have no members in DoDataExchange, so UpdateData
// neither loads nor overwrites them.
void CLinkStatusDlg::SetHtValues(const char* bw, const char* gi, const char* stbc, const CString& mcs) {
  SetDlgItemText(IDC_HT_BW, bw);
  SetDlgItemText(IDC_HT_GI, gi);
  SetDlgItemText(IDC_HT_STBC, stbc);
  SetDlgItemText(IDC_HT_MCS, mcs);
}

// Leaves m_bHtNa alone; OnTimer sets that flag itself after the call to remember that the texts
// already read n/a.
void CLinkStatusDlg::SetHtNotAvailable() {
  for (int id : {IDC_HT_BW, IDC_HT_GI, IDC_HT_STBC, IDC_HT_MCS, IDC_HT_SNR0, IDC_HT_SNR1}) SetDlgItemText(id, "n/a");
}

void CLinkStatusDlg::SetBar(int index, int percent, COLORREF color, const CString& caption) {
  SetBarColor(m_Bars[index], color);
  m_Bars[index].SetPos(percent);
  m_Bars[index].SetText(caption);
}

// Shifts the history one place left, which brings the oldest sample to the end, where the new one
// replaces it. The maximum is taken over the whole window afterwards, so it drops again once a
// peak has moved out. The histogram gets the sample as a percentage of that maximum: 5 against a
// maximum of 20 adds 25, and a new peak adds 100. A maximum of 0 adds 0 and avoids the division.
void CLinkStatusDlg::ShowThroughput(double mbps, double* history, double* maximum, CString* maxText,
                                    CHistogramStatic& histogram) {
  std::rotate(history, history + 1, history + kThroughputHistory);
  history[kThroughputHistory - 1] = mbps;
  *maximum = *std::max_element(history, history + kThroughputHistory);
  *maxText = "Max " + ThroughputText(*maximum);
  histogram.AddValue(*maximum > 0 ? static_cast<int>(mbps * 100 / *maximum) : 0);
}

// Empties the three texts first, so a failed call or an unknown adapter leaves them blank instead
// of showing old addresses.
void CLinkStatusDlg::ReadIpAddresses() {
  m_Ip.Empty();
  m_Mask.Empty();
  m_Gateway.Empty();
  ULONG size = 0;
  // The first call passes no buffer and just learns the size, for which ERROR_BUFFER_OVERFLOW is
  // the normal answer. The second call can still fail if the adapter list has grown in between.
  const DWORD first = GetAdaptersInfo(nullptr, &size);
  if (first != ERROR_SUCCESS && first != ERROR_BUFFER_OVERFLOW) return;
  if (size == 0) {
    std::printf("\n No Interfaces Present.\n");
    return;
  }
  std::vector<BYTE> buffer(size);
  auto* list = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  if (GetAdaptersInfo(list, &size) != ERROR_SUCCESS) return;
  for (IP_ADAPTER_INFO* a = list; a; a = a->Next) {
    // The first adapter with the MAC address read in OnInitDialog wins, and the first entry of its
    // address and gateway lists is shown.
    if (a->AddressLength < 6 || std::memcmp(a->Address, m_Mac, 6) != 0) continue;
    m_Ip = a->IpAddressList.IpAddress.String;
    m_Mask = a->IpAddressList.IpMask.String;
    m_Gateway = a->GatewayList.IpAddress.String;
    break;
  }
}

void CLinkStatusDlg::OnTimer(UINT_PTR) {
  // Loads the shown texts into the members, so that a field this tick does not set goes back
  // unchanged at the closing UpdateData(FALSE).
  UpdateData(TRUE);
  bool radioOff = false;
  DWORD linkStatus = 0;
  // The text table has 11 entries, so a code above 10 must not be used as an index. Code 2 also
  // makes the page treat the radio as off, whatever Native WiFi reports.
  if (QueryU32(OID_KX_LINK_STATUS, &linkStatus) && linkStatus <= 10) {
    m_Extra = kLinkStatusTexts[linkStatus];
    radioOff = linkStatus == 2;
  } else {
    m_Extra.Empty();
  }
  DWORD txWord = 0;
  QueryU32(OID_KX_LAST_TX_PHY, &txWord);
  // The same two mode bits that DecodeRateWord reads. Modes 2 and 3 are HT; a word of 0 counts as
  // legacy.
  const DWORD phyMode = (txWord & 0xFFFF) >> 14;
  const bool legacy = phyMode != 2 && phyMode != 3;

  CWlanInterface* wlan = g_pHideDlg ? &g_pHideDlg->m_Wlan : nullptr;
  int connected = 0;
  // Kept apart from the connected flag so that NotConnected can tell a failed query from a plain
  // disconnect.
  const bool queryOk = wlan && wlan->IsConnected(&connected) == ERROR_SUCCESS;
  BYTE bssid[6] = {};
  static const BYTE kZero[6] = {};
  if (queryOk && !radioOff && connected) wlan->GetCurrentBssid(bssid);
  // An all-zero BSSID counts as no connection, even when the interface reports one.
  if (!queryOk || radioOff || !connected || std::memcmp(bssid, kZero, 6) == 0) {
    NotConnected(legacy, queryOk, radioOff);
    return;
  }

  const CLangStrings& t = g_LangStrings;
  NDIS_802_11_SSID ssid = {};
  wlan->GetCurrentSsid(&ssid);
  const char* ssidBytes = reinterpret_cast<const char*>(ssid.Ssid);
  // An SSID is not zero-terminated, so its length is bounded both by SsidLength and by the 32
  // bytes of the field.
  CString ssidText = std::string(ssidBytes, strnlen(ssidBytes, std::min<ULONG>(ssid.SsidLength, 32))).c_str();
  const CString power = TxPowerText();
  BYTE peer[20] = {};
  DWORD returned = 0;
  const bool havePeer = QueryOid(OID_KX_PEER_INFO, peer, sizeof peer, &returned) && std::memcmp(peer, kZero, 4) != 0;
  // On a small screen the SSID gives way to the text after it: "HomeNet" becomes "HomeNe..", or
  // "Hom.." when a peer address is appended as well.
  const int cut = havePeer ? 3 : 6;
  const bool shorten = g_bSmallScreen && ssidText.GetLength() > cut;
  if (shorten) ssidText = ssidText.Left(cut);
  const CString ssidPart = shorten ? ssidText + ".." : ssidText;
  CString status;
  status.Format("%s <--> %02X-%02X-%02X-%02X-%02X-%02X", static_cast<LPCSTR>(ssidPart), bssid[0], bssid[1], bssid[2],
                bssid[3], bssid[4], bssid[5]);
  if (havePeer) {
    CString address;
    address.Format(" [%d.%d.%d.%d]", peer[0], peer[1], peer[2], peer[3]);
    status += address;
    const char* name = reinterpret_cast<const char*>(peer + 4);
    m_PeerName = std::string(name, strnlen(name, 16)).c_str();
  }
  m_Status = status;

  int auth = 0, cipher = 0, bssType = 0;
  wlan->GetAuthAlgorithm(&auth);
  wlan->GetCipherAlgorithm(&cipher);
  m_Auth = AuthText(auth);
  m_Encry = CipherText(cipher);
  if (wlan->GetConnectionBssType(&bssType) == ERROR_SUCCESS) {
    if (bssType == 1 || bssType == 3) m_NetworkType = "Infrastructure";
    if (bssType == 2) m_NetworkType = "IBSS";
  }
  ReadIpAddresses();

  // Also the value the noise estimate below sees when no receive rate can be read.
  double rxRate = 1.0;
  if (g_bHtSettingSupported) {
    // m_bHtNa makes the n/a texts be written once on the change to a legacy rate instead of at
    // each tick. An HT rate clears it, so the next change writes them again.
    if (legacy && !m_bHtNa) {
      SetHtNotAvailable();
      m_bHtNa = 1;
    } else if (!legacy) {
      m_bHtNa = 0;
    }
  }
  DWORD rx = 0;
  if (IsFirstChip()) {
    static const double kRates[12] = {1, 2, 5.5, 11, 6, 9, 12, 18, 24, 36, 48, 54};
    // First chips answer with an index into kRates, so index 11 is 54 Mbit/s; later chips answer
    // with a rate word for DecodeRateWord.
    if (QueryU32(OID_KX_LAST_RX_PHY, &rx) && rx < 12) rxRate = kRates[rx];
  } else if (IsLaterChip()) {
    QueryU32(OID_KX_LAST_RX_PHY, &rx);
    rxRate = DecodeRateWord(rx & 0xFFFF, m_HtTable);
  }
  m_RxRate.Format("%.1f Mbps", rxRate);

  DWORD counters[5] = {};
  // First chips fill four counters and later chips five; the fifth is the central channel. The
  // rest of the array stays 0.
  const DWORD countersLength = IsFirstChip() ? 16 : IsLaterChip() ? 20 : 0;
  const bool countersOk = QueryOid(OID_KX_LINK_COUNTERS, counters, countersLength, &returned) != 0;
  int channel = -1;
  wlan->GetChannel(&channel);
  if (channel == -1) {
    m_Channel.Empty();
  } else {
    DWORD khz = 0;
    for (const ChannelFrequency& c : ChannelFrequencyTable)
      if (c.Channel == channel) khz = c.FrequencyKhz;
    // Channel 6 at 2437000 kHz shows as "6 <--> 2437 MHz". A channel missing from the table shows
    // 0 MHz.
    m_Channel.Format("%u <--> %d MHz", static_cast<unsigned>(channel), static_cast<int>(khz / 1000));
  }

  if (countersOk) {
    if (IsFirstChip()) {
      // First chips count the transmit rate in half Mbit/s, so 22 shows as 11.0.
      m_TxRate.Format("%.1f Mbps", counters[0] * 0.5);
    } else if (IsLaterChip()) {
      const DWORD word = txWord & 0xFFFF;
      m_TxRate.Format("%.1f Mbps", DecodeRateWord(word, m_HtTable));
      if (!m_bHtNa) {
        CString mcs;
        mcs.Format("%d", static_cast<int>(word & 0x7F));
        SetHtValues(word & 0x80 ? "40" : "20", word & 0x100 ? "short" : "long", word & 0x600 ? "used" : "none", mcs);
      }
    }
    if (g_bHtSettingSupported && g_WirelessMode >= 5 && !m_Channel.IsEmpty() && ConnectedRowIsHt()) {
      CString central;
      central.Format(" : %d", static_cast<int>(counters[4]));
      m_Channel += "; " + t.IDS_LINKSTATUS_CENTRAL_CHANNEL + central;
    }
    // The first sample has nothing to be compared with: the difference would be the whole count so
    // far, shown as a huge peak.
    if (!m_bFirstSample) {
      // Turns the bytes of one poll into Mbit/s: bytes * 8 / 2 seconds / 1000000 equals bytes /
      // 250000, so 2500000 bytes give 10. The divisor holds for kPollMs of 2000 and must change
      // with it. The unsigned subtraction survives a counter wrap, as from 0xFFFFFF00 to 0x100,
      // which is 512 bytes; a counter that went back gives a negative difference and counts as 0.
      auto step = [](DWORD now, DWORD before) {
        const double d = static_cast<double>(static_cast<LONG>(now - before));
        return d < 0 ? 0.0 : d / 250 / 1000;
      };
      const double txMbps = step(counters[2], m_PrevTxBytes);
      const double rxMbps = step(counters[3], m_PrevRxBytes);
      m_TxThroughput = ThroughputText(txMbps);
      m_RxThroughput = ThroughputText(rxMbps);
      ShowThroughput(txMbps, g_TxHistory, &m_TxMax, &m_TxMaxText, m_TxHistogram);
      ShowThroughput(rxMbps, g_RxHistory, &m_RxMax, &m_RxMaxText, m_RxHistogram);
    }
    m_PrevTxBytes = counters[2];
    m_PrevRxBytes = counters[3];
    m_bFirstSample = 0;

    int quality = std::min(100, static_cast<int>(counters[1] * 1.2 + 10));
    // Averages with the last tick and rounds up, to calm the bar: 82 now after 61 gives 72. A
    // stored 0 means there is no earlier value, so the new one is taken as it is.
    if (m_Quality) quality = (quality + m_Quality + 1) / 2;
    m_Quality = quality;
    SetBar(0, quality, StrengthBarColor(quality), t.IDS_LINK_QUALITY);
  }

  LONG rssi[3] = {kNoChainRssi, kNoChainRssi, kNoChainRssi};
  const DWORD rssiOids[3] = {OID_KX_RSSI_0, OID_KX_RSSI_1, OID_KX_RSSI_2};
  for (int i = 0; i < 3; ++i) {
    DWORD v = 0;
    if (QueryU32(rssiOids[i], &v)) rssi[i] = static_cast<LONG>(v);
  }
  const CString* empty[3] = {&t.IDS_STRENGTH1, &t.IDS_STRENGTH2, &t.IDS_STRENGTH3};
  const CString* named[3] = {&t.IDS_LINK_STRENGTH, &t.IDS_LINK_STRENGTH2, &t.IDS_LINK_STRENGTH3};
  const CString* dbm[3] = {&t.IDS_LINK_STRENGTH_DBM, &t.IDS_LINK_STRENGTH2_DBM, &t.IDS_LINK_STRENGTH3_DBM};
  for (int i = 0; i < 3; ++i) {
    if (rssi[i] == kNoChainRssi) {
      SetBar(1 + i, 0, 0xFF00, *empty[i]);
      continue;
    }
    int percent = RssiToPercent(rssi[i]);
    // Just the first chain is smoothed; the other two show the current reading.
    if (i == 0) {
      if (m_Strength0) percent = (percent + m_Strength0 + 1) / 2;
      m_Strength0 = percent;
    }
    percent = std::min(percent, 100);
    SetBar(1 + i, percent, StrengthBarColor(percent), g_bShowDbm ? WithNumber(*dbm[i], rssi[i]) : *named[i]);
  }

  DWORD snr[2] = {kNoSnr, kNoSnr};
  const bool snrOk[2] = {QueryU32(OID_KX_SNR_0, &snr[0]), QueryU32(OID_KX_SNR_1, &snr[1])};
  for (int i = 0; i < 2; ++i) {
    const int id = i == 0 ? IDC_HT_SNR0 : IDC_HT_SNR1;
    if (!snrOk[i] || snr[i] == kNoSnr) {
      SetDlgItemText(id, "n/a");
    } else if (!legacy) {
      // With a legacy rate a valid SNR is not written, so the n/a set for the legacy mode stays in
      // place.
      CString text;
      text.Format("%d", static_cast<int>(snr[i]));
      SetDlgItemText(id, text);
    }
  }

  int noise = 0;
  if (IsLaterChip()) {
    // The strongest chain stands for the signal. From -70 dBm up the noise is taken as a fixed
    // -92. Below that, with a transmit mode other than 0, it is the signal less the smaller SNR:
    // -75 with SNRs of 20 and 25 gives -95.
    const LONG best = *std::max_element(rssi, rssi + 3);
    if (best >= -70) {
      noise = -92;
    } else if (phyMode != 0) {
      noise = static_cast<int>(best) - static_cast<int>(std::min(snr[0], snr[1]));
    } else if (rxRate == 11) {
      // In mode 0 an offset that depends on the receive rate replaces the SNR. The exact
      // comparisons with doubles hold because rxRate is one of these same constants, copied and
      // not computed.
      noise = best - 6;
    } else if (rxRate == 5.5) {
      noise = best - 4;
    } else if (rxRate == 2) {
      noise = best - 2;
    } else if (rxRate == 1) {
      noise = best;
    }
  } else {
    DWORD raw = 0;
    QueryU32(OID_KX_NOISE, &raw);
    noise = static_cast<int>(raw) - 143;
  }
  // Maps -100 dBm to 0 and -70 dBm to 100, so -92 gives 26. The color is chosen before the value
  // is limited to the bar's range; above 100 it is replaced by red, since a COLORREF keeps red in
  // the low byte.
  int noisePercent = (noise + 100) * 10 / 3;
  COLORREF noiseColor = NoiseBarColor(noisePercent);
  if (noisePercent > 100) {
    noisePercent = 100;
    noiseColor = 0x0000FF;
  }
  if (noisePercent < 0) noisePercent = 0;
  SetBar(4, noisePercent, noiseColor, g_bShowDbm ? WithNumber(t.IDS_NOISELEVEL_DBM, noise) : t.IDS_NOISELEVEL);

  // m_Extra was set or emptied earlier in this tick, so these additions do not pile up from one
  // tick to the next.
  if (g_bWepKeyError) m_Extra += " -- " + t.IDS_WEPERROR + " ";
  m_Extra += " [TxPower:" + power + "]";
  UpdateData(FALSE);
}

// Shows why there is no connection, the most specific reason first, and blanks the connection
// fields. m_Extra is not among them, so the driver's own status, such as "Association failed",
// stays readable beside the general text.
void CLinkStatusDlg::NotConnected(bool legacy, bool queryOk, bool radioOff) {
  const CLangStrings& t = g_LangStrings;
  CWlanInterface* wlan = g_pHideDlg ? &g_pHideDlg->m_Wlan : nullptr;
  if (radioOff) {
    m_Status = t.IDS_RADIOOFF;
  } else if (!queryOk) {
    m_Status = wlan && wlan->IsAutoConfigAvailable() == 0 ? CString("AutoConfig service is disable") : t.IDS_DRIVER_NOTOK;
  } else if (!g_bRadioOn) {
    m_Status = t.IDS_RADIOOFF;
  } else if (IsInConnectQuietWindow()) {
    // wlan cannot be null here: a missing interface makes queryOk false, and that case was handled
    // above.
    m_Status.Format("%s <--> %d %%", static_cast<LPCSTR>(t.IDS_PROCESSING_WAPI_CONN), wlan->GetConnectProgress());
  } else {
    m_Status = t.IDS_DISCONNECTED;
  }
  const CString* captions[5] = {&t.IDS_LINK_QUALITY, &t.IDS_LINK_STRENGTH, &t.IDS_LINK_STRENGTH2,
                                &t.IDS_LINK_STRENGTH3, &t.IDS_NOISELEVEL};
  const CString* dbmCaptions[5] = {&t.IDS_LINK_QUALITY, &t.IDS_LINK_STRENGTH_EMPTY_DBM,
                                   &t.IDS_LINK_STRENGTH2_EMPTY_DBM, &t.IDS_LINK_STRENGTH3_EMPTY_DBM,
                                   &t.IDS_NOISELEVEL_EMPTY_DBM};
  for (int i = 0; i < 5; ++i) SetBar(i, 0, 0xFF00, g_bShowDbm ? *dbmCaptions[i] : *captions[i]);
  for (CString* text : {&m_PeerName, &m_Channel, &m_Auth, &m_Encry, &m_NetworkType, &m_Ip, &m_Mask, &m_Gateway,
                        &m_TxRate, &m_TxThroughput, &m_RxRate, &m_RxThroughput})
    text->Empty();
  // Skipped just when the rate is legacy and m_bHtNa says that the fields already read n/a.
  if (g_bHtSettingSupported && (static_cast<int>(legacy) != m_bHtNa || !legacy)) SetHtNotAvailable();
  // A zero sample keeps the histories moving, so a gap in the connection shows as a gap in the
  // graph.
  ShowThroughput(0, g_TxHistory, &m_TxMax, &m_TxMaxText, m_TxHistogram);
  ShowThroughput(0, g_RxHistory, &m_RxMax, &m_RxMaxText, m_RxHistogram);
  UpdateData(FALSE);
}

}  // namespace corvina
