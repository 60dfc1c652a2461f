/*
 * Polls the driver for the state of the wireless link and turns the raw answers into texts and
 * bars. OnInitDialog builds the rate tables and records where the movable rows stand; OnSetActive
 * then takes the starting byte counters, settles which signal rows show and starts the timer. Each
 * tick of OnTimer reads the dialog into the members, queries the driver, refills the members and
 * writes them back, ending early when the driver does not answer or there is no link. The traffic
 * counters and the last quality value carry over from one tick to the next, while the 802.11n
 * labels are written straight to their controls.
 */
#include "softap/LinkStatusPage.h"

#include <algorithm>
#include <cstring>

#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"
#include "softap/HideDlg.h"
#include "softap/UiStr.h"
#include "softap/resources/BelvaneResources.h"

namespace belvane {

namespace {

constexpr UINT_PTR kLinkTimer = 1;
// The throughput divisor of 250 in OnTimer assumes this period; change the two together.
constexpr UINT kLinkTimerMs = 2000;
// OnTimer puts this into each reading before its query, and a reading that still equals it
// afterwards counts as a missing signal.
constexpr int kNoSignal = -200;
constexpr DWORD kSnrNotAvailable = 44;

// The rows that can hide or move: label, word, value, bar.
const int kSignal2Row[4] = {1312, 1315, 1314, 1289};
const int kSignal3Row[4] = {1313, 1322, 1321, 1290};
const int kNoiseRow[4] = {1303, 1309, 1304, 1305};
// 1316 and the five controls that ShowHtInfo writes; they show only on an adapter with 802.11n.
const int kHtLabels[] = {1316, 1318, 1317, 1320, 1323, 1324};

// Decides how driver answers are read: these chips give 20 bytes of link information instead of
// 16, report rates as transmit-setting words, and have their noise worked out from signal and SNR.
bool LaterChip() { return g_ChipKind >= 6 && g_ChipKind <= 10; }

// The channel of a centre frequency in the soft-AP's table, or -1.
int ChannelOfKhz(DWORD khz) {
  // A plain search from channel 1 upwards; the match must be exact to the kHz, and the lowest
  // matching channel wins.
  for (int channel = 1; channel <= 216; ++channel)
    if (ApChannelToKhz(channel) == khz) return channel;
  return -1;
}

// Both limits are exclusive: 71 is good, 70 is normal, 41 is normal and 40 is weak. Link quality
// and the three signals share this scale.
const CString& SignalWord(int percent) {
  if (percent > 70) return g_UiStr.IDS_LINK_GOOD;
  if (percent > 40) return g_UiStr.IDS_LINK_NORMAL;
  return g_UiStr.IDS_LINK_WEAK;
}

CString Mbps(double value) {
  CString text;
  text.Format("%.1f", value);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLinkStatusPage, CPropertyPage)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(1310, &CLinkStatusPage::OnReconnect)
ON_BN_CLICKED(1311, &CLinkStatusPage::OnReauthenticate)
END_MESSAGE_MAP()

CLinkStatusPage::CLinkStatusPage() : CPropertyPage(IDD_PAGE_LINK_STATUS) {
  // The position in this array is the driver's link status code. OnTimer indexes m_StatusTexts
  // with that code and takes entry 1 for a lost link, so the order must not change.
  const CString* texts[11] = {&g_UiStr.IDS_GENERAL_LINK_UP,   &g_UiStr.IDS_GENERAL_LINK_DOWN,
                              &g_UiStr.IDS_HW_RADIO_OFF,      &g_UiStr.IDS_SW_RADIO_OFF,
                              &g_UiStr.IDS_AUTH_FAIL,         &g_UiStr.IDS_AUTH_FAIL_KEYS,
                              &g_UiStr.IDS_ASSOC_FAIL,        &g_UiStr.IDS_EAP_MIC_FAILURE,
                              &g_UiStr.IDS_EAP_4WAY_TIMEOUT,  &g_UiStr.IDS_EAP_GROUP_KEY_TIMEOUT,
                              &g_UiStr.IDS_EAP_SUCCESS};
  for (DWORD i = 0; i < 11; ++i) m_StatusTexts[i] = {i, *texts[i]};
}

void CLinkStatusPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, 1010, m_QualityBar);
  DDX_Control(dx, 1012, m_SignalBar);
  DDX_Control(dx, 1289, m_Signal2Bar);
  DDX_Control(dx, 1290, m_Signal3Bar);
  DDX_Control(dx, 1305, m_NoiseBar);
  DDX_Check(dx, IDC_DBM, m_DbmFormat);
  DDX_Text(dx, IDC_STATUS, m_Status);
  DDX_Text(dx, IDC_EXTRA, m_ExtraInfo);
  DDX_Text(dx, IDC_CHANNEL, m_Channel);
  DDX_Text(dx, IDC_TX_RATE, m_TxRate);
  DDX_Text(dx, IDC_RX_RATE, m_RxRate);
  DDX_Text(dx, IDC_TX_THROUGHPUT, m_TxThroughput);
  DDX_Text(dx, IDC_RX_THROUGHPUT, m_RxThroughput);
  DDX_Text(dx, 1306, m_QualityWord);
  DDX_Text(dx, 1039, m_QualityPercent);
  DDX_Text(dx, 1307, m_SignalWord[0]);
  DDX_Text(dx, 1040, m_SignalText[0]);
  DDX_Text(dx, 1315, m_SignalWord[1]);
  DDX_Text(dx, 1314, m_SignalText[1]);
  DDX_Text(dx, 1322, m_SignalWord[2]);
  DDX_Text(dx, 1321, m_SignalText[2]);
  DDX_Text(dx, 1309, m_NoiseWord);
  DDX_Text(dx, 1304, m_NoiseText);
  // ShowHtInfo and ResetHtInfo write these two controls directly as well, so each
  // UpdateData(FALSE) replaces their text with the members.
  DDX_Text(dx, IDC_SNR0, m_Snr0);
  DDX_Text(dx, IDC_SNR1, m_Snr1);
}

