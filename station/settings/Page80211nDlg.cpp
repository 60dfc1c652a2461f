/*
 * Shows what a scanned network says about 802.11n as a two-column list. A fixed table gives the
 * order of headings and value rows; FillHtRows joins it with the texts in m_Fields, which must be
 * set beforehand, and keeps the result in m_Rows. The list is given a row count but no text: it
 * asks for a cell by message, and OnGetCellInfo answers from m_Rows. The count given to the list
 * and the size of m_Rows therefore have to change together.
 */
#include "station/settings/Page80211nDlg.h"

#include "station/shell/CorvinaDlg.h"
#include "station/survey/LanguageFont.h"

namespace corvina {

namespace {

// Not a valid index into m_Fields, so a heading cannot be mistaken for a value row.
constexpr int kHeading = -1;

struct RowSpec {
  const char* property;
  int field;  // kHeading for a section heading
};

// Two rows of the same name show different fields.
const RowSpec kRows[] = {
    {"Secondary Channel Offset element", kHeading},
    {"Secondary Channel Offset", 0},
    {"Extended Capabilities information element", kHeading},
    {"HT Information Exchange Support", 1},
    {"Neighbor Report element", kHeading},
    {"Mobility Domain", 2},
    {"High Throughput", 3},
    {"HT Capabilities element", kHeading},
    {"HT Capability", 4},
    {"LDPC Coding Capability", 5},
    {"Supported Channel Width Set", 6},
    {"SM Power Save", 7},
    {"Greenfield", 8},
    {"Short GI for 20 MHz", 9},
    {"Short GI for 40 MHz", 10},
    {"Tx STBC", 11},
    {"Rx STBC", 12},
    {"HT-delayed BlockAck", 13},
    {"Maximum A-MSDU Length", 14},
    {"DSSS/CCK Mode in 40MHz", 15},
    {"PSMP Support", 16},
    {"HT Capability PSMP Support", 17},
    {"Maximum A-MSDU Length", 18},
    {"Forty MHz Intolerant", 19},
    {"L-SIG TXOP Protection Support", 20},
    {"A-MPDU Parameters field", kHeading},
    {"Maximum Rx A-MPDU Factor", 21},
    {"Minimum MPDU Start Spacing", 22},
    {"Supported MCS Set field", kHeading},
    {"Tx MCS Set Defined", 23},
    {"Tx Rx MCS Set Not Equal", 24},
    {"Tx Maximum Number Spatial Streams Supported", 25},
    {"Tx Unequal Modulation Support", 26},
    {"HT Capabilities Info", kHeading},
    {"DSS/CCK Mode in 40 MHz", 27},
    {"HT Information PSMP Support", 28},
    {"A-MPDU Parameters", kHeading},
    {"Maximum Rx A-MPDU Factor", 29},
    {"Minimum MPDU Start Spacing", 30},
    {"HT Extended Capabilities", kHeading},
    {"+HTC Support", 31},
    {"RD Responder", 32},
    {"HT Information element", kHeading},
    {"Primary Channel", 33},
    {"HT Information Secondary Channel Offset", 34},
    {"STA Channel Width", 35},
    {"RIFS Mode", 36},
    {"PSMP STAs Only", 37},
    {"Service Interval Granularity", 38},
    {"Operating Mode", 39},
    {"Non-greenfield STAs Present", 40},
    {"Transmit Burst Limit", 41},
    {"OBSS None-HT STAs Present", 42},
    {"Dual Beacon", 43},
    {"Dual CTS Protection", 44},
    {"Secondary Beacon", 45},
    {"L-SIG TXOP Protection Full Support", 46},
    {"PCO Active", 47},
    {"PCP Phase", 48},
    {"Basic MCS Set", 49},
    {"Basic MCS Set 0", 50},
    {"Basic MCS Set 1", 51},
    {"Basic MCS Set 2", 52},
    {"Basic MCS Set 3", 53},
};
// 54 value rows for fields 0 to 53 plus 10 headings. Field 54 has no row: FillHtRows reads it as
// the presence flag.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 64);

}  // namespace

BEGIN_MESSAGE_MAP(CPage80211nDlg, CResizeDlg)
ON_MESSAGE(WM_QUICKLIST_GETLISTITEMDATA, &CPage80211nDlg::OnGetCellInfo)
END_MESSAGE_MAP()

CPage80211nDlg::CPage80211nDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPage80211nDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_LIST, m_List);
}

BOOL CPage80211nDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreateLanguageFont(m_Font, 16);
  ShowControl(this, IDC_LIST, nullptr);
  m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  RECT r = {};
  m_List.GetWindowRect(&r);
  const int width = r.right - r.left;
  // Multiplying before dividing keeps the fraction in whole numbers: a list 450 pixels wide gets
  // columns of 250 and 150.
  m_List.InsertColumn(0, "Property", LVCFMT_LEFT, width * 5 / 9);
  m_List.InsertColumn(1, "Value", LVCFMT_LEFT, width * 3 / 9);
  m_List.SetFont(&m_Font, FALSE);
  return TRUE;
}

// May run before the window exists. The rows are then built but the list is not told of them, and
// OnInitDialog does not do it either, so another call is needed once the list is there.
void CPage80211nDlg::FillHtRows() {
  m_Rows.clear();
  // Without this flag each value row reads "n/a", whatever text its field still holds.
  const bool present = m_Fields[54] == "TRUE";
  for (const RowSpec& spec : kRows) {
    HtDetailRow row;
    row.Property = spec.property;
    if (spec.field == kHeading)
      row.Header = 1;
    else
      row.Value = present ? m_Fields[spec.field] : CString("n/a");
    m_Rows.push_back(row);
  }
  if (!m_List.m_hWnd) return;
  m_List.SetRedraw(FALSE);
  m_List.SetItemCount(static_cast<int>(m_Rows.size()));
  m_List.SetRedraw(TRUE);
  const int top = m_List.GetTopIndex();
  // The table is fixed, so the count is 64 on each fill and only texts differ; the visible rows
  // are redrawn to make the list ask for them again.
  m_List.RedrawItems(top, top + m_List.GetCountPerPage());
}

LRESULT CPage80211nDlg::OnGetCellInfo(WPARAM wParam, LPARAM) {
  auto* cell = reinterpret_cast<CQuickList::CListItemData*>(wParam);
  // An index outside the rows, such as any index before the first fill, leaves the cell as it
  // came.
  if (!cell || cell->m_item < 0 || cell->m_item >= static_cast<int>(m_Rows.size())) return 0;
  const HtDetailRow& row = m_Rows[static_cast<size_t>(cell->m_item)];
  if (cell->m_subitem == 0) {
    cell->m_text = row.Property;
    cell->m_textStyle.m_bold = row.Header;
  } else if (cell->m_subitem == 1) {
    cell->m_text = row.Value;
  }
  return 0;
}

}  // namespace corvina
