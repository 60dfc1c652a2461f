/*
 * Links CWnd objects to window handles and routes window messages through message maps. A locked
 * permanent map holds objects attached to a window, while each thread keeps temporary wrappers for
 * other handles. During creation a CBT hook attaches the waiting object and installs AfxWndProc,
 * which then finds the object for each message, records the message and calls WindowProc.
 * Unhandled messages go on to the procedure that was there before, and WM_NCDESTROY breaks the
 * link. The many short methods pass m_hWnd to the matching Win32 call and wrap returned handles
 * with FromHandle.
 */
#include "platform/afx/Wnd.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/afx/Gdi.h"
#include "platform/afx/WinApp.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Kernel.h"
#include "platform/win32/kernel.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// These carry special insert-after values instead of real windows, so SetWindowPos can pass them
// on through m_hWnd like any other.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace {

// Permanent objects: windows of every thread, looked up by any thread.
std::mutex& MapLock() {
  static std::mutex m;
  return m;
}
std::unordered_map<HWND, CWnd*>& PermanentMap() {
  // Not freed, so CWnd objects of static storage can still look themselves up when they are
  // destroyed at exit.
  static auto* m = new std::unordered_map<HWND, CWnd*>;
  return *m;
}

// Temporary objects of this thread, kept while their windows live.
struct TempMap {
  std::map<HWND, std::unique_ptr<CWnd>> wnds;
  // The class name seen when the wrapper was made; FromHandle compares it to notice a handle value
  // reused for another kind of window.
  std::map<HWND, std::string> classes;
  // The machine the wrappers belong to; FromHandle empties the map when it is no longer the
  // current one.
  sim::Machine* machine = nullptr;
  ~TempMap() { Clear(); }
  void Clear() {
    // With the handle cleared, ~CWnd returns early and leaves alone a window that the wrapper did
    // not own.
    for (auto& [h, w] : wnds) w->m_hWnd = nullptr;
    wnds.clear();
    classes.clear();
  }
  // Deletes the wrapper, so pointers handed out earlier for this handle become invalid.
  void Erase(HWND h) {
    auto it = wnds.find(h);
    if (it == wnds.end()) return;
    it->second->m_hWnd = nullptr;
    wnds.erase(it);
    classes.erase(h);
  }
};
thread_local TempMap t_temps;
// The object waiting for the window now being created on this thread; set by HookWindowCreate and
// taken by CbtHook.
thread_local CWnd* t_wndInit = nullptr;
// The innermost message being handled on this thread, which Default and ReflectLastMsg read.
thread_local const MSG* t_currentMsg = nullptr;

LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && t_wndInit) {
    CWnd* wnd = t_wndInit;
    // Cleared at once, so that a child window created while this one is still being set up is not
    // attached to the same object.
    t_wndInit = nullptr;
    HWND hwnd = reinterpret_cast<HWND>(wParam);
    wnd->AttachPermanent(hwnd);
    // As for a window subclassed later: a class that makes the window its
    // own (a kit button turning owner-drawn) does so before any message.
    wnd->PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc)));
    // The previous procedure is kept so that DefWindowProc can pass messages on. Storing
    // AfxWndProc itself would make it call itself without end.
    if (old != &CWnd::AfxWndProc) *wnd->GetSuperWndProcAddr() = old;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Pairs hooking with unhooking by scope, so the hook goes away on every path out of the creation.
struct CreateHook {
  explicit CreateHook(CWnd* wnd) { CWnd::HookWindowCreate(wnd); }
  ~CreateHook() { CWnd::UnhookWindowCreate(); }
};

// Makes a message the current one for its scope and restores the outer one afterwards, since a
// handler may send further messages and then call Default. t_currentMsg points into this object,
// so it must stay in place on the stack.
struct CurrentMessage {
  CurrentMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) : saved(t_currentMsg) {
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    t_currentMsg = &msg;
  }
  ~CurrentMessage() { t_currentMsg = saved; }
  MSG msg{};
  const MSG* saved;
};

// A range test suffices because the WM_CTLCOLOR codes are consecutive.
bool IsCtlColor(UINT m) { return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC; }