BOOL CLinkStatusPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // ReadRate looks up 802.11n rates in these tables, so they have to exist before the first tick.
  m_Rates.BuildTables();
  const struct {
    int id;
    const CString& text;
  } labels[] = {{1291, g_UiStr.IDS_LINK_STATUS},    {1292, g_UiStr.IDS_LINK_EXTRA_INFO}, {1308, g_UiStr.IDS_LINK_CHANNEL},
                {1294, g_UiStr.IDS_LINK_TXRATE},    {1300, g_UiStr.IDS_LINK_TX2},        {1301, g_UiStr.IDS_LINK_RX2},
                {1295, g_UiStr.IDS_LINK_THROUGHT},  {1299, g_UiStr.IDS_LINK_TX},         {1298, g_UiStr.IDS_LINK_RX},
                {1296, g_UiStr.IDS_LINK_QUALITY},   {1297, g_UiStr.IDS_LINK_STRENGTH},   {1312, g_UiStr.IDS_LINK_STRENGTH2},
                {1313, g_UiStr.IDS_LINK_STRENGTH3}, {1303, g_UiStr.IDS_NOISELEVEL},      {IDC_DBM, g_UiStr.IDS_LINK_DBM}};
  for (const auto& label : labels) SetDlgItemText(label.id, label.text);
  for (CProgressCtrl* bar : {&m_QualityBar, &m_SignalBar, &m_Signal2Bar, &m_Signal3Bar, &m_NoiseBar})
    bar->SetRange(0, 100);
  UpdateData(FALSE);
  for (int id : kHtLabels) GetDlgItem(id)->ShowWindow(g_bHtSupported ? SW_SHOW : SW_HIDE);
  GetDlgItem(1319)->ShowWindow(SW_HIDE);
  // Where the rows stand in the template: the noise row moves up into a
  // signal row's place while that signal is missing, and back.
  for (int i = 0; i < 4; ++i) {
    // The pairs hold pointers to the arrays, not copies, so writing through `rects` fills the
    // member arrays.
    for (auto [ids, rects] : {std::pair{kNoiseRow, m_NoiseRow}, std::pair{kSignal2Row, m_Signal2Row},
                              std::pair{kSignal3Row, m_Signal3Row}}) {
      CWnd* control = GetDlgItem(ids[i]);
      control->GetWindowRect(&rects[i]);
      // MoveWindow places a child in its parent's client coordinates, so the rectangles are kept
      // in those and not in screen coordinates.
      ScreenToClient(&rects[i]);
    }
  }
  return TRUE;
}

