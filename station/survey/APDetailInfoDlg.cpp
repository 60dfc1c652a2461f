#include "station/survey/APDetailInfoDlg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "station/device/BssIeParser.h"
#include "station/device/OsHelpers.h"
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

constexpr DWORD kTabButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;  // 0x50010000
constexpr int kPlaceholders[CAPDetailInfoDlg::kTabCount] = {1334, 1335, 1336, 1333};
const char* const kCaptions[CAPDetailInfoDlg::kTabCount] = {"General", "WPS", "CCX", "802.11n"};

// The entry's supported rates, basic-rate bit dropped, sorted, as
// "1, 2, 5.5, 11".
CString RateList(const NDIS_WLAN_BSSID_EX& e) {
  std::vector<int> halves;
  for (BYTE rate : e.SupportedRates) {
    if (rate == 0) break;
    halves.push_back(rate & 0x7F);
  }
  std::sort(halves.begin(), halves.end());
  CString text;
  for (int h : halves) {
    CString one;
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
  DestroyAndDelete(m_pTabDlg);
}

void CAPDetailInfoDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_CLOSE, m_BtnClose);
}

BOOL CAPDetailInfoDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  m_HtTable.BuildTables();
  CreateLanguageFont(m_TabFont, g_bSmallScreen ? 16 : 20);

  RECT area = {};
  if (CWnd* c = GetDlgItem(IDC_TAB_AREA)) {
    c->GetWindowRect(&area);
    ScreenToClient(&area);
  }
  ::OffsetRect(&area, 0, 2);
  m_pTabDlg = new CTabDialog(IDD_TAB_DIALOG, this);
  if (!m_pTabDlg->Create(IDD_TAB_DIALOG, this)) return FALSE;
  m_pTabDlg->MoveWindow(&area, TRUE);
  m_pTabDlg->ShowWindow(SW_SHOW);

  // The tab buttons stand on their placeholders, above the tab strip's
  // pages, as children of the strip so that it switches the pages.
  RECT strip = {};
  m_pTabDlg->GetWindowRect(&strip);
  int buttonsBottom = 0;
  CResizeDlg* pages[kTabCount] = {};
  m_pGeneral = new CPageGeneralDlg(m_pTabDlg);
  m_pWps = new CPageWPSStatusDlg(m_pTabDlg);
  m_pCcx = new CPageCCXDlg(m_pTabDlg);
  m_p80211n = new CPage80211nDlg(m_pTabDlg);
  pages[0] = m_pGeneral;
  pages[1] = m_pWps;
  pages[2] = m_pCcx;
  pages[3] = m_p80211n;
  const UINT ids[kTabCount] = {CPageGeneralDlg::IDD, CPageWPSStatusDlg::IDD, CPageCCXDlg::IDD, CPage80211nDlg::IDD};
  for (int i = 0; i < kTabCount; ++i) {
    RECT r = {};
    if (CWnd* placeholder = GetDlgItem(kPlaceholders[i])) placeholder->GetWindowRect(&r);
    ::OffsetRect(&r, -strip.left, -strip.top);
    if (r.top < 0) ::OffsetRect(&r, 0, -r.top);
    buttonsBottom = std::max<int>(buttonsBottom, r.bottom);
    m_pTabButtons[i] = new CShadeButtonST();
    m_pTabButtons[i]->Create(kCaptions[i], kTabButtonStyle, r, m_pTabDlg, static_cast<UINT>(IDC_TAB_GENERAL + i));
    m_pTabButtons[i]->SetShade(2, 8, 10, 0, 0);
    m_pTabButtons[i]->SetFont(&m_TabFont, FALSE);
    if (!pages[i]->Create(ids[i], m_pTabDlg)) return FALSE;
    m_pTabDlg->AddPage(pages[i], m_pTabButtons[i]);
  }
  const RECT pageArea = {0, buttonsBottom + 2, strip.right - strip.left, strip.bottom - strip.top};
  m_pTabDlg->MovePages(pageArea, 0, 0, 0);

  ShowControlText(this, IDC_CLOSE, g_LangStrings.IDS_BTN_CLOSE);
  m_BtnClose.SetShade(2, 8, 10, 0, 0);
  m_BtnClose.SetFont(&m_TabFont, FALSE);
  return TRUE;
}

void CAPDetailInfoDlg::OnClose() { ShowMainPanel(0); }

void CAPDetailInfoDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show || !m_pTabDlg) return;
  if (m_pTabButtons[0]) m_pTabButtons[0]->SendMessage(BM_CLICK);
  Fill();
}

