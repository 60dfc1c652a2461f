/*
 * Shows authentication progress as a growing list of time-stamped lines. A message names a slot of
 * the shared status ring; OnStatusSlot copies the text out and AddStatus appends it to m_Lines,
 * from which the list fetches its cells through OnGetCell. The text "OK" is a signal rather than a
 * line: it clears the ring and closes the panel. The two labels above the list come from the
 * registry and are read again by Refresh and on the timer.
 */
#include "station/survey/AuthenStatusDlg.h"

#include <cstdio>
#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/resources/SurveyDialogs.h"
#include "station/settings/PageCCXConfigDlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/survey/AuthenStatusRing.h"
#include "station/survey/LanguageFont.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CAuthenStatusDlg, CResizeDlg)
ON_BN_CLICKED(CAuthenStatusDlg::IDC_CANCEL, &CAuthenStatusDlg::OnCancelTest)
ON_BN_CLICKED(CAuthenStatusDlg::IDC_OK, &CAuthenStatusDlg::OnOkButton)
ON_MESSAGE(WM_QUICKLIST_GETLISTITEMDATA, &CAuthenStatusDlg::OnGetCell)
ON_MESSAGE(UM_AUTH_STATUS_SLOT, &CAuthenStatusDlg::OnStatusSlot)
ON_WM_TIMER()
END_MESSAGE_MAP()

CAuthenStatusDlg::CAuthenStatusDlg(CWnd* parent) : CStationPage(IDD, parent) { RegisterSurveyDialogs(); }

void CAuthenStatusDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_TITLE, m_Title);
  DDX_Control(dx, IDC_LIST, m_List);
  DDX_Control(dx, IDC_CANCEL, m_BtnCancel);
  DDX_Control(dx, IDC_OK, m_BtnOk);
  DDX_Text(dx, IDC_CARD_NAME, m_CardName);
  DDX_Text(dx, IDC_PROFILE_NAME, m_ProfileName);
}

BOOL CAuthenStatusDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreateLanguageFont(m_Font, 16);
  const CLangStrings& t = g_LangStrings;
  ShowControlText(this, IDC_TITLE, t.IDS_AUTHEN_STATUS);
  ShowControlText(this, IDC_CARD_NAME, t.IDS_STATIC_CARDNAME);
  ShowControlText(this, IDC_PROFILE_NAME, t.IDS_STATIC_PROFILENAME);
  for (int id : {IDC_TITLE, IDC_CARD_NAME, IDC_PROFILE_NAME})
    if (CWnd* c = GetDlgItem(id)) c->SetFont(&m_Font, FALSE);

  ShowControl(this, IDC_LIST, nullptr);
  m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  RECT r = {};
  m_List.GetWindowRect(&r);
  const int w = r.right - r.left;
  // The columns share the list's width 30 to 70: a list 400 pixels wide gives 120 and 280.
  m_List.InsertColumn(0, "Time", LVCFMT_RIGHT, static_cast<int>(w * 0.3));
  m_List.InsertColumn(1, "Description", LVCFMT_LEFT, static_cast<int>(w * 0.7));
  m_List.SetFont(&m_Font, FALSE);

  ShowControlText(this, IDC_CANCEL, t.IDS_CANCEL);
  ShowControlText(this, IDC_OK, t.IDS_OK);
  m_BtnCancel.SetShade(2, 8, 10, 0, 0);
  m_BtnOk.SetShade(2, 8, 10, 0, 0);

  // Cancel stands in the middle of the panel; OK is not offered.
  RECT panel = {};
  GetClientRect(&panel);
  RECT cancel = {};
  m_BtnCancel.GetWindowRect(&cancel);
  // GetWindowRect gives screen coordinates, while MoveWindow places a child in its parent's client
  // coordinates.
  ScreenToClient(&cancel);
  const int width = cancel.right - cancel.left;
  // In a panel 500 pixels wide, a button of 80 starts at 250 - 40 = 210.
  const int left = (panel.right - panel.left) / 2 - width / 2;
  m_BtnCancel.MoveWindow(left, cancel.top, width, cancel.bottom - cancel.top, TRUE);
  m_BtnOk.ShowWindow(SW_HIDE);
  m_BtnOk.SetFont(&m_Font, FALSE);

  g_AuthStatusLineCount = 0;
  Refresh();
  return TRUE;
}