BOOL CLinkStatusPage::OnSetActive() {
  BYTE info[20] = {};
  DWORD returned = 0;
  // Takes the counters at offsets 8 and 12, which OnTimer reads as field[2] and field[3], as the
  // starting point. Without this the first tick would count all traffic since the last stored
  // values as if it had passed in 2 s.
  if (QueryApOid(OID_KX_AP_LINK_INFO, info, LaterChip() ? 20 : 16, &returned)) {
    std::memcpy(&m_PrevTx, info + 8, 4);
    std::memcpy(&m_PrevRx, info + 12, 4);
  }
  LONG rssi = 0;
  // Only whether the driver answers matters here; the value itself is dropped. The answer holds
  // until the page is activated again.
  m_Rssi1Available = QueryApOid(OID_KX_AP_RSSI_1, &rssi, sizeof rssi, &returned) != FALSE;
  m_Rssi2Available = QueryApOid(OID_KX_AP_RSSI_2, &rssi, sizeof rssi, &returned) != FALSE;
  ShowSignalRows();
  SetTimer(kLinkTimer, kLinkTimerMs, nullptr);
  return CPropertyPage::OnSetActive();
}

void CLinkStatusPage::ShowSignalRows() {
  const bool second = m_Rssi1Available;
  // The third row depends on the second as well, so the rows fill from the top without a gap.
  const bool third = m_Rssi1Available && m_Rssi2Available;
  for (int i = 0; i < 4; ++i) {
    GetDlgItem(kSignal2Row[i])->ShowWindow(second ? SW_SHOW : SW_HIDE);
    GetDlgItem(kSignal3Row[i])->ShowWindow(third ? SW_SHOW : SW_HIDE);
    // The noise row takes the first free place: the second signal's row with one signal, the
    // third's with two, and its own template place with three.
    const RECT& to = !second ? m_Signal2Row[i] : !third ? m_Signal3Row[i] : m_NoiseRow[i];
    GetDlgItem(kNoiseRow[i])->MoveWindow(to.left, to.top, to.right - to.left, to.bottom - to.top);
  }
}

BOOL CLinkStatusPage::OnKillActive() {
  KillTimer(kLinkTimer);
  return CPropertyPage::OnKillActive();
}

void CLinkStatusPage::OnDestroy() {
  // Covers a page that is destroyed while still active; stopping a timer that OnKillActive has
  // already stopped does no harm.
  KillTimer(kLinkTimer);
  CPropertyPage::OnDestroy();
}

