/*
 * Runs a tabbed dialog whose pages are dialogs of their own. The sheet builds its template in
 * memory, with a tab control and four buttons, and sizes itself to fit the largest page. A page's
 * window is created when the page is first shown. The page being left can refuse a switch, whether
 * that comes from a tab click or from SetActivePage. OK and Apply gather the pages' data through
 * ApplyAll, while Cancel asks the created pages first and then resets them. Throughout, active_
 * and the order of pages_ have to match the tabs.
 */
#include "platform/afx/PropertySheet.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/afx/WinApp.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

namespace {
constexpr int kMargin = 7;
constexpr int kButtonW = 75;
constexpr int kButtonH = 23;
constexpr int kButtonGap = 6;
constexpr int kTabTop = 24;  // tab row above the page area
constexpr int kTabSide = 4;
}  // namespace

// ---------------------------------------------------------------------------
// CPropertyPage

CPropertyPage::CPropertyPage(UINT idTemplate, UINT idCaption) : CDialog(idTemplate) {
  m_psp.dwSize = sizeof m_psp;
  m_psp.pszTemplate = MAKEINTRESOURCEA(idTemplate);
  // pszTitle points into m_strCaption, so the string must not change without setting the pointer
  // again. With idCaption 0 or a failed load the flag stays clear and the tab takes the template's
  // caption.
  if (idCaption && m_strCaption.LoadString(idCaption)) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strCaption;
  }
}

CPropertyPage::CPropertyPage(LPCSTR templateName, UINT idCaption) : CDialog(templateName) {
  m_psp.dwSize = sizeof m_psp;
  m_psp.pszTemplate = templateName;
  if (idCaption && m_strCaption.LoadString(idCaption)) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strCaption;
  }
}

BOOL CPropertyPage::OnInitDialog() { return CDialog::OnInitDialog(); }

BOOL CPropertyPage::OnSetActive() {
  // The first activation comes straight after the page's creation. Later ones reload the controls
  // from the members, which may have changed while the page was hidden.
  if (m_bFirstSetActive)
    m_bFirstSetActive = FALSE;
  else
    UpdateData(FALSE);
  return TRUE;
}

// Copies the controls into the members; a failed validation gives FALSE and keeps the user on this
// page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  // The sheet is not told here; ApplyAll calls PageChanged once the pages are done.
  m_bModified = FALSE;
  return TRUE;
}

void CPropertyPage::SetModified(BOOL changed) {
  m_bModified = changed;
  if (m_pSheet) m_pSheet->PageChanged();
}

void CPropertyPage::CancelToClose() {
  if (!m_pSheet || !m_pSheet->m_hWnd) return;
  ::SetDlgItemTextA(m_pSheet->m_hWnd, IDCANCEL, "Close");
  ::EnableWindow(::GetDlgItem(m_pSheet->m_hWnd, IDOK), FALSE);
}

// Keys are the sheet's business: its dialog manager sends Enter and Escape
// to the sheet as OK and Cancel.
BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // A page is a dialog too and would take OK and Cancel as its own ending. They go up to the sheet
  // as plain clicks, because its handler ignores other notification codes for these buttons.
  if ((id == IDOK || id == IDCANCEL) && m_pSheet && m_pSheet->m_hWnd) {
    m_pSheet->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------
// CPropertySheet

struct CPropertySheet::Data {
  // The template holds raw pointers to the items and strings below, so they are kept together and
  // last as long as the sheet object.
  DLGTEMPLATEDATA tmpl{};
  DLGITEMTEMPLATEDATA items[5]{};
  std::string caption, face;
  std::vector<std::unique_ptr<CDialogTemplate>> pageTemplates;
};

CPropertySheet::CPropertySheet() : data_(new Data) { m_psh.dwSize = sizeof m_psh; }

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage) : data_(new Data) {
  Construct(caption, parent, selectPage);
}

