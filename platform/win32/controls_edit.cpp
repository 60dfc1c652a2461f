// The "Edit" control: single-line and multi-line text entry.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/sim/Kernel.h"
#include "platform/sim/NoCase.h"
#include "platform/win32/controls_internal.h"

namespace kvctl {

// Implements the text entry control as a window procedure over two stores: the text itself belongs
// to the window and goes through Text and SetText, while EditState holds the selection, limit,
// mask and flags beside it. WM_NCCREATE makes the state and WM_NCDESTROY drops it, so handlers
// that look it up rely on running between those two. Typing, deleting and EM_REPLACESEL meet in
// ReplaceSelection, which applies the limit, moves the caret and notifies the parent. Painting and
// text requests consult the password state before showing or handing over anything.
struct EditState : StateBase {
  size_t limit = 0x7FFFFFFE;
  // Byte offsets into the window text; equal values mean a bare caret with nothing selected. The
  // text can shrink without these following, so the editing code clamps them to the current length
  // before use.
  size_t selStart = 0;
  size_t selEnd = 0;
  char passwordChar = 0;
  // Once a password edit, always one for other processes: neither a style
  // nor a password character sent from outside gives its text away.
  std::atomic<bool> secret{false};
  bool modified = false;
  bool focus = false;
};

namespace {

// Callers hold the returned shared_ptr while they send notifications, so the state outlives a Drop
// that happens in the middle of a handler.
std::shared_ptr<EditState> S(HWND h) { return States::Get<EditState>(h); }

void Changed(HWND h) {
  NotifyCommand(h, EN_UPDATE);
  NotifyCommand(h, EN_CHANGE);
}

// Replaces the selection with `insert`, cut to what the limit allows. Returns
// false (and sends EN_MAXTEXT) when nothing of a non-empty insert fits.
bool ReplaceSelection(HWND h, EditState& s, std::string insert, bool notify) {
  std::string text = Text(h);
  size_t a = std::min(std::min(s.selStart, s.selEnd), text.size());
  size_t b = std::min(std::max(s.selStart, s.selEnd), text.size());
  size_t remaining = text.size() - (b - a);
  // Selected text is about to go, so it doesn't count against the limit: with limit 10, 8 bytes of
  // text and 3 selected, 5 remain and 5 more fit. The comparison comes first because the unsigned
  // subtraction would wrap when the limit has been set below the present length.
  size_t room = s.limit > remaining ? s.limit - remaining : 0;
  bool cut = insert.size() > room;
  if (cut) insert.resize(room);
  // Only a bare caret gives up here. With a selection and no room, the code goes on, deletes the
  // selection, still sends EN_MAXTEXT and returns true.
  if (cut && insert.empty() && b == a) {
    NotifyCommand(h, EN_MAXTEXT);
    return false;
  }
  text.replace(a, b - a, insert);
  SetText(h, text);
  // The caret lands just behind the inserted text, or where the selection began if nothing was
  // inserted.
  s.selStart = s.selEnd = a + insert.size();
  s.modified = true;
  InvalidateRect(h, nullptr, TRUE);
  if (notify) Changed(h);
  if (cut) NotifyCommand(h, EN_MAXTEXT);
  return true;
}


// Splits at CR LF pairs only; a lone CR or LF stays inside its line. The result has at least one
// entry: empty text gives one empty line, and "a\r\n" gives "a" and an empty line.
std::vector<std::string> Lines(const std::string& t) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t nl = t.find("\r\n", start);
    if (nl == std::string::npos) {
      out.push_back(t.substr(start));
      break;
    }
    out.push_back(t.substr(start, nl - start));
    start = nl + 2;
  }
  return out;
}

}  // namespace

bool EditWithholdsText(HWND h, uint32_t askerProcess) {
  // So another program cannot read a pass phrase out of the window.
  if (askerProcess == 0) return false;
  // Eight bytes leave room for more than "Edit", so a longer class name that begins the same way
  // is cut to seven characters and still fails to match.
  char cls[8] = {};
  if (GetClassNameA(h, cls, sizeof cls) == 0 || !sim::EqualNoCase(cls, "Edit")) return false;
  DWORD owner = 0;
  GetWindowThreadProcessId(h, &owner);
  if (askerProcess == owner) return false;
  // Either sign is enough: the style bit can be cleared later, but the secret flag stays set.
  return (Style(h) & ES_PASSWORD) || S(h)->secret.load();
}

// The mask keeps the length, so "abc" with '*' becomes "***"; a zero character means no mask and
// returns the text as it is.
std::string EditShownText(const std::string& text, char passwordChar) {
  return passwordChar ? std::string(text.size(), passwordChar) : text;
}