// Splits the low 16 bits of the answer: bits 0-6 are the rate index, bit 7 the bandwidth, bit 8
// the guard interval and bits 14-15 the modulation, which picks the table. For example 0x4007 has
// modulation 1 and index 7, which gives 54 Mbit/s; 0x8187 has modulation 2, index 7, 40 MHz and a
// short guard interval.
void CLinkStatusPage::ReadRate(DWORD oid, double* rate) {
  DWORD value = 0;
  DWORD returned = 0;
  QueryApOid(oid, &value, sizeof value, &returned);
  const DWORD word = value & 0xFFFF;
  const DWORD index = word & 0x7F;
  *rate = 0;
  switch ((word >> 14) & 3) {
    case 0: {
      // Indexes 8 to 11 repeat the rates of 0 to 3; the zeros between them show as a rate of 0.
      static const double kCck[12] = {1, 2, 5.5, 11, 0, 0, 0, 0, 1, 2, 5.5, 11};
      if (index < 12) *rate = kCck[index];
      break;
    }
    case 1: {
      static const double kOfdm[8] = {6, 9, 12, 18, 24, 36, 48, 54};
      if (index < 8) *rate = kOfdm[index];
      break;
    }
    default: {
      // Modulations 2 and 3 both come here. A combination that GetDataRate refuses leaves the rate
      // at 0.
      double mbps = 0;
      if (m_Rates.GetDataRate((word >> 7) & 1, (word >> 8) & 1, static_cast<int>(index), &mbps)) *rate = mbps;
      break;
    }
  }
  // The labels describe the transmit direction, so a receive word must not overwrite them.
  if (oid == OID_KX_AP_TX_RATE) ShowHtInfo(FALSE, word);
}

// With `blank`, `word` is ignored and only the captions remain. Otherwise the SNR labels are left
// alone, because they come from m_Snr0 and m_Snr1 through UpdateData.
void CLinkStatusPage::ShowHtInfo(BOOL blank, DWORD word) {
  if (!g_bHtSupported) return;
  if (blank) {
    SetDlgItemText(IDC_BW, "BW: ");
    SetDlgItemText(IDC_GI, "GI: ");
    SetDlgItemText(IDC_MCS, "MCS: ");
    SetDlgItemText(IDC_SNR0, "SNR0: ");
    SetDlgItemText(IDC_SNR1, "SNR1: ");
    return;
  }
  SetDlgItemText(IDC_BW, (word >> 7) & 1 ? "BW: 40" : "BW: 20");
  SetDlgItemText(IDC_GI, (word >> 8) & 1 ? "GI: short" : "GI: long");
  CString mcs;
  mcs.Format("MCS: %d", static_cast<int>(word & 0x7F));
  SetDlgItemText(IDC_MCS, mcs);
}

// Queries the transmit word afresh and leaves the labels as they are for modulations 2 and 3. For
// the others, such as 0x4007 with modulation 1, bandwidth, guard interval and MCS have no meaning
// and all five labels become n/a.
void CLinkStatusPage::ResetHtInfo() {
  DWORD value = 0;
  DWORD returned = 0;
  QueryApOid(OID_KX_AP_TX_RATE, &value, sizeof value, &returned);
  const DWORD phy = (value >> 14) & 3;
  if (phy == 2 || phy == 3) return;
  SetDlgItemText(IDC_BW, "BW: n/a");
  SetDlgItemText(IDC_GI, "GI: n/a");
  SetDlgItemText(IDC_MCS, "MCS: n/a");
  SetDlgItemText(IDC_SNR0, "SNR0: n/a");
  SetDlgItemText(IDC_SNR1, "SNR1: n/a");
}

// Clears members and bars only; the texts reach the screen with the caller's UpdateData(FALSE).
// Status line, extra information, quality word and noise row are left to the caller.
void CLinkStatusPage::ClearValues() {
  m_Channel.Empty();
  m_TxRate.Empty();
  m_RxRate.Empty();
  m_TxThroughput.Empty();
  m_RxThroughput.Empty();
  m_QualityPercent.Empty();
  for (int i = 0; i < 3; ++i) {
    m_SignalWord[i].Empty();
    m_SignalText[i].Empty();
  }
  for (CProgressCtrl* bar : {&m_QualityBar, &m_SignalBar, &m_Signal2Bar, &m_Signal3Bar}) bar->SetPos(0);
}