bool OwnedByThisThread(HWND hwnd) { return GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId(); }

}  // namespace

const MSG* AfxGetCurrentMessage() { return t_currentMsg; }

// ---------------------------------------------------------------------------
// CCmdTarget

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

namespace {
// Carries a notification through the untyped pExtra of OnCmdMsg. A non-null pExtra is also what
// tells a notification from a command there, so whoever passes one must pass this type.
struct NotifyExtra {
  NMHDR* hdr;
  LRESULT* result;
};
}  // namespace

// Looks for a map entry with the same code whose id range holds nID: an entry for 100 to 110 takes
// 105. With `info` given it is a query that reports the target and runs no handler.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  UINT code = static_cast<UINT>(nCode);
  if (pExtra) {
    auto* n = static_cast<NotifyExtra*>(pExtra);
    auto match = [&](const AFX_MSGMAP_ENTRY& e) {
      return e.kind == AfxKindNotify && e.nCode == code && nID >= e.nID && nID <= e.nLastID;
    };
    if (info) {
      if (!FindEntry(match)) return FALSE;
      info->pTarget = this;
      return TRUE;
    }
    return Dispatch(match, WM_NOTIFY, nID, reinterpret_cast<LPARAM>(n->hdr), n->result);
  }
  auto match = [&](const AFX_MSGMAP_ENTRY& e) {
    return e.kind == AfxKindCommand && e.nCode == code && nID >= e.nID && nID <= e.nLastID;
  };
  if (info) {
    if (!FindEntry(match)) return FALSE;
    info->pTarget = this;
    return TRUE;
  }
  // A command handler's result is dropped; the caller learns just whether one was found.
  LRESULT r = 0;
  return Dispatch(match, WM_COMMAND, MAKEWPARAM(nID, code), 0, &r);
}

// ---------------------------------------------------------------------------
// CWnd: the message map of the base class is empty; handlers run Default().

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, 0, nullptr, nullptr}};
  // The first member leads to the map of CCmdTarget, which has no base and ends the chain.
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
  return &map;
}

CWnd::~CWnd() {
  // Done before the handle test, so the application does not keep a pointer to a dead object even
  // when the window is already gone.
  if (CWinApp* app = AfxGetApp())
    if (app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
  if (!m_hWnd) return;
  if (FromHandlePermanent(m_hWnd) == this) {
    // Windows lets just the creating thread destroy a window, so one of another thread is merely
    // unlinked. Messages sent by this call reach the CWnd versions of virtual methods, because the
    // derived part of the object has already been destroyed.
    if (IsWindow(m_hWnd) && OwnedByThisThread(m_hWnd))
      ::DestroyWindow(m_hWnd);
    // Harmless when WM_NCDESTROY has already unlinked the object: m_hWnd is null then and the call
    // returns at once.
    DetachPermanent();
  }
  m_hWnd = nullptr;
}

// Records this object as the one for hwnd, replacing an earlier entry. It does not touch the
// window procedure; CbtHook and SubclassWindow do that as a further step.
void CWnd::AttachPermanent(HWND hwnd) {
  {
    std::lock_guard<std::mutex> lock(MapLock());
    PermanentMap()[hwnd] = this;
  }
  // A temporary object of this window is no longer the one to hand out.
  t_temps.Erase(hwnd);
  m_hWnd = hwnd;
}

void CWnd::DetachPermanent() {
  if (!m_hWnd) return;
  std::lock_guard<std::mutex> lock(MapLock());
  auto it = PermanentMap().find(m_hWnd);
  // Removes the entry only if it is still this object's, so a newer owner of the same handle is
  // kept. m_hWnd stays set, and callers clear it themselves.
  if (it != PermanentMap().end() && it->second == this) PermanentMap().erase(it);
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::mutex> lock(MapLock());
  auto it = PermanentMap().find(hwnd);
  return it == PermanentMap().end() ? nullptr : it->second;
}

// Returns the permanent object if there is one, else this thread's temporary wrapper, made on
// first request and reused while the window lives. The map owns the wrapper, so callers must
// neither delete it nor keep it for long.
CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* w = FromHandlePermanent(hwnd)) return w;
  // Handles of a machine that is gone may come back on the next one.
  if (t_temps.machine != sim::Machine::Current()) {
    t_temps.Clear();
    t_temps.machine = sim::Machine::Current();
  }
  char cls[64] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  auto& temps = t_temps.wnds;
  auto it = temps.find(hwnd);
  if (it != temps.end()) {
    // A live handle is not proof enough: the value may have been given to a new window, which a
    // different class name reveals.
    if (IsWindow(hwnd) && t_temps.classes[hwnd] == cls) return it->second.get();
    t_temps.Erase(hwnd);
  }
  // Above 256 wrappers, those of dead windows are swept out. Live ones stay, so the map can still
  // grow past that number.
  if (temps.size() > 256) {
    // Handles are gathered first because erasing inside the loop would invalidate its iterator.
    std::vector<HWND> gone;
    for (auto& [h, w] : temps)
      if (!IsWindow(h)) gone.push_back(h);
    for (HWND h : gone) t_temps.Erase(h);
  }
  // The class name is passed along so that the wrapper can be of a type that suits the control.
  std::unique_ptr<CWnd> w(AfxMakeTempWnd(cls));
  w->m_hWnd = hwnd;
  CWnd* raw = w.get();
  temps[hwnd] = std::move(w);
  t_temps.classes[hwnd] = cls;
  return raw;
}

