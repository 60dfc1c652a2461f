// The small information window that pages pop up next to a control to
// explain a rejected input; it hides itself after 4 seconds or on a click.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

constexpr const char* kInfoWndClass = "ST_InfoWnd";
constexpr COLORREF kInfoWndColor = 0x8181FF;
constexpr UINT kInfoWndTimeoutMs = 4000;

enum InfoPlacement { INFO_ABOVE = 0, INFO_BELOW = 1, INFO_LEFT = 2, INFO_RIGHT = 8 };

class CInfoWnd : public CWnd {
 public:
  explicit CInfoWnd(COLORREF background = kInfoWndColor);
  ~CInfoWnd() override;

  // Creates the (hidden) tool window, owned by `owner` (may be null).
  virtual BOOL Create(CWnd* owner);
  // Shows `text` next to `control` unless the window is already showing.
  void ShowInfo(CWnd* control, const char* text);
  void Hide();

  afx_msg void OnPaint();
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);

  CWnd* m_pOwner = nullptr;
  RECT m_TextRect = {};
  CString m_Text;
  int m_GapX = 2;
  int m_GapY = 2;
  int m_Placement = INFO_ABOVE;
  UINT_PTR m_TimerId = 0;

  // The colour every info window paints with: the first one ever asked for.
  static COLORREF SharedColor();

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
