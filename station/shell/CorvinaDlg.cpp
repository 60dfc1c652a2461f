/*
 * Runs the main window: a scrolling strip of tab and command buttons over the upper pages, and a
 * stack of lower panels of which ShowPanel shows one at a time. OnInitDialog calls CreatePanels,
 * which creates the tab dialog, has CreateTabPages fill it, and then creates the lower panels. The
 * strip's state is the m_nIndex of each button: the scroll handlers shift these numbers and
 * LayoutTabs turns them into positions, so a change to them shows only after a layout. The free
 * functions at the end let other dialogs reach the panels and the registry through the hidden
 * window, and do nothing or return an error when it does not exist.
 */
#include "station/shell/CorvinaDlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/device/OsHelpers.h"
#include "station/shell/HideDlg.h"
#include "station/shell/IniReader.h"
#include "station/shell/LangStrings.h"
#include "station/shell/MainPages.h"
#include "station/shell/ShowMessageBox.h"
#include "station/resources/MainDialogs.h"

namespace corvina {

namespace {

constexpr int kSmallScreenLift = 40;
constexpr DWORD kStripButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;  // 0x50010000

bool ElevenNTabWanted() { return IniFlagIs("Page", "11n Setting", "0", "1"); }

// The result keeps its trailing backslash, so a file name can be appended directly. A failed or
// cut-off path gives an empty string, and a name appended to that is relative to the current
// directory.
CString ExecutableFolder() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
  if (n == 0 || n >= sizeof(path)) path[0] = '\0';
  if (char* slash = std::strrchr(path, '\\')) slash[1] = '\0';
  return CString(path);
}

CString HelpFilePath() { return ExecutableFolder() + kHelpFileName; }

// The class key's Radio value: 1 (off) when its number is not 0. A key or
// value that cannot be read gives the picture of a radio that is on.
int RadioValueIsOff() {
  if (!g_pHideDlg) return 0;
  HKEY key = nullptr;
  if (g_pHideDlg->RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS || !key)
    return 0;
  // One byte is held back from the query, so the text still ends in a zero for atoi if the stored
  // value has none.
  char text[32] = {};
  DWORD size = sizeof(text) - 1;
  DWORD type = 0;
  LSTATUS rc = g_pHideDlg->RegQueryValue(key, "Radio", nullptr, &type, reinterpret_cast<BYTE*>(text), &size, TRUE);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return 0;
  return atoi(text) != 0 ? 1 : 0;
}

// A non-null result also means that g_pHideDlg is set; OnRadio relies on this when it uses the
// hidden window's m_Wlan.
CRegistryProxy* ShellRegistryProxy() { return g_pHideDlg ? g_pHideDlg->m_pRegistryProxy : nullptr; }

int AllowStandardUserSetProfile() {
  CRegistryProxy* proxy = ShellRegistryProxy();
  return proxy && proxy->m_AllowStandardUserSetProfile == 1 ? 1 : 0;
}

// Creates a page as a modeless child of parent. The caller keeps the pointer, and ~CCorvinaDlg
// releases it. The result of Create is not passed on, so code that needs the window tests m_hWnd
// first.
template <class Page>
Page* MakePage(CWnd* parent) {
  Page* page = new Page(parent);
  page->Create(Page::IDD, parent);
  return page;
}

// EnumWindows callback that asks a top-level window to close when its parent or owner bears the
// given title. GetParent reports an owner only for popup windows, hence the second lookup with
// GW_OWNER. The message is posted, so the enumeration does not wait for the box to end, and TRUE
// keeps the enumeration going.
BOOL CALLBACK CloseBoxOfHiddenWindow(HWND hwnd, LPARAM hiddenTitle) {
  HWND parent = ::GetParent(hwnd);
  if (!parent) parent = ::GetWindow(hwnd, GW_OWNER);
  if (!parent) return TRUE;
  char text[256] = {};
  ::GetWindowTextA(parent, text, sizeof(text));
  if (std::strcmp(text, reinterpret_cast<const char*>(hiddenTitle)) == 0) ::PostMessageA(hwnd, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCorvinaDlg, CResizeDlg)
ON_BN_CLICKED(IDC_TAB_SCROLL_LEFT, &CCorvinaDlg::OnScrollLeft)
ON_BN_CLICKED(IDC_TAB_SCROLL_RIGHT, &CCorvinaDlg::OnScrollRight)
ON_BN_CLICKED(IDC_TAB_RADIO, &CCorvinaDlg::OnRadio)
ON_BN_CLICKED(IDC_TAB_HELP, &CCorvinaDlg::OnHelp)
ON_BN_CLICKED(IDC_BTN_MORE, &CCorvinaDlg::OnBtnMore)
ON_BN_CLICKED(IDC_BTN_MINIMIZE, &CCorvinaDlg::OnMinimize)
ON_WM_HELPINFO()
ON_WM_NCHITTEST()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CCorvinaDlg::CCorvinaDlg(CWnd* parent) : CResizeDlg(IDD_MAIN, parent) {
  // The templates have to be registered before the window is created, which happens after
  // construction.
  RegisterMainWindowResources();
  g_bMainDlgClosing = 0;
}

// Tears down from the inside out: the pages and strip buttons are children of m_pTabDlg, so they
// go before it, and the main window goes last. g_bMainDlgClosing is set before the first page is
// destroyed, so it already holds while the pages are taken down.
CCorvinaDlg::~CCorvinaDlg() {
  g_bShowDbm = 0;
  g_bMainDlgClosing = 1;
  DestroyAndDelete(m_pProfilePage);
  DestroyAndDelete(m_pSiteSurveyPage);
  DestroyAndDelete(m_pAdvancePage);
  DestroyAndDelete(m_pStatisticsPage);
  DestroyAndDelete(m_pWmmPage);
  DestroyAndDelete(m_pWpsPage);
  DestroyAndDelete(m_p80211nPage);
  DestroyAndDelete(m_pAboutPage);
  DestroyAndDelete(m_pSsoPage);
  DestroyAndDelete(m_pCcxConfigPage);
  for (CResizeDlg*& panel : m_pPanels) {
    DestroyAndDelete(panel);
    panel = nullptr;
  }
  // Message boxes still open over the hidden window go with the main window.
  if (g_pHideDlg && g_pHideDlg->m_hWnd) {
    char title[256] = {};
    ::GetWindowTextA(g_pHideDlg->m_hWnd, title, sizeof(title));
    ::EnumWindows(&CloseBoxOfHiddenWindow, reinterpret_cast<LPARAM>(title));
  }
  m_TabFont.DeleteObject();
  m_SmallButtonFont.DeleteObject();
  DestroyAndDelete(m_pScrollLeft);
  DestroyAndDelete(m_pScrollRight);
  DestroyAndDelete(m_pRadioButton);
  DestroyAndDelete(m_pHelpButton);
  for (CShadeButtonST*& b : m_pFiller) DestroyAndDelete(b);
  for (CShadeButtonST*& b : m_pTabButtons) DestroyAndDelete(b);
  DestroyAndDelete(m_pTabDlg);
  // OnCancel destroys the window but not this object, so the window may already be gone by now.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

void CCorvinaDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_BTN_MORE, m_BtnMore);
  DDX_Control(dx, IDC_BTN_MINIMIZE, m_BtnMinimize);
}

BOOL CCorvinaDlg::OnInitDialog() {
  // The base class comes first because its initial data exchange attaches m_BtnMore and
  // m_BtnMinimize, which CreatePanels then uses.
  CResizeDlg::OnInitDialog();
  SetWindowText(g_LangStrings.IDS_KORVEL_CONFIG_TITLE);
  if (g_bSmallScreen) ModifyStyle(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0);
  CreatePanels();
  ShowPanel(PANEL_LINK_STATUS);
  return TRUE;
}

// Gives a control's rectangle in this dialog's client coordinates, or an empty one at the origin
// when the control does not exist. Hidden controls work too, which lets the invisible frames and
// slots of the template serve as layout marks.
RECT CCorvinaDlg::ChildRect(int id) const {
  RECT r = {};
  if (CWnd* c = GetDlgItem(id)) {
    c->GetWindowRect(&r);
    ScreenToClient(&r);
  }
  return r;
}

void CCorvinaDlg::CreatePanels() {
  // The strip is 40 pixels lower on a small screen; the frames move up
  // before the pages are placed on them.
  if (g_bSmallScreen) {
    for (int id : {IDC_UPPER_FRAME, IDC_LOWER_FRAME, IDC_BTN_MORE, IDC_BTN_MINIMIZE}) {
      RECT r = ChildRect(id);
      ::OffsetRect(&r, 0, -kSmallScreenLift);
      if (CWnd* c = GetDlgItem(id)) c->MoveWindow(&r, TRUE);
    }
  }

  // The tab dialog must exist before CreateTabPages, which makes it the parent of every page and
  // strip button.
  m_pTabDlg = new CTabDialog(IDD_TAB_DIALOG, this);
  m_pTabDlg->Create(IDD_TAB_DIALOG, this);
  CreateTabPages();

  RECT client = {};
  GetClientRect(&client);
  const RECT upper = ChildRect(IDC_UPPER_FRAME);
  const RECT lower = ChildRect(IDC_LOWER_FRAME);
  // The tab dialog covers the full client width from the top edge to the bottom of the upper
  // frame, so it holds both the strip and the pages below it. The two frames are only markers and
  // are hidden, but OnBtnMore still measures the lower one.
  m_pTabDlg->SetWindowPos(nullptr, 0, 0, client.right - client.left, upper.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
  if (CWnd* c = GetDlgItem(IDC_UPPER_FRAME)) c->ShowWindow(SW_HIDE);
  if (CWnd* c = GetDlgItem(IDC_LOWER_FRAME)) c->ShowWindow(SW_HIDE);

  // The template makes the More/Less and minimise buttons 6 units high,
  // lower than a line of the dialog's font: their text takes a font whose
  // cell is the button's height, so its letters stand inside the raised
  // edge.
  RECT button = {};
  m_BtnMore.GetClientRect(&button);
  LOGFONTA small = {};
  small.lfCharSet = static_cast<BYTE>(g_LangStrings.m_CharSet);
  std::strncpy(small.lfFaceName, g_LangStrings.m_FaceName, sizeof(small.lfFaceName) - 1);
  const LONG cell = button.bottom - button.top;
  // A positive lfHeight is a cell height, so a button 10 pixels high gets a 10 pixel cell. Zero
  // would select the default font size, hence the minimum of 1.
  small.lfHeight = cell > 1 ? cell : 1;
  m_SmallButtonFont.DeleteObject();
  m_SmallButtonFont.CreateFontIndirect(&small);
  m_BtnMore.SetFont(&m_SmallButtonFont, FALSE);
  m_BtnMinimize.SetFont(&m_SmallButtonFont, FALSE);

  m_BtnMore.SetShade(2, 8, 10, 0, 0);
  // The button names what the next click does: Less while the window is expanded, More while it is
  // collapsed. OnBtnMore keeps to the same pairing when it flips the flag.
  if (g_bExpanded) {
    m_BtnMore.SetBitmaps(IDB_LESS, kStripTransparent);
    m_BtnMore.SetWindowText(g_LangStrings.IDS_BTN_LESS);
  } else {
    m_BtnMore.SetBitmaps(IDB_MORE, kStripTransparent);
    m_BtnMore.SetWindowText(g_LangStrings.IDS_BTN_MORE);
  }
  m_BtnMinimize.SetBitmaps(IDB_MINIMIZE, kStripTransparent);
  m_BtnMinimize.SetWindowText(g_LangStrings.IDS_MIN_WINDOW);
  m_BtnMinimize.ShowWindow(g_bSmallScreen ? SW_SHOW : SW_HIDE);

  m_pPanels[PANEL_LINK_STATUS] = MakePage<CLinkStatusDlg>(this);
  m_pPanels[PANEL_HIDDEN_SSID] = MakePage<CHiddenSsidDlg>(this);
  m_pPanels[PANEL_PROFILE_EDITOR] = MakePage<CProfileEditorDlg>(this);
  m_pPanels[PANEL_SECURITY_EDITOR] = MakePage<CSecurityEditorDlg>(this);
  m_pPanels[PANEL_AP_DETAIL] = MakePage<CAPDetailInfoDlg>(this);
  m_pPanels[PANEL_AUTHEN_STATUS] = MakePage<CAuthenStatusDlg>(this);
  m_pPanels[PANEL_WPS_PROFILE] = MakePage<CPageWPSProfile>(this);
  m_pPanels[PANEL_INVALID_IDPW] = MakePage<CInvalidIDPW>(this);
  m_pPanels[PANEL_PEAP_SETTING] = MakePage<CPeapSettingDlg>(this);
  m_pPanels[PANEL_ADD_BLOCK_ACK] = MakePage<CAddBlockAckDlg>(this);
  m_pPanels[PANEL_DELETE_BLOCK_ACK] = MakePage<CDeleteBlockAckDlg>(this);
  m_pPanels[PANEL_IMPORT_PROFILE] = MakePage<CPageImportProfile>(this);
  m_pPanels[PANEL_EXPORT_PROFILE] = MakePage<CPageExportProfile>(this);
  // All panels share the lower frame's rectangle and end up hidden here; the ShowPanel call in
  // OnInitDialog brings up the first one. A panel whose window could not be created is passed
  // over.
  for (CResizeDlg* panel : m_pPanels) {
    if (!panel || !panel->m_hWnd) continue;
    panel->MoveWindow(&lower, TRUE);
    panel->ShowWindow(SW_SHOW);
    panel->ShowWindow(SW_HIDE);
  }
}

// Needs m_pTabDlg as the parent and m_TabFont as the font, so both must exist before the first
// call. On a small screen the button gets no picture and relies on its text. The caller keeps the
// pointer for the destructor to release.
CShadeButtonST* CCorvinaDlg::NewStripButton(int id, const CString& text, UINT bitmap, const RECT& slot) {
  auto* button = new CShadeButtonST();
  button->Create(text, kStripButtonStyle, slot, m_pTabDlg, static_cast<UINT>(id));
  button->SetFont(&m_TabFont, FALSE);
  button->SetShade(2, 8, 10, 0, 0);
  if (!g_bSmallScreen) button->SetBitmaps(bitmap, kStripTransparent);
  return button;
}

void CCorvinaDlg::CreateTabPages() {
  LOGFONTA lf = {};
  lf.lfCharSet = static_cast<BYTE>(g_LangStrings.m_CharSet);
  // The structure starts zeroed and the copy stops one byte short, so a long face name is cut but
  // still terminated.
  std::strncpy(lf.lfFaceName, g_LangStrings.m_FaceName, sizeof(lf.lfFaceName) - 1);
  lf.lfHeight = g_bSmallScreen ? 16 : 20;
  m_TabFont.DeleteObject();
  m_TabFont.CreateFontIndirect(&lf);

  // Every strip button starts at the first slot; LayoutTabs places them.
  RECT slot = ChildRect(IDC_SLOT_FIRST);
  const CLangStrings& t = g_LangStrings;

  m_pScrollLeft = NewStripButton(IDC_TAB_SCROLL_LEFT, g_bSmallScreen ? CString("<==") : CString(), IDB_SCROLL_LEFT, slot);
  m_pTabDlg->AddButton(m_pScrollLeft);

  struct PageTab {
    int id;
    const CString* text;
    UINT bitmap;
  };
  int tab = 0;
  // Creates the tab's button and registers it together with its page. m_pTabButtons takes the
  // buttons in the order of the calls, so a new tab also needs room in that array.
  auto addPage = [&](CResizeDlg* page, int id, const CString& text, UINT bitmap) {
    CShadeButtonST* button = NewStripButton(id, text, bitmap, slot);
    m_pTabButtons[tab++] = button;
    m_pTabDlg->AddPage(page, button);
  };
  addPage(m_pProfilePage = MakePage<CPageProfileDlg>(m_pTabDlg), IDC_TAB_PROFILE, t.IDS_TAB_PROFILE, IDB_TAB_PROFILE);
  addPage(m_pSiteSurveyPage = MakePage<CPageSiteSurveyDlg>(m_pTabDlg), IDC_TAB_SITESURVEY, t.IDS_TAB_SITESURVEY, IDB_TAB_SITESURVEY);
  addPage(m_pAdvancePage = MakePage<CPageAdvanceDlg>(m_pTabDlg), IDC_TAB_ADVANCE, t.IDS_TAB_ADVANCE, IDB_TAB_ADVANCE);
  addPage(m_pStatisticsPage = MakePage<CPageStatisticsDlg>(m_pTabDlg), IDC_TAB_STATISTICS, t.IDS_TAB_STATISTICS, IDB_TAB_STATISTICS);
  addPage(m_pWmmPage = MakePage<CPageWMMDlg>(m_pTabDlg), IDC_TAB_WMM, t.IDS_TAB_WMM, IDB_TAB_WMM);
  addPage(m_pWpsPage = MakePage<CPageWPSDlg>(m_pTabDlg), IDC_TAB_WPS, t.IDS_TAB_WPS, IDB_TAB_WPS);
  addPage(m_pSsoPage = MakePage<CPageSSODlg>(m_pTabDlg), IDC_TAB_SSO, t.IDS_TAB_SSO, IDB_TAB_SSO);
  addPage(m_pCcxConfigPage = MakePage<CPageCCXConfigDlg>(m_pTabDlg), IDC_TAB_CCX_CONFIG, t.IDS_TAB_CCX_CONFIG, IDB_TAB_CCX_CONFIG);

  const int radioOff = RadioValueIsOff();
  m_pRadioButton = NewStripButton(IDC_TAB_RADIO, g_bRadioOn ? t.IDS_RADIOON : t.IDS_RADIOOFF,
                                  radioOff ? IDB_RADIO_OFF : IDB_RADIO_ON, slot);
  m_pTabDlg->AddButton(m_pRadioButton);

  addPage(m_pAboutPage = MakePage<CPageAboutDlg>(m_pTabDlg), IDC_TAB_ABOUT, t.IDS_TAB_ABOUT, IDB_TAB_ABOUT);

  m_pHelpButton = NewStripButton(IDC_TAB_HELP, t.IDS_BTN_HELP, IDB_HELP, slot);
  m_pTabDlg->AddButton(m_pHelpButton);

  addPage(m_p80211nPage = MakePage<CPage80211nSettingDlg>(m_pTabDlg), IDC_TAB_80211N, t.IDS_TAB_80211N, IDB_TAB_80211N);

  m_pScrollRight =
      NewStripButton(IDC_TAB_SCROLL_RIGHT, g_bSmallScreen ? CString("==>") : CString(), IDB_SCROLL_RIGHT, slot);
  m_pTabDlg->AddButton(m_pScrollRight);

  // The fillers are not added to m_pTabDlg, so they count neither as tabs nor as commands. They
  // are disabled and only cover slots that LayoutTabs finds unused.
  for (CShadeButtonST*& filler : m_pFiller) {
    filler = NewStripButton(IDC_TAB_FILLER, CString(), 0, slot);
    filler->EnableWindow(FALSE);
  }

  m_pTabDlg->MovePages(ChildRect(IDC_UPPER_FRAME), 0, 0, 0);
  LayoutTabs();
}

// Looks through the tabs first and then the command buttons, and returns null when neither has the
// control ID.
CShadeButtonST* CCorvinaDlg::TabButton(int id) const {
  if (!m_pTabDlg) return nullptr;
  for (int i = 0; i < m_pTabDlg->GetTabCount(); ++i)
    if (CShadeButtonST* b = m_pTabDlg->GetTabButton(i); b && b->GetDlgCtrlID() == id) return b;
  for (int i = 0; i < m_pTabDlg->GetCommandCount(); ++i)
    if (CShadeButtonST* b = m_pTabDlg->GetCommandButton(i); b && b->GetDlgCtrlID() == id) return b;
  return nullptr;
}

// Places the strip from the m_nIndex values. Index 1 is the first visible slot and 8 the last; an
// entry outside that range is hidden but keeps its number, so scrolling can bring it back. The SSO
// and 11n tabs are taken out of the numbering for the length of the pass when they are not wanted,
// and put back at the end.
void CCorvinaDlg::LayoutTabs() {
  if (!m_pTabDlg) return;
  // Every strip entry but the two scroll buttons, which have frames of their own.
  CArray<CShadeButtonST*, CShadeButtonST*> strip;
  for (int i = 0; i < m_pTabDlg->GetTabCount(); ++i)
    if (CShadeButtonST* b = m_pTabDlg->GetTabButton(i)) strip.Add(b);
  for (int i = 0; i < m_pTabDlg->GetCommandCount(); ++i) {
    CShadeButtonST* b = m_pTabDlg->GetCommandButton(i);
    if (b && b != m_pScrollLeft && b != m_pScrollRight) strip.Add(b);
  }
  // Each pass starts with every entry enabled and visible, and the steps below hide or disable
  // what does not belong.
  for (INT_PTR i = 0; i < strip.GetSize(); ++i) {
    strip[i]->EnableWindow(TRUE);
    strip[i]->ShowWindow(SW_SHOW);
  }

  // The two scroll buttons are not entries. The ten pages and four command buttons of
  // CreateTabPages give 10 + 4 - 2 = 12.
  int n = m_pTabDlg->GetTabCount() + m_pTabDlg->GetCommandCount() - 2;

  // Tabs taken out for this pass only; their stored places come back below.
  auto takeOut = [&](CShadeButtonST* b) -> int {
    // Closes the gap that b leaves: with b at 7, the entry at 8 moves to 7, the one at 9 to 8, and
    // so on. The index -1 lies outside 1 to 8, so the placing loop hides b. The right scroll
    // button is not in strip and has to be shifted separately.
    const int pos = b->m_nIndex;
    b->m_nIndex = -1;
    for (INT_PTR i = 0; i < strip.GetSize(); ++i)
      if (strip[i] != b && strip[i]->m_nIndex > pos) --strip[i]->m_nIndex;
    if (m_pScrollRight->m_nIndex > pos) --m_pScrollRight->m_nIndex;
    --n;
    return pos;
  };
  auto putBack = [&](CShadeButtonST* b, int pos) {
    // The exact reverse of takeOut: everything at pos or above moves up one place before b returns
    // to it.
    for (INT_PTR i = 0; i < strip.GetSize(); ++i)
      if (strip[i] != b && strip[i]->m_nIndex >= pos) ++strip[i]->m_nIndex;
    if (m_pScrollRight->m_nIndex >= pos) ++m_pScrollRight->m_nIndex;
    b->m_nIndex = pos;
  };

  // Both tabs must be in the strip already, as they are used below without a null test.
  CShadeButtonST* sso = TabButton(IDC_TAB_SSO);
  CShadeButtonST* ht = TabButton(IDC_TAB_80211N);
  const bool ssoOut = !IsSsoInstalled();
  const bool htOut = !ElevenNTabWanted();
  const int ssoPos = ssoOut ? takeOut(sso) : 0;
  const int htPos = htOut ? takeOut(ht) : 0;

  const RECT first = ChildRect(IDC_SLOT_FIRST);
  const RECT leftFrame = ChildRect(IDC_SLOT_LEFT);
  const RECT rightFrame = ChildRect(IDC_SLOT_RIGHT);
  const int slotW = first.right - first.left;
  const int slotH = (first.bottom - first.top) - (g_bSmallScreen ? kSmallScreenLift : 0);
  // Beyond eight entries the left scroll button takes the start of the strip and the slots move
  // right by its width. With a shift of 20 and slots 60 wide, index 3 lands at 20 + 2 * 60 = 140.
  const int shift = n > 8 ? leftFrame.right - leftFrame.left : 0;

  for (INT_PTR i = 0; i < strip.GetSize(); ++i) {
    CShadeButtonST* b = strip[i];
    if (b->m_nIndex >= 1 && b->m_nIndex <= 8) {
      b->MoveWindow(shift + (b->m_nIndex - 1) * slotW, 0, slotW, slotH, TRUE);
    } else {
      b->ShowWindow(SW_HIDE);
    }
  }

  // Without scroll buttons the strip is nine slots wide, and the fillers cover its end. Seven
  // entries leave slots eight and nine to the two fillers; eight entries need only the first
  // filler.
  if (n < 9) {
    m_pFiller[0]->MoveWindow(shift + n * slotW, 0, slotW, slotH, TRUE);
    m_pFiller[0]->ShowWindow(SW_SHOW);
    if (n < 8) {
      m_pFiller[1]->MoveWindow(shift + (n + 1) * slotW, 0, slotW, slotH, TRUE);
      m_pFiller[1]->ShowWindow(SW_SHOW);
    } else {
      m_pFiller[1]->ShowWindow(SW_HIDE);
    }
    m_pScrollLeft->ShowWindow(SW_HIDE);
    m_pScrollRight->ShowWindow(SW_HIDE);
  } else {
    m_pFiller[0]->ShowWindow(SW_HIDE);
    m_pFiller[1]->ShowWindow(SW_HIDE);
    m_pScrollLeft->MoveWindow(leftFrame.left, 0, leftFrame.right - leftFrame.left, slotH, TRUE);
    m_pScrollRight->MoveWindow(rightFrame.left, 0, rightFrame.right - rightFrame.left, slotH, TRUE);
    m_pScrollLeft->ShowWindow(SW_SHOW);
    m_pScrollRight->ShowWindow(SW_SHOW);

    CShadeButtonST* firstTab = TabButton(IDC_TAB_PROFILE);
    // Profile is the leftmost entry, so at index 1 there is nothing further left to reveal.
    if (firstTab->m_nIndex == 1) {
      m_pScrollLeft->EnableWindow(FALSE);
      m_pScrollLeft->SetBitmaps(0, kStripTransparent);
    } else {
      m_pScrollLeft->EnableWindow(TRUE);
      m_pScrollLeft->SetBitmaps(g_bSmallScreen ? 0 : IDB_SCROLL_LEFT, kStripTransparent);
    }
    // The entry that ends the strip decides how far right one may scroll: the 11n tab when it is
    // wanted, otherwise the help button if the help file exists, otherwise About. The test must
    // run while the unwanted tabs are taken out, because it compares the closed-up index with 8.
    CShadeButtonST* lastTab = !htOut                                       ? ht
                              : CLangStrings::FileExists(HelpFilePath()) ? m_pHelpButton
                                                                         : TabButton(IDC_TAB_ABOUT);
    if (lastTab->m_nIndex > 8) {
      m_pScrollRight->EnableWindow(TRUE);
      m_pScrollRight->SetBitmaps(g_bSmallScreen ? 0 : IDB_SCROLL_RIGHT, kStripTransparent);
    } else {
      m_pScrollRight->EnableWindow(FALSE);
      m_pScrollRight->SetBitmaps(0, kStripTransparent);
    }
  }

  // If the 11n page is showing while its tab is out, a simulated click on the site survey tab
  // moves the user to a page that still has a tab.
  if (htOut && m_p80211nPage && m_p80211nPage->IsWindowVisible()) {
    if (CShadeButtonST* survey = TabButton(IDC_TAB_SITESURVEY)) survey->SendMessage(BM_CLICK);
  }
  // This has to follow the loop at the top, which enables every entry.
  if (!g_bHtSettingSupported) ht->EnableWindow(FALSE);

  // The tabs go back in the reverse order, because htPos was taken with SSO already out. With SSO
  // at 7 and 11n at 12, htPos is 11; 11n returns to 11, and putting SSO back at 7 pushes it up to
  // 12 again.
  if (htOut) putBack(ht, htPos);
  if (ssoOut) putBack(sso, ssoPos);
}

void CCorvinaDlg::OnScrollLeft() {
  if (!m_pTabDlg) return;
  // Raising every index moves the entries one slot to the right, so the one at index 0 comes into
  // view. The scroll buttons keep their own numbers. No limit is tested here; LayoutTabs disables
  // the button once Profile stands at 1.
  for (int i = 0; i < m_pTabDlg->GetTabCount(); ++i)
    if (CShadeButtonST* b = m_pTabDlg->GetTabButton(i)) ++b->m_nIndex;
  for (int i = 0; i < m_pTabDlg->GetCommandCount(); ++i)
    if (CShadeButtonST* b = m_pTabDlg->GetCommandButton(i); b && b != m_pScrollLeft && b != m_pScrollRight)
      ++b->m_nIndex;
  LayoutTabs();
}

void CCorvinaDlg::OnScrollRight() {
  if (!m_pTabDlg) return;
  CShadeButtonST* statistics = TabButton(IDC_TAB_STATISTICS);
  // Without the 11n tab, scrolling ends once Statistics stands at index 0, one place left of the
  // first visible slot.
  if (!ElevenNTabWanted() && statistics && statistics->m_nIndex == 0) return;
  for (int i = 0; i < m_pTabDlg->GetTabCount(); ++i)
    if (CShadeButtonST* b = m_pTabDlg->GetTabButton(i)) --b->m_nIndex;
  for (int i = 0; i < m_pTabDlg->GetCommandCount(); ++i)
    if (CShadeButtonST* b = m_pTabDlg->GetCommandButton(i); b && b != m_pScrollLeft && b != m_pScrollRight)
      --b->m_nIndex;
  LayoutTabs();
}

// Scrolls back until Profile is at index 1, one full layout per step: from -2 it takes three
// steps. The limit of eight steps keeps the loop finite, and an index above 1 ends it at once.
void CCorvinaDlg::ResetTabScroll() {
  CShadeButtonST* first = TabButton(IDC_TAB_PROFILE);
  for (int step = 0; first && step < 8 && first->m_nIndex != 1; ++step) {
    if (first->m_nIndex < 1)
      OnScrollLeft();
    else
      break;
  }
}

void CCorvinaDlg::EnableTabsByState() {
  // QoS has no meaning in an ad hoc network; a query that fails (or the
  // connect quiet window) leaves the infrastructure default.
  int bssType = 1;
  if (g_pHideDlg) g_pHideDlg->m_Wlan.GetBssType(&bssType);
  // WMM needs both an infrastructure network and a chip that is not first generation; WPS below
  // depends on the chip alone.
  if (CShadeButtonST* wmm = TabButton(IDC_TAB_WMM)) wmm->EnableWindow(bssType == 0 || g_bFirstGenChip ? FALSE : TRUE);
  if (CShadeButtonST* wps = TabButton(IDC_TAB_WPS)) wps->EnableWindow(g_bFirstGenChip ? FALSE : TRUE);
}

void CCorvinaDlg::OnRadio() {
  g_bRadioOn = g_bRadioOn ? 0 : 1;
  // Starts as success, so without a registry proxy nothing is written and no failure is reported.
  int stored = 1;
  if (CRegistryProxy* proxy = ShellRegistryProxy()) stored = WriteRadio(*proxy, g_pHideDlg->m_Wlan, g_bRadioOn);
  if (g_bRadioOn && m_pSiteSurveyPage) m_pSiteSurveyPage->ResetSelectionAndSort();
  if (g_pHideDlg) g_pHideDlg->FollowRadioState();
  // The failure is reported only after the hidden window has followed the new radio state.
  if (!stored) ReportAdapterSettingsNotStored();
}

void CCorvinaDlg::ShowRadioState() {
  if (!m_pRadioButton) return;
  // Strip buttons carry no pictures on a small screen.
  if (!g_bSmallScreen) m_pRadioButton->SetBitmaps(g_bRadioOn ? IDB_RADIO_ON : IDB_RADIO_OFF, kStripTransparent);
  m_pRadioButton->SetWindowText(g_bRadioOn ? g_LangStrings.IDS_RADIOON : g_LangStrings.IDS_RADIOOFF);
}

// Switches between the full and the short window by changing the height alone. The expanded window
// ends at the lower frame's bottom, so a top of 100 and a frame bottom of 700 give 600. The
// collapsed one ends 2 pixels below the More button: with its bottom at 400 the height is 302. The
// lower panels are not hidden; they just fall outside the shorter window.
void CCorvinaDlg::OnBtnMore() {
  g_bExpanded = g_bExpanded ? 0 : 1;
  RECT window = {};
  GetWindowRect(&window);
  int height = 0;
  if (g_bExpanded) {
    RECT lower = {};
    if (CWnd* c = GetDlgItem(IDC_LOWER_FRAME)) c->GetWindowRect(&lower);
    height = lower.bottom - window.top;
    m_BtnMore.SetBitmaps(IDB_LESS, kStripTransparent);
    m_BtnMore.SetWindowText(g_LangStrings.IDS_BTN_LESS);
  } else {
    if (g_bSmallScreen) {
      // The lower frame was lifted with the strip; the window ends 5 pixels
      // below its lifted top, just under the More/Less button.
      RECT lower = {};
      if (CWnd* c = GetDlgItem(IDC_LOWER_FRAME)) c->GetWindowRect(&lower);
      height = lower.top + 5 - window.top;
    } else {
      RECT more = {};
      m_BtnMore.GetWindowRect(&more);
      height = more.bottom - window.top + 2;
    }
    m_BtnMore.SetBitmaps(IDB_MORE, kStripTransparent);
    m_BtnMore.SetWindowText(g_LangStrings.IDS_BTN_MORE);
  }
  SetWindowPos(nullptr, 0, 0, window.right - window.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCorvinaDlg::OnHelp() {
  const CString help = HelpFilePath();
  ::ShellExecuteA(m_hWnd, "open", help, nullptr, nullptr, SW_SHOW);
  if (m_pHelpButton) m_pHelpButton->SetBitmaps(IDB_HELP, kStripTransparent);
}

// Opens the help only when its file exists, but returns TRUE in either case, so the request counts
// as handled.
BOOL CCorvinaDlg::OnHelpInfo(HELPINFO*) {
  if (CLangStrings::FileExists(HelpFilePath())) OnHelp();
  return TRUE;
}

// Takes the same path as Cancel: the window is destroyed, not reduced to an icon.
void CCorvinaDlg::OnMinimize() { OnCancel(); }

// Reports every point of the window as caption, so it can be dragged by its bare background even
// when a small screen has removed the title bar. Child controls are windows of their own and still
// get their clicks.
LRESULT CCorvinaDlg::OnNcHitTest(CPoint point) {
  RECT r = {};
  GetWindowRect(&r);
  if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return HTCAPTION;
  return CResizeDlg::OnNcHitTest(point);
}

void CCorvinaDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (show) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CCorvinaDlg::OnCancel() {
  // A modeless window: ending it as a modal dialog would only hide it.
  DestroyWindow();
}

// The Enter key must not reach the inherited handler, which would end the dialog as a modal one.
void CCorvinaDlg::OnOK() { OnCancel(); }

// Hides every panel before showing the chosen one, so two never overlap. The index is recorded
// here and in the hidden window even when the panel has no window; in that case the lower area
// stays empty.
void CCorvinaDlg::ShowPanel(int index) {
  for (CResizeDlg* panel : m_pPanels)
    if (panel && panel->m_hWnd) panel->ShowWindow(SW_HIDE);
  m_CurrentPanel = index;
  if (g_pHideDlg) g_pHideDlg->m_CurrentPanel = index;
  if (CResizeDlg* panel = Panel(index); panel && panel->m_hWnd) panel->ShowWindow(SW_SHOW);
}

// Without a live main window the request is dropped and the index is not remembered.
void CHideDlg::ShowMainPage(int index) {
  if (!m_pMainDlg || !m_pMainDlg->m_hWnd || !::IsWindow(m_pMainDlg->m_hWnd)) return;
  m_pMainDlg->ShowPanel(index);
}

void ShowMainPanel(int index) {
  if (g_pHideDlg) g_pHideDlg->ShowMainPage(index);
}

// Moves the control to the rectangle it already has, with a repaint, and makes it visible; its
// position does not change. A null dialog or an unknown ID is ignored.
void PlaceControl(CWnd* dialog, int controlId) {
  CWnd* control = dialog ? dialog->GetDlgItem(controlId) : nullptr;
  if (!control) return;
  RECT r = {};
  control->GetWindowRect(&r);
  dialog->ScreenToClient(&r);
  control->MoveWindow(&r, TRUE);
  control->ShowWindow(SW_SHOW);
}

void PlaceControlText(CWnd* dialog, int controlId, LPCSTR text) {
  PlaceControl(dialog, controlId);
  if (CWnd* control = dialog ? dialog->GetDlgItem(controlId) : nullptr) control->SetWindowText(text ? text : "");
}

// A null text leaves the control's present text alone, whereas an empty string clears it.
void ShowControl(CWnd* dialog, int controlId, LPCSTR text) {
  if (text)
    PlaceControlText(dialog, controlId, text);
  else
    PlaceControl(dialog, controlId);
}

LSTATUS RegOpenKeyViaShell(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key) {
  return g_pHideDlg ? g_pHideDlg->RegOpenKey(root, subKey, options, access, key) : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueViaShell(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size,
                            LPCSTR keyPath, HKEY root, BOOL encrypt) {
  return g_pHideDlg ? g_pHideDlg->RegSetValue(key, name, reserved, type, data, size, keyPath, root, encrypt)
                    : ERROR_INVALID_HANDLE;
}

// A CString never converts to a null pointer, so this always sets the text, even an empty one.
void ShowControlText(CWnd* dialog, int controlId, const CString& text) { ShowControl(dialog, controlId, text); }

// TRUE only when the user is an administrator, or standard users may set profiles, and SSOInstall
// is exactly the text "1"; "01" does not count. LayoutTabs uses the answer to keep or drop the SSO
// tab.
BOOL IsSsoInstalled() {
  if (!g_bAdministrator && !AllowStandardUserSetProfile()) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Korvel", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return FALSE;
  char value[16] = {};
  // The last byte of the zeroed buffer is withheld from the query, so strcmp always finds an end.
  DWORD size = sizeof(value) - 1;
  DWORD type = 0;
  LSTATUS rc = RegQueryValueExA(key, "SSOInstall", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && std::strcmp(value, "1") == 0;
}

BEGIN_MESSAGE_MAP(CWAPIConnMsgDlg, CDialog)
END_MESSAGE_MAP()

CWAPIConnMsgDlg::CWAPIConnMsgDlg(CWnd* parent) : CDialog(IDD, parent), m_Text("Connecting...") {
  // Registered here as well, so this box does not depend on a CCorvinaDlg having been constructed
  // before it.
  RegisterMainWindowResources();
}

void CWAPIConnMsgDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_CONN_TEXT, m_Text);
}

}  // namespace corvina