// Links the object without replacing the window procedure, so its message handlers do not start
// running through this call alone; SubclassWindow does both.
BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd) return FALSE;
  AttachPermanent(hwnd);
  return TRUE;
}

// The window lives on and keeps its procedure. If that is AfxWndProc, later messages find no
// object and go to DefWindowProcA.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  DetachPermanent();
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd) || m_hWnd) return FALSE;
  if (FromHandlePermanent(hwnd)) return FALSE;  // already some other object's window
  // Attached before the procedure is replaced, so AfxWndProc finds the object from its first
  // message on.
  AttachPermanent(hwnd);
  PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc)));
  if (old != &CWnd::AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent || !parent->m_hWnd) return FALSE;
  HWND h = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  // The procedure is put back before Detach, which clears the m_hWnd needed here.
  if (m_pfnSuper) SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

namespace {
// A stack, because creations nest: a handler that runs during one window's creation may create
// another.
thread_local std::vector<HHOOK> t_hooks;
}

void CWnd::HookWindowCreate(CWnd* wnd) {
  t_wndInit = wnd;
  // Limited to the current thread, so windows created elsewhere are not seen. A failed hook is
  // pushed as null to keep pushes and pops paired.
  t_hooks.push_back(SetWindowsHookExA(WH_CBT, &CbtHook, nullptr, GetCurrentThreadId()));
}

BOOL CWnd::UnhookWindowCreate() {
  if (!t_hooks.empty()) {
    if (t_hooks.back()) UnhookWindowsHookEx(t_hooks.back());
    t_hooks.pop_back();
  }
  bool pending = t_wndInit != nullptr;
  t_wndInit = nullptr;
  // FALSE means that no window took the waiting object.
  return !pending;
}

