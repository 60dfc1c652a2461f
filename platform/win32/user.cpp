/*
 * Implements the window, message, hook, timer and screen calls on top of the single sim::Kernel,
 * which holds the window table, the thread states and the input state. Typically a call looks the
 * window up, locks Kernel::mu to read or change it, and releases the lock before anything is sent.
 * That order matters: mu is not recursive, and handlers such as DefWindowProcA take it themselves.
 * A handler or callback may also destroy windows, so several calls look a handle up again
 * afterwards or work from a copied list. Kernel helpers whose names end in Locked are called with
 * mu held.
 */
#include "platform/win32/user.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

#include "platform/sim/Kernel.h"
#include "platform/sim/NoCase.h"
#include "platform/win32/controls.h"
#include "platform/win32/controls_internal.h"
#include "platform/win32/errors.h"

using sim::Kernel;
using sim::TheKernel;
using sim::Window;

namespace {

// Null is turned away here; a handle that is no longer in the kernel's table also gives null. The
// shared pointer keeps the record alive even if the window is removed meanwhile.
std::shared_ptr<Window> Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  return TheKernel().FindWindow(hwnd);
}

// For calls that owe the caller an error code; Find is used where a missing window is an ordinary
// answer.
std::shared_ptr<Window> FindOrFail(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

bool OwnThread(const Window& w) { return w.threadId == TheKernel().Self()->id; }

// Zero when the calling thread belongs to no process; RegisterClassA uses the same zero to mark a
// global class.
uint32_t SelfProcessId() {
  auto p = TheKernel().SelfProcess();
  return p ? p->id : 0;
}

void Report(UINT msg, const char* what) {
  std::fprintf(stderr, "platform: the handler of message 0x%04x threw: %s (the loop goes on)\n", msg, what);
}

// Derives the client size from the outer rectangle less frame, caption and shown bars, with its
// origin at 0,0. A 200 by 100 window with frame 3, caption 19 and a vertical bar gives 200-6-17 =
// 177 by 100-6-19 = 75. Sizes stop at zero, so a window smaller than its frame has an empty client
// area. Callers hold mu, so nothing called here may lock it.
RECT ClientRectOf(const Window& w) {
  int frame, caption;
  Kernel::NonClient(w.style, w.exStyle, &frame, &caption);
  const LONG vertical = w.scroll[SB_VERT].shown ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  const LONG horizontal = w.scroll[SB_HORZ].shown ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  LONG width = std::max<LONG>(0, (w.rect.right - w.rect.left) - 2 * frame - vertical);
  LONG height = std::max<LONG>(0, (w.rect.bottom - w.rect.top) - 2 * frame - caption - horizontal);
  return RECT{0, 0, width, height};
}

// Asks the window for its client area, as Windows does whenever the frame
// is worked out again (at creation, SetWindowPos with SWP_FRAMECHANGED, a
// scroll bar shown or hidden): WM_NCCALCSIZE with the window's rectangle,
// whose default handling keeps only the bars the style still names, so a
// window that takes a bar's style bit away first keeps that bar from
// showing. True when the client area changed.
// `before` is the client area the caller saw before it changed the frame
// (null: as it is now).
bool CalcFrame(HWND hwnd, BOOL validRects, const RECT* before = nullptr) {
  auto w = Find(hwnd);
  if (!w) return false;
  NCCALCSIZE_PARAMS params{};
  RECT was{};
  {
    std::lock_guard<std::mutex> lk(TheKernel().mu);
    // With bars already switched by the caller, the present state is the new one, so the
    // comparison needs the caller's earlier rectangle.
    was = before ? *before : ClientRectOf(*w);
    params.rgrc[0] = params.rgrc[1] = w->rect;
  }
  SendMessageA(hwnd, WM_NCCALCSIZE, static_cast<WPARAM>(validRects), reinterpret_cast<LPARAM>(&params));
  // The handler of WM_NCCALCSIZE may have changed the bars, so the area is measured again rather
  // than taken from params.
  std::lock_guard<std::mutex> lk(TheKernel().mu);
  const RECT after = ClientRectOf(*w);
  // Left and top are always zero, so these two fields tell the whole difference.
  return after.right != was.right || after.bottom != was.bottom;
}

// Runs only the newest hook of this kind; older ones are reached if that hook passes the call on
// through CallNextHookEx. The called flag lets the caller tell a hook's zero from no hook at all.
LRESULT CallHooks(sim::ThreadState& t, int kind, int code, WPARAM wParam, LPARAM lParam, bool* called) {
  *called = false;
  for (auto it = t.hooks.rbegin(); it != t.hooks.rend(); ++it)
    if (it->kind == kind) {
      *called = true;
      return it->proc(code, wParam, lParam);
    }
  return 0;
}

// WM_DESTROY goes from the parent down, while the whole tree still exists. The child list is
// copied after the parent's handler has run, so children it removed are not visited.
void SendDestroy(HWND h) {
  auto w = Find(h);
  if (!w) return;
  SendMessageA(h, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> lk(TheKernel().mu);
    children = w->children;
  }
  for (HWND c : children) SendDestroy(c);
}

// WM_NCDESTROY goes from the leaves up, the reverse of SendDestroy. Each window leaves the
// kernel's table only after its own handler returns, so the handle still works inside it.
void SendNcDestroy(HWND h) {
  auto w = Find(h);
  if (!w) return;
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> lk(TheKernel().mu);
    children = w->children;
  }
  for (HWND c : children) SendNcDestroy(c);
  SendMessageA(h, WM_NCDESTROY, 0, 0);
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  k.RemoveWindowLocked(h);
}

}  // namespace

// ---------------------------------------------------------------------------
// Classes

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  sim::WindowClass c;
  c.name = wc->lpszClassName;
  // A global class is stored under process id 0, any other under the id of the process registering
  // it.
  c.processId = (wc->style & CS_GLOBALCLASS) ? 0 : SelfProcessId();
  c.style = wc->style;
  c.proc = wc->lpfnWndProc;
  c.clsExtra = wc->cbClsExtra;
  c.wndExtra = wc->cbWndExtra;
  c.instance = wc->hInstance;
  c.icon = wc->hIcon;
  c.cursor = wc->hCursor;
  c.background = wc->hbrBackground;
  DWORD error = 0;
  ATOM a = TheKernel().RegisterClass(c, &error);
  if (!a) SetLastError(error);
  return a;
}

// Repacks the fields shared with the older record and leaves the rest to RegisterClassA; the small
// icon is not carried over.
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSA a{wc->style,   wc->lpfnWndProc, wc->cbClsExtra,    wc->cbWndExtra,   wc->hInstance,
              wc->hIcon,   wc->hCursor,     wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName};
  return RegisterClassA(&a);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (!className || !TheKernel().UnregisterClass(className, SelfProcessId())) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  return TRUE;
}

