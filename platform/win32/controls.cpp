/*
 * Supplies the text, scroll, paint and notification helpers for control windows, runs the "Static"
 * and "Button" classes, and registers the control classes. A control's state is made at
 * WM_NCCREATE, looked up by window handle through States, and dropped at WM_NCDESTROY. Input
 * messages change that state and invalidate the window; WM_PAINT later draws from it. A completed
 * button click first updates the check through BM_SETCHECK and then tells the parent with
 * WM_COMMAND, synchronously, so a parent's handler runs inside the control's own message.
 */
#include "platform/win32/controls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/sim/Kernel.h"
#include "platform/win32/controls_internal.h"
#include "platform/win32/errors.h"

namespace kvctl {

// The mutex is built on first use, so it is ready even for a caller that runs during static
// initialisation.
std::mutex& States::Mutex() {
  static std::mutex m;
  return m;
}

// The map is allocated once and never deleted, so a window destroyed during program exit can still
// look up its state. The function takes no lock itself.
std::unordered_map<HWND, std::shared_ptr<StateBase>>& States::Map() {
  static auto* m = new std::unordered_map<HWND, std::shared_ptr<StateBase>>;
  return *m;
}

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }
int CtrlId(HWND h) { return GetDlgCtrlID(h); }

// Asks the default procedure directly, so a subclass or the control's own handler does not see the
// request. The buffer has one byte more than the reported length for the zero, and the final
// resize cuts at the first zero: length 3 gives 4 bytes, then a string of 3.
std::string Text(HWND h) {
  LRESULT n = DefWindowProcA(h, WM_GETTEXTLENGTH, 0, 0);
  std::string s(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  DefWindowProcA(h, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()));
  s.resize(strlen(s.c_str()));
  return s;
}

// Stores the text through the default procedure, which bypasses the WM_SETTEXT cases of the
// controls and so also their InvalidateRect; a caller that needs a repaint has to ask for it.
void SetText(HWND h, const std::string& text) { DefWindowProcA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); }