int CAuthenStatusDlg::AddStatus(const char* text) {
  // A null or empty text still produces a visible line.
  const CString description = text && *text ? CString(text) : CString("NULL STRING");
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  char stamp[64] = {};
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds);
  m_Lines.push_back(AuthStatusLine{stamp, description});
  ++g_AuthStatusLineCount;
  // Lines may arrive before the list window exists; they are then just kept in m_Lines. The item
  // count is raised after the line is stored, so a cell request for the new row finds its data.
  if (m_List.m_hWnd) {
    m_List.SetItemCount(static_cast<int>(m_Lines.size()));
    const int top = m_List.GetTopIndex();
    m_List.RedrawItems(top, top + m_List.GetCountPerPage());
    // The distance grows with the running count, 75 pixels at the third line, to bring the newest
    // rows into view.
    m_List.Scroll(CSize(0, 25 * g_AuthStatusLineCount));
  }
  // Blocks the calling thread for 100 ms per line, so adding ten lines takes at least about a
  // second.
  Sleep(100);
  return 1;
}

// Supplies one cell on demand, as the list itself holds no texts. A row outside m_Lines gets plain
// style and no text.
LRESULT CAuthenStatusDlg::OnGetCell(WPARAM wParam, LPARAM) {
  auto* cell = reinterpret_cast<CQuickList::CListItemData*>(wParam);
  if (!cell) return 0;
  UpdateData(TRUE);
  cell->m_textStyle.m_bold = 0;
  cell->m_textStyle.m_italic = 0;
  if (cell->m_item < 0 || cell->m_item >= static_cast<int>(m_Lines.size())) return 0;
  const AuthStatusLine& line = m_Lines[static_cast<size_t>(cell->m_item)];
  if (cell->m_subitem == 0) cell->m_text = line.Time;
  if (cell->m_subitem == 1) cell->m_text = line.Description;
  return 0;
}

void CAuthenStatusDlg::Refresh() {
  m_Lines.clear();
  if (m_List.m_hWnd) m_List.DeleteAllItems();
  // ReadLabels may find no profile to show, so the old name is cleared first.
  m_ProfileName = "";
  ReadLabels();
}

void CAuthenStatusDlg::ReadLabels() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char value[257] = {};
    // One byte less than the zeroed buffer keeps the text terminated, since registry strings may
    // be stored without their final zero.
    DWORD size = sizeof(value) - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key, "DriverDesc", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS)
      m_CardName = g_LangStrings.IDS_STATIC_CARDNAME + " " + value;
    if (g_pCurrentProfile && g_pCurrentProfile->LockBssid == 0) {
      char profile[257] = {};
      // The first query overwrote size with the length it read, so it must be set again.
      size = sizeof(profile) - 1;
      if (RegQueryValueExA(key, "CurProfile", nullptr, &type, reinterpret_cast<BYTE*>(profile), &size) ==
          ERROR_SUCCESS)
        m_ProfileName = g_LangStrings.IDS_STATIC_PROFILENAME + " " + profile;
    }
    RegCloseKey(key);
  }
  // Runs even when the key could not be opened, so that a name changed by the caller still reaches
  // the label.
  UpdateData(FALSE);
}

void CAuthenStatusDlg::OnCancelTest() {
  // Cancel ends a CCX diagnostic test under way.
  if (g_pHideDlg && g_pHideDlg->IsMainDlgOpen() && g_pHideDlg->m_pMainDlg->m_pCcxConfigPage)
    g_pHideDlg->m_pMainDlg->m_pCcxConfigPage->StopDiagnosticTest();
  // The ring is cleared after the test has been told to stop, and the lines are dropped last, with
  // the panel already switched away.
  ClearAuthenStatusRing();
  ShowMainPanel(0);
  Refresh();
}

void CAuthenStatusDlg::OnOkButton() {
  ShowMainPanel(0);
  Refresh();
}

void CAuthenStatusDlg::OnTimer(UINT_PTR) {
  // Stopped during the registry read and then set again, so the next 20 ms start after the work is
  // done.
  KillTimer(kLabelTimer);
  // Stands as the label when ReadLabels finds no profile name to put in its place.
  m_ProfileName = g_LangStrings.IDS_CONNECTED_FROM;
  ReadLabels();
  SetTimer(kLabelTimer, 20, nullptr);
}

LRESULT CAuthenStatusDlg::OnStatusSlot(WPARAM wParam, LPARAM) {
  // WPARAM is unsigned, so this one comparison limits the slot to 0 to 199.
  if (wParam >= static_cast<WPARAM>(kAuthStatusSlots)) return 0;
  const char* slot = g_AuthStatusRing[wParam];
  const std::string text(slot, strnlen(slot, kAuthStatusTextSize));
  if (text == "OK") {
    ClearAuthenStatusRing();
    // If another panel has been opened meanwhile, it stays in front.
    if (g_pHideDlg && g_pHideDlg->m_CurrentPanel == 5) ShowMainPanel(0);
    return 0;
  }
  AddStatus(text.c_str());
  return 0;
}

}  // namespace corvina
