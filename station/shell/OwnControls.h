// The station utility's own controls, subclassed onto dialog controls by the
// pages' data exchange, and the two sortable arrays of the site survey.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/survey/InfoWnd.h"

namespace corvina {

// Character classes a CSmartEdit lets through (ANDed with its mask).
enum SmartEditClass : WORD {
  SE_DECIMAL = 0x01,
  SE_LETTER = 0x02,
  SE_REAL = 0x04,
  SE_OTHER = 0x08,
  SE_SIGNED = 0x10,
  SE_UNDERSCORE = 0x20,
  SE_HEX = 0x40,
  SE_ALL = 0xFFFF,
};
// The class of one typed character.
WORD SmartEditCharClass(UINT ch);

// Etched divider with an optional caption, used instead of a group box.
class CSeparator : public CStatic {
 public:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class CLinkSlider;

// Edit field that filters typed characters by class.
class CSmartEdit : public CEdit {
 public:
  CSmartEdit();
  ~CSmartEdit() override;

  void SetCharMask(WORD mask) { m_CharMask = mask; }
  WORD GetCharMask() const { return m_CharMask; }
  // Stores the range, re-links the slider (range, line and page size) and
  // chooses digits only, or digits and '-' when the minimum is negative.
  BOOL SetRange(int minimum, int maximum, int lineSize = 1, int pageSize = 10);
  // Writes the value when it lies in the range (inclusive); else FALSE and
  // nothing changes. The slider is not moved.
  BOOL SetValue(int value);
  void LinkSlider(CWnd* parent, UINT sliderId);
  // The slider's position: written as a number unless already shown.
  BOOL ValueFromSlider(int position);
  virtual void OnBadInput();

  void PreSubclassWindow() override;
  afx_msg void OnChar(UINT ch, UINT repCnt, UINT flags);
  afx_msg void OnKillFocus(CWnd* newWnd);

  WORD m_CharMask = SE_ALL;
  CInfoWnd* m_pTip = nullptr;
  CLinkSlider* m_pSlider = nullptr;
  int m_Min = 0;
  int m_Max = 0;
  int m_LastSliderValue = static_cast<int>(0x80000000u);

  DECLARE_MESSAGE_MAP()
};

// Slider that writes its position into a buddy CSmartEdit.
class CLinkSlider : public CSliderCtrl {
 public:
  void SetBuddyEdit(CSmartEdit* buddy);
  void SetLinkRange(int minimum, int maximum);
  void SetLinkPos(int value);
  afx_msg void HScroll(UINT code, UINT pos);

  CSmartEdit* m_pBuddy = nullptr;
  int m_Min = 0;
  int m_Max = 0;
  int m_LastPos = 0x7FFFFFFF;
  BYTE m_bReversed = 0;

  DECLARE_MESSAGE_MAP()
};

// A list control class with its own small-icon list; kept for the site
// survey's looks, though no page creates one.
class CSiteListCtrl : public CListCtrl {
 public:
  void PreSubclassWindow() override;
  BOOL CreateSmallImages();
  CImageList m_Images;
};

class CSortIntArray : public CArray<int, int> {
 public:
  void Sort();
  void Reverse();
};

class CSortStringArray : public CStringArray {
 public:
  // Ascending without regard to case; equal strings keep their order.
  void Sort();
};

}  // namespace corvina