CString CAPDetailInfoDlg::HighestHtRateText(const NDIS_WLAN_BSSID_EX* entry) const {
  int is40 = 0, gi40 = 0, gi20 = 0;
  BYTE mcs[16] = {};
  ParseHtFlags(entry, &is40, &gi40, &gi20, mcs);
  const int shortGi = is40 == 1 ? gi40 : gi20;
  double best = 0;
  bool found = false;
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 8; ++j) {
      double rate = 0;
      if ((mcs[i] >> j & 1) && m_HtTable.GetDataRate(is40 == 1, shortGi, i * 8 + j, &rate)) {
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

void CAPDetailInfoDlg::Fill() {
  const NDIS_WLAN_BSSID_EX* entry = m_pEntry;
  if (!entry) return;
  NDIS_WLAN_BSSID_EX e{};
  std::memcpy(&e, entry, kBssidExHeaderSize);

  CStringArray security;
  SplitString(ParseBssIE(entry, kBssIeSecurity).c_str(), ";", security);
  if (security.GetSize() < 2) return;

  CPageGeneralDlg& g = *m_pGeneral;
  const char* ssidBytes = reinterpret_cast<const char*>(e.Ssid.Ssid);
  g.m_Ssid = std::string(ssidBytes, strnlen(ssidBytes, std::min<ULONG>(e.Ssid.SsidLength, 32))).c_str();
  if (g_bSmallScreen && g.m_Ssid.GetLength() > 21) g.m_Ssid = g.m_Ssid.Left(20) + "..";
  g.m_Mac.Format("%02X-%02X-%02X-%02X-%02X-%02X", e.MacAddress[0], e.MacAddress[1], e.MacAddress[2],
                 e.MacAddress[3], e.MacAddress[4], e.MacAddress[5]);
  g.m_Auth = security[0];
  g.m_Encry = security[1] == "None" && e.Privacy ? CString("WEP") : security[1];
  const int channel = FrequencyToChannel(e.Configuration.DSConfig);
  if (channel >= 0) g.m_Channel.Format("%u <--> %d MHz", static_cast<unsigned>(channel),
                                       static_cast<int>(e.Configuration.DSConfig / 1000));
  g.m_NetworkType = e.InfrastructureMode == 1 ? "Infrastructure" : e.InfrastructureMode == 0 ? "IBSS" : "Unknown";
  g.m_Beacon.Format("%d", static_cast<int>(e.Configuration.BeaconPeriod));
  const int percent = RssiToPercent(e.Rssi);
  g.m_Signal.SetGradientColors(StrengthBarColor(percent), 0xF0CAA6);
  g.m_Signal.SetPos(percent);
  g.m_Rates = g_LangStrings.IDS_SUPPORT_RATE + ": " + RateList(e);
  int f1 = 0, f2 = 0, f3 = 0;
  BYTE mcs[16] = {};
  if (ParseHtFlags(entry, &f1, &f2, &f3, mcs) == 1) g.m_Rates += HighestHtRateText(entry);
  g.UpdateData(FALSE);

  CStringArray ccx;
  SplitString(ParseBssIE(entry, kBssIeCcx).c_str(), ";", ccx);
  if (ccx.GetSize() < 3) return;
  m_pCcx->m_Cckm = ccx[0];
  m_pCcx->m_Cmic = ccx[1];
  m_pCcx->m_Ckip = ccx[2];
  m_pCcx->UpdateData(FALSE);

  CStringArray wps;
  SplitString(ParseBssIE(entry, kBssIeWps).c_str(), ";", wps);
  if (wps.GetSize() < 8) return;
  m_pWps->m_Values[0] = g.m_Auth;
  m_pWps->m_Values[1] = g.m_Encry;
  for (int i = 0; i < 8; ++i) m_pWps->m_Values[2 + i] = wps[i];
  if (m_pWps->m_Values[3] == "Unknown") m_pWps->m_Values[3].Empty();
  m_pWps->UpdateData(FALSE);

  CStringArray ht;
  SplitString(ParseBssIE(entry, kBssIeHt).c_str(), ";", ht);
  if (ht.GetSize() < 7) return;
  const int n = static_cast<int>(std::min<INT_PTR>(ht.GetSize(), CPage80211nDlg::kFieldCount));
  for (int i = 0; i < n; ++i) m_p80211n->m_Fields[i] = ht[i];
  if (n < CPage80211nDlg::kFieldCount) return;
  m_p80211n->FillHtRows();
  if (m_pTabButtons[3]) m_pTabButtons[3]->ShowWindow(ht[54] == "TRUE" ? SW_SHOW : SW_HIDE);
}

}  // namespace corvina
