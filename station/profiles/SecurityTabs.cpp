/*
 * Builds the tabs and buttons that the profile editors share. OpenEditorPanel creates the tab
 * dialog, has the caller's callback fill it, then lays it out and dresses the buttons.
 * CreateSecurityTabs adds the three security tabs to a dialog that must already be in
 * `tabs.tabDialog`.
 */
#include "station/profiles/SecurityTabs.h"

#include "station/profiles/Page8021XDlg.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageText.h"
#include "station/profiles/PageWAPIDlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/TabDialog.h"

namespace corvina {

namespace {

// Gives the control's place in the panel's client coordinates, or an empty rectangle when the
// panel has no such control.
RECT ControlRect(CWnd* panel, int id) {
  RECT r = {};
  if (CWnd* s = panel->GetDlgItem(id)) {
    s->GetWindowRect(&r);
    panel->ScreenToClient(&r);
  }
  return r;
}

}  // namespace

CShadeButtonST* CreateTabButton(CWnd* panel, CTabDialog* tabs, int slotId, int id, const CString& caption,
                                CFont* font) {
  const RECT r = ControlRect(panel, slotId);
  auto* b = new CShadeButtonST();
  b->Create(caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, tabs, static_cast<UINT>(id));
  b->SetFont(font, FALSE);
  b->SetShade(4, 8, 40, 5, 0);
  return b;
}

// The dialog starts 2 pixels down, so its height is cut by 2 to end at the area's bottom, and the
// page area moves up by 2 to suit the dialog's own coordinates. An area from 40 to 300 gives a
// dialog 298 high with pages from 38 to 298.
void PlaceTabDialog(CWnd* panel, CTabDialog* tabs, int areaId) {
  RECT client = {};
  panel->GetClientRect(&client);
  const RECT area = ControlRect(panel, areaId);
  tabs->SetWindowPos(nullptr, 0, 2, client.right - client.left, area.bottom - 2, SWP_NOZORDER | SWP_SHOWWINDOW);
  RECT pages = area;
  ::OffsetRect(&pages, 0, -2);
  tabs->MovePages(pages, 0, 0, 0);
}

void ShowEditorButtons(CWnd* panel, CShadeButtonST& ok, CShadeButtonST& cancel, CFont* font) {
  ok.SetShade(2, 8, 10, 0, 0);
  cancel.SetShade(2, 8, 10, 0, 0);
  ShowControlText(panel, 1144, g_LangStrings.IDS_OK);
  ShowControlText(panel, 1145, g_LangStrings.IDS_CANCEL);
  ok.SetFont(font, FALSE);
  cancel.SetFont(font, FALSE);
}

// `tabDlg` is a reference set before `createTabs` runs, because the callback takes no argument and
// has to find the dialog through the caller's variable. On FALSE, layout and button setup are
// skipped.
BOOL OpenEditorPanel(CWnd* panel, CTabDialog*& tabDlg, CFont& font, CShadeButtonST& ok, CShadeButtonST& cancel,
                     const std::function<BOOL()>& createTabs) {
  CreatePageFont(font);
  tabDlg = new CTabDialog(IDD_TAB_DIALOG, panel);
  if (!tabDlg->Create(IDD_TAB_DIALOG, panel) || !createTabs()) return FALSE;
  PlaceTabDialog(panel, tabDlg, 1329);
  ShowEditorButtons(panel, ok, cancel, &font);
  return TRUE;
}

namespace {

// One tab of an editor: its page, already constructed, and its button over
// the panel's static `slot`; false when the page cannot be created.
template <class Page>
bool AddTab(CWnd* panel, CTabDialog* dialog, Page* page, CShadeButtonST*& button, int slot, int id,
            const CString& caption, CFont* font) {
  // The button is stored before the page is created, so it is already set when this returns false.
  button = CreateTabButton(panel, dialog, slot, id, caption, font);
  if (!page->Create(Page::IDD, dialog)) return false;
  dialog->AddPage(page, button);
  return true;
}

}  // namespace

// The pages keep the address of `tabs`, which must therefore outlive them. The first failure ends
// the work, leaving later tabs' pointers untouched.
BOOL CreateSecurityTabs(CWnd* panel, CSecurityTabs& tabs, CFont* font) {
  const CLangStrings& t = g_LangStrings;
  CTabDialog* dialog = tabs.tabDialog;
  const int host = tabs.profileEditor;

  tabs.auth = new CPageAuthEncryDlg(dialog);
  tabs.auth->m_HostFlag = host;
  tabs.auth->m_pTabs = &tabs;
  if (!AddTab(panel, dialog, tabs.auth, tabs.authButton, 1331, IDC_TAB_AUTH_ENCRY, t.IDS_AUTH_ENCRY, font))
    return FALSE;

  tabs.eap = new CPage8021XDlg(dialog);
  tabs.eap->m_HostFlag = host;
  tabs.eap->m_pTabs = &tabs;
  if (!AddTab(panel, dialog, tabs.eap, tabs.eapButton, 1332, IDC_TAB_8021X, t.IDS_TAB8021X, font)) return FALSE;
  tabs.eapButton->EnableWindow(FALSE);

  tabs.wapi = new CPageWAPIDlg(dialog);
  if (!AddTab(panel, dialog, tabs.wapi, tabs.wapiButton, 1333, IDC_TAB_WAPI, t.IDS_TAB_WAPI, font)) return FALSE;
  // The security editor opens WAPI only for a WAPI network.
  if (!host) tabs.wapiButton->EnableWindow(FALSE);
  // Without WAPI support only the button is hidden; the page still exists, so `tabs.wapi` can be
  // used either way.
  if (!g_bWapiSupported) tabs.wapiButton->ShowWindow(SW_HIDE);
  return TRUE;
}

}  // namespace corvina