void CLinkStatusPage::OnTimer(UINT_PTR id) {
  if (id != kLinkTimer) {
    CPropertyPage::OnTimer(id);
    return;
  }
  // Must come first: it fetches the state of the dBm check box. Otherwise the UpdateData(FALSE) at
  // the end of the tick would write the old m_DbmFormat back and undo the user's click.
  UpdateData(TRUE);
  DWORD returned = 0;

  // 2. The driver.
  DWORD media = 1;
  // A media state of 0 means connected, so the starting value of 1 stands for no link.
  if (!QueryApOid(OID_GEN_MEDIA_CONNECT_STATUS, &media, sizeof media, &returned)) {
    m_Status = g_UiStr.IDS_DRIVER_NOTOK;
    ClearValues();
    UpdateData(FALSE);
    return;
  }

  // 3. Disconnected.
  BYTE bssid[6] = {};
  QueryApOid(OID_802_11_BSSID, bssid, sizeof bssid, &returned);
  static const BYTE kNone[6] = {};
  // An all-zero BSSID counts as no link even when the media state says connected.
  if (media != 0 || std::memcmp(bssid, kNone, 6) == 0) {
    DWORD config[8] = {};
    QueryApOid(OID_KX_AP_CONFIGURATION, config, sizeof config, &returned);
    // The sixth DWORD of the configuration tells a radio that is off (0) from one that is on but
    // has no link.
    m_Status = config[5] == 0 ? g_UiStr.IDS_RADIOOFF : g_UiStr.IDS_DISCONNECTED;
    ClearValues();
    m_QualityWord.Empty();
    m_NoiseWord.Empty();
    m_NoiseText.Empty();
    m_NoiseBar.SetPos(0);
    m_ExtraInfo = m_StatusTexts[1].text;
    ShowHtInfo(TRUE, 0);
    // Same captions as ShowHtInfo has just written, so that the UpdateData below does not bring
    // back old SNR values.
    m_Snr0 = "SNR0:";
    m_Snr1 = "SNR1:";
    UpdateData(FALSE);
    // The first tick after a new link therefore measures its throughput from zero.
    m_PrevTx = m_PrevRx = 0;
    return;
  }

  // 4. SSID and BSSID.
  BYTE ssidRecord[36] = {};
  QueryApOid(OID_802_11_SSID, ssidRecord, sizeof ssidRecord, &returned);
  QueryApOid(OID_802_11_BSSID, bssid, sizeof bssid, &returned);
  DWORD ssidLength = 0;
  std::memcpy(&ssidLength, ssidRecord, 4);
  // The record is a 4-byte length and up to 32 bytes of name without a guaranteed terminator. The
  // cap keeps a larger reported length from reading past the 36-byte buffer.
  const CString ssid(reinterpret_cast<const char*>(ssidRecord + 4), static_cast<int>(std::min<DWORD>(ssidLength, 32)));

  // 5. Channel, rebuilt on every tick.
  BYTE configuration[32] = {};
  QueryApOid(OID_802_11_CONFIGURATION, configuration, sizeof configuration, &returned);
  DWORD khz = 0;
  // The DWORD at offset 12 is the centre frequency in kHz.
  std::memcpy(&khz, configuration + 12, 4);
  const int channel = ChannelOfKhz(khz);
  const int mhz = static_cast<int>(khz / 1000);
  // These three are shown with a J and their number less 200, so 208 appears as J8 and 216 as J16.
  if (channel == 208 || channel == 212 || channel == 216)
    m_Channel.Format("J%d <--> %d MHz", channel - 200, mhz);
  else if (channel > 0)
    m_Channel.Format("%u <--> %d MHz", static_cast<unsigned>(channel), mhz);
  else
    m_Channel.Format("%d MHz", mhz);  // a frequency outside the channel table

  // 6. Transmit power.
  LONG power = 0;
  // -1 and 100 both show as 100%, 0 to 6 show as Lowest, and any other value is printed as it is,
  // so 7 becomes 7%.
  QueryApOid(OID_KX_AP_TX_POWER, &power, sizeof power, &returned);
  CString powerText;
  if (power == -1 || power == 100)
    powerText = "100%";
  else if (power >= 0 && power <= 6)
    powerText = "Lowest";
  else
    powerText.Format("%d%%", static_cast<int>(power));

  // 7. Status line.
  BYTE ip[4] = {};
  const bool haveIp = QueryApOid(OID_KX_AP_IP_ADDRESS, ip, sizeof ip, &returned) && (ip[0] | ip[1] | ip[2] | ip[3]);
  m_Status.Format("%s <--> %02X-%02X-%02X-%02X-%02X-%02X", static_cast<LPCSTR>(ssid), bssid[0], bssid[1], bssid[2],
                  bssid[3], bssid[4], bssid[5]);
  if (haveIp) m_Status.AppendFormat(" [%d.%d.%d.%d]", ip[0], ip[1], ip[2], ip[3]);

  // 8. Extra information.
  DWORD linkStatus = 0;
  m_ExtraInfo.Empty();
  // The limit of 10 keeps the index inside the 11 status texts; a higher code leaves the text
  // empty.
  if (QueryApOid(OID_KX_AP_LINK_STATUS, &linkStatus, sizeof linkStatus, &returned) && linkStatus <= 10)
    m_ExtraInfo = m_StatusTexts[linkStatus].text;

  // 9. Receive rate.
  double rxRate = 1.0;
  if (LaterChip()) {
    ReadRate(OID_KX_AP_RX_RATE, &rxRate);
  } else {
    // The other chips answer with an index into this table instead of a word: 3 is 11 and 4 is 6
    // Mbit/s. A failed query or an index past the end keeps the 1.0 set above.
    static const double kRates[12] = {1, 2, 5.5, 11, 6, 9, 12, 18, 24, 36, 48, 54};
    DWORD index = 0;
    if (QueryApOid(OID_KX_AP_RX_RATE, &index, sizeof index, &returned) && index < 12) rxRate = kRates[index];
  }
  m_RxRate = Mbps(rxRate);

  // 10. Link information and transmit rate.
  BYTE info[20] = {};
  const bool haveInfo = QueryApOid(OID_KX_AP_LINK_INFO, info, LaterChip() ? 20 : 16, &returned) != FALSE;
  // The fields are, in order, transmit rate in half Mbit/s (108 is 54.0), link quality, transmit
  // counter, receive counter and central channel. With a 16-byte answer the last one stays 0.
  DWORD field[5] = {};
  std::memcpy(field, info, sizeof info);
  double txRate = 0;
  if (LaterChip())
    ReadRate(OID_KX_AP_TX_RATE, &txRate);
  else
    txRate = field[0] * 0.5;
  m_TxRate = Mbps(txRate);

  // 11. Central channel.
  if (g_bHtSupported)
    m_Channel.AppendFormat("; %s : %d", static_cast<LPCSTR>(g_UiStr.IDS_LINKSTATUS_CENTRAL_CHANNEL),
                           static_cast<int>(field[4]));

  // 12. Throughput over the 2 s since the last tick.
  if (haveInfo) {
    // A growth of 250 over one 2 s tick shows as 1.0 Mbit/s, which fits counters in units of 1000
    // bytes: 250 x 8 / 2 / 1000. The unsigned subtraction stays right across a counter wrap: from
    // 0xFFFFFFF0 to 0x10 is 32.
    m_TxThroughput = Mbps(static_cast<DWORD>(field[2] - m_PrevTx) / 250.0);
    m_RxThroughput = Mbps(static_cast<DWORD>(field[3] - m_PrevRx) / 250.0);
    m_PrevTx = field[2];
    m_PrevRx = field[3];
  } else {
    m_TxThroughput = Mbps(field[2] / 250.0);
    m_RxThroughput = Mbps(field[3] / 250.0);
    m_PrevTx = m_PrevRx = 0;
  }

  // 13. Link quality, smoothed over two ticks.
  int quality = std::min(static_cast<int>(field[1] * 1.2 + 10), 100);
  // A previous quality of 0 means there is no earlier tick to average with. Otherwise the mean is
  // rounded to the nearest whole number: a driver value of 60 gives 60 x 1.2 + 10 = 82, and with
  // 61 before it the page shows 72.
  if (m_PrevQuality != 0) quality = static_cast<int>((quality + m_PrevQuality) * 0.5 + 0.5);
  m_PrevQuality = quality;
  m_QualityWord = SignalWord(quality);
  m_QualityPercent.Format("%d%%", quality);
  m_QualityBar.SetPos(quality);

  // 14. The three signals.
  const DWORD oids[3] = {OID_802_11_RSSI, OID_KX_AP_RSSI_1, OID_KX_AP_RSSI_2};
  CProgressCtrl* bars[3] = {&m_SignalBar, &m_Signal2Bar, &m_Signal3Bar};
  LONG dbm[3] = {kNoSignal, kNoSignal, kNoSignal};
  for (int i = 0; i < 3; ++i) {
    QueryApOid(oids[i], &dbm[i], sizeof dbm[i], &returned);
    if (dbm[i] == kNoSignal) {
      m_SignalWord[i].Empty();
      m_SignalText[i].Empty();
      bars[i]->SetPos(0);
      continue;
    }
    const int percent = std::min(ApRssiToPercent(static_cast<int>(dbm[i])), 100);
    m_SignalWord[i] = SignalWord(percent);
    // The check box changes the text only; the word and the bar always follow the percentage.
    if (m_DbmFormat)
      m_SignalText[i].Format("%d dBm", static_cast<int>(dbm[i]));
    else
      m_SignalText[i].Format("%d%%", percent);
    bars[i]->SetPos(percent);
  }

  // 15. Signal-to-noise.
  DWORD snr[2] = {kSnrNotAvailable, kSnrNotAvailable};
  QueryApOid(OID_KX_AP_SNR0, &snr[0], sizeof snr[0], &returned);
  QueryApOid(OID_KX_AP_SNR1, &snr[1], sizeof snr[1], &returned);
  // 44 is both the value set before the query and the mark for no reading, so it never appears as
  // a number.
  if (snr[0] == kSnrNotAvailable) m_Snr0 = "SNR0: n/a"; else m_Snr0.Format("SNR0: %d", static_cast<int>(snr[0]));
  if (snr[1] == kSnrNotAvailable) m_Snr1 = "SNR1: n/a"; else m_Snr1.Format("SNR1: %d", static_cast<int>(snr[1]));

  // 16. Noise.
  LONG raw = 0;
  QueryApOid(OID_KX_AP_NOISE, &raw, sizeof raw, &returned);
  int noise = 0;
  if (LaterChip()) {
    // Noise is the strongest signal less the smaller SNR when that signal is below -70 dBm: -75
    // dBm with an SNR of 20 gives -95. For a stronger signal a fixed -92 is used.
    const int strongest = static_cast<int>(std::max({dbm[0], dbm[1], dbm[2]}));
    const int weakestSnr = static_cast<int>(std::min(snr[0], snr[1]));
    noise = strongest < -70 ? strongest - weakestSnr : -92;
  } else {
    noise = static_cast<int>(raw) - 143;
  }
  // Maps -100 dBm to 0 and -70 dBm to 100, cutting off what lies beyond; -95 gives 50 / 3 = 16.
  // Multiplying before dividing keeps the integer result from losing steps.
  const int level = std::clamp((noise + 100) * 10 / 3, 0, 100);
  m_NoiseWord = level > 90 ? g_UiStr.IDS_NOISESTRONG : level > 50 ? g_UiStr.IDS_NOISELOW : g_UiStr.IDS_NOISELOWEST;
  m_NoiseBar.SetPos(level);
  if (m_DbmFormat)
    m_NoiseText.Format("%d dBm", noise);
  else
    m_NoiseText.Format("%d%%", level);

  // 17. Transmit power after the link status text.
  m_ExtraInfo.AppendFormat(" [TxPower:%s]", static_cast<LPCSTR>(powerText));

  // 18.
  UpdateData(FALSE);
  // Has to follow UpdateData, which writes the SNR controls from the members and would replace the
  // n/a texts.
  ResetHtInfo();
}

}  // namespace belvane
