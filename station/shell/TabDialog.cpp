#include "station/shell/TabDialog.h"

#include <algorithm>

namespace corvina {

BEGIN_MESSAGE_MAP(CTabDialog, CResizeDlg)
END_MESSAGE_MAP()

CTabDialog::CTabDialog(UINT idTemplate, CWnd* parent) : CResizeDlg(idTemplate, parent) {}

CTabDialog::~CTabDialog() {
  // The owner deletes pages and buttons; only the maps are ours.
  m_Pages.RemoveAll();
  m_TabButtons.RemoveAll();
  m_CommandButtons.RemoveAll();
}

CResizeDlg* CTabDialog::GetPage(int index) const {
  CResizeDlg* page = nullptr;
  return m_Pages.Lookup(index, page) ? page : nullptr;
}

CShadeButtonST* CTabDialog::GetTabButton(int index) const {
  CShadeButtonST* button = nullptr;
  return m_TabButtons.Lookup(index, button) ? button : nullptr;
}

CShadeButtonST* CTabDialog::GetCommandButton(int index) const {
  CShadeButtonST* button = nullptr;
  return m_CommandButtons.Lookup(index, button) ? button : nullptr;
}

BOOL CTabDialog::BuildOver(CResizeDlg* owner, int areaId, int areaDrop, const StripPage* pages, int count,
                           UINT firstButtonId, CFont* font, void (*style)(CShadeButtonST&), CTabDialog** strip,
                           CShadeButtonST** buttons) {
  RECT area = {};
  if (CWnd* c = owner->GetDlgItem(areaId)) {
    c->GetWindowRect(&area);
    owner->ScreenToClient(&area);
  }
  ::OffsetRect(&area, 0, areaDrop);
  // The strip reaches up to the highest placeholder, so a tab button that
  // stands above the page area (the detail panel's) keeps its place and the
  // pages keep the whole area their owner laid out for them.
  RECT stripRect = area;
  for (int i = 0; i < count; ++i)
    if (CWnd* placeholder = owner->GetDlgItem(pages[i].placeholderId)) {
      RECT r = {};
      placeholder->GetWindowRect(&r);
      owner->ScreenToClient(&r);
      stripRect.top = std::min(stripRect.top, r.top);
    }
  CTabDialog* tabs = *strip = new CTabDialog(IDD_TAB_DIALOG, owner);
  if (!tabs->Create(IDD_TAB_DIALOG, owner)) return FALSE;
  tabs->MoveWindow(&stripRect, TRUE);
  tabs->ShowWindow(SW_SHOW);

  int buttonsBottom = 0;
  for (int i = 0; i < count; ++i) {
    RECT r = {};
    if (CWnd* placeholder = owner->GetDlgItem(pages[i].placeholderId)) {
      placeholder->GetWindowRect(&r);
      owner->ScreenToClient(&r);
    }
    ::OffsetRect(&r, -stripRect.left, -stripRect.top);
    buttonsBottom = std::max<int>(buttonsBottom, r.bottom);
    buttons[i] = new CShadeButtonST();
    buttons[i]->Create(pages[i].caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, tabs, firstButtonId + i);
    if (style) style(*buttons[i]);
    buttons[i]->SetFont(font, FALSE);
    if (!pages[i].page->Create(pages[i].templateId, tabs)) return FALSE;
    tabs->AddPage(pages[i].page, buttons[i]);
  }
  // The pages take the area below the buttons: the whole area where the
  // buttons stand above it, the rest of it where they stand inside.
  const RECT pageArea = {0, std::max<LONG>(area.top - stripRect.top, buttonsBottom + 2), area.right - area.left,
                         area.bottom - stripRect.top};
  tabs->MovePages(pageArea, 0, 0, 0);
  return TRUE;
}

BOOL CTabDialog::AddPage(CResizeDlg* page, CShadeButtonST* button) {
  m_Pages[m_TabCount] = page;
  m_TabButtons[m_TabCount] = button;
  if (button) button->m_nIndex = m_CommandCount + m_TabCount;
  ++m_TabCount;
  return TRUE;
}

BOOL CTabDialog::AddButton(CShadeButtonST* button) {
  m_CommandButtons[m_CommandCount] = button;
  if (button) button->m_nIndex = m_TabCount + m_CommandCount;
  ++m_CommandCount;
  return TRUE;
}

void CTabDialog::MovePages(const RECT& area, int, int, int selected) {
  for (int i = 0; i < m_TabCount; ++i) {
    CResizeDlg* page = GetPage(i);
    if (!page) break;
    page->MoveWindow(&area, TRUE);
    if (i == selected) {
      page->ShowWindow(SW_SHOW);
      if (CShadeButtonST* button = GetTabButton(i)) button->SetSelected(1, FALSE);
    }
  }
}

void CTabDialog::LayoutTabs(int width, int height) {
  for (int i = 0; i < m_TabCount; ++i) {
    CShadeButtonST* button = GetTabButton(i);
    if (!button || !button->m_hWnd) continue;
    button->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    button->ShowWindow(SW_SHOW);
  }
}

BOOL CTabDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != 0) return CWnd::OnCommand(wParam, lParam);
  const HWND from = reinterpret_cast<HWND>(lParam);
  for (int i = 0; i < m_TabCount; ++i) {
    CShadeButtonST* button = GetTabButton(i);
    CResizeDlg* page = GetPage(i);
    if (!button || button->m_hWnd != from || !page) continue;
    for (int k = 0; k < m_TabCount; ++k) {
      if (CShadeButtonST* other = GetTabButton(k)) {
        other->SetSelected(0, FALSE);
        other->CancelHover();
      }
    }
    Invalidate(TRUE);
    button->SetSelected(1, FALSE);
    for (int k = 0; k < m_TabCount; ++k)
      if (CResizeDlg* other = GetPage(k); other && other->m_hWnd) other->ShowWindow(SW_HIDE);
    page->ShowWindow(SW_SHOW);
    return TRUE;
  }
  for (int j = 0; j < m_CommandCount; ++j) {
    CShadeButtonST* button = GetCommandButton(j);
    if (!button || button->m_hWnd != from) continue;
    // Lent to the owner for the click, so that the owner gets the button's
    // BN_CLICKED as if the button were its own child.
    CWnd* owner = GetParent();
    button->SetParent(owner);
    button->SendMessage(BM_CLICK);
    button->SetParent(this);
    return TRUE;
  }
  return FALSE;
}

}  // namespace corvina
