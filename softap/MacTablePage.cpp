/*
 * Shows the stations the soft-AP's driver lists, one row each with address, AID, power saving and,
 * on some chips, the decoded transmit rate. OnInitDialog sets up the columns and rate tables;
 * while the page is active a timer makes OnTimer read the whole station table and rebuild the
 * list. RateText turns a station's transmit-setting word into the last column.
 */
#include "softap/MacTablePage.h"

#include <cstring>

#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"
#include "softap/UiStr.h"
#include "softap/resources/BelvaneResources.h"

namespace belvane {

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr DWORD kListStyles = 0x421;  // grid lines, full-row select, info tips

// Picks the layout in which the station table is queried and its entries are read, so both calls
// in OnTimer must get the same answer. The rate column is filled only for these chips.
bool WideEntries() { return g_ChipKind >= 6 && g_ChipKind <= 10; }

}  // namespace

BEGIN_MESSAGE_MAP(CMacTablePage, CPropertyPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

CMacTablePage::CMacTablePage() : CPropertyPage(IDD_PAGE_MAC_TABLE) {}

void CMacTablePage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_STATION_LIST, m_List);
}

BOOL CMacTablePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | kListStyles);
  RECT rect = {};
  m_List.GetWindowRect(&rect);
  // The columns add up to 10.3 units of a sixth, wider than the list, so it scrolls sideways. At
  // 600 pixels they are 220, 80, 80 and 650 wide.
  const int unit = (rect.right - rect.left) / 6;
  m_List.InsertColumn(0, g_UiStr.IDS_MACADDR, LVCFMT_LEFT, static_cast<int>(unit * 2.2));
  m_List.InsertColumn(1, g_UiStr.IDS_AID, LVCFMT_LEFT, static_cast<int>(unit * 0.8));
  m_List.InsertColumn(2, g_UiStr.IDS_POWERSAVING, LVCFMT_LEFT, static_cast<int>(unit * 0.8));
  m_List.InsertColumn(3, g_UiStr.IDS_MAC_TBL_11N_MCS_BW, LVCFMT_LEFT, static_cast<int>(unit * 6.5));
  m_Rates.BuildTables();
  return TRUE;
}

BOOL CMacTablePage::OnSetActive() {
  // The first rows appear with the first tick, 2 s after the page is activated.
  SetTimer(kRefreshTimer, 2000, nullptr);
  return CPropertyPage::OnSetActive();
}

BOOL CMacTablePage::OnKillActive() {
  KillTimer(kRefreshTimer);
  return CPropertyPage::OnKillActive();
}

// Bits 0-6 are the index, 7 the bandwidth, 8 the guard interval, 9-10 STBC and 14-15 the
// modulation. 0x0003 gives "B: Rate = 11.00" and 0x4007 gives "Rate = 54.00" with no prefix;
// 0x8187 starts "N: MCS = 7, BW = 40, GI = 400, STBC : none".
CString CMacTablePage::RateText(WORD setting) const {
  const int index = setting & 0x7F;
  const int phy = (setting >> 14) & 3;
  double rate = 0;
  CString text;
  if (phy == 0) {
    static const double kCck[12] = {1, 2, 5.5, 11, 0, 0, 0, 0, 1, 2, 5.5, 11};
    text = "B: ";
    rate = index < 12 ? kCck[index] : 0;
  } else if (phy == 1) {
    static const double kOfdm[8] = {6, 9, 12, 18, 24, 36, 48, 54};
    rate = index < 8 ? kOfdm[index] : 0;
  } else {
    const int bw40 = (setting >> 7) & 1;
    const int shortGi = (setting >> 8) & 1;
    text.AppendFormat("N: MCS = %d, ", index);
    text += bw40 ? "BW = 40, " : "BW = 20, ";
    text += shortGi ? "GI = 400, " : "GI = 800, ";
    text += ((setting >> 9) & 3) ? "STBC : used, " : "STBC : none, ";
    // A combination that is not in the tables shows as 0.00.
    if (!m_Rates.GetDataRate(bw40, shortGi, index, &rate)) rate = 0;
  }
  text.AppendFormat("Rate = %.2f", rate);
  return text;
}

void CMacTablePage::OnTimer(UINT_PTR) {
  const bool wide = WideEntries();
  _AP_STATION_TABLE table;
  // Returns before the list is cleared, so a failed query leaves the last rows standing.
  if (!QueryApStationTable(wide, &table)) return;
  m_List.DeleteAllItems();
  const DWORD count = ApStationCount(table);
  for (DWORD i = 0; i < count; ++i) {
    const _AP_STATION_ENTRY e = ApStationEntry(table, i, wide);
    CString mac;
    mac.Format("%02X-%02X-%02X-%02X-%02X-%02X", e.mac[0], e.mac[1], e.mac[2], e.mac[3], e.mac[4], e.mac[5]);
    // The remaining columns use the row InsertItem returns, which is where the list actually put
    // the item.
    const int row = m_List.InsertItem(static_cast<int>(i), mac);
    CString aid;
    aid.Format("%d", e.aid);
    m_List.SetItemText(row, 1, aid);
    m_List.SetItemText(row, 2, e.powerSave ? g_UiStr.IDS_YES : g_UiStr.IDS_NO);
    if (wide) m_List.SetItemText(row, 3, RateText(e.transmitSetting));
  }
}

}  // namespace belvane