// The window procedure of every attached and subclassed window: finds the object by handle and
// lets it handle the message. Without an object the message gets the system's default handling.
LRESULT CALLBACK CWnd::AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = FromHandlePermanent(hwnd);
  if (!wnd) return DefWindowProcA(hwnd, message, wParam, lParam);
  LRESULT r;
  {
    CurrentMessage current(hwnd, message, wParam, lParam);
    r = wnd->WindowProc(message, wParam, lParam);
  }
  // Looked up again because the handler may have detached or deleted the object. Until the entry
  // matches, wnd is merely compared and not dereferenced.
  if (message == WM_NCDESTROY && FromHandlePermanent(hwnd) == wnd) {
    if (CWinApp* app = AfxGetApp()) {
      if (app->m_pMainWnd == wnd) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);  // the main window is gone: the program ends
      }
    }
    // The object is fully unlinked before PostNcDestroy, so a destructor run from there finds no
    // window to destroy.
    wnd->DetachPermanent();
    wnd->m_hWnd = nullptr;
    wnd->m_pfnSuper = nullptr;
    wnd->PostNcDestroy();  // may delete the object
  }
  return r;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  // Runs before creation, so an override may change any field of cs. A null class name gets the
  // shared default class.
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
  return TRUE;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void*) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  // Turns the edges into a size: left 10 and right 110 give a width of 100. The id travels in the
  // menu parameter, which Win32 reads as the control id for child windows.
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
  // One object holds one window; a second creation is refused before anything changes.
  if (m_hWnd) return FALSE;
  AfxEnsureControlClasses();
  CREATESTRUCTA cs{};
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = static_cast<LONG>(style);
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.hwndParent = parent;
  cs.hMenu = idOrMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) {
    // Called on refusal as well, so that an object which deletes itself there is not leaked. After
    // FALSE the caller cannot assume that such an object still exists.
    PostNcDestroy();
    return FALSE;
  }
  HWND h;
  {
    // The inner scope removes the hook right after the call, so later windows are not caught by
    // it.
    CreateHook hook(this);
    h = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                          cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  }
  if (!h) {
    // The hook may have attached the object before creation failed, and the dead handle must not
    // stay behind.
    if (m_hWnd) Detach();
    return FALSE;
  }
  if (m_hWnd != h) {
    // The window was created without passing through the hook: attach it now.
    if (!m_hWnd) SubclassWindow(h);
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND h = m_hWnd;
  // Determined beforehand because the call below may delete this object through PostNcDestroy.
  // Permanent objects are unlinked by AfxWndProc, so nothing of them is touched afterwards; a
  // wrapper gets no such message and detaches itself.
  bool permanent = FromHandlePermanent(h) == this;
  BOOL ok = ::DestroyWindow(h);
  if (!permanent) Detach();
  return ok;
}

// ---- dispatch

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
  return r;
}

// Continues with the procedure that was in place before subclassing, which gives a control its
// native behaviour; a window without one gets the system default.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Repeats the message in progress with its original parameters, not with values a handler has
// changed. Outside any message it returns 0.
LRESULT CWnd::Default() {
  const MSG* m = t_currentMsg;
  if (!m) return 0;
  return DefWindowProc(m->message, m->wParam, m->lParam);
}

// Tries the possible receivers in order: commands and notifications go to their own methods, a
// message sent by a control is offered to that control, then this window's map is searched, and
// finally a menu may draw its own item. FALSE sends the message on to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      if (pResult) *pResult = 1;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    auto* h = reinterpret_cast<NMHDR*>(lParam);
    if (h && OnNotify(wParam, lParam, &r)) {
      if (pResult) *pResult = r;
      return TRUE;
    }
    return FALSE;
  }
  // Messages a control sends its parent go back to the control first.
  HWND child = nullptr;
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      // For the window's own scroll bars lParam is null, so nothing is reflected.
      child = reinterpret_cast<HWND>(lParam);
      break;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // For a menu item hwndItem holds a menu handle, which must not be looked up as a window.
      if (d && d->CtlType != ODT_MENU) child = d->hwndItem;
      break;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // This structure has no window handle, so the control is found by its id.
      if (m && m->CtlType != ODT_MENU) child = ::GetDlgItem(m_hWnd, static_cast<int>(m->CtlID));
      break;
    }
    case WM_COMPAREITEM: {
      auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      if (c) child = c->hwndItem;
      break;
    }
    case WM_DELETEITEM: {
      auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
      if (d) child = d->hwndItem;
      break;
    }
    default:
      if (IsCtlColor(message)) child = reinterpret_cast<HWND>(lParam);
      break;
  }
  if (child && child != m_hWnd) {
    // Controls without a permanent object are passed over, as a temporary wrapper has no handlers
    // of its own.
    if (CWnd* c = FromHandlePermanent(child)) {
      if (c->OnChildNotify(message, wParam, lParam, &r)) {
        if (pResult) *pResult = r;
        return TRUE;
      }
    }
  }
  // All colour messages share one key, so a single map entry covers every kind of control.
  UINT key = IsCtlColor(message) ? AFX_WM_CTLCOLOR : message;
  // Reset because the control may have written a result and still declined the message.
  r = 0;
  BOOL handled = Dispatch(
      [&](const AFX_MSGMAP_ENTRY& e) {
        // Registered message numbers are known only at run time, so the entry holds a pointer that
        // is read at each dispatch; 0 means not registered yet.
        return (e.kind == AfxKindMessage && e.nMessage == key) ||
               (e.kind == AfxKindRegistered && e.pRegistered && *e.pRegistered != 0 && *e.pRegistered == message);
      },
      message, wParam, lParam, &r);
  if (!handled && lParam && (message == WM_MEASUREITEM || message == WM_DRAWITEM)) {
    // An owner-drawn menu item is drawn by the menu object that holds it.
    if (message == WM_MEASUREITEM) {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // No popup is given because the measure structure does not name one; the item id alone has
      // to identify the menu. Drawing below has the popup's handle and passes it.
      if (CMenu* menu = m->CtlType == ODT_MENU ? CMenu::FindOwnerDrawn(nullptr, m->itemID) : nullptr) {
        menu->MeasureItem(m);
        handled = TRUE;
      }
    } else {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      HMENU popup = reinterpret_cast<HMENU>(d->hwndItem);
      if (CMenu* menu = d->CtlType == ODT_MENU ? CMenu::FindOwnerDrawn(popup, d->itemID) : nullptr) {
        menu->DrawItem(d);
        handled = TRUE;
      }
    }
    // Both messages answer TRUE when processed.
    r = handled;
  }
  if (handled && pResult) *pResult = r;
  return handled;
}

