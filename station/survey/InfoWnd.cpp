/*
 * Pops up a short text beside a control without taking the focus from it. The constructor fixes
 * the shared colour and registers the window class, Create makes the hidden window, and ShowInfo
 * measures the text, places the window and starts the timer that hides it. ShowInfo leaves the
 * text and its rectangle in members for OnPaint, and both use the owner's font, so the owner must
 * outlive the window's use.
 */
#include "station/survey/InfoWnd.h"

namespace corvina {

namespace {

// All info windows of a process share one background: the colour of the
// first one it constructed (a global, one copy per process,
// platform/afx/ProcessLocal.h). The brush itself is made per module
// registration of the class.
struct InfoWndGlobals {
  static constexpr char kProgram[] = "Corvina";
  // A separate flag is needed because the first colour asked for may equal the default.
  bool g_HaveSharedColor_ = false;
  COLORREF g_SharedColor_ = kInfoWndColor;
};
AFX_PROCESS_GLOBAL(InfoWndGlobals, g_HaveSharedColor)
AFX_PROCESS_GLOBAL(InfoWndGlobals, g_SharedColor)
#define g_HaveSharedColor g_HaveSharedColor_()
#define g_SharedColor g_SharedColor_()

void EnsureInfoWndClass() {
  HINSTANCE module = AfxGetInstanceHandle();
  WNDCLASSA wc = {};
  // An existing registration keeps its brush, so the colour has to be settled before the first
  // call.
  if (::GetClassInfoA(module, kInfoWndClass, &wc)) return;
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = module;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  // Once registration succeeds, Windows owns this brush; if it fails, the brush must be deleted
  // here.
  wc.hbrBackground = ::CreateSolidBrush(g_SharedColor);
  wc.lpszClassName = kInfoWndClass;
  // Without the class no edit could show its tips: say so at once rather
  // than fail quietly at the first Create.
  if (!::RegisterClassA(&wc)) {
    ::DeleteObject(wc.hbrBackground);
    AfxThrowResourceException();
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CInfoWnd, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CInfoWnd::CInfoWnd(COLORREF background) {
  if (!g_HaveSharedColor) {
    g_HaveSharedColor = true;
    g_SharedColor = background;
  }
  EnsureInfoWndClass();
}

CInfoWnd::~CInfoWnd() {
  // The handle may outlive its window, since Windows destroys an owned popup together with its
  // owner.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

COLORREF CInfoWnd::SharedColor() { return g_SharedColor; }

BOOL CInfoWnd::Create(CWnd* owner) {
  m_pOwner = owner;
  EnsureInfoWndClass();
  return CreateEx(WS_EX_TOOLWINDOW, kInfoWndClass, "", WS_POPUP | WS_BORDER, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, owner ? owner->m_hWnd : nullptr, nullptr);
}

void CInfoWnd::ShowInfo(CWnd* control, const char* text) {
  // While a text is showing, a further request is ignored and the first text stays.
  if (!m_hWnd || !::IsWindow(m_hWnd) || IsWindowVisible() || !control) return;
  RECT r = {};
  control->GetWindowRect(&r);
  // GetFocus returns null when no window of this thread has the keyboard focus; no tip appears
  // then.
  if (!::GetFocus()) return;

  m_Text.Format(" %s ", text ? text : "");
  CClientDC dc(this);
  CFont* old = nullptr;
  if (m_pOwner && m_pOwner->GetFont()) old = dc.SelectObject(m_pOwner->GetFont());
  const CSize extent = dc.GetTextExtent(m_Text);
  TEXTMETRICA tm = {};
  dc.GetTextMetrics(&tm);
  if (old) dc.SelectObject(old);
  const int w = extent.cx + tm.tmOverhang + 2;
  const int h = extent.cy + tm.tmDescent + 2;

  int x = 0;
  int y = 0;
  // Below is matched by value, right and left by bit, and whatever remains goes above: with the
  // control's top at 100, a gap of 2 and a height of 20, y is 78.
  if (m_Placement == INFO_BELOW) {
    x = r.left;
    y = r.bottom + m_GapY;
  } else if (m_Placement & INFO_RIGHT) {
    x = r.right + m_GapX;
    y = r.top;
  } else if (m_Placement & INFO_LEFT) {
    x = r.left - m_GapX - w;
    y = r.top;
  } else {
    x = r.left;
    y = r.top - m_GapY - h;
  }
  // Kept in screen coordinates; OnPaint converts it to client coordinates.
  m_TextRect = RECT{x, y, x + w, y + h};
  // The window starts 3 pixels left of the text and 1 above it, as a margin. SWP_NOACTIVATE lets
  // the user go on typing in the control.
  SetWindowPos(&CWnd::wndTop, x - 3, y - 1, w + 3, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_TimerId = SetTimer(1, kInfoWndTimeoutMs, nullptr);
}

void CInfoWnd::Hide() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
}

void CInfoWnd::OnPaint() {
  CPaintDC dc(this);
  CFont* old = nullptr;
  if (m_pOwner && m_pOwner->GetFont()) old = dc.SelectObject(m_pOwner->GetFont());
  RECT r = m_TextRect;
  ScreenToClient(&r);
  dc.SetBkMode(TRANSPARENT);
  // DT_NOPREFIX prints an ampersand as it stands instead of underlining the next letter.
  dc.DrawText(m_Text, &r, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  if (old) dc.SelectObject(old);
}

void CInfoWnd::OnLButtonUp(UINT flags, CPoint point) {
  Hide();
  CWnd::OnLButtonUp(flags, point);
}

void CInfoWnd::OnTimer(UINT_PTR) {
  // Windows timers repeat, so it is stopped at the first tick.
  KillTimer(m_TimerId);
  Hide();
}

void CInfoWnd::OnMouseMove(UINT flags, CPoint point) { CWnd::OnMouseMove(flags, point); }

void CInfoWnd::OnLButtonDown(UINT flags, CPoint point) { CWnd::OnLButtonDown(flags, point); }

}  // namespace corvina
