/*
 * Builds a four-tab panel for one surveyed network and fills it from m_pEntry when the panel is
 * shown. OnInitDialog makes the rate table, the pages and the tab strip. OnShowWindow then selects
 * the first tab and calls Fill, which walks the entry's information elements once and writes the
 * results into the pages' members. m_pEntry is borrowed, so its record must stay valid while Fill
 * runs.
 */
#include "station/survey/APDetailInfoDlg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "station/device/BssIeParser.h"
#include "station/device/OsHelpers.h"
#include "station/settings/HtSettingFormat.h"
#include "station/settings/Page80211nDlg.h"
#include "station/settings/PageCCXDlg.h"
#include "station/settings/PageGeneralDlg.h"
#include "station/settings/PageWPSStatusDlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/TabDialog.h"
#include "station/survey/LanguageFont.h"
#include "station/survey/SignalColors.h"

namespace corvina {

namespace {

// These arrays, the page and id lists in OnInitDialog and m_pTabButtons share one index order;
// Fill relies on index 3 being 802.11n.
constexpr int kPlaceholders[CAPDetailInfoDlg::kTabCount] = {1334, 1335, 1336, 1333};
const char* const kCaptions[CAPDetailInfoDlg::kTabCount] = {"General", "WPS", "CCX", "802.11n"};

// The entry's supported rates, basic-rate bit dropped, sorted, as
// "1, 2, 5.5, 11".
CString RateList(const NDIS_WLAN_BSSID_EX& e) {
  std::vector<int> halves;
  for (BYTE rate : e.SupportedRates) {
    // Rates count in units of 500 kbit/s, and a zero byte ends the list early.
    if (rate == 0) break;
    halves.push_back(rate & 0x7F);
  }
  std::sort(halves.begin(), halves.end());
  CString text;
  for (int h : halves) {
    CString one;
    // An odd count needs a decimal: 0x8B loses its top bit to give 11, shown as 5.5, while 0x16 is
    // 22, shown as 11.
    if (h % 2)
      one.Format("%.1f, ", h * 0.5);
    else
      one.Format("%d, ", h / 2);
    text += one;
  }
  if (text.GetLength() >= 2) text = text.Left(text.GetLength() - 2);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAPDetailInfoDlg, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(CAPDetailInfoDlg::IDC_CLOSE, &CAPDetailInfoDlg::OnClose)
END_MESSAGE_MAP()

CAPDetailInfoDlg::CAPDetailInfoDlg(CWnd* parent) : CStationPage(IDD, parent) {}

CAPDetailInfoDlg::~CAPDetailInfoDlg() {
  DestroyAndDelete(m_pGeneral);
  DestroyAndDelete(m_pWps);
  DestroyAndDelete(m_pCcx);
  DestroyAndDelete(m_p80211n);
  for (CShadeButtonST*& b : m_pTabButtons) {
    DestroyAndDelete(b);
    b = nullptr;
  }
  // The strip goes after its children, since destroying a parent window in Win32 destroys its
  // child windows too.
  DestroyAndDelete(m_pTabDlg);
}

void CAPDetailInfoDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_CLOSE, m_BtnClose);
}

BOOL CAPDetailInfoDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  // HighestHtRateText looks its rates up here; with empty tables it would print its label without
  // a number.
  m_HtTable.BuildTables();
  CreateLanguageFont(m_TabFont, g_bSmallScreen ? 16 : 20);

  // The tab buttons stand on their placeholders, above the tab strip's
  // pages, as children of the strip so that it switches the pages.
  m_pGeneral = new CPageGeneralDlg(m_pTabDlg);
  m_pWps = new CPageWPSStatusDlg(m_pTabDlg);
  m_pCcx = new CPageCCXDlg(m_pTabDlg);
  m_p80211n = new CPage80211nDlg(m_pTabDlg);
  CResizeDlg* pages[kTabCount] = {m_pGeneral, m_pWps, m_pCcx, m_p80211n};
  const UINT ids[kTabCount] = {CPageGeneralDlg::IDD, CPageWPSStatusDlg::IDD, CPageCCXDlg::IDD, CPage80211nDlg::IDD};
  CTabDialog::StripPage strip[kTabCount];
  for (int i = 0; i < kTabCount; ++i) strip[i] = {pages[i], ids[i], kPlaceholders[i], kCaptions[i]};
  if (!CTabDialog::BuildOver(this, IDC_TAB_AREA, 2, strip, kTabCount, IDC_TAB_GENERAL, &m_TabFont,
                             [](CShadeButtonST& b) { b.SetShade(2, 8, 10, 0, 0); }, &m_pTabDlg, m_pTabButtons))
    return FALSE;

  ShowControlText(this, IDC_CLOSE, g_LangStrings.IDS_BTN_CLOSE);
  m_BtnClose.SetShade(2, 8, 10, 0, 0);
  m_BtnClose.SetFont(&m_TabFont, FALSE);
  return TRUE;
}

void CAPDetailInfoDlg::OnClose() { ShowMainPanel(0); }

void CAPDetailInfoDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show || !m_pTabDlg) return;
  // SendMessage returns once the click is handled, so the first tab is selected before Fill runs,
  // whichever tab was open last.
  if (m_pTabButtons[0]) m_pTabButtons[0]->SendMessage(BM_CLICK);
  Fill();
}