// The low word is the id and the high word the code: 0x00010065 without a control is accelerator
// 101, handled as a menu command would be. With a control, the control itself is asked first and
// then this window's map.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  int code = HIWORD(wParam);
  HWND ctl = reinterpret_cast<HWND>(lParam);
  if (!ctl) {
    if (code == 1) code = CN_COMMAND;  // accelerators are commands
  } else if (ctl != m_hWnd) {
    if (CWnd* c = FromHandlePermanent(ctl)) {
      LRESULT r = 0;
      if (c->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
    }
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (!hdr) return FALSE;
  LRESULT dummy = 0;
  // Handlers write through this pointer, so a caller that wants no result still needs a place for
  // it.
  if (!pResult) pResult = &dummy;
  if (hdr->hwndFrom && hdr->hwndFrom != m_hWnd) {
    if (CWnd* c = FromHandlePermanent(hdr->hwndFrom))
      if (c->OnChildNotify(WM_NOTIFY, hdr->idFrom, lParam, pResult)) return TRUE;
  }
  // Lives on the stack and is valid just for the call below.
  NotifyExtra extra{hdr, pResult};
  return OnCmdMsg(static_cast<UINT>(hdr->idFrom), static_cast<int>(hdr->code), &extra, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Searches the control's own map for reflected entries. Ids are not compared, unlike in the
// parent's map, because the message has already been brought to the control that sent it.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  BOOL handled = FALSE;
  if (message == WM_COMMAND) {
    UINT code = HIWORD(wParam);
    handled = Dispatch([&](const AFX_MSGMAP_ENTRY& e) { return e.kind == AfxKindReflectCommand && e.nCode == code; },
                       WM_REFLECT_BASE + WM_COMMAND, wParam, lParam, &r);
  } else if (message == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr) return FALSE;
    handled = Dispatch(
        [&](const AFX_MSGMAP_ENTRY& e) { return e.kind == AfxKindReflectNotify && e.nCode == hdr->code; },
        WM_REFLECT_BASE + WM_NOTIFY, wParam, lParam, &r);
  } else {
    // Shifting by WM_REFLECT_BASE keeps a reflected message apart from the same message sent to
    // the control directly.
    UINT key = WM_REFLECT_BASE + (IsCtlColor(message) ? AFX_WM_CTLCOLOR : message);
    handled = Dispatch([&](const AFX_MSGMAP_ENTRY& e) { return e.kind == AfxKindReflectMessage && e.nMessage == key; },
                       message, wParam, lParam, &r);
  }
  if (handled && pResult) *pResult = r;
  return handled;
}

// Lets a parent's handler offer the message in progress to a control; outside any message, or for
// a control without a permanent object, it returns FALSE.
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* pResult) {
  CWnd* c = FromHandlePermanent(child);
  const MSG* m = t_currentMsg;
  if (!c || !m) return FALSE;
  return c->OnChildNotify(m->message, m->wParam, m->lParam, pResult);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers a queued message to its target window, then to each parent up to and including the first
// window without WS_CHILD, and lastly to the application. The first to return TRUE consumes it.
BOOL AfxPreTranslateMessage(MSG* msg) {
  if (!msg) return FALSE;
  for (HWND h = msg->hwnd; h && IsWindow(h);) {
    if (CWnd* w = CWnd::FromHandlePermanent(h))
      if (w->PreTranslateMessage(msg)) return TRUE;
    // Ends the climb at a top-level window, where GetParent would return the owner, so an owner
    // does not filter messages of its dialogs.
    if (!(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & WS_CHILD)) break;
    h = ::GetParent(h);
  }
  if (CWinApp* app = AfxGetApp()) return app->PreTranslateMessage(msg);
  return FALSE;
}

BOOL CWnd::ContinueModal() { return m_bInModalLoop; }

void CWnd::EndModalLoop(int result) {
  m_nModalResult = result;
  if (m_bInModalLoop) {
    // Cleared before the wake-up message, so the loop finds it false on its next test.
    m_bInModalLoop = FALSE;
    // Wake the loop, which may be waiting for a message.
    if (m_hWnd) ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
  }
}

int CWnd::RunModalLoop(DWORD) {
  m_bInModalLoop = TRUE;
  // Kept separately because m_hWnd becomes null when the window is destroyed, and the tests below
  // still need the handle.
  HWND self = m_hWnd;
  sim::ModalLoopScope modal(self);
  while (ContinueModal()) {
    INT_PTR ended = 0;
    // The second way to finish: a dialog ended through the system's own call supplies its result
    // here.
    if (::IsDialogEnded(self, &ended)) {
      m_nModalResult = static_cast<int>(ended);
      break;
    }
    MSG msg;
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT ends the modal run; the outer loop must see it too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      // -1 stands for no result yet; one set earlier is kept.
      if (m_nModalResult == -1) m_nModalResult = IDCANCEL;
      break;
    }
    if (got == -1) break;
    if (!AfxPreTranslateMessage(&msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Destroying the window ends the loop as well. The members are still used below, so the object
    // must outlive its window here.
    if (!IsWindow(self)) break;
  }
  m_bInModalLoop = FALSE;
  return m_nModalResult;
}

void CWnd::WinHelp(DWORD_PTR data, UINT command) {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(data, command);
}

// ---- data exchange is in DataExchange.cpp (UpdateData)

// ---- thin wrappers

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}
LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
}
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) const {
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    ::SendMessageA(c, message, wParam, lParam);
    // The child test avoids making a wrapper for a control that has no children.
    if (deep && ::GetWindow(c, GW_CHILD)) CWnd::FromHandle(c)->SendMessageToDescendants(message, wParam, lParam, TRUE);
  }
}

