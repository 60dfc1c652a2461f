// What the tabs of a security editor know of their editor: its tab buttons
// and its other tabs. Both editors (the profile editor and the security
// editor panel) fill one and hand it to their tabs; a missing tab is null.
#pragma once

#include <functional>

#include "platform/Afx.h"

namespace corvina {

class CTabDialog;
class CPageSystemConfigDlg;
class CPageAuthEncryDlg;
class CPage8021XDlg;
class CPageWAPIDlg;

// Tab button ids of both editors.
enum SecurityTabButton : int {
  IDC_TAB_SYSCONFIG = 1163,
  IDC_TAB_AUTH_ENCRY = 1129,
  IDC_TAB_8021X = 1130,
  IDC_TAB_WAPI = 1396,
};

struct CSecurityTabs {
  int profileEditor = 0;  // 1 in the profile editor, 0 in the security editor
  CTabDialog* tabDialog = nullptr;
  CShadeButtonST* sysConfigButton = nullptr;
  CShadeButtonST* authButton = nullptr;
  CShadeButtonST* eapButton = nullptr;
  CShadeButtonST* wapiButton = nullptr;
  CPageSystemConfigDlg* sysConfig = nullptr;
  CPageAuthEncryDlg* auth = nullptr;
  CPage8021XDlg* eap = nullptr;
  CPageWAPIDlg* wapi = nullptr;
};

// A tab button of an editor panel: a child of the panel's tab dialog at the
// place of the panel's hidden static `slotId`, in the panel's font.
CShadeButtonST* CreateTabButton(CWnd* panel, CTabDialog* tabs, int slotId, int id, const CString& caption,
                                CFont* font);
// The tab dialog across the panel's top, as high as the bottom of the
// hidden static `areaId` that marks the pages' area; the pages fill that
// area.
void PlaceTabDialog(CWnd* panel, CTabDialog* tabs, int areaId);

// The authentication/encryption, 802.1X and WAPI tabs of an editor panel:
// each page a child of `tabs.tabDialog`, added with its button over the
// panel's hidden statics 1331, 1332 and 1333. The pages' host flag is
// `tabs.profileEditor`; the 802.1X button starts disabled, the WAPI button
// too in the security editor, and it is hidden without WAPI support. Each
// page and button stands in `tabs` as soon as it exists, so the editor owns
// what was made even when a page cannot be created (FALSE).
BOOL CreateSecurityTabs(CWnd* panel, CSecurityTabs& tabs, CFont* font);

// The panel's OK (1144) and Cancel (1145) buttons in the kit's shading, with
// the language's captions and the panel's font.
void ShowEditorButtons(CWnd* panel, CShadeButtonST& ok, CShadeButtonST& cancel, CFont* font);

// What an editor panel's OnInitDialog does after the dialog's own: the page
// font, the tab dialog (made with new, owned by the editor through `tabDlg`)
// with the tabs `createTabs` adds, placed over the area static 1329, and the
// OK and Cancel buttons. FALSE when the tab dialog or a tab cannot be made.
BOOL OpenEditorPanel(CWnd* panel, CTabDialog*& tabDlg, CFont& font, CShadeButtonST& ok, CShadeButtonST& cancel,
                     const std::function<BOOL()>& createTabs);

// A click on a tab button as the user makes it (nothing for a missing one).
inline void ClickTabButton(CShadeButtonST* button) {
  if (button && button->m_hWnd) button->SendMessage(BM_CLICK);
}
inline void EnableTabButton(CShadeButtonST* button, BOOL enable) {
  if (button && button->m_hWnd) button->EnableWindow(enable);
}

}  // namespace corvina

namespace corvina {
// The 802.1X tab's EAP method index (0 without a tab), and moving it to
// another method as the tab's own menu would.
int EapMethodOf(const CPage8021XDlg* tab);
void SelectEapMethod(CPage8021XDlg* tab, int method);
}  // namespace corvina