CPropertySheet::CPropertySheet(UINT idCaption, CWnd* parent, UINT selectPage) : data_(new Data) {
  CString caption;
  caption.LoadString(idCaption);
  Construct(caption, parent, selectPage);
}

CPropertySheet::~CPropertySheet() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  // The sheet does not own its pages. It clears just the links that still name it, as a page may
  // have joined another sheet since.
  for (CPropertyPage* p : pages_)
    if (p->m_pSheet == this) p->m_pSheet = nullptr;
  delete data_;
}

void CPropertySheet::Construct(LPCSTR caption, CWnd* parent, UINT selectPage) {
  m_psh.dwSize = sizeof m_psh;
  m_strCaption = caption;
  m_psh.pszCaption = m_strCaption;
  m_psh.nStartPage = selectPage;
  m_pParentWnd = parent;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  // A null page, or one already in the sheet, is ignored, so a page has a single index.
  if (!page || GetPageIndex(page) >= 0) return;
  page->m_pSheet = this;
  pages_.push_back(page);
  if (m_hWnd) {
    LPCDLGTEMPLATEA t = page->FindTemplate();
    LPCSTR title = (page->m_psp.dwFlags & PSP_USETITLE) && page->m_psp.pszTitle ? page->m_psp.pszTitle
                                                                                 : (t ? t->caption : "");
    GetTabControl()->InsertItem(GetPageCount() - 1, title);
    if (active_ < 0)
      ShowPage(0);
    else
      GetTabControl()->SetCurSel(active_);
  }
}

void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  CPropertyPage* page = pages_[static_cast<size_t>(index)];
  if (m_hWnd) {
    if (index == active_) {
      // The neighbour takes over before the page goes.
      int next = index > 0 ? index - 1 : (GetPageCount() > 1 ? 1 : -1);
      page->ShowWindow(SW_HIDE);
      // With active_ at -1, ShowPage does not ask the page being removed for permission to leave.
      active_ = -1;
      if (next >= 0) {
        CPropertyPage* other = pages_[static_cast<size_t>(next)];
        ShowPage(next);
        // The removed page is still in pages_, so an index beyond it is one too high. Removing
        // page 0 of 3 shows page 1, which becomes 0.
        active_ = GetPageIndex(other) > index ? GetPageIndex(other) - 1 : GetPageIndex(other);
      }
    } else if (index < active_) {
      --active_;
    }
    if (page->m_hWnd) page->DestroyWindow();
    GetTabControl()->DeleteItem(index);
    if (active_ >= 0) GetTabControl()->SetCurSel(active_);
  } else if (index < active_) {
    --active_;
  }
  pages_.erase(pages_.begin() + index);
  if (page->m_pSheet == this) page->m_pSheet = nullptr;
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  // Before the window exists, the active page is the one the sheet will start on; a start index
  // out of range gives null.
  if (m_hWnd) return GetPage(active_);
  return GetPage(static_cast<int>(m_psh.nStartPage));
}

int CPropertySheet::GetActiveIndex() const { return m_hWnd ? active_ : static_cast<int>(m_psh.nStartPage); }

BOOL CPropertySheet::SetActivePage(int index) {
  if (!m_hWnd) {
    // Kept for OnInitDialog. A page that is not in the sheet arrives as -1 and becomes 0; an index
    // past the end is accepted here and replaced by 0 there.
    m_psh.nStartPage = static_cast<UINT>(std::max(index, 0));
    return TRUE;
  }
  return ShowPage(index);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

CTabCtrl* CPropertySheet::GetTabControl() const {
  return static_cast<CTabCtrl*>(CWnd::FromHandle(::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL)));
}

void CPropertySheet::SetTitle(LPCSTR title, UINT) {
  m_strCaption = title;
  // Assigning the string can move its buffer, so the pointer is taken again.
  m_psh.pszCaption = m_strCaption;
  if (m_hWnd) SetWindowText(title);
}

