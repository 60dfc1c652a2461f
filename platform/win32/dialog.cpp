// The dialog manager and message boxes (declared in user.h).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/sim/Kernel.h"
#include "platform/win32/errors.h"
#include "platform/win32/user.h"

using sim::Kernel;
using sim::TheKernel;

namespace {

// Guards the template map. The map is a function-local static, built on first use, so a
// registration that runs during static initialisation in another source file still finds it
// constructed.
std::mutex g_templatesMu;
std::map<std::pair<HINSTANCE, WORD>, const DLGTEMPLATEDATA*>& Templates() {
  static std::map<std::pair<HINSTANCE, WORD>, const DLGTEMPLATEDATA*> templates;
  return templates;
}

// v * num / den rounded to the nearest integer, halves away from zero.
int Scale(int v, int num, int den) {
  // The product is taken in 64 bits so that large coordinates cannot overflow, and the rounding
  // works on the magnitude so both signs behave alike. For v = -5, num = 6, den = 4 the product is
  // -30; (60 + 4) / 8 gives 8, so -7.5 becomes -8. den must be positive.
  long long t = static_cast<long long>(v) * num;
  long long q = (std::llabs(t) * 2 + den) / (2LL * den);
  return static_cast<int>(t < 0 ? -q : q);
}

// Finds any window, dialog or not, so callers that need a real dialog must test isDialog
// themselves. The shared pointer keeps the object alive if the window is destroyed meanwhile.
std::shared_ptr<sim::Window> FindDialog(HWND h) { return h ? TheKernel().FindWindow(h) : nullptr; }

// For these messages the dialog procedure's return value is itself the answer. For others it only
// says "handled", and DefDlgProcA takes the answer from msgResult.
bool IsSpecialDialogResult(UINT msg) {
  return msg == WM_INITDIALOG || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMPAREITEM ||
         msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON;
}

// Builds the frame hidden, adds the controls, sends WM_INITDIALOG and only then settles focus and
// visibility. `modal` merely suppresses showing the window; the caller must show it and run the
// loop. Returns null when creation fails or when the procedure destroys the window during
// WM_INITDIALOG.
HWND CreateDialogImpl(HINSTANCE instance, LPCDLGTEMPLATEA t, HWND parent, DLGPROC proc, LPARAM param, bool modal,
                      std::function<void(sim::Window&)> extraSetup = nullptr) {
  if (!t) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int baseX = 8, baseY = 16;
  bool hasFont = (t->style & DS_SETFONT) && t->faceName && *t->faceName;
  if (hasFont) GetDialogBaseUnitsForFont(t->faceName, t->pointSize, &baseX, &baseY);
  DWORD style = t->style;
  // The modal-frame bit belongs to dialog templates only (on a control the
  // same bit means something else), so it becomes the extended style that
  // gives the window its frame.
  const DWORD exStyle = t->exStyle | ((style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  // The template gives the client area in dialog units: a quarter of baseX across, an eighth of
  // baseY down. With a 6 by 13 base, 100 by 50 units become 150 by 81 pixels, and
  // AdjustWindowRectEx then adds the frame around them.
  RECT r{0, 0, Scale(t->cx, baseX, 4), Scale(t->cy, baseY, 8)};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  int width = r.right - r.left, height = r.bottom - r.top;
  int x = Scale(t->x, baseX, 4), y = Scale(t->y, baseY, 8);
  Kernel& k = TheKernel();
  // A child keeps its position relative to the parent. For other dialogs DS_CENTER overrides the
  // template position; otherwise it is an offset from the parent's client origin, or plain screen
  // coordinates with DS_ABSALIGN or no parent.
  if (!(style & WS_CHILD)) {
    if (style & DS_CENTER) {
      x = (k.screenWidth - width) / 2;
      y = (k.workBottom - height) / 2;
    } else if (parent && !(style & DS_ABSALIGN)) {
      POINT o{0, 0};
      ClientToScreen(parent, &o);
      x += o.x;
      y += o.y;
    }
  }
  std::string face = hasFont ? t->faceName : "";
  WORD points = hasFont ? t->pointSize : 0;
  // The hook is in place before CreateWindowExA and cleared straight after it, so the dialog
  // fields go to the frame and not to the controls created below. It captures copies, including
  // the face name.
  sim::NextWindowSetup() = [=](sim::Window& w) {
    w.isDialog = true;
    w.dlgProc = proc;
    w.baseX = baseX;
    w.baseY = baseY;
    w.fontFace = face;
    w.fontPoints = points;
    if (extraSetup) extraSetup(w);
  };
  // WS_VISIBLE is held back so that nothing shows before the controls exist and WM_INITDIALOG has
  // run. The local `style` keeps the bit for the decision at the end.
  HWND h = CreateWindowExA(exStyle, "#32770", t->caption ? t->caption : "", style & ~static_cast<DWORD>(WS_VISIBLE),
                           x, y, width, height, parent, nullptr, instance, nullptr);
  sim::NextWindowSetup() = nullptr;
  if (!h) return nullptr;
  for (int i = 0; i < t->itemCount; ++i) {
    const DLGITEMTEMPLATEDATA& item = t->items[i];
    HWND c = CreateWindowExA(item.exStyle, item.className, item.text ? item.text : "", item.style | WS_CHILD,
                             Scale(item.x, baseX, 4), Scale(item.y, baseY, 8), Scale(item.cx, baseX, 4),
                             Scale(item.cy, baseY, 8), h, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)),
                             instance, nullptr);
    // One missing control fails the whole dialog unless DS_NOFAILCREATE is set, in which case it
    // is skipped. The error is saved first because DestroyWindow may overwrite it.
    if (!c && !(t->style & DS_NOFAILCREATE)) {
      DWORD error = GetLastError();
      std::fprintf(stderr, "platform: dialog \"%s\": control %u of class \"%s\" could not be created\n",
                   t->caption ? t->caption : "", item.id, item.className ? item.className : "");
      DestroyWindow(h);
      SetLastError(error);
      return nullptr;
    }
  }
  // The first tab stop can be found while the dialog is still hidden, because Tabbable looks at
  // the control's own style bits and not at its parent. A nonzero reply to WM_INITDIALOG accepts
  // this focus; zero leaves the focus as the procedure set it.
  HWND focus = GetNextDlgTabItem(h, nullptr, FALSE);
  LRESULT init = SendMessageA(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param);
  if (!IsWindow(h)) return nullptr;
  if (init && focus && IsWindow(focus)) SetFocus(focus);
  INT_PTR ended;
  // A procedure may call EndDialog during WM_INITDIALOG; such a dialog must not flash up, so the
  // flag is checked before showing.
  if (!modal && (style & WS_VISIBLE) && !IsDialogEnded(h, &ended)) ShowWindow(h, SW_SHOWNORMAL);
  return h;
}

// Pumps messages until EndDialog has set the flag, and returns its result. The flag is tested
// before GetMessageA, so a dialog ended during WM_INITDIALOG returns without waiting for input. A
// window destroyed without EndDialog gives -1. The null filter keeps the thread's other windows
// served too.
INT_PTR RunModal(HWND h) {
  sim::ModalLoopScope modal(h);
  for (;;) {
    INT_PTR result;
    if (IsDialogEnded(h, &result)) return result;
    if (!IsWindow(h)) return -1;
    MSG m;
    BOOL r = GetMessageA(&m, nullptr, 0, 0);
    if (r == 0) {
      // The quit belongs to the outer loop: hand it on and end the dialog.
      PostQuitMessage(static_cast<int>(m.wParam));
      EndDialog(h, IDCANCEL);
      return IDCANCEL;
    }
    if (r == -1) return -1;
    if (!IsDialogMessageA(h, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
}

// Returns a copy taken under the kernel lock, so callers can query or message the children without
// holding the lock. A child may therefore be gone by the time it is used.
std::vector<HWND> Children(HWND h) {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  auto w = k.FindWindowLocked(h);
  return w ? w->children : std::vector<HWND>{};
}

bool Tabbable(HWND c) {
  LONG style = GetWindowLongA(c, GWL_STYLE);
  return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

}  // namespace

// ---------------------------------------------------------------------------
// Templates

BOOL RegisterDialogTemplate(HINSTANCE module, WORD id, const DLGTEMPLATEDATA* tmpl) {
  if (!tmpl) return FALSE;
  std::lock_guard<std::mutex> g(g_templatesMu);
  // Stores the pointer, not a copy, so the template must stay valid as long as it can be looked
  // up. Registering the same module and number again replaces the earlier entry.
  Templates()[{module, id}] = tmpl;
  return TRUE;
}

const DLGTEMPLATEDATA* FindDialogTemplate(HINSTANCE module, LPCSTR id) {
  if (!IS_INTRESOURCE(id)) return nullptr;  // templates are registered by number only
  WORD n = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(id));
  std::lock_guard<std::mutex> g(g_templatesMu);
  auto it = Templates().find({module, n});
  // Templates registered under a null module serve as a fallback for every module; the module's
  // own entry wins.
  if (it == Templates().end()) it = Templates().find({nullptr, n});
  return it == Templates().end() ? nullptr : it->second;
}

void GetDialogBaseUnitsForFont(const char* faceName, WORD pointSize, int* baseX, int* baseY) {
  if (!faceName || !*faceName || pointSize == 0) {
    *baseX = 8;
    *baseY = 16;
    return;
  }
  int h = (pointSize * 4 + 2) / 3;  // ceil(points * 96 / 72)
  // Average character width in thousandths of the pixel height. At 8 points h is (32 + 2) / 3 =
  // 11, giving baseY 13 and baseX (5995 + 500) / 1000 = 6; at 10 points h is 14 and the base is 8
  // by 16.
  int width = 545;
  if (strcasecmp(faceName, "Trebuchet MS") == 0)
    width = 500;
  else if (strcasecmp(faceName, "Arial") == 0)
    width = 520;
  *baseY = h + 2;
  *baseX = (h * width + 500) / 1000;
}

// ---------------------------------------------------------------------------
// Dialog procedure and creation

LRESULT DefDlgProcA(HWND hdlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto w = FindDialog(hdlg);
  if (!w) return 0;
  DLGPROC proc;
  {
    std::lock_guard<std::mutex> lk(TheKernel().mu);
    proc = w->dlgProc;
  }
  if (proc) {
    INT_PTR handled = proc(hdlg, msg, wParam, lParam);
    if (handled) {
      if (IsSpecialDialogResult(msg)) return handled;
      std::lock_guard<std::mutex> lk(TheKernel().mu);
      return w->msgResult;
    }
  }
  // The procedure may have destroyed the dialog while declining the message, so no default may act
  // on the handle then.
  if (!IsWindow(hdlg)) return 0;
  switch (msg) {
    case WM_INITDIALOG:
      return 0;
    case WM_CLOSE:
      // Closing is turned into a Cancel command, so ending the dialog stays the procedure's
      // decision. A procedure that ignores IDCANCEL keeps the window open.
      SendMessageA(hdlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hdlg, IDCANCEL)));
      return 0;
    case DM_GETDEFID: {
      std::lock_guard<std::mutex> lk(TheKernel().mu);
      // The high word marks a real default id; 0 means none was set, and IsDialogMessageA then
      // falls back to IDOK.
      return w->defId ? MAKELONG(w->defId, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
      std::lock_guard<std::mutex> lk(TheKernel().mu);
      w->defId = static_cast<WORD>(wParam);
      return TRUE;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND:
    case WM_NOTIFY:
      return 0;
  }
  return DefWindowProcA(hdlg, msg, wParam, lParam);
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc, LPARAM param) {
  return CreateDialogImpl(instance, tmpl, parent, proc, param, false);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  const DLGTEMPLATEDATA* t = FindDialogTemplate(instance, templateName);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return CreateDialogImpl(instance, t, parent, proc, param, false);
}

// Creates the dialog, disables its owner, runs the loop and returns the EndDialog result, or -1
// when the dialog could not be created. The owner is the parent's root window, because disabling
// only a child would leave the rest of that window usable.
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc, LPARAM param) {
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  HWND h = CreateDialogImpl(instance, tmpl, owner, proc, param, true);
  if (!h) return -1;
  // Remembers whether this call did the disabling. An owner already disabled, for instance by an
  // outer modal dialog, must stay so when this one closes.
  bool disabledOwner = owner && IsWindowEnabled(owner);
  if (disabledOwner) EnableWindow(owner, FALSE);
  INT_PTR ended;
  if (!IsDialogEnded(h, &ended)) ShowWindow(h, SW_SHOWNORMAL);
  INT_PTR result;
  try {
    result = RunModal(h);
  } catch (...) {
    if (disabledOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    throw;
  }
  // The owner is enabled again before the dialog is destroyed, so that activation can return to
  // it.
  if (disabledOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(h)) DestroyWindow(h);
  return result;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  const DLGTEMPLATEDATA* t = FindDialogTemplate(instance, templateName);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return DialogBoxIndirectParamA(instance, t, parent, proc, param);
}

BOOL EndDialog(HWND hdlg, INT_PTR result) {
  auto w = FindDialog(hdlg);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  {
    // The result and flag are recorded before the wake-up message is posted, so the loop finds
    // them when it wakes. The lock is dropped before the window calls that follow.
    std::lock_guard<std::mutex> lk(TheKernel().mu);
    w->ended = true;
    w->endResult = result;
  }
  // Windows hides every dialog it ends: a modal one is destroyed by its loop
  // afterwards, a modeless one stays hidden until someone destroys it.
  SetWindowPos(hdlg, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  // Wakes the loop that runs the dialog so that it sees the flag.
  PostMessageA(hdlg, WM_NULL, 0, 0);
  return TRUE;
}

BOOL IsDialogEnded(HWND hdlg, INT_PTR* result) {
  auto w = FindDialog(hdlg);
  if (!w) return FALSE;
  std::lock_guard<std::mutex> lk(TheKernel().mu);
  if (!w->ended) return FALSE;
  if (result) *result = w->endResult;
  return TRUE;
}

// TRUE means the message was fully handled here, dispatch included, so the caller must not
// dispatch it again. FALSE is for messages of windows outside the dialog. Tab, Enter and Escape
// become navigation or commands unless the control claims them.
BOOL IsDialogMessageA(HWND hdlg, LPMSG msg) {
  if (!msg || !hdlg || !msg->hwnd) return FALSE;
  if (msg->hwnd != hdlg && !IsChild(hdlg, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN &&
      (msg->wParam == VK_TAB || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    // The control that got the key is asked first. DLGC_WANTALLKEYS keeps all three keys for it,
    // while DLGC_WANTTAB keeps only Tab; kept keys go on to the ordinary dispatch at the end.
    LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (!(code & DLGC_WANTALLKEYS)) {
      if (msg->wParam == VK_TAB && !(code & DLGC_WANTTAB)) {
        HWND next = GetNextDlgTabItem(hdlg, GetFocus(), GetKeyState(VK_SHIFT) < 0);
        if (next) SetFocus(next);
        return TRUE;
      }
      if (msg->wParam == VK_RETURN) {
        int id = IDOK;
        HWND focus = GetFocus();
        // Enter presses the focused push button if there is one, otherwise the dialog's default
        // id, otherwise IDOK. The command is sent even when no control has that id, with a null
        // lParam.
        if (focus && focus != hdlg && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
          id = GetDlgCtrlID(focus);
        } else {
          LRESULT def = SendMessageA(hdlg, DM_GETDEFID, 0, 0);
          if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
        }
        SendMessageA(hdlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hdlg, id)));
        return TRUE;
      }
      if (msg->wParam == VK_ESCAPE) {
        SendMessageA(hdlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hdlg, IDCANCEL)));
        return TRUE;
      }
    }
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

BOOL MapDialogRect(HWND hdlg, LPRECT rect) {
  auto w = FindDialog(hdlg);
  if (!w || !rect || !w->isDialog) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Uses the base units stored at creation, so the result matches how the controls were placed.
  // With baseX 6, a left of 10 becomes 15.
  rect->left = Scale(rect->left, w->baseX, 4);
  rect->right = Scale(rect->right, w->baseX, 4);
  rect->top = Scale(rect->top, w->baseY, 8);
  rect->bottom = Scale(rect->bottom, w->baseY, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }

HWND GetDlgItem(HWND hdlg, int id) {
  {
    // One look under the lock, not one per control: pages look up their
    // controls by the hundred.
    Kernel& k = TheKernel();
    std::lock_guard<std::mutex> lk(k.mu);
    // Searches direct children only, and the first match wins when ids repeat. The comparison
    // mirrors GetDlgCtrlID: a window without a parent counts as id 0.
    if (auto w = hdlg ? k.FindWindowLocked(hdlg) : nullptr)
      for (HWND c : w->children) {
        const auto it = k.windows.find(c);
        const sim::Window* child = it == k.windows.end() ? nullptr : it->second.get();
        if ((child && child->parent ? static_cast<int>(child->id) : 0) == id) return c;
      }
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  auto w = FindDialog(hwnd);
  if (!w || !w->parent) return 0;
  return static_cast<int>(w->id);
}

LRESULT SendDlgItemMessageA(HWND hdlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(hdlg, id);
  return c ? SendMessageA(c, msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND hdlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(hdlg, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND hdlg, int id, LPSTR buffer, int max) {
  HWND c = GetDlgItem(hdlg, id);
  if (!c) {
    if (buffer && max > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, buffer, max));
}

BOOL SetDlgItemInt(HWND hdlg, int id, UINT value, BOOL isSigned) {
  char text[16];
  if (isSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else
    std::snprintf(text, sizeof text, "%u", value);
  return SetDlgItemTextA(hdlg, id, text);
}

// Returns 0 for failure as well as for a real zero; only `translated` tells them apart. Blanks
// around the number are allowed, but any other trailing character fails the whole conversion.
UINT GetDlgItemInt(HWND hdlg, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char text[64];
  HWND c = GetDlgItem(hdlg, id);
  if (!c) return 0;
  GetWindowTextA(c, text, sizeof text);
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  // A sign is taken only in signed mode; in unsigned mode "-5" fails the digit test that follows.
  if (isSigned && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + static_cast<unsigned>(*p - '0');
    // Checked after every digit, so the 64-bit value cannot wrap however long the text is.
    // "4294967295" passes and "4294967296" fails on its last digit.
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;
  if (isSigned) {
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not. The
    // negation below is done in 64 bits because that magnitude does not fit an int.
    if ((!negative && v > static_cast<unsigned long long>(INT_MAX)) ||
        (negative && v > static_cast<unsigned long long>(INT_MAX) + 1))
      return 0;
    if (translated) *translated = TRUE;
    long long s = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return static_cast<UINT>(static_cast<int>(s));
  }
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND hdlg, int id, UINT check) {
  HWND c = GetDlgItem(hdlg, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND hdlg, int id) {
  HWND c = GetDlgItem(hdlg, id);
  return c ? static_cast<UINT>(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hdlg, int firstId, int lastId, int checkId) {
  // Ids in the range that name no control are skipped. A checkId outside the range leaves the
  // whole group unchecked.
  for (int id = firstId; id <= lastId; ++id)
    if (HWND c = GetDlgItem(hdlg, id)) SendMessageA(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

// Finds the neighbouring tab stop with wrap-around. `control` joins the list even when it is not a
// tab stop itself, so that the search can start from its position. A null or foreign control
// starts at the first stop, or at the last when going backwards.
HWND GetNextDlgTabItem(HWND hdlg, HWND control, BOOL previous) {
  std::vector<HWND> all = Children(hdlg);
  std::vector<HWND> stops;
  for (HWND c : all)
    if (Tabbable(c) || c == control) stops.push_back(c);
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), control);
  size_t n = stops.size();
  for (size_t step = 1; step <= n; ++step) {
    size_t i;
    if (it == stops.end())
      i = previous ? n - step : step - 1;
    else {
      size_t at = static_cast<size_t>(it - stops.begin());
      // Adding n before subtracting keeps the unsigned index from wrapping: with three stops,
      // going back from 0 gives (0 + 3 - 1) % 3 = 2. The last step lands on the control itself,
      // which is returned if it is the only usable stop.
      i = previous ? (at + n - step) % n : (at + step) % n;
    }
    if (Tabbable(stops[i])) return stops[i];
  }
  return nullptr;
}

HWND GetNextDlgGroupItem(HWND hdlg, HWND control, BOOL previous) {
  std::vector<HWND> all = Children(hdlg);
  auto it = std::find(all.begin(), all.end(), control);
  if (it == all.end()) return GetNextDlgTabItem(hdlg, nullptr, previous);
  size_t at = static_cast<size_t>(it - all.begin());
  // The group runs from the last WS_GROUP at or before the control to the
  // item before the next WS_GROUP.
  size_t begin = at;
  while (begin > 0 && !(GetWindowLongA(all[begin], GWL_STYLE) & WS_GROUP)) --begin;
  size_t end = at + 1;
  while (end < all.size() && !(GetWindowLongA(all[end], GWL_STYLE) & WS_GROUP)) ++end;
  size_t n = end - begin;
  // Walks the rest of the group in a circle. For a group at 2 to 4 and the control at 4, the next
  // index is 2 + (2 + 1) % 3 = 2. Hidden and disabled items are passed over, and the control
  // itself is returned when no other qualifies.
  for (size_t step = 1; step < n; ++step) {
    size_t i = begin + (previous ? (at - begin + n - step) % n : (at - begin + step) % n);
    LONG style = GetWindowLongA(all[i], GWL_STYLE);
    if ((style & WS_VISIBLE) && !(style & WS_DISABLED)) return all[i];
  }
  return control;
}

// ---------------------------------------------------------------------------
// Message boxes

namespace {

// The button style that makes a push button the default one.
constexpr DWORD kDefaultPushButton = 0x1;

// Lives in MessageBoxA's frame; the box holds only a pointer to it in DWLP_USER.
struct BoxInfo {
  std::vector<int> buttons;
};

INT_PTR CALLBACK MessageBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(h, DWLP_USER, lParam);
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    auto* info = reinterpret_cast<BoxInfo*>(GetWindowLongPtrA(h, DWLP_USER));
    int id = LOWORD(wParam);
    if (!info) return TRUE;
    const auto& b = info->buttons;
    // Commands that match no button are ignored, so Escape does nothing in a Yes/No box, which has
    // no Cancel button.
    if (std::find(b.begin(), b.end(), id) != b.end()) {
      EndDialog(h, id);
    } else if (id == IDCANCEL && b.size() == 1) {
      EndDialog(h, b.front());  // Escape closes a one-button box with its button
    }
    return TRUE;
  }
  return FALSE;
}

std::vector<int> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

const char* ButtonText(int id) {
  switch (id) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDABORT:
      return "&Abort";
    case IDRETRY:
      return "&Retry";
    case IDIGNORE:
      return "&Ignore";
    case IDYES:
      return "&Yes";
    case IDNO:
      return "&No";
  }
  return "";
}

bool ClassExists(const char* name) {
  WNDCLASSA wc;
  return GetClassInfoA(nullptr, name, &wc) != FALSE;
}

}  // namespace

// Logs every box in the kernel's list, then either takes a queued answer or builds a dialog and
// runs it modally. The record is addressed by index throughout, because the vector can grow while
// the box is open and would invalidate a reference.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  Kernel& k = TheKernel();
  size_t index;
  std::vector<int> buttons = ButtonsOf(type);
  {
    auto p = k.SelfProcess();
    std::lock_guard<std::mutex> lk(k.mu);
    sim::MessageBoxRecord rec;
    rec.timeMs = k.Now();
    rec.processId = p ? p->id : 0;
    rec.owner = owner;
    rec.text = text ? text : "";
    rec.caption = caption ? caption : "Error";
    rec.type = type;
    index = k.messageBoxes.size();
    // Queued answers are used in order, one per box, and returned without any window and without
    // being checked against the buttons.
    if (!k.messageBoxAnswers.empty()) {
      rec.answer = k.messageBoxAnswers.front();
      k.messageBoxAnswers.pop_front();
      k.messageBoxes.push_back(rec);
      return rec.answer;
    }
    k.messageBoxes.push_back(rec);
  }
  std::string body = text ? text : "";
  std::string title = caption ? caption : "Error";
  size_t longest = 0, lines = 1, run = 0;
  for (char c : body) {
    if (c == '\n') {
      ++lines;
      run = 0;
    } else {
      longest = std::max(longest, ++run);
    }
  }
  // Four dialog units are about one average character, so 30 characters ask for 120 units; the
  // limits keep the text between 60 and 280.
  short textWidth = static_cast<short>(std::clamp<size_t>(longest * 4, 60, 280));
  short buttonsWidth = static_cast<short>(buttons.size() * 56);
  short width = static_cast<short>(std::max<int>(textWidth + 20, buttonsWidth + 20));
  short textHeight = static_cast<short>(lines * 8);
  std::vector<DLGITEMTEMPLATEDATA> items;
  // An unregistered control class is left out, since a failing control would make the whole box
  // fail.
  if (ClassExists("Static"))
    items.push_back(DLGITEMTEMPLATEDATA{0xFFFF, "Static", body.c_str(), WS_VISIBLE | WS_GROUP, 0, 10, 10, textWidth,
                                        textHeight});
  if (ClassExists("Button")) {
    // Each button takes a cell of 56 units, right-aligned. Three buttons over short text give
    // width 188 and x = 16, so they start at 20, 76 and 132 and the last ends at 182.
    short x = static_cast<short>(width - buttonsWidth - 4);
    for (int id : buttons) {
      DWORD style = WS_VISIBLE | WS_TABSTOP | (id == buttons.front() ? kDefaultPushButton : 0);
      items.push_back(DLGITEMTEMPLATEDATA{static_cast<WORD>(id), "Button", ButtonText(id), style, 0,
                                          static_cast<short>(x + 4), static_cast<short>(textHeight + 20), 50, 14});
      x = static_cast<short>(x + 56);
    }
  }
  DLGTEMPLATEDATA tmpl;
  tmpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  tmpl.cx = width;
  tmpl.cy = static_cast<short>(textHeight + 42);
  tmpl.caption = title.c_str();
  tmpl.faceName = "MS Shell Dlg";
  tmpl.pointSize = 8;
  tmpl.items = items.data();
  tmpl.itemCount = static_cast<int>(items.size());
  BoxInfo info{buttons};
  HWND ownerRoot = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
  // The setup hook writes the window handle into the record, which is what lets AnswerMessageBox
  // find the open box. The number kept in the window is the index plus one.
  HWND h = CreateDialogImpl(nullptr, &tmpl, ownerRoot, MessageBoxProc, reinterpret_cast<LPARAM>(&info), true,
                            [&k, index](sim::Window& w) {
                              w.messageBox = static_cast<int>(index) + 1;
                              k.messageBoxes[index].hwnd = w.hwnd;
                            });
  if (!h) return 0;
  if (GetDlgItem(h, buttons.front())) SendMessageA(h, DM_SETDEFID, static_cast<WPARAM>(buttons.front()), 0);
  bool disabledOwner = ownerRoot && IsWindowEnabled(ownerRoot);
  if (disabledOwner) EnableWindow(ownerRoot, FALSE);
  ShowWindow(h, SW_SHOWNORMAL);
  INT_PTR result;
  try {
    result = RunModal(h);
  } catch (...) {
    if (disabledOwner && IsWindow(ownerRoot)) EnableWindow(ownerRoot, TRUE);
    throw;
  }
  if (disabledOwner && IsWindow(ownerRoot)) EnableWindow(ownerRoot, TRUE);
  if (IsWindow(h)) DestroyWindow(h);
  std::lock_guard<std::mutex> lk(k.mu);
  // Clearing the handle makes AnswerMessageBox refuse this box from now on, while the record keeps
  // its answer.
  k.messageBoxes[index].answer = static_cast<int>(result);
  k.messageBoxes[index].hwnd = nullptr;
  return static_cast<int>(result);
}

namespace sim {

bool Kernel::AnswerMessageBox(size_t index, int answer) {
  HWND h;
  {
    std::lock_guard<std::mutex> lk(mu);
    if (index >= messageBoxes.size() || !messageBoxes[index].hwnd) return false;
    h = messageBoxes[index].hwnd;
  }
  // Posted, not sent, so the box's own loop handles it like a button click. TRUE only means it was
  // queued: MessageBoxProc ignores an answer that matches no button.
  return PostMessageA(h, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0) != FALSE;
}

}  // namespace sim
