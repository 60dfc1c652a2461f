#include "softap/KvPropSheet.h"

#include <cstring>
#include <vector>

#include "softap/ApDriverRequests.h"
#include "softap/HideDlg.h"
#include "softap/UiStr.h"
#include "softap/resources/BelvaneResources.h"
#include "station/shell/IniReader.h"
#include "station/shell/LangStrings.h"

namespace belvane {

namespace {

constexpr LANGID kChineseTaiwan = 1028;

}  // namespace

BEGIN_MESSAGE_MAP(CKvPropSheet, CPropertySheet)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CKvPropSheet::CKvPropSheet(LPCSTR caption, CWnd* parent, UINT firstPage) : CPropertySheet(caption, parent, firstPage) {
  m_psh.dwFlags |= PSH_MODELESS | PSH_NOAPPLYNOW | PSH_USEHICON;
  m_psh.hIcon = LoadIconA(BelvaneInstance(), MAKEINTRESOURCEA(IDI_AP_LOST));
  AddPage(&m_Config);
  AddPage(&m_AccessControl);
  if (!g_bMatchedUsb && g_bWdsAllowed) AddPage(&m_Wds);
  AddPage(&m_MacTable);
  AddPage(&m_EventLog);
  AddPage(&m_Statistics);
  AddPage(&m_About);

  char exe[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
  if (n == 0 || n >= sizeof exe) exe[0] = 0;
  if (char* slash = std::strrchr(exe, '\\')) slash[1] = 0;
  m_HelpFile.Format("%sBELVANE%s", exe, GetSystemDefaultLangID() == kChineseTaiwan ? "CHN.chm" : "ENG.chm");
}

CKvPropSheet::~CKvPropSheet() {
  if (m_hWnd && ::IsWindow(m_hWnd)) CPropertySheet::DestroyWindow();
  while (GetPageCount() > 0) RemovePage(0);
}

BOOL CKvPropSheet::OnInitDialog() {
  BOOL result = CPropertySheet::OnInitDialog();
  if (HWND help = ::GetDlgItem(m_hWnd, IDHELP)) {
    ::ShowWindow(help, FindFileExists(m_HelpFile) ? SW_SHOW : SW_HIDE);
    ::EnableWindow(help, TRUE);
  }
  SetTabTexts();
  return result;
}

void CKvPropSheet::SetTabTexts() {
  CTabCtrl* tabs = GetTabControl();
  if (!tabs) return;
  for (int i = 0; i < GetPageCount(); ++i) {
    const CPropertyPage* page = GetPage(i);
    const CString* text = nullptr;
    if (page == &m_Config) text = &g_UiStr.IDS_TAB_CONFIG;
    else if (page == &m_AccessControl) text = &g_UiStr.IDS_TAB_ACCESSCONTROL;
    else if (page == &m_Wds) text = &g_UiStr.IDS_TAB_WDS;
    else if (page == &m_MacTable) text = &g_UiStr.IDS_TAB_MACTABLE;
    else if (page == &m_EventLog) text = &g_UiStr.IDS_TAB_EVENTLOG;
    else if (page == &m_Statistics) text = &g_UiStr.IDS_TAB_STATISTICS;
    else if (page == &m_About) text = &g_UiStr.IDS_TAB_ABOUT;
    else if (page == &m_BlockAck) text = &g_UiStr.IDS_TAB_BLOCK_ACK;
    else if (page == &m_LinkStatus) text = &g_UiStr.IDS_TAB_LINKSTATUS;
    else if (page == &m_RegSet) text = &g_UiStr.IDS_TAB_REGSET;
    if (!text) continue;
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(text->GetString());
    tabs->SetItem(i, &item);
  }
}

BOOL CKvPropSheet::PreTranslateMessage(MSG* pMsg) {
  // OK closes the sheet as Cancel would: the pages apply with their own
  // buttons, so the sheet itself has nothing to apply.
  if (pMsg->message == WM_LBUTTONUP && pMsg->hwnd == ::GetDlgItem(m_hWnd, IDOK)) {
    PressButton(PSBTN_CANCEL);
    return TRUE;
  }
  return CPropertySheet::PreTranslateMessage(pMsg);
}

BOOL CKvPropSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDHELP && HIWORD(wParam) == BN_CLICKED) {
    OpenHelp(false);
    return TRUE;
  }
  return CPropertySheet::OnCommand(wParam, lParam);
}

BOOL CKvPropSheet::DestroyWindow() { return CPropertySheet::DestroyWindow(); }

BOOL CKvPropSheet::OnHelpInfo(HELPINFO*) {
  OpenHelp(true);
  return TRUE;
}

void CKvPropSheet::OpenHelp(bool testExists) {
  if (testExists && !FindFileExists(m_HelpFile)) return;
  ShellExecuteA(m_hWnd, "open", m_HelpFile, nullptr, nullptr, SW_SHOWNORMAL);
}

void CKvPropSheet::Refresh() {
  bool wanted = false;
  if (g_bHtSupported) {
    char value[256] = {};
    corvina::ReadIniString("Page", "11n Setting", "0", value);
    wanted = std::strcmp(value, "1") == 0;
  }
  const bool present = GetPageIndex(&m_BlockAck) >= 0;
  if (wanted && !present) {
    AddPage(&m_BlockAck);
    SetTabTexts();
  } else if (!wanted && present) {
    RemovePage(&m_BlockAck);
  }
}

void CKvPropSheet::RefreshWds() {
  const bool present = GetPageIndex(&m_Wds) >= 0;
  const bool wanted = g_bWdsAllowed && !g_bMatchedUsb;
  if (!wanted && present) {
    RemovePage(&m_Wds);
  } else if (wanted && !present) {
    PutBackAfter(&m_AccessControl, &m_Wds);
  }
}

void CKvPropSheet::PutBackAfter(CPropertyPage* before, CPropertyPage* page) {
  // The framework adds a page only at the end: the pages behind the place
  // leave and come back after it. Their windows are made again when next
  // shown, so each page keeps what it shows in its object (the event log
  // lists its kept events again; the 802.11n page sends its settings once
  // per sheet), and the page the user was on stays the active one.
  CPropertyPage* active = GetActivePage();
  const int place = GetPageIndex(before) + 1;
  std::vector<CPropertyPage*> behind;
  while (GetPageCount() > place) {
    behind.push_back(GetPage(place));
    RemovePage(place);
  }
  AddPage(page);
  for (CPropertyPage* p : behind) AddPage(p);
  if (active && GetActivePage() != active) SetActivePage(active);
  SetTabTexts();
}

}  // namespace belvane
