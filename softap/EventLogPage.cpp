#include "softap/EventLogPage.h"

#include "softap/HideDlg.h"
#include "softap/UiStr.h"
#include "softap/resources/BelvaneResources.h"

namespace belvane {

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr int kRowLimit = 100;

const CString* EventText(WORD code) {
  switch (code) {
    case 0: return &g_UiStr.IDS_EVENTMSG0;
    case 1: return &g_UiStr.IDS_EVENTMSG1;
    case 2: return &g_UiStr.IDS_EVENTMSG2;
    case 3: return &g_UiStr.IDS_EVENTMSG3;
    case 4: return &g_UiStr.IDS_EVENTMSG4;
    case 5: return &g_UiStr.IDS_EVENTMSG5;
    default: return nullptr;
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CEventLogPage, CPropertyPage)
ON_WM_TIMER()
ON_BN_CLICKED(CEventLogPage::IDC_CLEAR, &CEventLogPage::OnClear)
END_MESSAGE_MAP()

CEventLogPage::CEventLogPage() : CPropertyPage(IDD_PAGE_EVENT_LOG) {}

void CEventLogPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_EVENT_LIST, m_List);
}

BOOL CEventLogPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | 0x421);
  RECT rect = {};
  m_List.GetWindowRect(&rect);
  const int unit = (rect.right - rect.left) / 10;
  m_List.InsertColumn(0, g_UiStr.IDS_EVENTTIME, LVCFMT_LEFT, static_cast<int>(unit * 4.0));
  m_List.InsertColumn(1, g_UiStr.IDS_EVENTMSG, LVCFMT_LEFT, static_cast<int>(unit * 5.9));
  SetDlgItemText(IDC_CLEAR, g_UiStr.IDS_CLEAR);
  if (m_bListedBefore) {
    // A window made again (the sheet put a page in before this one) lists
    // the kept events at once, as the window it replaces showed them.
    g_ApEventLogShown = 0;
    ListNewEvents();
  }
  m_bListedBefore = true;
  return TRUE;
}

BOOL CEventLogPage::OnSetActive() {
  SetTimer(kRefreshTimer, 2000, nullptr);
  return CPropertyPage::OnSetActive();
}

BOOL CEventLogPage::OnKillActive() {
  KillTimer(kRefreshTimer);
  return CPropertyPage::OnKillActive();
}

void CEventLogPage::OnTimer(UINT_PTR) { ListNewEvents(); }

void CEventLogPage::ListNewEvents() {
  for (size_t i = static_cast<size_t>(g_ApEventLogShown < 0 ? 0 : g_ApEventLogShown); i < g_ApEventLog.size(); ++i) {
    const _KX_802_11_EVENT_LOG& e = g_ApEventLog[i];
    FILETIME local = {};
    SYSTEMTIME t = {};
    FileTimeToLocalFileTime(&e.Time, &local);
    FileTimeToSystemTime(&local, &t);
    CString when;
    when.Format("%04d / %02d / %02d - %02d : %02d : %02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    const int row = m_List.InsertItem(m_List.GetItemCount(), when);
    CString message;
    if (e.Event == 0) {
      message = g_UiStr.IDS_EVENTMSG0;
    } else if (const CString* text = EventText(e.Event)) {
      CString mac;
      mac.Format("%02X-%02X-%02X-%02X-%02X-%02X", e.Mac[0], e.Mac[1], e.Mac[2], e.Mac[3], e.Mac[4], e.Mac[5]);
      message.Format(" %s %s", static_cast<LPCSTR>(mac), static_cast<LPCSTR>(*text));
    }
    m_List.SetItemText(row, 1, message);
  }
  g_ApEventLogShown = static_cast<int>(g_ApEventLog.size());
  while (m_List.GetItemCount() > kRowLimit) m_List.DeleteItem(0);
}

void CEventLogPage::OnClear() {
  m_List.DeleteAllItems();
  g_ApEventLog.clear();
  g_ApEventLogShown = 0;
}

}  // namespace belvane