void CWnd::SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
int CWnd::GetWindowText(LPSTR buffer, int max) const { return ::GetWindowTextA(m_hWnd, buffer, max); }
void CWnd::GetWindowText(CString& text) const {
  int n = ::GetWindowTextLengthA(m_hWnd);
  // One byte more than the text, for the terminator; an empty or failed length still gives a valid
  // empty string.
  std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  ::GetWindowTextA(m_hWnd, buf.data(), n + 1);
  text = buf.data();
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
void CWnd::SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemTextA(m_hWnd, id, text); }
int CWnd::GetDlgItemText(int id, LPSTR buffer, int max) const {
  return static_cast<int>(::GetDlgItemTextA(m_hWnd, id, buffer, max));
}
int CWnd::GetDlgItemText(int id, CString& text) const {
  // Emptied first, so a missing control leaves an empty text and a result of 0.
  text.Empty();
  HWND h = ::GetDlgItem(m_hWnd, id);
  if (!h) return 0;
  CWnd::FromHandle(h)->GetWindowText(text);
  return text.GetLength();
}
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}
void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
  ::CheckRadioButton(m_hWnd, firstId, lastId, checkId);
}
// Ids in the range without a control are skipped; 0 means that none is checked.
int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
  for (int id = firstId; id <= lastId; ++id)
    if (::GetDlgItem(m_hWnd, id) && ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
  return 0;
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
// Gives the bare handle and so creates no temporary wrapper.
void CWnd::GetDlgItem(int id, HWND* out) const {
  if (out) *out = ::GetDlgItem(m_hWnd, id);
}
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int id) {
  return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(id)));
}
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* newParent) {
  return FromHandle(::SetParent(m_hWnd, newParent ? newParent->m_hWnd : nullptr));
}
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
void CWnd::SetOwner(CWnd* owner) {
  ::SetWindowLongPtrA(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner ? owner->m_hWnd : nullptr));
}
CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  // The style is tested before climbing because GetParent returns the owner for a popup; an owned
  // popup therefore counts as top-level itself.
  while (h && (static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & WS_CHILD)) {
    HWND p = ::GetParent(h);
    if (!p) break;
    h = p;
  }
  return FromHandle(h);
}
CWnd* CWnd::GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
CWnd* CWnd::GetNextWindow(UINT flag) const { return FromHandle(::GetWindow(m_hWnd, flag)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetWindow(m_hWnd, GW_CHILD)); }
// Searches depth first: a child, then all its descendants, then the next sibling. With onlyPerm, a
// matching window without a permanent object is passed over and the search goes on.
CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPerm) const {
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(c) == id) {
      CWnd* w = onlyPerm ? FromHandlePermanent(c) : FromHandle(c);
      if (w) return w;
    }
    if (CWnd* w = FromHandle(c)->GetDescendantWindow(id, onlyPerm)) return w;
  }
  return nullptr;
}
CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
  return FromHandle(::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}
CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const {
  return FromHandle(::GetNextDlgGroupItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}
BOOL CWnd::IsChild(const CWnd* wnd) const { return wnd && ::IsChild(m_hWnd, wnd->m_hWnd); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* CWnd::FindWindow(LPCSTR className, LPCSTR windowName) {
  return FromHandle(::FindWindowA(className, windowName));
}
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::WindowFromPoint(POINT pt) { return FromHandle(::WindowFromPoint(pt)); }
// The result is the window that had the focus before, or null.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

BOOL CWnd::ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  DWORD s = GetStyle();
  // Bits are removed before others are added, so a bit named in both ends up set: 0x50000000
  // without 0x10000000 plus 0x00800000 gives 0x40800000. FALSE means that nothing changed.
  DWORD n = (s & ~remove) | add;
  if (n == s) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(n));
  // Size, position and order are kept, so the call serves just to apply extra flags such as
  // SWP_FRAMECHANGED, without which a changed frame is not recalculated.
  if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  DWORD s = GetExStyle();
  DWORD n = (s & ~remove) | add;
  if (n == s) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(n));
  if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  if (rect) ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // A null insertAfter equals HWND_TOP, so the window is raised unless flags contain SWP_NOZORDER.
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}
void CWnd::ScreenToClient(LPPOINT pt) const { ::ScreenToClient(m_hWnd, pt); }
// Treats the rectangle as two adjacent points, left/top and right/bottom, and converts each.
void CWnd::ScreenToClient(LPRECT rect) const {
  if (!rect) return;
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}
void CWnd::ClientToScreen(LPPOINT pt) const { ::ClientToScreen(m_hWnd, pt); }
void CWnd::ClientToScreen(LPRECT rect) const {
  if (!rect) return;
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}
void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
  ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}
// The count of 2 stands for the rectangle's two corner points; a null target means screen
// coordinates.
void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const {
  ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}