SIZE CPropertySheet::PageSize() const {
  SIZE best{0, 0};
  for (CPropertyPage* p : pages_) {
    LPCDLGTEMPLATEA t = p->FindTemplate();
    if (!t) continue;
    CDialogTemplate copy(t);
    SIZE s{0, 0};
    copy.GetSizeInPixels(&s);
    // Width and height grow separately: pages of 200x100 and 150x180 give 200x180, which holds
    // both.
    best.cx = std::max(best.cx, s.cx);
    best.cy = std::max(best.cy, s.cy);
  }
  if (best.cx == 0) best = SIZE{200, 150};
  return best;
}

LPCDLGTEMPLATEA CPropertySheet::BuildTemplate() {
  Data& d = *data_;
  d.caption = m_psh.pszCaption ? m_psh.pszCaption : "";
  d.face = "MS Shell Dlg";
  WORD points = 8;
  // The first page that names a font sets it for the whole sheet, so tabs and buttons match that
  // page; failing that, the 8-point default stays.
  for (CPropertyPage* p : pages_) {
    LPCDLGTEMPLATEA t = p->FindTemplate();
    if (t && (t->style & DS_SETFONT) && t->faceName && *t->faceName) {
      d.face = t->faceName;
      points = t->pointSize;
      break;
    }
  }
  const DWORD button = static_cast<DWORD>(WS_CHILD | WS_TABSTOP);
  const DWORD visible = static_cast<DWORD>(WS_VISIBLE);
  // Apply starts disabled and is enabled by PageChanged. Apply and Help are created even when
  // unwanted, but without WS_VISIBLE, which Layout uses to skip them.
  const DWORD applyStyle = button | static_cast<DWORD>(WS_DISABLED) | ((m_psh.dwFlags & PSH_NOAPPLYNOW) ? 0u : visible);
  const DWORD helpStyle = button | ((m_psh.dwFlags & PSH_HASHELP) ? visible : 0u);
  d.items[0] = {AFX_IDC_TAB_CONTROL, "SysTabControl32", "", button | visible, 0, 0, 0, 10, 10};
  d.items[1] = {IDOK, "Button", "OK", button | visible | static_cast<DWORD>(BS_DEFPUSHBUTTON), 0, 0, 0, 10, 10};
  d.items[2] = {IDCANCEL, "Button", "Cancel", button | visible, 0, 0, 0, 10, 10};
  d.items[3] = {ID_APPLY_NOW, "Button", "&Apply", applyStyle, 0, 0, 0, 10, 10};
  d.items[4] = {IDHELP, "Button", "Help", helpStyle, 0, 0, 0, 10, 10};
  d.tmpl = {};
  d.tmpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  d.tmpl.cx = 200;
  d.tmpl.cy = 150;
  d.tmpl.caption = d.caption.c_str();
  d.tmpl.faceName = d.face.c_str();
  d.tmpl.pointSize = points;
  d.tmpl.items = d.items;
  d.tmpl.itemCount = 5;
  return &d.tmpl;
}

void CPropertySheet::Layout() {
  SIZE page = PageSize();
  // For a page of 200x150 the tab control is 208x178, the buttons start at y = 7 + 178 + 7 = 192,
  // and the client area comes to 222x222.
  int tabW = page.cx + 2 * kTabSide, tabH = page.cy + kTabTop + kTabSide;
  ::MoveWindow(::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL), kMargin, kMargin, tabW, tabH, TRUE);
  int y = kMargin + tabH + kMargin;
  int right = kMargin + tabW;
  // Placed from the right edge inwards, so a hidden button leaves no gap. With right at 215 the
  // first button starts at 140 and the next at 59.
  const int order[] = {IDHELP, ID_APPLY_NOW, IDCANCEL, IDOK};
  for (int id : order) {
    HWND b = ::GetDlgItem(m_hWnd, id);
    // The style bit is read because IsWindowVisible would also say no while the sheet itself is
    // still hidden.
    if (!b || !(static_cast<DWORD>(GetWindowLongA(b, GWL_STYLE)) & WS_VISIBLE)) continue;
    ::MoveWindow(b, right - kButtonW, y, kButtonW, kButtonH, TRUE);
    right -= kButtonW + kButtonGap;
  }
  RECT r{0, 0, tabW + 2 * kMargin, y + kButtonH + kMargin};
  ::AdjustWindowRectEx(&r, GetStyle(), FALSE, GetExStyle());
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (CPropertyPage* p : pages_)
    if (p->m_hWnd) p->MoveWindow(kMargin + kTabSide, kMargin + kTabTop, page.cx, page.cy);
}

