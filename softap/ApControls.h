// The soft-AP pages' own controls: a list that never shows a horizontal
// scroll bar, a combo box whose drop-down list fits its widest item, and
// the character-filtering edit.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/OwnControls.h"

namespace belvane {

class CNoHScrollListCtrl : public CListCtrl {
 public:
  afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  DECLARE_MESSAGE_MAP()
};

class CResizeWidthComboBox : public CComboBox {
 public:
  afx_msg void OnDropDown();
  // The width the drop-down list asks for: the widest item plus a scroll
  // bar, plus the width of "0".
  int DroppedWidthWanted();
  DECLARE_MESSAGE_MAP()
};

// Typed characters pass when their class (the station edit's classes)
// shares a bit with the mask; others beep. Unlike the station's edit it has
// no tip window; a linked slider is clamped on leaving the edit.
class CSmartEdit : public CEdit {
 public:
  void SetCharMask(WORD mask) { m_CharMask = mask; }
  void LinkSlider(CSliderCtrl* slider, int minimum, int maximum);
  afx_msg void OnChar(UINT ch, UINT repCnt, UINT flags);
  afx_msg void OnKillFocusReflect();

  WORD m_CharMask = 0xFFFF;
  CSliderCtrl* m_pSlider = nullptr;
  int m_Min = 0;
  int m_Max = 0;
  int m_LastValue = static_cast<int>(0x80000000u);

  DECLARE_MESSAGE_MAP()
};

// Data exchange of a drop-down list's index that keeps the member when
// nothing is selected (a hidden or empty list never stores -1).
void DDX_ApCBIndex(CDataExchange* dx, int id, int& value);

}  // namespace belvane