// Centres a child in its parent's client area, and any other window over a visible owner or else
// in the work area. The sum is done in screen coordinates: an owner from 100 to 500 and a width of
// 200 give 100 + (400 - 200) / 2 = 200.
void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT me{}, area{};
  ::GetWindowRect(m_hWnd, &me);
  HWND around = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  bool child = (GetStyle() & WS_CHILD) != 0;
  if (child) {
    HWND p = ::GetParent(m_hWnd);
    ::GetClientRect(p, &area);
    ::MapWindowPoints(m_hWnd ? p : nullptr, nullptr, reinterpret_cast<LPPOINT>(&area), 2);
  } else if (around && ::IsWindowVisible(around)) {
    ::GetWindowRect(around, &area);
  } else {
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  int w = me.right - me.left, h = me.bottom - me.top;
  POINT p{area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
  // A child is positioned in its parent's client coordinates, so the result is converted back.
  if (child) ::ScreenToClient(::GetParent(m_hWnd), &p);
  ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT rect, void*, UINT flags) { return ::RedrawWindow(m_hWnd, rect, nullptr, flags); }
void CWnd::SetRedraw(BOOL redraw) { ::SendMessageA(m_hWnd, WM_SETREDRAW, static_cast<WPARAM>(redraw), 0); }
int CWnd::SetWindowRgn(HRGN rgn, BOOL redraw) { return ::SetWindowRgn(m_hWnd, rgn, redraw); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void(CALLBACK* proc)(HWND, UINT, UINT_PTR, DWORD)) {
  return ::SetTimer(m_hWnd, id, elapse, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

void CWnd::SetFont(CFont* font, BOOL redraw) {
  ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}
CFont* CWnd::GetFont() const {
  HFONT f = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  return f ? CFont::FromHandle(f) : nullptr;
}
HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  // 1 selects the large icon and 0 the small one; the previous icon is returned.
  return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_SETICON, bigIcon ? 1 : 0, reinterpret_cast<LPARAM>(icon)));
}
HICON CWnd::GetIcon(BOOL bigIcon) const {
  return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, bigIcon ? 1 : 0, 0));
}
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }
CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) {
  if (!dc) return 0;
  int r = ::ReleaseDC(m_hWnd, dc->m_hDC);
  // The wrapper goes together with the device context, so dc must not be used after this call.
  CDC::DeleteTemp(dc);
  return r;
}
CDC* CWnd::BeginPaint(LPPAINTSTRUCT ps) { return CDC::FromHandle(::BeginPaint(m_hWnd, ps)); }
void CWnd::EndPaint(LPPAINTSTRUCT ps) {
  if (!ps) return;
  // The handle is noted beforehand, so its wrapper can be dropped once painting has ended.
  HDC dc = ps->hdc;
  ::EndPaint(m_hWnd, ps);
  CDC::DeleteTempHandle(dc);
}
int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
  if (!caption) caption = AfxGetAppName();
  return ::MessageBoxA(m_hWnd, text, caption, type);
}
BOOL CWnd::FlashWindow(BOOL invert) { return ::FlashWindow(m_hWnd, invert); }

// ---- default handlers
int CWnd::OnCreate(LPCREATESTRUCTA) { return static_cast<int>(Default()); }
// The default handlers ignore their parameters, because Default repeats the recorded message. An
// override that calls its base version with changed arguments therefore does not change what the
// previous window procedure receives.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
// The window procedure's answer to a colour message is a brush handle, hence the cast.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
UINT CWnd::OnPowerBroadcast(UINT, LPARAM) { return static_cast<UINT>(Default()); }
void CWnd::OnSessionChange(UINT, UINT) { Default(); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnSettingChange(UINT, LPCSTR) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }

// Returns one shared class name whatever the arguments, registering the class when it is not
// found. The name is static, so the pointer stays valid.
LPCSTR AfxRegisterWndClass(UINT, HCURSOR, HBRUSH, HICON) {
  static const char kName[] = "AfxWnd";
  WNDCLASSA wc{};
  if (!GetClassInfoA(nullptr, kName, &wc)) {
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    // CbtHook replaces this with AfxWndProc on each window and keeps it as the previous procedure,
    // so unhandled messages still end here.
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = kName;
    RegisterClassA(&wc);
  }
  return kName;
}