// max counts the terminating zero: "abcdef" with max 4 writes "abc" and returns 3. A null buffer
// or a max of 0 or less writes nothing and returns 0.
LRESULT CopyOut(const std::string& text, LPSTR out, int max) {
  if (!out || max <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
  memcpy(out, text.data(), n);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

// The id goes in the low word and the code in the high word of wParam. The parent's handler has
// finished when this returns and may have changed the control, so state read before the call can
// be stale after it.
LRESULT NotifyCommand(HWND h, UINT code) {
  HWND parent = GetParent(h);
  if (!parent) return 0;
  return SendMessageA(parent, WM_COMMAND, MAKEWPARAM(CtrlId(h), code), reinterpret_cast<LPARAM>(h));
}

// Fills in the sender fields; the caller must have set hdr->code. The send is synchronous, so hdr
// may be the head of a record on the caller's stack, and the parent's answers can be read from
// that record afterwards.
LRESULT NotifyParent(HWND h, NMHDR* hdr) {
  HWND parent = GetParent(h);
  if (!parent || !hdr) return 0;
  hdr->hwndFrom = h;
  hdr->idFrom = static_cast<UINT_PTR>(CtrlId(h));
  return SendMessageA(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

// Returns the font that was selected before; the caller selects it back when the drawing is done.
// A control that was given no font uses the stock GUI font.
HFONT SelectControlFont(HDC dc, HWND h) {
  HFONT f = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
  if (!f) f = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return static_cast<HFONT>(SelectObject(dc, f));
}

// The given colour applies to an enabled window only; a disabled one is drawn in the gray text
// colour. The old font is put back, but the text colour and the transparent mode stay set on dc.
void PaintText(HDC dc, HWND h, const std::string& text, RECT r, UINT format, COLORREF color) {
  HFONT old = SelectControlFont(dc, h);
  SetTextColor(dc, IsWindowEnabled(h) ? color : GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  if (old) SelectObject(dc, old);
}

bool ContainsPoint(HWND h, LPARAM lParam) {
  RECT r{};
  GetClientRect(h, &r);
  // The casts to SHORT keep the sign: with the mouse captured, a point left of the window arrives
  // as 0xFFFF and must read as -1, not 65535.
  POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  return PtInRect(&r, p) != 0;
}

// Turns a scroll message into a new position in *pos. It returns false and leaves *pos alone when
// the window lacks that bar or the code moves nothing, such as SB_ENDSCROLL. The result is limited
// at the low end only: position 2 less a line of 5 gives nMin, while a position past the end is
// left for the caller to limit.
bool NextScrollPos(HWND h, int bar, WPARAM wParam, int line, int* pos) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  if (!(Style(h) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) || !GetScrollInfo(h, bar, &si)) return false;
  const int page = std::max(1, static_cast<int>(si.nPage));
  int p = si.nPos;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: p -= line; break;
    case SB_LINEDOWN: p += line; break;
    case SB_PAGEUP: p -= page; break;
    case SB_PAGEDOWN: p += page; break;
    case SB_THUMBTRACK:
    // The position travels in the high word of wParam, so it is a signed 16-bit value here.
    case SB_THUMBPOSITION: p = static_cast<SHORT>(HIWORD(wParam)); break;
    case SB_TOP: p = si.nMin; break;
    case SB_BOTTOM: p = si.nMax; break;
    default: return false;
  }
  *pos = std::max(si.nMin, p);
  return true;
}

// Works from the window's outer size, not its client area, so the result does not change when
// scroll bars appear or vanish. With a 200 by 100 window, a frame of 2 and a caption of 18 it
// gives 196 by 78; a tiny window gives 0, never a negative size.
SIZE ClientSizeWithoutBars(HWND h) {
  RECT wr{};
  GetWindowRect(h, &wr);
  int frame = 0, caption = 0;
  sim::Kernel::NonClient(Style(h), static_cast<DWORD>(GetWindowLongA(h, GWL_EXSTYLE)), &frame, &caption);
  return SIZE{std::max(0, static_cast<int>(wr.right - wr.left) - 2 * frame),
              std::max(0, static_cast<int>(wr.bottom - wr.top) - 2 * frame - caption)};
}

// The scroll range includes its last position, so 10 entries become the range 0 to 9. An empty
// list gives 0 to 0, and the page is at least 1.
void SetBar(HWND h, int bar, int count, int page, int pos) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1),
                static_cast<UINT>(std::max(1, page)), pos, 0};
  SetScrollInfo(h, bar, &si, TRUE);
}

// Returns -1, 0 or 1. When one text is the start of the other, the shorter sorts first: "ab" comes
// before "ABC". The cast to unsigned char is required, since tolower is undefined for negative
// values.
int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = tolower(static_cast<unsigned char>(a[i])), y = tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// An empty prefix matches any text. The size test comes first, so a text shorter than the prefix
// never compares equal.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// ---------------------------------------------------------------------------
// Static

struct StaticState : StateBase {
  // The icon or bitmap handle as the caller gave it. The control never destroys it: a replaced
  // handle is returned to the sender, who remains responsible for it.
  HANDLE image = nullptr;
};