bool CPropertySheet::ShowPage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  if (active_ >= 0 && active_ != index) {
    CPropertyPage* old = pages_[static_cast<size_t>(active_)];
    if (old->m_hWnd) {
      // The page may refuse, for example on invalid input. The tab control may already show the
      // new tab, so the old one is selected again.
      if (!old->OnKillActive()) {
        GetTabControl()->SetCurSel(active_);
        return false;
      }
      old->ShowWindow(SW_HIDE);
    }
  }
  CPropertyPage* p = pages_[static_cast<size_t>(index)];
  // A page that was never shown has no window, and ApplyAll and Cancel pass it over.
  if (!p->m_hWnd) {
    LPCDLGTEMPLATEA t = p->FindTemplate();
    if (!t) return false;
    // A page is a borderless child of the sheet whatever its template says.
    auto copy = std::make_unique<CDialogTemplate>(t);
    copy->ModifyStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DISABLED | WS_VISIBLE | DS_MODALFRAME | WS_THICKFRAME,
                      WS_CHILD | DS_CONTROL);
    p->m_pSheet = this;
    if (!p->CreateIndirect(copy->m_hTemplate, this)) return false;
    data_->pageTemplates.push_back(std::move(copy));
    SIZE page = PageSize();
    p->MoveWindow(kMargin + kTabSide, kMargin + kTabTop, page.cx, page.cy);
  }
  // Set before OnSetActive, so that a handler asking for the active page gets this one.
  active_ = index;
  GetTabControl()->SetCurSel(index);
  // The page comes above the tab control that frames it, as the common
  // controls' sheet puts it: a child made later sits below its siblings, and
  // the tab control would otherwise take the clicks meant for the page.
  ::SetWindowPos(p->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  p->ShowWindow(SW_SHOW);
  p->OnSetActive();
  return true;
}

BOOL CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  CTabCtrl* tab = GetTabControl();
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* p = pages_[static_cast<size_t>(i)];
    LPCDLGTEMPLATEA t = p->FindTemplate();
    LPCSTR title = (p->m_psp.dwFlags & PSP_USETITLE) && p->m_psp.pszTitle ? p->m_psp.pszTitle : (t ? t->caption : "");
    tab->InsertItem(i, title);
  }
  Layout();
  if (m_psh.dwFlags & PSH_USEHICON) {
    SetIcon(m_psh.hIcon, TRUE);
    SetIcon(m_psh.hIcon, FALSE);
  }
  int start = static_cast<int>(m_psh.nStartPage);
  ShowPage(start < GetPageCount() ? start : 0);
  return TRUE;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle) {
  modeless_ = true;
  m_psh.dwFlags |= PSH_MODELESS;
  LPCDLGTEMPLATEA t = BuildTemplate();
  // A style of -1 asks for the default. A style from the caller gains DS_SETFONT, because the
  // template carries a font, and WS_POPUP unless it is a child.
  data_->tmpl.style = style == static_cast<DWORD>(-1)
                          ? (t->style | WS_VISIBLE)
                          : (style | DS_SETFONT | ((style & WS_CHILD) ? 0u : static_cast<DWORD>(WS_POPUP)));
  data_->tmpl.exStyle = exStyle;
  if (parent) m_pParentWnd = parent;
  return CDialog::CreateIndirect(&data_->tmpl, m_pParentWnd);
}