// The name handed back is the caller's own pointer, so it lives only as long as that string; the
// menu name comes back null.
BOOL GetClassInfoA(HINSTANCE, LPCSTR className, LPWNDCLASSA wc) {
  if (!className || !wc) return FALSE;
  Kernel& k = TheKernel();
  uint32_t pid = SelfProcessId();
  std::lock_guard<std::mutex> lk(k.mu);
  auto c = k.FindClassLocked(className, pid);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *wc = WNDCLASSA{c->style, c->proc, c->clsExtra, c->wndExtra, c->instance, c->icon, c->cursor, c->background,
                  nullptr, className};
  return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int max) {
  auto w = FindOrFail(hwnd);
  if (!w || !buffer || max <= 0) return 0;
  std::string name = w->cls ? w->cls->name : "";
  // One byte is kept for the terminator: with max 4, "Button" becomes "But" and 3 is returned.
  int n = std::min<int>(static_cast<int>(name.size()), max - 1);
  std::memcpy(buffer, name.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

// ---------------------------------------------------------------------------
// Windows

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  Kernel& k = TheKernel();
  // A one-time setup for the next window is taken at once, so neither a failed creation nor a
  // window created inside a handler can pick it up later. Moving from a std::function leaves its
  // state unspecified, hence the explicit reset.
  std::function<void(Window&)> setup = std::move(sim::NextWindowSetup());
  sim::NextWindowSetup() = nullptr;
  std::shared_ptr<sim::WindowClass> cls;
  uint32_t pid = SelfProcessId();
  {
    std::lock_guard<std::mutex> lk(k.mu);
    if (className) cls = k.FindClassLocked(className, pid);
  }
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (style & WS_CHILD) {
    if (!parent) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
  }
  // HWND_MESSAGE is a marker rather than a window, so it skips the existence test and is then
  // dropped: the window is made without a parent.
  if (parent && parent != HWND_MESSAGE && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (parent == HWND_MESSAGE) parent = nullptr;
  // Defaults are settled as pairs: a default x resets y too, and a default width replaces the
  // height with it, giving 400 by 300 for a top-level window and 0 by 0 for a child.
  if (!(style & WS_CHILD)) {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
      width = 400;
      height = 300;
    }
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  // Stored without WS_VISIBLE although the handlers see the full style in CREATESTRUCTA.
  // ShowWindow at the end then finds a hidden window and sends WM_SHOWWINDOW, which it skips when
  // nothing changes.
  auto w = k.NewWindow(cls, exStyle, windowName ? windowName : "", style & ~static_cast<DWORD>(WS_VISIBLE),
                       RECT{x, y, x + width, y + height}, parent, reinterpret_cast<LONG_PTR>(menu), instance);
  HWND h = w->hwnd;
  if (setup) {
    std::lock_guard<std::mutex> lk(k.mu);
    setup(*w);
  }
  CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  {
    auto self = k.Self();
    // A copy, since a hook may install or remove hooks while it runs.
    std::vector<sim::ThreadState::Hook> hooks = self->hooks;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
      if (it->kind == WH_CBT) {
        CBT_CREATEWNDA cbt{&cs, HWND_TOP};
        if (it->proc(HCBT_CREATEWND, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&cbt)) != 0) {
          // Refused by the hook before any message was sent, so the window is simply removed,
          // without WM_DESTROY or WM_NCDESTROY.
          std::lock_guard<std::mutex> lk(k.mu);
          k.RemoveWindowLocked(h);
          return nullptr;
        }
        break;
      }
  }
  if (!SendMessageA(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    // After a failed WM_NCCREATE only WM_NCDESTROY follows; a failed WM_CREATE goes through
    // DestroyWindow, which sends WM_DESTROY as well.
    SendNcDestroy(h);
    return nullptr;
  }
  // The handler may have destroyed the window, so the handle is tested again here and before each
  // following step.
  if (!IsWindow(h)) return nullptr;
  CalcFrame(h, FALSE);
  if (!IsWindow(h)) return nullptr;
  if (SendMessageA(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!IsWindow(h)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return h;
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = FindOrFail(hwnd);
  if (!w || hwnd == GetDesktopWindow()) return FALSE;
  if (!OwnThread(*w)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Kernel& k = TheKernel();
  {
    std::lock_guard<std::mutex> lk(k.mu);
    // A second call from inside WM_DESTROY or WM_NCDESTROY reports success and does nothing, which
    // stops the teardown from recursing.
    if (w->destroying) return TRUE;
    w->destroying = true;
  }
  {
    auto self = k.Self();
    bool called = false;
    // The hook may veto: a non-zero answer clears the mark again, so a later DestroyWindow can
    // succeed.
    LRESULT r = CallHooks(*self, WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0, &called);
    if (called && r != 0) {
      std::lock_guard<std::mutex> lk(k.mu);
      w->destroying = false;
      return FALSE;
    }
  }
  std::vector<HWND> owned;
  {
    std::lock_guard<std::mutex> lk(k.mu);
    // Handles are collected under the lock and destroyed after it, because DestroyWindow locks mu
    // itself.
    for (HWND t : k.topLevel)
      if (auto o = k.FindWindowLocked(t); o && o->owner == hwnd) owned.push_back(t);
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
  }
  // Owned windows go before their owner. Each is looked up again, as destroying one may take
  // others with it, and those of another thread are left, since DestroyWindow would refuse them.
  for (HWND o : owned)
    if (auto ow = Find(o); ow && OwnThread(*ow)) DestroyWindow(o);
  SendDestroy(hwnd);
  SendNcDestroy(hwnd);
  return TRUE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Kernel& k = TheKernel();
  auto w = Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_NCCALCSIZE: {
      // A bar stays only while the style names it; the rectangle given
      // becomes the client area's, in the parent's coordinates.
      std::lock_guard<std::mutex> lk(k.mu);
      if (!(w->style & WS_VSCROLL)) w->scroll[SB_VERT].shown = false;
      if (!(w->style & WS_HSCROLL)) w->scroll[SB_HORZ].shown = false;
      if (lParam) {
        int frame, caption;
        Kernel::NonClient(w->style, w->exStyle, &frame, &caption);
        // Computed after the bars are dropped, so the space of a hidden bar goes back to the
        // client area.
        const RECT client = ClientRectOf(*w);
        RECT* r = reinterpret_cast<RECT*>(lParam);
        r->left = w->rect.left + frame;
        r->top = w->rect.top + frame + caption;
        r->right = r->left + client.right;
        r->bottom = r->top + client.bottom;
      }
      return 0;
    }
    case WM_SETTEXT: {
      std::lock_guard<std::mutex> lk(k.mu);
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam == 0) return 0;
      std::lock_guard<std::mutex> lk(k.mu);
      // wParam counts the terminator; zero was turned away above, so the subtraction cannot wrap.
      size_t n = std::min<size_t>(w->text.size(), wParam - 1);
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::mutex> lk(k.mu);
      return static_cast<LRESULT>(w->text.size());
    }
    case WM_SETFONT: {
      std::lock_guard<std::mutex> lk(k.mu);
      w->font = static_cast<LONG_PTR>(wParam);
      return 0;
    }
    case WM_GETFONT: {
      std::lock_guard<std::mutex> lk(k.mu);
      return w->font;
    }
    case WM_SETICON: {
      std::lock_guard<std::mutex> lk(k.mu);
      LONG_PTR& slot = wParam ? w->iconBig : w->iconSmall;
      LONG_PTR previous = slot;
      slot = lParam;
      return previous;
    }
    case WM_GETICON: {
      std::lock_guard<std::mutex> lk(k.mu);
      return wParam ? w->iconBig : w->iconSmall;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      // Clears the invalid mark even though nothing was drawn; otherwise the paint would stay due.
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_NCHITTEST: {
      RECT r;
      GetWindowRect(hwnd, &r);
      // Through SHORT so that negative screen positions survive: a low word of 0xFFF6 is -10, not
      // 65526.
      POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      return PtInRect(&r, pt) ? HTCLIENT : HTNOWHERE;
    }
    case WM_SYSCOMMAND:
      // The low four bits are not part of the command and are masked off: 0xF063 is treated as
      // 0xF060.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          return SendMessageA(hwnd, WM_CLOSE, 0, 0);
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_MAXIMIZE);
          return 0;
      }
      return 0;
    case WM_KEYDOWN:
      // F1 becomes WM_HELP for this window; if unhandled it climbs to the parents by the case
      // below.
      if (wParam == VK_F1) {
        HELPINFO hi{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(hwnd), reinterpret_cast<HANDLE>(hwnd), 0, {}};
        SendMessageA(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
      }
      return 0;
    case WM_HELP:
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      // Unhandled, these travel up to the parent.
      if (w->parent) return SendMessageA(w->parent, msg, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// Walks up the parent chain; a window is not its own child, and owners do not count.
BOOL IsChild(HWND parent, HWND hwnd) {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  auto w = k.FindWindowLocked(hwnd);
  while (w && w->parent) {
    if (w->parent == parent) return TRUE;
    w = k.FindWindowLocked(w->parent);
  }
  return FALSE;
}

// Visible only if it and every ancestor carry WS_VISIBLE; a child shown inside a hidden parent
// gives FALSE. Being covered or minimized plays no part.
BOOL IsWindowVisible(HWND hwnd) {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  auto w = k.FindWindowLocked(hwnd);
  if (!w) return FALSE;
  for (; w; w = w->parent ? k.FindWindowLocked(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = Find(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
  auto w = Find(hwnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
  auto w = Find(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  Kernel& k = TheKernel();
  bool wasVisible, show = cmdShow != SW_HIDE;
  {
    std::lock_guard<std::mutex> lk(k.mu);
    wasVisible = (w->style & WS_VISIBLE) != 0;
    // Showing a minimized or maximized window with plain SW_SHOW keeps that state, since the
    // default case touches neither bit.
    switch (cmdShow) {
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE:
        w->style = (w->style | WS_MINIMIZE) & ~static_cast<DWORD>(WS_MAXIMIZE);
        break;
      case SW_SHOWMAXIMIZED:
        w->style = (w->style | WS_MAXIMIZE) & ~static_cast<DWORD>(WS_MINIMIZE);
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        w->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
        break;
      default:
        break;
    }
  }
  // WM_SHOWWINDOW goes out before WS_VISIBLE changes, so its handler still sees the old state, and
  // is skipped when nothing changes. The window is then looked up again because the handler may
  // have destroyed it.
  if (wasVisible != show) {
    SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    std::lock_guard<std::mutex> lk(k.mu);
    if (auto again = k.FindWindowLocked(hwnd)) {
      if (show)
        again->style |= WS_VISIBLE;
      else
        again->style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
  }
  std::lock_guard<std::mutex> lk(k.mu);
  if (auto again = k.FindWindowLocked(hwnd)) {
    if (show) {
      k.SetInvalidLocked(again, true);
      k.ShownLocked(hwnd);
      // Only a window without a parent becomes foreground and active, and not for the commands
      // meant to show without activation.
      if (!again->parent && cmdShow != SW_SHOWNA && cmdShow != SW_SHOWNOACTIVATE &&
          cmdShow != SW_SHOWMINNOACTIVE) {
        k.foreground = hwnd;
        if (auto t = k.FindThreadLocked(again->threadId)) t->active = hwnd;
      }
    }
    k.Recheck();
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  Kernel& k = TheKernel();
  bool wasDisabled;
  {
    std::lock_guard<std::mutex> lk(k.mu);
    wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable)
      w->style &= ~static_cast<DWORD>(WS_DISABLED);
    else
      w->style |= WS_DISABLED;
  }
  // True exactly when the state changed: enabling (true) needs it to have been disabled (true),
  // disabling (false) to have been enabled (false).
  if (wasDisabled == (enable != FALSE)) {
    // A disabled window must not keep the focus, so it is given up before WM_ENABLE is sent.
    if (!enable && GetFocus() == hwnd) SetFocus(nullptr);
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd) {
  Kernel& k = TheKernel();
  auto self = k.Self();
  // Null is allowed and takes the focus away from the thread's window; a window of another thread
  // is refused, as focus is kept per thread.
  if (hwnd) {
    auto w = FindOrFail(hwnd);
    if (!w) return nullptr;
    if (w->threadId != self->id) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  HWND previous;
  {
    std::lock_guard<std::mutex> lk(k.mu);
    previous = self->focus;
    if (previous == hwnd) return previous;
    // Stored before the messages, so GetFocus inside either handler gives the new window.
    self->focus = hwnd;
  }
  if (previous && IsWindow(previous)) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && IsWindow(hwnd)) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() {
  Kernel& k = TheKernel();
  auto self = k.Self();
  std::lock_guard<std::mutex> lk(k.mu);
  return self->focus;
}

HWND GetActiveWindow() {
  Kernel& k = TheKernel();
  auto self = k.Self();
  std::lock_guard<std::mutex> lk(k.mu);
  return self->active;
}

// Changes the stored handles only and sends no message. Null clears the active window but leaves
// the foreground window as it is.
HWND SetActiveWindow(HWND hwnd) {
  Kernel& k = TheKernel();
  auto self = k.Self();
  std::lock_guard<std::mutex> lk(k.mu);
  HWND previous = self->active;
  self->active = hwnd;
  if (hwnd) k.foreground = hwnd;
  return previous;
}

HWND GetForegroundWindow() {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  return k.foreground;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  k.foreground = hwnd;
  return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  // In the caller's own process the window's handler decides about the text. For another process's
  // window the stored text is changed directly, so its handler does not run, and only if
  // CrossesUpLocked does not refuse.
  if (w->processId == SelfProcessId())
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  if (k.CrossesUpLocked(w->processId)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  w->text = text ? text : "";
  return TRUE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int max) {
  if (!buffer || max <= 0) return 0;
  auto w = FindOrFail(hwnd);
  if (!w) {
    buffer[0] = '\0';
    return 0;
  }
  if (w->processId == SelfProcessId())
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buffer)));
  // Asked only across processes: an edit control may withhold its text, and the caller then gets
  // an empty string. GetWindowTextLengthA makes the same test, so the two agree.
  if (kvctl::EditWithholdsText(hwnd, SelfProcessId())) {
    buffer[0] = '\0';
    return 0;
  }
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  size_t n = std::min<size_t>(w->text.size(), static_cast<size_t>(max - 1));
  std::memcpy(buffer, w->text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int GetWindowTextLengthA(HWND hwnd) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  if (w->processId == SelfProcessId()) return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
  if (kvctl::EditWithholdsText(hwnd, SelfProcessId())) return 0;
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  return static_cast<int>(w->text.size());
}

HWND GetParent(HWND hwnd) {
  auto w = FindOrFail(hwnd);
  if (!w) return nullptr;
  // The owner is reported for WS_POPUP windows only; an overlapped window with an owner gives
  // null.
  if (w->parent) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
  auto w = FindOrFail(child);
  if (!w) return nullptr;
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  if (newParent && !k.FindWindowLocked(newParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A top-level window reports the desktop as its old parent, which keeps null free for failure.
  HWND old = w->parent ? w->parent : k.desktop;
  // The handle moves between a parent's child list and topLevel and must be in only one of them.
  // The stored rectangle is not changed, so its numbers now count from the new parent's client
  // area.
  if (w->parent) {
    if (auto p = k.FindWindowLocked(w->parent)) std::erase(p->children, child);
  } else {
    std::erase(k.topLevel, child);
  }
  if (newParent && newParent != k.desktop) {
    w->parent = newParent;
    k.FindWindowLocked(newParent)->children.push_back(child);
  } else {
    w->parent = nullptr;
    k.topLevel.push_back(child);
  }
  k.ShownLocked(child);
  return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  auto w = k.FindWindowLocked(hwnd);
  if (!w || hwnd == k.desktop) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent ? w->parent : k.desktop;
    case GA_ROOT:
      while (w->parent) w = k.FindWindowLocked(w->parent);
      return w->hwnd;
    case GA_ROOTOWNER:
      while (w->parent) w = k.FindWindowLocked(w->parent);
      // From the root on it follows owners, and stops at the last window found if an owner no
      // longer exists.
      while (w->owner)
        if (auto o = k.FindWindowLocked(w->owner))
          w = o;
        else
          break;
      return w->hwnd;
  }
  return nullptr;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  auto w = k.FindWindowLocked(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (cmd == GW_CHILD) {
    // The desktop's children are kept in topLevel, not in its own list.
    const auto& list = hwnd == k.desktop ? k.topLevel : w->children;
    return list.empty() ? nullptr : list.front();
  }
  if (cmd == GW_OWNER) return w->owner;
  std::vector<HWND> siblings;
  if (w->parent) {
    if (auto p = k.FindWindowLocked(w->parent)) siblings = p->children;
  } else {
    siblings = k.topLevel;
  }
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  if (it == siblings.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      // The ends of the list give null; there is no wrapping round to the other end.
      return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == siblings.begin() ? nullptr : *(it - 1);
  }
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD); }
HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }
HWND GetDesktopWindow() { return TheKernel().desktop; }

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  // IsWindow passes over windows that an earlier callback destroyed. FALSE means that the callback
  // stopped the walk.
  for (HWND h : TheKernel().TopLevelWindows())
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

namespace {
// Visits each child, then its descendants, before the next sibling. False means the callback
// stopped the walk, and that must pass up through every level; a parent that has vanished gives
// true, so the rest goes on.
bool EnumChildren(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> children;
  {
    Kernel& k = TheKernel();
    std::lock_guard<std::mutex> lk(k.mu);
    auto w = k.FindWindowLocked(parent);
    if (!w) return true;
    children = w->children;
  }
  for (HWND c : children) {
    if (!IsWindow(c)) continue;
    if (!proc(c, lParam)) return false;
    if (!EnumChildren(c, proc, lParam)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  // Null and the desktop mean the top-level windows, whose children are then not visited.
  if (!parent || parent == GetDesktopWindow()) return EnumWindows(proc, lParam);
  return EnumChildren(parent, proc, lParam) ? TRUE : FALSE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  for (HWND h : TheKernel().TopLevelWindows()) {
    auto w = Find(h);
    if (w && w->threadId == threadId && !proc(h, lParam)) return FALSE;
  }
  return TRUE;
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  std::vector<HWND> list;
  if (!parent || parent == k.desktop) {
    list = k.topLevel;
  } else if (parent == HWND_MESSAGE) {
    return nullptr;
  } else if (auto p = k.FindWindowLocked(parent)) {
    list = p->children;
  }
  auto it = list.begin();
  if (childAfter) {
    // The search starts behind childAfter, which must be in the searched list; passing the last
    // result back finds the next match.
    it = std::find(list.begin(), list.end(), childAfter);
    if (it == list.end()) return nullptr;
    ++it;
  }
  for (; it != list.end(); ++it) {
    auto w = k.FindWindowLocked(*it);
    if (!w) continue;
    // Class names match without regard to case, window text must match exactly. The stored text is
    // compared, so no window is sent WM_GETTEXT, which mu being held would not allow.
    if (className && (!w->cls || strcasecmp(w->cls->name.c_str(), className) != 0)) continue;
    if (windowName && w->text != windowName) continue;
    return *it;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) { return FindWindowExA(nullptr, nullptr, className, windowName); }

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  if (processId) *processId = w->processId;
  return w->threadId;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
      return w->id;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA:
      return w->userData;
  }
  // Checked before the extra bytes, because the DWLP offsets are small non-negative numbers that
  // would otherwise be read as positions there.
  if (w->isDialog) {
    if (index == DWLP_MSGRESULT) return w->msgResult;
    if (index == DWLP_DLGPROC) return reinterpret_cast<LONG_PTR>(w->dlgProc);
    if (index == DWLP_USER) return w->dlgUser;
  }
  int extra = w->cls ? w->cls->wndExtra : 0;
  // The whole eight-byte value has to fit: with 16 extra bytes offset 8 passes (8+8 = 16) and
  // offset 9 does not.
  if (index < 0 || index + static_cast<int>(sizeof(LONG_PTR)) > extra) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  // Values are kept per offset, and one that was not written reads as 0.
  auto it = w->extra.find(index);
  return it == w->extra.end() ? 0 : it->second;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  Kernel& k = TheKernel();
  const uint32_t self = SelfProcessId();
  std::lock_guard<std::mutex> lk(k.mu);
  // A window's code runs on its owner's thread with its owner's rights: no
  // program puts its own code there (nor, across the integrity boundary,
  // changes anything else of the window).
  const bool code = index == GWLP_WNDPROC || (w->isDialog && index == DWLP_DLGPROC);
  // The first test leaves out a caller without a process (id 0); the second holds for every index.
  if ((code && self != 0 && self != w->processId) || k.CrossesUpLocked(w->processId)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  LONG_PTR previous = 0;
  switch (index) {
    case GWLP_WNDPROC:
      previous = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return previous;
    case GWLP_HINSTANCE:
      previous = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return previous;
    case GWLP_HWNDPARENT:
      previous = reinterpret_cast<LONG_PTR>(w->owner);
      if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
      return previous;
    case GWLP_ID:
      previous = w->id;
      w->id = value;
      return previous;
    case GWL_STYLE:
      previous = static_cast<LONG_PTR>(w->style);
      w->style = static_cast<DWORD>(value);
      // Non-zero only when this call turned WS_VISIBLE on: set in the new style and clear in the
      // old.
      if (w->style & ~previous & WS_VISIBLE) k.ShownLocked(hwnd);
      return previous;
    case GWL_EXSTYLE:
      previous = static_cast<LONG_PTR>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      return previous;
    case GWLP_USERDATA:
      previous = w->userData;
      w->userData = value;
      return previous;
  }
  if (w->isDialog) {
    if (index == DWLP_MSGRESULT) {
      previous = w->msgResult;
      w->msgResult = value;
      return previous;
    }
    if (index == DWLP_DLGPROC) {
      previous = reinterpret_cast<LONG_PTR>(w->dlgProc);
      w->dlgProc = reinterpret_cast<DLGPROC>(value);
      return previous;
    }
    if (index == DWLP_USER) {
      previous = w->dlgUser;
      w->dlgUser = value;
      return previous;
    }
  }
  int extra = w->cls ? w->cls->wndExtra : 0;
  if (index < 0 || index + static_cast<int>(sizeof(LONG_PTR)) > extra) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  // Operator [] creates a missing entry with 0, so the first write reports 0 as the previous
  // value.
  previous = w->extra[index];
  w->extra[index] = value;
  return previous;
}

LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, index)); }
// Style bits are widened without sign, other values with it: WS_POPUP (0x80000000) is passed as
// 0x0000000080000000 and not with its upper half filled with ones.
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, index == GWL_STYLE || index == GWL_EXSTYLE
                                                              ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                              : value));
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  auto w = FindOrFail(hwnd);
  if (!w || !name) return FALSE;
  std::lock_guard<std::mutex> lk(TheKernel().mu);
  w->props[name] = data;
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  auto w = Find(hwnd);
  if (!w || !name) return nullptr;
  std::lock_guard<std::mutex> lk(TheKernel().mu);
  auto it = w->props.find(name);
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  auto w = Find(hwnd);
  if (!w || !name) return nullptr;
  std::lock_guard<std::mutex> lk(TheKernel().mu);
  auto it = w->props.find(name);
  if (it == w->props.end()) return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

// ---------------------------------------------------------------------------
// Geometry

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  auto w = FindOrFail(hwnd);
  if (!w || !rect) return FALSE;
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  *rect = k.ScreenRectLocked(*w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  auto w = FindOrFail(hwnd);
  if (!w || !rect) return FALSE;
  std::lock_guard<std::mutex> lk(TheKernel().mu);
  *rect = ClientRectOf(*w);
  return TRUE;
}

namespace {

// Shows or hides one bar, with the style bit Windows keeps for it; true
// when the bar's state changed (the frame is then worked out again).
bool ShowBarLocked(Window& w, int bar, bool show) {
  const DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  // The style bit is written even when the bar's state stays the same, because the default
  // WM_NCCALCSIZE handling hides a bar whose bit is missing.
  w.style = show ? (w.style | bit) : (w.style & ~bit);
  if (w.scroll[bar].shown == show) return false;
  w.scroll[bar].shown = show;
  return true;
}

// A bar shown or hidden changes the frame: the window is asked for its
// client area (it may keep the bar from showing); when that changed it is
// drawn again and hears its new size, as Windows' frame change tells it.
void BarsChanged(HWND hwnd, const RECT& before) {
  // If the window kept the bar from showing, its area is unchanged and it hears nothing.
  if (!CalcFrame(hwnd, TRUE, &before)) return;
  InvalidateRect(hwnd, nullptr, TRUE);
  RECT client{};
  GetClientRect(hwnd, &client);
  SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL) {
  auto w = FindOrFail(hwnd);
  if (!w || !info || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  bool changed = false;
  int pos;
  RECT before{};
  {
    std::lock_guard<std::mutex> lk(TheKernel().mu);
    before = ClientRectOf(*w);
    sim::ScrollBar& b = w->scroll[bar];
    if (info->fMask & SIF_RANGE) {
      b.min = info->nMin;
      // A maximum below the minimum is raised to it, so min stays the lower end of the range.
      b.max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) b.page = info->nPage;
    if (info->fMask & SIF_POS) b.pos = info->nPos;
    // Done whatever the mask holds, as a new range or page can leave the old position outside.
    b.pos = std::clamp(b.pos, b.min, b.LastPos());
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
      // Both ends belong to the range: 0 to 99 is 100 units, so a page of 100 needs no bar and a
      // page of 99 does. The wider type keeps an extreme range from overflowing int. Without a
      // page, any range of more than one unit needs the bar.
      const long long range = static_cast<long long>(b.max) - b.min + 1;
      const bool needed = b.page ? range > b.page : b.max > b.min;
      changed = ShowBarLocked(*w, bar, needed || (info->fMask & SIF_DISABLENOSCROLL));
    }
    pos = b.pos;
  }
  if (changed) BarsChanged(hwnd, before);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  auto w = FindOrFail(hwnd);
  if (!w || !info || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
  std::lock_guard<std::mutex> lk(TheKernel().mu);
  const sim::ScrollBar& b = w->scroll[bar];
  if (info->fMask & SIF_RANGE) {
    info->nMin = b.min;
    info->nMax = b.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = b.page;
  if (info->fMask & SIF_POS) info->nPos = b.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b.tracking ? b.trackPos : b.pos;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  auto w = FindOrFail(hwnd);
  if (!w || bar < SB_HORZ || bar > SB_BOTH || bar == SB_CTL) return FALSE;
  bool changed = false;
  RECT before{};
  {
    std::lock_guard<std::mutex> lk(TheKernel().mu);
    before = ClientRectOf(*w);
    // For SB_BOTH both lines run; |= does not stop early, so the second bar is set even if the
    // first one changed.
    if (bar != SB_VERT) changed |= ShowBarLocked(*w, SB_HORZ, show != FALSE);
    if (bar != SB_HORZ) changed |= ShowBarLocked(*w, SB_VERT, show != FALSE);
  }
  if (changed) BarsChanged(hwnd, before);
  return TRUE;
}

int GetScrollPos(HWND hwnd, int bar) {
  auto w = FindOrFail(hwnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  std::lock_guard<std::mutex> lk(TheKernel().mu);
  return w->scroll[bar].pos;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return FALSE;
  // The reverse of ClientRectOf without scroll bars: with frame 3 and caption 19, a client area of
  // 0,0,100,50 becomes -3,-22,103,53.
  int frame, caption;
  Kernel::NonClient(style, exStyle, &frame, &caption);
  rect->left -= frame;
  rect->right += frame;
  rect->top -= frame + caption;
  rect->bottom += frame;
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  Kernel& k = TheKernel();
  bool moved = false, sized = false;
  RECT client{};
  POINT topLeft{};
  {
    std::lock_guard<std::mutex> lk(k.mu);
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
      LONG width = r.right - r.left, height = r.bottom - r.top;
      moved = r.left != x || r.top != y;
      r = RECT{x, y, x + width, y + height};
    }
    if (!(flags & SWP_NOSIZE)) {
      sized = (r.right - r.left) != cx || (r.bottom - r.top) != cy;
      r.right = r.left + std::max(0, cx);
      r.bottom = r.top + std::max(0, cy);
    }
    w->rect = r;
    topLeft = POINT{r.left, r.top};
    client = ClientRectOf(*w);
    if (!(flags & SWP_NOZORDER)) {
      if (insertAfter == HWND_TOPMOST)
        w->exStyle |= WS_EX_TOPMOST;
      else if (insertAfter == HWND_NOTOPMOST)
        w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
      // A child is ordered among its siblings, any other window within topLevel; in both lists
      // HWND_TOP means the front and HWND_BOTTOM the end.
      std::vector<HWND>* list = &k.topLevel;
      if (w->parent)
        if (auto p = k.FindWindowLocked(w->parent)) list = &p->children;
      if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
        std::erase(*list, hwnd);
        list->insert(list->begin(), hwnd);
      } else if (insertAfter == HWND_BOTTOM) {
        std::erase(*list, hwnd);
        list->push_back(hwnd);
      } else if (insertAfter != HWND_NOTOPMOST) {
        auto pos = std::find(list->begin(), list->end(), insertAfter);
        if (pos != list->end() && insertAfter != hwnd) {
          std::erase(*list, hwnd);
          // Looked up a second time, since erasing from a vector makes the first iterator
          // unusable.
          pos = std::find(list->begin(), list->end(), insertAfter);
          list->insert(pos + 1, hwnd);
        }
      }
    }
    if ((moved || sized) && !(flags & SWP_NOREDRAW)) k.SetInvalidLocked(w, true);
  }
  // Runs without mu, as it sends WM_NCCALCSIZE. A changed area counts as a resize, so WM_SIZE
  // follows even if the outer size stayed.
  if ((flags & SWP_FRAMECHANGED) && CalcFrame(hwnd, TRUE)) {
    sized = true;
    GetClientRect(hwnd, &client);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  // Sent last and outside the lock, so handlers find the new geometry in place and may call back
  // in here.
  if (moved) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(topLeft.x, topLeft.y));
  if (sized) SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // The null is not read as HWND_TOP, because SWP_NOZORDER skips the ordering.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  auto w = FindOrFail(hwnd);
  if (!w || !pt) return FALSE;
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  POINT o = k.ClientOriginLocked(*w);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  auto w = FindOrFail(hwnd);
  if (!w || !pt) return FALSE;
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  POINT o = k.ClientOriginLocked(*w);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  // Null and the desktop stand for the screen, whose origin is 0,0. With client origins 100,50 and
  // 30,20 each point moves by 70,30.
  POINT a{0, 0}, b{0, 0};
  if (from && from != GetDesktopWindow()) ClientToScreen(from, &a);
  if (to && to != GetDesktopWindow()) ClientToScreen(to, &b);
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace {

// A window without WS_CLIPCHILDREN paints over its children, so what makes
// it invalid makes the children it covers invalid too (and theirs, by the
// same rule), as Windows spreads an update region: a tab strip invalidated
// after a switch repaints its buttons, not only its background. `area` is
// in the window's client coordinates; nullptr is the whole window.
void InvalidateCoveredChildrenLocked(Kernel& k, const Window& w, const RECT* area) {
  if (w.style & WS_CLIPCHILDREN) return;
  for (HWND c : w.children) {
    auto child = k.FindWindowLocked(c);
    if (!child) continue;
    RECT overlap{};
    // With an area, children it does not touch are left alone; area and child rectangle are both
    // in this window's client coordinates.
    if (area && !IntersectRect(&overlap, area, &child->rect)) continue;
    k.SetInvalidLocked(child, true);
    // The child is invalid as a whole, so its own children are passed no area.
    InvalidateCoveredChildrenLocked(k, *child, nullptr);
  }
}

}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  if (!hwnd) {
    // Null marks every window without a parent, apart from the desktop; children are not walked
    // here.
    for (auto& [h, w] : k.windows)
      if (h != k.desktop && !w->parent) k.SetInvalidLocked(w, true);
  } else {
    auto w = k.FindWindowLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // The invalid state is one mark for the whole window. The rectangle only decides which
    // children are marked along with it.
    k.SetInvalidLocked(w, true);
    InvalidateCoveredChildrenLocked(k, *w, rect);
  }
  k.Recheck();
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  std::lock_guard<std::mutex> lk(TheKernel().mu);
  TheKernel().SetInvalidLocked(w, false);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  std::lock_guard<std::mutex> lk(TheKernel().mu);
  if (rect) *rect = w->invalid ? ClientRectOf(*w) : RECT{0, 0, 0, 0};
  return w->invalid ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  HWND locked;
  {
    std::lock_guard<std::mutex> lk(TheKernel().mu);
    locked = TheKernel().updateLocked;
  }
  // While the lock is held by this window or an ancestor, the paint is put off: the mark stays
  // set.
  if (locked && (locked == hwnd || IsChild(locked, hwnd))) return TRUE;
  bool invalid;
  {
    std::lock_guard<std::mutex> lk(TheKernel().mu);
    invalid = w->invalid;
    // Cleared before WM_PAINT is sent, so an InvalidateRect from inside the handler is not lost.
    TheKernel().SetInvalidLocked(w, false);
  }
  if (invalid) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL LockWindowUpdate(HWND hwnd) {
  Kernel& k = TheKernel();
  if (!hwnd) {
    HWND was;
    {
      std::lock_guard<std::mutex> lk(k.mu);
      was = k.updateLocked;
      k.updateLocked = nullptr;
    }
    // What went unpainted under the lock is made up by marking the window for repainting.
    if (was && IsWindow(was)) InvalidateRect(was, nullptr, TRUE);
    return TRUE;
  }
  if (!IsWindow(hwnd)) return FALSE;
  HWND held;
  {
    std::lock_guard<std::mutex> lk(k.mu);
    held = k.updateLocked;
  }
  // A window destroyed while it held the lock holds it no more.
  if (held && IsWindow(held)) return FALSE;
  std::lock_guard<std::mutex> lk(k.mu);
  k.updateLocked = hwnd;
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  if (!hwnd) hwnd = GetDesktopWindow();
  if (flags & RDW_INVALIDATE) {
    InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
    // For an ordinary window the walk reaches grandchildren too and marks each one separately, so
    // it does not depend on WS_CLIPCHILDREN.
    if (flags & RDW_ALLCHILDREN)
      EnumChildWindows(
          hwnd,
          [](HWND c, LPARAM) -> BOOL {
            InvalidateRect(c, nullptr, TRUE);
            return TRUE;
          },
          0);
  }
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  auto w = Find(parent);
  if (!w) return nullptr;
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> lk(TheKernel().mu);
    children = w->children;
  }
  for (HWND c : children) {
    auto cw = Find(c);
    if (!cw) continue;
    RECT r = cw->rect;
    // Point and child rectangle are both in the parent's client coordinates. Hidden children are
    // passed over, disabled ones are not.
    if ((cw->style & WS_VISIBLE) && PtInRect(&r, pt)) return c;
  }
  RECT client;
  GetClientRect(parent, &client);
  return PtInRect(&client, pt) ? parent : nullptr;
}

HWND WindowFromPoint(POINT pt) {
  std::vector<HWND> tops = TheKernel().TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    RECT r;
    if (!IsWindowVisible(*it) || !GetWindowRect(*it, &r) || !PtInRect(&r, pt)) continue;
    HWND h = *it;
    for (;;) {
      POINT local = pt;
      ScreenToClient(h, &local);
      HWND c = ChildWindowFromPoint(h, local);
      // Ends when no child lies under the point. Null means it is on the frame, outside the client
      // area, which still belongs to this window.
      if (!c || c == h) return h;
      h = c;
    }
  }
  return nullptr;
}

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  *pt = k.cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  k.cursor = POINT{x, y};
  return TRUE;
}

HWND SetCapture(HWND hwnd) {
  Kernel& k = TheKernel();
  auto self = k.Self();
  std::lock_guard<std::mutex> lk(k.mu);
  HWND previous = self->capture;
  self->capture = hwnd;
  return previous;
}

BOOL ReleaseCapture() {
  Kernel& k = TheKernel();
  auto self = k.Self();
  std::lock_guard<std::mutex> lk(k.mu);
  self->capture = nullptr;
  return TRUE;
}

HWND GetCapture() {
  Kernel& k = TheKernel();
  auto self = k.Self();
  std::lock_guard<std::mutex> lk(k.mu);
  return self->capture;
}

BOOL FlashWindow(HWND hwnd, BOOL) { return IsWindow(hwnd); }

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}
BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}
// A null, zero-sized or inverted rectangle counts as empty.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }
// Left and top are inside, right and bottom outside, so of two rectangles sharing an edge only one
// holds a point on it.
BOOL PtInRect(const RECT* rect, POINT pt) {
  return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom;
}
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Built aside, so dst may be the same object as a or b. Ranges 0-10 and 10-20 only touch: right
  // 10 is not beyond left 10, so the result is empty.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty rectangle adds nothing, so its position does not stretch the result.
  if (IsRectEmpty(a)) {
    *dst = *b;
  } else if (IsRectEmpty(b)) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(dst);
}
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// ---------------------------------------------------------------------------
// Messages

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Passes the largest possible time and no place for a timeout flag, where SendMessageTimeoutA
  // passes both.
  return TheKernel().Send(hwnd, msg, wParam, lParam, UINT64_MAX, nullptr);
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                            PDWORD_PTR result) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  bool timedOut = false;
  LRESULT r = TheKernel().Send(hwnd, msg, wParam, lParam, timeout, &timedOut);
  if (timedOut) return 0;
  if (result) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Kernel& k = TheKernel();
  // Without a window the message goes to the calling thread's own queue.
  if (!hwnd) return k.PostToThread(k.Self()->id, msg, wParam, lParam);
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : k.TopLevelWindows()) k.Post(h, msg, wParam, lParam);
    return TRUE;
  }
  return k.Post(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  // On the window's own thread the handler runs before the return; otherwise the message is only
  // queued and its result is lost.
  if (OwnThread(*w)) {
    SendMessageA(hwnd, msg, wParam, lParam);
    return TRUE;
  }
  return PostMessageA(hwnd, msg, wParam, lParam);
}

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  return TheKernel().PostToThread(threadId, msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // Minus one is true in a plain condition, so loops have to test for it apart from 0.
  if (!msg) return -1;
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  if (!TheKernel().GetNext(msg, hwnd, filterMin, filterMax, true, true)) {
    // Nothing can arrive any more (the machine is shutting down): end the loop.
    *msg = MSG{nullptr, WM_QUIT, 0, 0, GetTickCount(), {}};
    return 0;
  }
  return msg->message == WM_QUIT ? 0 : 1;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  // The last two arguments of GetNext say whether to take the message out of the queue and whether
  // to wait for one. Peeking does not wait.
  return TheKernel().GetNext(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

BOOL WaitMessage() {
  MSG m;
  // Waits but leaves the message in the queue for the next GetMessageA.
  return TheKernel().GetNext(&m, nullptr, 0, 0, false, true) ? TRUE : FALSE;
}

DWORD GetQueueStatus(UINT flags) {
  Kernel& k = TheKernel();
  auto self = k.Self();
  std::lock_guard<std::mutex> lk(k.mu);
  DWORD status = 0;
  if (!self->posted.empty()) status |= QS_POSTMESSAGE;
  if (!self->sent.empty()) status |= QS_SENDMESSAGE;
  uint64_t now = k.Now();
  for (const auto& t : k.timers)
    if (t.threadId == self->id && t.due <= now) status |= QS_TIMER;
  if (k.PaintDueLocked(self->id, nullptr, 0, 0)) status |= QS_PAINT;
  status &= flags;
  // Both halves hold the same bits; new and older input are not told apart.
  return (status << 16) | status;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  WPARAM vk = msg->wParam;
  char c = 0;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  // Key codes of letters are their capitals: 0x41 gives 'A' with shift and 0x41 - 0x41 + 0x61 =
  // 'a' without. Digits ignore shift, and a key outside this list makes no character.
  if (vk >= 'A' && vk <= 'Z')
    c = static_cast<char>(shift ? vk : vk - 'A' + 'a');
  else if (vk >= '0' && vk <= '9')
    c = static_cast<char>(vk);
  else if (vk == VK_SPACE)
    c = ' ';
  else if (vk == VK_RETURN)
    c = '\r';
  else if (vk == VK_ESCAPE)
    c = 0x1B;
  else if (vk == VK_BACK)
    c = 0x08;
  else if (vk == VK_TAB)
    c = '\t';
  if (!c) return FALSE;
  // Posted rather than sent, so WM_CHAR reaches the window through the queue and not from inside
  // this call.
  PostMessageA(msg->hwnd, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), msg->lParam);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  try {
    // A timer with a callback carries its address in lParam and runs it directly, even with no
    // window.
    if (msg->message == WM_TIMER && msg->lParam) {
      reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
      return 0;
    }
    if (!msg->hwnd) return 0;
    auto w = FindOrFail(msg->hwnd);
    if (!w || !OwnThread(*w)) return 0;
    return TheKernel().CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  } catch (const sim::ProcessExit&) {
    // Exit signals must unwind past this loop; these handlers come first so that the general ones
    // below cannot swallow them.
    throw;
  } catch (const sim::ThreadExit&) {
    throw;
  } catch (const std::exception& e) {
    Report(msg->message, e.what());
  } catch (...) {
    Report(msg->message, "an unknown exception");
  }
  return 0;
}

void PostQuitMessage(int exitCode) {
  Kernel& k = TheKernel();
  auto self = k.Self();
  std::lock_guard<std::mutex> lk(k.mu);
  self->quit = true;
  self->quitCode = exitCode;
}

BOOL InSendMessage() { return TheKernel().Self()->inSend > 0; }

BOOL ReplyMessage(LRESULT result) {
  Kernel& k = TheKernel();
  auto self = k.Self();
  std::lock_guard<std::mutex> lk(k.mu);
  auto s = self->currentSent;
  // Only the first answer counts; outside a sent message there is nothing to answer.
  if (!s || s->done) return FALSE;
  s->result = result;
  s->done = true;
  k.Recheck();
  return TRUE;
}

DWORD GetMessagePos() {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  return static_cast<DWORD>(MAKELONG(k.cursor.x, k.cursor.y));
}

LONG GetMessageTime() {
  Kernel& k = TheKernel();
  auto self = k.Self();
  return static_cast<LONG>(self->lastMessageTime);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask) {
  Kernel& k = TheKernel();
  std::vector<std::shared_ptr<sim::Waitable>> objects;
  for (DWORD i = 0; i < count; ++i) {
    // All handles are resolved before the wait, so one bad handle fails the call at once. The
    // shared pointers keep the objects alive for its length even if a handle is closed.
    auto o = k.handles.Get<sim::Waitable>(handles[i]);
    if (!o) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(o);
  }
  return k.WaitFor(objects, waitAll != FALSE, milliseconds, wakeMask ? wakeMask : QS_ALLINPUT);
}

UINT RegisterWindowMessageA(LPCSTR name) {
  static std::mutex mutex;
  static std::map<std::string, UINT> ids;
  if (!name || !*name) return 0;
  std::string key(name);
  // Names are matched without regard to case, so the key is folded first.
  for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  std::lock_guard<std::mutex> g(mutex);
  auto it = ids.find(key);
  if (it != ids.end()) return it->second;
  // Ids follow from the number of names: the first gets 0xC000, the second 0xC001. Entries must
  // not be removed, or a number would be given out twice.
  UINT id = 0xC000 + static_cast<UINT>(ids.size());
  ids[key] = id;
  return id;
}

// ---------------------------------------------------------------------------
// Hooks

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Kernel& k = TheKernel();
  auto self = k.Self();
  std::lock_guard<std::mutex> lk(k.mu);
  HHOOK h = reinterpret_cast<HHOOK>(k.nextHook);
  k.nextHook += 4;
  // Kept in the calling thread's own list whatever thread id was asked for, newest at the end;
  // CallHooks and CallNextHookEx depend on that order.
  self->hooks.push_back(sim::ThreadState::Hook{h, idHook, proc});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  Kernel& k = TheKernel();
  auto self = k.Self();
  std::lock_guard<std::mutex> lk(k.mu);
  auto& hooks = self->hooks;
  auto it = std::find_if(hooks.begin(), hooks.end(), [&](const auto& h) { return h.handle == hook; });
  if (it == hooks.end()) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  hooks.erase(it);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  Kernel& k = TheKernel();
  auto self = k.Self();
  std::vector<sim::ThreadState::Hook> hooks = self->hooks;
  auto it = std::find_if(hooks.begin(), hooks.end(), [&](const auto& h) { return h.handle == hook; });
  if (it == hooks.end()) return 0;
  int kind = it->kind;
  // Goes from this hook towards older ones and runs the first of the same kind. The list is a
  // copy, since that hook may change the original.
  while (it != hooks.begin()) {
    --it;
    if (it->kind == kind) return it->proc(code, wParam, lParam);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  DWORD error = 0;
  UINT_PTR r = TheKernel().SetTimer(hwnd, id, elapse, proc, &error);
  if (!r) SetLastError(error);
  return r;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (TheKernel().KillTimer(hwnd, id)) return TRUE;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// ---------------------------------------------------------------------------
// The screen

int GetSystemMetrics(int index) {
  // Takes no lock, and must not: ClientRectOf calls this while mu is held.
  Kernel& k = TheKernel();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return k.screenWidth;
    case SM_CYSCREEN:
      return k.screenHeight;
    case SM_CYFULLSCREEN:
      return k.workBottom - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
      return 17;
    case SM_CYCAPTION:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CMONITORS:
      return 1;
  }
  return 0;
}

BOOL SystemParametersInfoA(UINT action, UINT, PVOID data, UINT) {
  Kernel& k = TheKernel();
  if (action == SPI_GETWORKAREA && data) {
    *static_cast<RECT*>(data) = RECT{0, 0, k.screenWidth, k.workBottom};
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

SHORT GetKeyState(int virtKey) {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  auto it = k.keysDown.find(virtKey);
  // As a SHORT 0x8000 is negative, which is what tests such as the one in TranslateMessage look
  // for. The toggle state is not reported.
  return (it != k.keysDown.end() && it->second) ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtKey) { return GetKeyState(virtKey); }

BOOL MessageBeep(UINT) { return TRUE; }