// Messages that leave the switch with break also reach the default procedure, which the create and
// destroy messages need. The image messages use the state without a null test, so they are valid
// only between WM_NCCREATE and WM_NCDESTROY.
LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      States::Make<StaticState>(h);
      break;
    case WM_NCDESTROY:
      States::Drop(h);
      break;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case STM_SETICON:
    case STM_SETIMAGE: {
      auto s = States::Get<StaticState>(h);
      HANDLE old = s->image;
      // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. Both fill the same slot,
      // so either get message returns whichever was set last.
      s->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : lParam);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE:
      return reinterpret_cast<LRESULT>(States::Get<StaticState>(h)->image);
    case WM_NCHITTEST:
      // Without SS_NOTIFY the label lets the mouse through, so a click on it goes to the window
      // beneath.
      return (Style(h) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (Style(h) & SS_NOTIFY) NotifyCommand(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Style(h) & SS_NOTIFY) NotifyCommand(h, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r{};
      GetClientRect(h, &r);
      DWORD style = Style(h);
      DWORD type = style & SS_TYPEMASK;
      HWND parent = GetParent(h);
      // The parent may colour the background (WM_CTLCOLORSTATIC).
      HBRUSH bg = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                                 reinterpret_cast<LPARAM>(h)))
                         : nullptr;
      if (type == SS_OWNERDRAW) {
        // The record is filled by position, in the field order of DRAWITEMSTRUCT. It lives on this
        // stack frame, so the parent may use it only while it handles the message.
        DRAWITEMSTRUCT dis{ODT_STATIC, static_cast<UINT>(CtrlId(h)), 0, ODA_DRAWENTIRE, 0, h, dc, r, 0};
        if (parent) SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      } else if (type == SS_ICON || type == SS_BITMAP) {
        if (HANDLE img = States::Get<StaticState>(h)->image) {
          if (type == SS_ICON) {
            DrawIconEx(dc, 0, 0, static_cast<HICON>(img), 0, 0, 0, nullptr, DI_NORMAL);
          } else {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, img);
            BITMAP bm{};
            GetObjectA(img, sizeof bm, &bm);
            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The bitmap must be deselected before the memory DC is deleted, so that it is free to
            // be selected elsewhere.
            SelectObject(mem, old);
            DeleteDC(mem);
          }
        }
      } else if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME) {
        UINT edges = type == SS_ETCHEDHORZ ? BF_TOP : type == SS_ETCHEDVERT ? BF_LEFT : BF_RECT;
        DrawEdge(dc, &r, EDGE_ETCHED, edges);
      } else if (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) {
        static const int colours[] = {COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_3DHIGHLIGHT};
        // The six types form two runs of black, gray and white: SS_GRAYFRAME is 8, 8 - 4 = 4, and
        // 4 % 3 = 1 picks the gray entry. Types up to SS_WHITERECT are filled, the later three
        // only framed.
        HBRUSH b = GetSysColorBrush(colours[(type - SS_BLACKRECT) % 3]);
        if (type <= SS_WHITERECT)
          FillRect(dc, &r, b);
        else
          FrameRect(dc, &r, b);
      } else {
        if (bg) FillRect(dc, &r, bg);
        UINT fmt = DT_WORDBREAK | DT_EXPANDTABS;
        if (type == SS_CENTER) fmt |= DT_CENTER;
        if (type == SS_RIGHT) fmt |= DT_RIGHT;
        // This assigns instead of adding, so word break and tab expansion are dropped for these
        // two types.
        if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) fmt = DT_SINGLELINE;
        if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
        // DT_VCENTER takes effect only together with DT_SINGLELINE, so the word break has to go.
        if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        // The colour is read back from dc because the parent may have set it while answering
        // WM_CTLCOLORSTATIC.
        PaintText(dc, h, Text(h), r, fmt, GetTextColor(dc) == CLR_INVALID ? 0 : GetTextColor(dc));
      }
      EndPaint(h, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Button

struct ButtonState : StateBase {
  // Holds 0, 1 or 2 (unchecked, checked, indeterminate); BM_SETCHECK brings other values into that
  // range before it stores them.
  UINT check = BST_UNCHECKED;
  // The pressed look, set by the mouse, the space key or BM_SETSTATE. A mouse release clicks only
  // if this was still set.
  bool pushed = false;
  bool focus = false;
  // Set between the press and release of the space key, so a release whose press went to another
  // window does not click.
  bool spaceDown = false;
  HANDLE image = nullptr;
};

namespace {

DWORD ButtonType(HWND h) { return Style(h) & BS_TYPEMASK; }

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

// The other automatic radio buttons of this button's group lose their check.
void UncheckGroup(HWND h) {
  HWND parent = GetParent(h);
  if (!parent) return;
  // Walk back to the start of the group, then forward to its end.
  HWND first = h;
  // A group starts at the control with WS_GROUP. If h itself has that style the loop does not
  // move, and with no such control before h the walk ends at the first sibling.
  while (!(Style(first) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND c = first; c;) {
    // Members are recognised by their answer to WM_GETDLGCODE, not by class or style, so a plain
    // BS_RADIOBUTTON in the group is unchecked too. Labels and other controls in between are
    // passed over.
    if (c != h && (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
      SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
    c = GetWindow(c, GW_HWNDNEXT);
    // Tested after moving on, because the first control's own WS_GROUP would otherwise end the
    // walk at once.
    if (c && (Style(c) & WS_GROUP)) break;
  }
}

// Changes the check before it notifies, so a parent that asks for BM_GETCHECK in its BN_CLICKED
// handler sees the new value. The non-automatic types only notify and leave the check to the
// parent. A disabled button does neither.
void Click(HWND h) {
  if (!IsWindowEnabled(h)) return;
  DWORD type = ButtonType(h);
  auto s = States::Get<ButtonState>(h);
  switch (type) {
    case BS_AUTOCHECKBOX:
      SendMessageA(h, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Cycles unchecked, checked, indeterminate: 0 to 1, 1 to 2, and (2 + 1) % 3 back to 0.
      SendMessageA(h, BM_SETCHECK, (s->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
      UncheckGroup(h);
      break;
    default:
      break;
  }
  NotifyCommand(h, BN_CLICKED);
}

// Draws by type, and each kind returns when done: owner-drawn buttons are left entirely to the
// parent, then come group boxes, then check boxes and radios, and what remains is drawn as a push
// button.
void PaintButton(HWND h, HDC dc) {
  RECT r{};
  GetClientRect(h, &r);
  auto s = States::Get<ButtonState>(h);
  DWORD type = ButtonType(h);
  HWND parent = GetParent(h);
  if (type == BS_OWNERDRAW) {
    UINT state = 0;
    if (s->pushed) state |= ODS_SELECTED;
    if (s->focus) state |= ODS_FOCUS;
    if (!IsWindowEnabled(h)) state |= ODS_DISABLED;
    DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(CtrlId(h)), 0, ODA_DRAWENTIRE, state, h, dc, r, 0};
    if (parent) SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  if (parent)
    SendMessageA(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
  std::string text = Text(h);
  if (type == BS_GROUPBOX) {
    // The frame's top line runs through the middle of the caption's line,
    // and the caption interrupts it: its text is drawn on the face colour,
    // a little gap before it, as Windows draws a group box.
    HFONT old = SelectControlFont(dc, h);
    RECT measure{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_SINGLELINE | DT_CALCRECT);
    // The minimum of 8 keeps the frame in place for an empty caption: its top is then 8 / 2 - 1 =
    // 3 pixels down, while a caption 16 high puts it 7 down.
    const LONG height = std::max<LONG>(measure.bottom, 8);
    RECT frame = r;
    frame.top += height / 2 - 1;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      const COLORREF face = GetSysColor(COLOR_BTNFACE);
      // Wipes the two-pixel etched line from x 6 to 8, just before the caption starts at 8. The
      // caption's own opaque background covers the line below the text.
      RECT gap{r.left + 6, frame.top, r.left + 8, frame.top + 2};
      HBRUSH brush = CreateSolidBrush(face);
      FillRect(dc, &gap, brush);
      DeleteObject(brush);
      SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
      SetBkColor(dc, face);
      SetBkMode(dc, OPAQUE);
      RECT tr{r.left + 8, r.top, r.right - 8, r.top + height};
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_SINGLELINE);
    }
    if (old) SelectObject(dc, old);
    return;
  }
  if (IsCheck(type) || IsRadio(type)) {
    // A 13 by 13 box centred in the height: a button 21 high gives (21 - 13) / 2 = 4, so the box
    // runs from 4 to 17. The text starts at x 17, four pixels after the box.
    RECT box{r.left, r.top + (r.bottom - r.top - 13) / 2, r.left + 13, r.top + (r.bottom - r.top - 13) / 2 + 13};
    UINT state = IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (s->check == BST_CHECKED) state |= DFCS_CHECKED;
    if (!IsWindowEnabled(h)) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
    RECT tr{r.left + 17, r.top, r.right, r.bottom};
    PaintText(dc, h, text, tr, DT_SINGLELINE | DT_VCENTER, GetSysColor(COLOR_BTNTEXT));
    return;
  }
  UINT state = DFCS_BUTTONPUSH;
  if (s->pushed) state |= DFCS_PUSHED;
  if (!IsWindowEnabled(h)) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &r, DFC_BUTTON, state);
  if (s->image) {
    if (Style(h) & BS_ICON) DrawIconEx(dc, 2, 2, static_cast<HICON>(s->image), 0, 0, 0, nullptr, DI_NORMAL);
  }
  PaintText(dc, h, text, r, DT_SINGLELINE | DT_VCENTER | DT_CENTER, GetSysColor(COLOR_BTNTEXT));
  if (s->focus) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    DrawFocusRect(dc, &f);
  }
}

}  // namespace

// A mouse click takes two messages: the press sets pushed and captures the mouse, and the release
// calls Click if the pointer is still inside. The space key follows the same pattern with
// spaceDown. Both end in Click, the one place that changes automatic checks and sends BN_CLICKED.
LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      States::Make<ButtonState>(h);
      break;
    case WM_NCDESTROY:
      States::Drop(h);
      break;
    case BM_GETCHECK: {
      DWORD type = ButtonType(h);
      return (IsCheck(type) || IsRadio(type)) ? States::Get<ButtonState>(h)->check : BST_UNCHECKED;
    }
    case BM_SETCHECK: {
      DWORD type = ButtonType(h);
      if (!IsCheck(type) && !IsRadio(type)) return 0;
      UINT v = static_cast<UINT>(wParam);
      // A two-state button cannot hold the third state, so indeterminate becomes checked there;
      // values above 2 become unchecked.
      if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) v = BST_CHECKED;
      if (v > BST_INDETERMINATE) v = BST_UNCHECKED;
      auto s = States::Get<ButtonState>(h);
      if (s->check != v) {
        s->check = v;
        InvalidateRect(h, nullptr, TRUE);
      }
      // A checked radio button is the group's tab stop.
      if (IsRadio(type)) {
        DWORD st = Style(h);
        SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(v == BST_CHECKED ? (st | WS_TABSTOP) : (st & ~WS_TABSTOP)));
      }
      return 0;
    }
    case BM_GETSTATE: {
      auto s = States::Get<ButtonState>(h);
      // The check occupies the low bits and the flags lie above it: checked and pushed gives 1 | 4
      // = 5.
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    }
    case BM_SETSTATE: {
      auto s = States::Get<ButtonState>(h);
      s->pushed = wParam != 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case BM_SETSTYLE: {
      DWORD st = Style(h);
      // Only the low word, which holds the button styles, is replaced; window styles such as
      // WS_VISIBLE and WS_TABSTOP in the high word are kept.
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>((st & 0xFFFF0000u) | (static_cast<DWORD>(wParam) & 0xFFFF)));
      if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case BM_SETIMAGE: {
      auto s = States::Get<ButtonState>(h);
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lParam);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(States::Get<ButtonState>(h)->image);
    case BM_CLICK: {
      // As on Windows: a press and a release at the button's centre, so that
      // a subclassed button sees the mouse messages.
      if (!IsWindowEnabled(h)) return 0;
      RECT r{};
      GetClientRect(h, &r);
      LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
      SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageA(h, WM_LBUTTONUP, 0, at);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(h)) return 0;
      auto s = States::Get<ButtonState>(h);
      s->pushed = true;
      // With the capture the release comes here even when the pointer has left the button, so
      // pushed gets cleared and dragging off cancels the click.
      SetCapture(h);
      if (GetFocus() != h && ButtonType(h) != BS_GROUPBOX) SetFocus(h);
      InvalidateRect(h, nullptr, TRUE);
      if (msg == WM_LBUTTONDBLCLK && (Style(h) & BS_NOTIFY)) NotifyCommand(h, BN_DOUBLECLICKED);
      return 0;
    }
    case WM_LBUTTONUP: {
      auto s = States::Get<ButtonState>(h);
      // The flag is saved and cleared before Click, since the parent's handler runs inside Click
      // and may query, disable or destroy the button.
      bool was = s->pushed;
      s->pushed = false;
      if (GetCapture() == h) ReleaseCapture();
      InvalidateRect(h, nullptr, TRUE);
      if (was && ContainsPoint(h, lParam)) Click(h);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        auto s = States::Get<ButtonState>(h);
        s->spaceDown = true;
        s->pushed = true;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE) {
        auto s = States::Get<ButtonState>(h);
        bool was = s->spaceDown;
        s->spaceDown = s->pushed = false;
        InvalidateRect(h, nullptr, TRUE);
        if (was) Click(h);
        return 0;
      }
      break;
    case WM_CHAR:
      return 0;
    case WM_SETFOCUS: {
      States::Get<ButtonState>(h)->focus = true;
      InvalidateRect(h, nullptr, TRUE);
      if (Style(h) & BS_NOTIFY) NotifyCommand(h, BN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      auto s = States::Get<ButtonState>(h);
      s->focus = false;
      if (s->pushed && !s->spaceDown) s->pushed = false;
      InvalidateRect(h, nullptr, TRUE);
      if (Style(h) & BS_NOTIFY) NotifyCommand(h, BN_KILLFOCUS);
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_GETDLGCODE: {
      DWORD type = ButtonType(h);
      // UncheckGroup relies on this DLGC_RADIOBUTTON answer to find the members of a group.
      if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintButton(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_NCHITTEST:
      // A group box usually surrounds other controls; letting hits through keeps it from taking
      // their clicks.
      return ButtonType(h) == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace kvctl

// ---------------------------------------------------------------------------
// Registration

namespace {
std::mutex& RegisterLock() {
  static std::mutex m;
  return m;
}

// A class that already exists is left as it is, which makes repeated registration harmless.
// CS_GLOBALCLASS lets other modules of the process create windows of the class.
void RegisterOne(LPCSTR name, WNDPROC proc, UINT style) {
  WNDCLASSA wc{};
  if (GetClassInfoA(nullptr, name, &wc)) return;
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}
}  // namespace

void InitCommonControls() {
  // RegisterOne looks first and registers second; the lock keeps two threads from both finding a
  // class absent.
  std::lock_guard<std::mutex> lock(RegisterLock());
  RegisterOne(WC_STATICA, &kvctl::StaticProc, 0);
  // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK; without it the second click would be
  // one more WM_LBUTTONDOWN and BN_DOUBLECLICKED would never go out.
  RegisterOne(WC_BUTTONA, &kvctl::ButtonProc, CS_DBLCLKS);
  RegisterOne(WC_EDITA, &kvctl::EditProc, CS_DBLCLKS);
  RegisterOne(WC_COMBOBOXA, &kvctl::ComboBoxProc, CS_DBLCLKS);
  RegisterOne(WC_LISTBOXA, &kvctl::ListBoxProc, CS_DBLCLKS);
  RegisterOne(WC_LISTVIEWA, &kvctl::ListViewProc, CS_DBLCLKS);
  RegisterOne(TRACKBAR_CLASSA, &kvctl::TrackbarProc, 0);
  RegisterOne(PROGRESS_CLASSA, &kvctl::ProgressProc, 0);
  RegisterOne(WC_TABCONTROLA, &kvctl::TabProc, CS_DBLCLKS);
  RegisterOne(WC_IPADDRESSA, &kvctl::IpAddressProc, 0);
  RegisterOne("SysHeader32", &kvctl::HeaderProc, 0);
}

// Neither dwSize nor dwICC is read: a non-null record registers the same classes whichever bits it
// sets.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  if (!icc) return FALSE;
  InitCommonControls();
  return TRUE;
}