INT_PTR CPropertySheet::DoModal() {
  modeless_ = false;
  m_psh.dwFlags &= ~static_cast<DWORD>(PSH_MODELESS);
  data_->tmpl = *BuildTemplate();
  data_->tmpl.style |= WS_VISIBLE;
  m_lpDialogTemplate = &data_->tmpl;
  INT_PTR r = CDialog::DoModal();
  m_lpDialogTemplate = nullptr;
  // The page windows went with the sheet's, so no page is active and the next run must not ask one
  // for permission to leave.
  active_ = -1;
  return r;
}

void CPropertySheet::PageChanged() {
  if (!m_hWnd) return;
  bool any = std::any_of(pages_.begin(), pages_.end(), [](CPropertyPage* p) { return p->IsModified(); });
  ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), any);
}

bool CPropertySheet::ApplyAll() {
  CPropertyPage* active = GetPage(active_);
  if (active && active->m_hWnd && !active->OnKillActive()) return false;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* p = pages_[static_cast<size_t>(i)];
    if (!p->m_hWnd) continue;
    // Pages before the refusing one stay applied: among pages 0 to 2, if page 1 refuses, page 0 is
    // done, page 2 is not reached and page 1 is brought up.
    if (!p->OnApply()) {
      ShowPage(i);
      return false;
    }
  }
  PageChanged();
  return true;
}

void CPropertySheet::FinishModeless() { DestroyWindow(); }

void CPropertySheet::EndDialog(int result) {
  // A modeless sheet has no DoModal call to return from, so it has to destroy its own window.
  if (modeless_) {
    EndModalLoop(result);
    FinishModeless();
  } else {
    CDialog::EndDialog(result);
  }
}

BOOL CPropertySheet::PressButton(int button) {
  if (!m_hWnd) return FALSE;
  int id = button == PSBTN_OK ? IDOK : button == PSBTN_CANCEL ? IDCANCEL : button == PSBTN_APPLYNOW ? ID_APPLY_NOW
                                                                                                     : button == PSBTN_HELP ? IDHELP : 0;
  if (!id) return FALSE;
  // Posted, not sent, so this returns before the button acts: a page can press OK from its own
  // handler without the sheet closing in the middle of it.
  return PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The derived sheet's own map comes first.
  UINT id = LOWORD(wParam);
  // OK and Cancel skip the dialog's own handling, which would end the sheet without asking the
  // pages.
  if (id != IDOK && id != IDCANCEL && CDialog::OnCommand(wParam, lParam)) return TRUE;
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (id) {
    case IDOK:
      if (!ApplyAll()) return TRUE;
      EndDialog(IDOK);
      return TRUE;
    case IDCANCEL:
      // Two passes, so that a refusal by one page comes before any page has been reset.
      for (CPropertyPage* p : pages_)
        if (p->m_hWnd && !p->OnQueryCancel()) return TRUE;
      for (CPropertyPage* p : pages_)
        if (p->m_hWnd) p->OnReset();
      EndDialog(IDCANCEL);
      return TRUE;
    case ID_APPLY_NOW:
      ApplyAll();
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && hdr->idFrom == AFX_IDC_TAB_CONTROL) {
    if (hdr->code == TCN_SELCHANGING) {
      CPropertyPage* active = GetPage(active_);
      bool refuse = active && active->m_hWnd && !active->OnKillActive();
      if (pResult) *pResult = refuse;
      return TRUE;
    }
    if (hdr->code == TCN_SELCHANGE) {
      int next = GetTabControl()->GetCurSel();
      // The page being left has agreed already (TCN_SELCHANGING).
      CPropertyPage* old = GetPage(active_);
      if (old && old->m_hWnd && next != active_) {
        old->ShowWindow(SW_HIDE);
        // Clearing this keeps ShowPage from calling OnKillActive a second time for the same
        // switch.
        active_ = -1;
      }
      ShowPage(next);
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}
