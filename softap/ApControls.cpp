/*
 * Changes how standard list, combo and edit controls behave by handling messages in the controls
 * themselves. The drop-down and lost-focus notifications are reflected back to the control, so the
 * parent page needs no handler for them. The edit touches a slider only after LinkSlider has given
 * it one with its range.
 */
#include "softap/ApControls.h"

#include <cstdlib>

namespace belvane {

BEGIN_MESSAGE_MAP(CNoHScrollListCtrl, CListCtrl)
ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

void CNoHScrollListCtrl::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
  // Removed before the base class works out the frame, so that no room is set aside for the bar.
  ModifyStyle(WS_HSCROLL, 0);
  CListCtrl::OnNcCalcSize(calcValidRects, params);
}

BEGIN_MESSAGE_MAP(CResizeWidthComboBox, CComboBox)
ON_CONTROL_REFLECT(CBN_DROPDOWN, &CResizeWidthComboBox::OnDropDown)
END_MESSAGE_MAP()

int CResizeWidthComboBox::DroppedWidthWanted() {
  CClientDC dc(this);
  const int saved = dc.SaveDC();
  // A new device context measures in its default font, so the combo's own is selected first;
  // RestoreDC undoes this later.
  if (HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))) ::SelectObject(dc.GetSafeHdc(), font);
  int widest = 0;
  for (int i = 0; i < GetCount(); ++i) {
    CString text;
    GetLBText(i, text);
    const int width = dc.GetTextExtent(text).cx + GetSystemMetrics(SM_CXVSCROLL);
    if (width > widest) widest = width;
  }
  const int zero = dc.GetTextExtent(CString("0")).cx;
  dc.RestoreDC(saved);
  // A widest text of 120, a scroll bar of 17 and a "0" of 7 give 144; an empty list gives 7.
  return widest + zero;
}

void CResizeWidthComboBox::OnDropDown() { SetDroppedWidth(static_cast<UINT>(DroppedWidthWanted())); }

BEGIN_MESSAGE_MAP(CSmartEdit, CEdit)
ON_WM_CHAR()
ON_CONTROL_REFLECT(EN_KILLFOCUS, &CSmartEdit::OnKillFocusReflect)
END_MESSAGE_MAP()

void CSmartEdit::LinkSlider(CSliderCtrl* slider, int minimum, int maximum) {
  m_pSlider = slider;
  m_Min = minimum;
  m_Max = maximum;
}

void CSmartEdit::OnChar(UINT ch, UINT repCnt, UINT flags) {
  if (corvina::SmartEditCharClass(ch) & m_CharMask) {
    CEdit::OnChar(ch, repCnt, flags);
    return;
  }
  MessageBeep(static_cast<UINT>(-1));
}

void CSmartEdit::OnKillFocusReflect() {
  if (!m_pSlider) return;
  CString text;
  GetWindowText(text);
  // Empty or non-numeric text reads as 0 and is then clamped like any other number.
  int value = atoi(text.GetString());
  bool replaced = false;
  if (value < m_Min) {
    value = m_Min;
    replaced = true;
  } else if (value > m_Max) {
    value = m_Max;
    replaced = true;
  }
  if (replaced) MessageBeep(static_cast<UINT>(-1));
  const bool vertical = (m_pSlider->GetStyle() & TBS_VERT) != 0;
  // A vertical slider has its lowest position at the top, so the value is mirrored: in a range of
  // 1 to 100, 30 sets position 71.
  m_pSlider->SetPos(vertical ? m_Max - (value - m_Min) : value);
  m_LastValue = value;
  if (replaced) {
    CString shown;
    shown.Format("%d", value);
    SetWindowText(shown);
  }
}

void DDX_ApCBIndex(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) {
    const LRESULT sel = ::SendMessageA(h, CB_GETCURSEL, 0, 0);
    if (sel != CB_ERR) value = static_cast<int>(sel);
  } else {
    ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
  }
}

}  // namespace belvane