// Tries the bits of the MCS bitmap against the rate table and keeps the highest rate. For
// HtCapInfo 0x0042, bit 1 selects 40 MHz and bit 6 the short guard interval; if the highest bit
// set is bit 7 of byte 1, that is MCS 15 and the text ends in 300.0.
CString CAPDetailInfoDlg::HighestHtRateText(const BssIeFacts& facts) const {
  // The width the network offers, with the short guard interval of that width.
  const bool is40 = (facts.HtCapInfo >> 1) & 1;
  const int shortGi = (facts.HtCapInfo >> (is40 ? 6 : 5)) & 1;
  BYTE mcs[16] = {};
  if (facts.McsSetFound) std::memcpy(mcs, facts.McsSet, sizeof mcs);
  double best = 0;
  bool found = false;
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 8; ++j) {
      double rate = 0;
      // The table ends at MCS 31 for 20 MHz and 33 for 40 MHz, so for higher bits the lookup fails
      // and they are skipped.
      if ((mcs[i] >> j & 1) && m_HtTable.GetDataRate(is40 ? 1 : 0, shortGi, i * 8 + j, &rate)) {
        best = found ? std::max(best, rate) : rate;
        found = true;
      }
    }
  CString text = "\n\n" + g_LangStrings.IDS_11N_MAX_SUPPORT_RATE + ": ";
  if (found) {
    CString number;
    number.Format("%.1f", best);
    text += number;
  }
  return text;
}

// Fills General, CCX, WPS and 802.11n in that order. Each formatter returns one text whose fields
// are split at semicolons; too few fields end the fill there, and the tabs after it keep what they
// had.
void CAPDetailInfoDlg::Fill() {
  const NDIS_WLAN_BSSID_EX* entry = m_pEntry;
  if (!entry) return;
  NDIS_WLAN_BSSID_EX e{};
  std::memcpy(&e, entry, kBssidExHeaderSize);

  // One walk over the elements gives every tab its facts.
  const BssIeFacts facts = WalkBssIEs(entry);
  CStringArray security;
  SplitString(FormatSecurityText(facts).c_str(), ";", security);
  if (security.GetSize() < 2) return;

  CPageGeneralDlg& g = *m_pGeneral;
  const char* ssidBytes = reinterpret_cast<const char*>(e.Ssid.Ssid);
  // The name ends at the stated length, at 32 bytes or at the first zero byte, whichever comes
  // first.
  g.m_Ssid = std::string(ssidBytes, strnlen(ssidBytes, std::min<ULONG>(e.Ssid.SsidLength, 32))).c_str();
  if (g_bSmallScreen && g.m_Ssid.GetLength() > 21) g.m_Ssid = g.m_Ssid.Left(20) + "..";
  g.m_Mac = MacText(e.MacAddress);
  g.m_Auth = security[0];
  // A network that sets the privacy flag but yields no cipher is shown as WEP.
  g.m_Encry = security[1] == "None" && e.Privacy ? CString("WEP") : security[1];
  // DSConfig is in kHz: 2412000 is printed as 2412 MHz.
  const int channel = FrequencyToChannel(e.Configuration.DSConfig);
  if (channel >= 0) g.m_Channel.Format("%u <--> %d MHz", static_cast<unsigned>(channel),
                                       static_cast<int>(e.Configuration.DSConfig / 1000));
  g.m_NetworkType = e.InfrastructureMode == 1 ? "Infrastructure" : e.InfrastructureMode == 0 ? "IBSS" : "Unknown";
  g.m_Beacon.Format("%d", static_cast<int>(e.Configuration.BeaconPeriod));
  const int percent = RssiToPercent(e.Rssi);
  SetBarColor(g.m_Signal, StrengthBarColor(percent));
  g.m_Signal.SetPos(percent);
  g.m_Rates = g_LangStrings.IDS_SUPPORT_RATE + ": " + RateList(e);
  if (facts.HtCapPresent) g.m_Rates += HighestHtRateText(facts);
  g.UpdateData(FALSE);

  CStringArray ccx;
  SplitString(FormatCcxText(facts).c_str(), ";", ccx);
  if (ccx.GetSize() < 3) return;
  m_pCcx->m_Cckm = ccx[0];
  m_pCcx->m_Cmic = ccx[1];
  m_pCcx->m_Ckip = ccx[2];
  m_pCcx->UpdateData(FALSE);

  CStringArray wps;
  SplitString(FormatWpsText(facts).c_str(), ";", wps);
  if (wps.GetSize() < 8) return;
  // These two rows reuse the General tab's texts, so that tab must be filled first; the eight WPS
  // fields follow in slots 2 to 9.
  m_pWps->m_Values[0] = g.m_Auth;
  m_pWps->m_Values[1] = g.m_Encry;
  for (int i = 0; i < 8; ++i) m_pWps->m_Values[2 + i] = wps[i];
  if (m_pWps->m_Values[3] == "Unknown") m_pWps->m_Values[3].Empty();
  m_pWps->UpdateData(FALSE);

  CStringArray ht;
  SplitString(FormatHtText(facts).c_str(), ";", ht);
  if (ht.GetSize() < 7) return;
  // Seven fields are enough to copy, but the rows and the tab button wait for a complete set. That
  // check also guards the read of ht[54], so kFieldCount must stay above 54.
  const int n = static_cast<int>(std::min<INT_PTR>(ht.GetSize(), CPage80211nDlg::kFieldCount));
  for (int i = 0; i < n; ++i) m_p80211n->m_Fields[i] = ht[i];
  if (n < CPage80211nDlg::kFieldCount) return;
  m_p80211n->FillHtRows();
  if (m_pTabButtons[3]) m_pTabButtons[3]->ShowWindow(ht[54] == "TRUE" ? SW_SHOW : SW_HIDE);
}

}  // namespace corvina
