#include "station/profiles/SecurityTabs.h"

#include "station/shell/CorvinaDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/TabDialog.h"

namespace corvina {

namespace {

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

}  // namespace corvina