RECT EditTextRect(const RECT& client) {
  return RECT{client.left + 4, client.top + 1, client.right - 4, client.bottom - 1};
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (EditWithholdsText(h, sim::TheKernel().MessageSenderProcess())) {
        // The asker sees an empty string. A zero size means the buffer has no room even for the
        // terminator, so it is left alone.
        if (msg == WM_GETTEXT && lParam && wParam) reinterpret_cast<char*>(lParam)[0] = '\0';
        return 0;
      }
      break;
    }
    case WM_NCCREATE: {
      auto s = States::Make<EditState>(h);
      if (Style(h) & ES_PASSWORD) {
        s->passwordChar = '*';
        s->secret = true;
      }
      break;
    }
    case WM_NCDESTROY:
      States::Drop(h);
      break;
    case WM_SETTEXT: {
      auto s = S(h);
      // The default procedure stores the text first, so a parent that reads it back on EN_CHANGE
      // gets the new value. The length limit is not applied on this path.
      LRESULT r = DefWindowProcA(h, msg, wParam, lParam);
      s->selStart = s->selEnd = 0;
      s->modified = false;
      InvalidateRect(h, nullptr, TRUE);
      Changed(h);
      return r;
    }
    case WM_CHAR: {
      auto s = S(h);
      DWORD style = Style(h);
      char ch = static_cast<char>(wParam);
      if (style & ES_READONLY) {
        MessageBeep(0xFFFFFFFF);
        return 0;
      }
      if (ch == '\b') {
        std::string t = Text(h);
        if (s->selStart == s->selEnd) {
          // Both tests guard the subtraction below, which would wrap at zero.
          if (s->selStart == 0 || t.empty()) return 0;
          // Selects the byte before the caret and lets ReplaceSelection remove it: in "abcd" with
          // the caret at 3, the range becomes 2 to 3, "c" goes and the caret ends at 2.
          s->selStart = std::min(s->selStart, t.size()) - 1;
          s->selEnd = s->selStart + 1;
        }
        ReplaceSelection(h, *s, "", true);
        return 0;
      }
      if (ch == '\r') {
        // A line break is stored as CR LF because Lines splits on that pair. Without both styles,
        // Enter is swallowed.
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) ReplaceSelection(h, *s, "\r\n", true);
        return 0;
      }
      if (static_cast<unsigned char>(ch) < 0x20) return 0;  // other control keys edit nothing
      if ((style & ES_NUMBER) && !isdigit(static_cast<unsigned char>(ch))) {
        MessageBeep(0xFFFFFFFF);
        return 0;
      }
      if (style & ES_UPPERCASE) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
      if (style & ES_LOWERCASE) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
      ReplaceSelection(h, *s, std::string(1, ch), true);
      return 0;
    }
    case WM_KEYDOWN: {
      auto s = S(h);
      size_t n = Text(h).size();
      switch (wParam) {
        case VK_DELETE:
          if (Style(h) & ES_READONLY) return 0;
          if (s->selStart == s->selEnd) {
            if (s->selStart >= n) return 0;
            // Delete works like backspace but selects the byte after the caret; at the end of the
            // text there is none, hence the return above.
            s->selEnd = s->selStart + 1;
          }
          ReplaceSelection(h, *s, "", true);
          return 0;
        case VK_LEFT:
          s->selStart = s->selEnd = s->selStart > 0 ? std::min(s->selStart, n) - 1 : 0;
          return 0;
        case VK_RIGHT:
          s->selStart = s->selEnd = std::min(s->selEnd + 1, n);
          return 0;
        case VK_HOME:
          s->selStart = s->selEnd = 0;
          return 0;
        case VK_END:
          s->selStart = s->selEnd = n;
          return 0;
        default:
          return 0;
      }
    }
    case WM_CLEAR:
    case WM_CUT: {
      auto s = S(h);
      if (!(Style(h) & ES_READONLY) && s->selStart != s->selEnd) ReplaceSelection(h, *s, "", true);
      return 0;
    }
    case EM_LIMITTEXT: {
      auto s = S(h);
      // Zero restores the default maximum. Text already longer than a new limit is not trimmed; it
      // only leaves no room for more.
      s->limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
      return 0;
    }
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(S(h)->limit);
    case EM_SETSEL: {
      auto s = S(h);
      size_t n = Text(h).size();
      LONG a = static_cast<LONG>(wParam), b = static_cast<LONG>(lParam);
      // A negative start drops the selection and leaves the caret at its old end.
      if (a < 0) {
        s->selStart = s->selEnd = std::min(s->selEnd, n);
        return 0;
      }
      s->selStart = std::min(static_cast<size_t>(a), n);
      // A negative end means the end of the text, so 0 and -1 select everything. Reversed ends
      // such as 5 and 2 are swapped below to 2 and 5.
      s->selEnd = b < 0 ? n : std::min(static_cast<size_t>(b), n);
      if (s->selStart > s->selEnd) std::swap(s->selStart, s->selEnd);
      return 0;
    }
    case EM_GETSEL: {
      auto s = S(h);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s->selStart);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(s->selEnd);
      // The packed result has 16 bits for each end, so larger offsets read as 0xFFFF; the two
      // pointers receive the values without that cap.
      return MAKELONG(std::min<size_t>(s->selStart, 0xFFFF), std::min<size_t>(s->selEnd, 0xFFFF));
    }
    case EM_REPLACESEL: {
      auto s = S(h);
      // A null string counts as empty and so deletes the selection. ES_READONLY is not tested
      // here, unlike in the keyboard and cut handlers, so a program can still change a read-only
      // edit.
      ReplaceSelection(h, *s, lParam ? reinterpret_cast<const char*>(lParam) : "", true);
      return 0;
    }
    case EM_SETPASSWORDCHAR: {
      auto s = S(h);
      DWORD owner = 0;
      GetWindowThreadProcessId(h, &owner);
      const uint32_t sender = sim::TheKernel().MessageSenderProcess();
      // Only the edit's own program shows or hides what it holds.
      if (sender != 0 && sender != owner) return 0;
      // Set when a mask is given but not cleared when it is removed: the owner then sees plain
      // text on screen while other processes are still refused.
      if (wParam) s->secret = true;
      s->passwordChar = static_cast<char>(wParam);
      DWORD st = Style(h);
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(wParam ? (st | ES_PASSWORD) : (st & ~ES_PASSWORD)));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(S(h)->passwordChar);
    case EM_SETREADONLY: {
      DWORD st = Style(h);
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(wParam ? (st | ES_READONLY) : (st & ~ES_READONLY)));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETMODIFY:
      return S(h)->modified;
    case EM_SETMODIFY:
      S(h)->modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(Lines(Text(h)).size());
    case EM_LINEINDEX: {
      auto lines = Lines(Text(h));
      LONG line = static_cast<LONG>(wParam);
      if (line < 0) line = 0;
      if (static_cast<size_t>(line) >= lines.size()) return -1;
      size_t idx = 0;
      for (LONG i = 0; i < line; ++i) idx += lines[static_cast<size_t>(i)].size() + 2;
      return static_cast<LRESULT>(idx);
    }
    case EM_LINELENGTH: {
      auto lines = Lines(Text(h));
      return lines.empty() ? 0 : static_cast<LRESULT>(lines[0].size());
    }
    case EM_GETLINE: {
      auto lines = Lines(Text(h));
      char* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam >= lines.size()) return 0;
      // This message copies text without going through WM_GETTEXT, so it needs its own check.
      if (EditWithholdsText(h, sim::TheKernel().MessageSenderProcess())) return 0;
      // The caller puts the buffer's capacity in its first WORD, which must be read before the
      // copy overwrites it. No terminator is added; the returned count gives the length.
      WORD max = *reinterpret_cast<WORD*>(buf);
      size_t n = std::min<size_t>(lines[wParam].size(), max);
      memcpy(buf, lines[wParam].data(), n);
      return static_cast<LRESULT>(n);
    }
    case EM_CANUNDO:
    case EM_UNDO:
      // No undo history is kept, so both messages report failure.
      return FALSE;
    case EM_EMPTYUNDOBUFFER:
    case EM_SCROLLCARET:
      return 0;
    case WM_SETFOCUS: {
      S(h)->focus = true;
      InvalidateRect(h, nullptr, TRUE);
      NotifyCommand(h, EN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      S(h)->focus = false;
      InvalidateRect(h, nullptr, TRUE);
      NotifyCommand(h, EN_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (GetFocus() != h) SetFocus(h);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Style(h) & ES_MULTILINE) {
        auto* m = reinterpret_cast<MSG*>(lParam);
        bool enter = m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN;
        bool escape = m && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE;
        // A multi-line edit claims all keys except Escape, and Enter when ES_WANTRETURN is absent,
        // which leaves those to the dialog. The message pointer may be null, in which case all
        // keys are claimed.
        if (!(escape || (enter && !(Style(h) & ES_WANTRETURN)))) code |= DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_ENABLE:
      // The background depends on the enabled state, so a change needs a repaint.
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r{};
      GetClientRect(h, &r);
      HWND parent = GetParent(h);
      // A disabled edit is painted like a read-only one, both in the message sent to the parent
      // and in the fallback colour used when no brush comes back.
      bool readOnly = (Style(h) & ES_READONLY) || !IsWindowEnabled(h);
      HBRUSH bg = nullptr;
      if (parent)
        bg = reinterpret_cast<HBRUSH>(SendMessageA(parent, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                   reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
      FillRect(dc, &r, bg ? bg : GetSysColorBrush(readOnly ? COLOR_BTNFACE : COLOR_WINDOW));
      if (Style(h) & WS_BORDER) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
      RECT tr = EditTextRect(r);
      UINT fmt = DT_NOPREFIX | ((Style(h) & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
      if (Style(h) & ES_CENTER) fmt |= DT_CENTER;
      if (Style(h) & ES_RIGHT) fmt |= DT_RIGHT;
      // A password edit never records its text, only the mask characters.
      PaintText(dc, h, EditShownText(Text(h), S(h)->passwordChar), tr, fmt, GetSysColor(COLOR_WINDOWTEXT));
      EndPaint(h, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace kvctl
