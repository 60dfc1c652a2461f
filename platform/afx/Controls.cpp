/*
 * Implements the parts of the control wrappers that need more than a single message: creation,
 * text retrieval into CString and owner-draw routing. Each Create goes through one helper that
 * supplies the window class name. When a parent passes an owner-draw request back to the control,
 * OnChildNotify casts lParam to the matching structure and calls a virtual handler, and other
 * messages go on to CWnd. AfxMakeTempWnd works the other way, choosing a wrapper type from the
 * class name of an existing window.
 */
#include "platform/afx/Controls.h"

#include <cstring>
#include <vector>

#include "platform/afx/CommonControls.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

void AfxEnsureControlClasses() { InitCommonControls(); }

// Returns a new object that is not attached to a window; the caller has to attach and delete it. A
// null or unlisted class name yields a plain CWnd, so the result still works for generic window
// calls.
CWnd* AfxMakeTempWnd(LPCSTR className) {
  struct Kind {
    const char* name;
    CWnd* (*make)();
  };
  // Each lambda captures nothing, so it converts to the plain function pointer in Kind. The cast
  // to CWnd* is needed because it fixes the lambda's return type to the one that pointer expects.
  static const Kind kinds[] = {
      {WC_BUTTONA, [] { return static_cast<CWnd*>(new CButton); }},
      {WC_EDITA, [] { return static_cast<CWnd*>(new CEdit); }},
      {WC_STATICA, [] { return static_cast<CWnd*>(new CStatic); }},
      {WC_COMBOBOXA, [] { return static_cast<CWnd*>(new CComboBox); }},
      {WC_LISTBOXA, [] { return static_cast<CWnd*>(new CListBox); }},
      {WC_LISTVIEWA, [] { return static_cast<CWnd*>(new CListCtrl); }},
      {TRACKBAR_CLASSA, [] { return static_cast<CWnd*>(new CSliderCtrl); }},
      {PROGRESS_CLASSA, [] { return static_cast<CWnd*>(new CProgressCtrl); }},
      {WC_TABCONTROLA, [] { return static_cast<CWnd*>(new CTabCtrl); }},
      {WC_IPADDRESSA, [] { return static_cast<CWnd*>(new CIPAddressCtrl); }},
      {"SysHeader32", [] { return static_cast<CWnd*>(new CHeaderCtrl); }},
      {"ScrollBar", [] { return static_cast<CWnd*>(new CScrollBar); }},
  };
  if (className)
    for (const Kind& k : kinds)
      if (strcasecmp(k.name, className) == 0) return k.make();
  return new CWnd;
}

namespace {
BOOL CreateControl(CWnd* w, LPCSTR cls, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // WS_CHILD is added here, so callers may leave it out. WS_VISIBLE is not added and must be in
  // style if the control should show at once.
  return w->CreateEx(0, cls, text, style | WS_CHILD, rect, parent, id);
}
}  // namespace

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_STATICA, text, style, rect, parent, id);
}
BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_BUTTONA, caption, style, rect, parent, id);
}
BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_EDITA, "", style, rect, parent, id);
}
BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_COMBOBOXA, "", style, rect, parent, id);
}
BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_LISTBOXA, "", style, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const {
  int n = GetLBTextLen(index);
  // The length query answers a bad index with a negative error code. Stopping here keeps it from
  // becoming a buffer size.
  if (n < 0) {
    text.Empty();
    return;
  }
  // One extra byte holds the terminator: a 5-character item needs 6. The zero fill leaves a valid
  // empty string if the second call writes nothing.
  std::vector<char> buf(static_cast<size_t>(n) + 1, '\0');
  GetLBText(index, buf.data());
  text = buf.data();
}

void CListBox::GetText(int index, CString& text) const {
  int n = GetTextLen(index);
  if (n < 0) {
    text.Empty();
    return;
  }
  std::vector<char> buf(static_cast<size_t>(n) + 1, '\0');
  GetText(index, buf.data());
  text = buf.data();
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

namespace {
// Shared by the combo box and list box. The separate handled flag tells the caller whether to fall
// back to CWnd, whatever the return value is.
template <class T>
BOOL OwnerDrawNotify(T* self, UINT message, LPARAM lParam, LRESULT* pResult, bool* handled) {
  *handled = true;
  switch (message) {
    case WM_DRAWITEM:
      self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      return TRUE;
    case WM_MEASUREITEM:
      self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      return TRUE;
    case WM_COMPAREITEM:
      // The comparison result travels back only through pResult, so with a null pResult
      // CompareItem is not called, yet the message still counts as handled.
      if (pResult) *pResult = self->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      return TRUE;
    case WM_DELETEITEM:
      self->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      return TRUE;
    default:
      *handled = false;
      return FALSE;
  }
}
}  // namespace

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  bool handled = false;
  BOOL r = OwnerDrawNotify(this, message, lParam, pResult, &handled);
  return handled ? r : CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  bool handled = false;
  BOOL r = OwnerDrawNotify(this, message, lParam, pResult, &handled);
  return handled ? r : CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
