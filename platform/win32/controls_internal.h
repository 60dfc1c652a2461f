// Shared plumbing of the control window classes (not part of the interface).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace kvctl {

// Private messages through which the machine plays a user's gestures that
// have no single Windows message (see platform/sim/UserInput.h).
constexpr UINT kvctl_ComboPick = 0x7F00;     // wParam: index chosen from the open list
// A tab control's scroll arrows, which Windows draws as an up-down control:
// lParam a RECT* that gets the pair's rectangle; returns FALSE while every
// tab fits and no arrows show.
constexpr UINT kvctl_TabArrows = 0x7F05;

struct StateBase {
  virtual ~StateBase() = default;
};

// Per-window state of a control, made at WM_NCCREATE (replacing whatever a
// destroyed window of the same handle left) and dropped at WM_NCDESTROY.
class States {
 public:
  template <class T>
  static std::shared_ptr<T> Make(HWND h) {
    auto s = std::make_shared<T>();
    std::lock_guard<std::mutex> lock(Mutex());
    Map()[h] = s;
    return s;
  }
  // The window's state; a window without one gets a fresh one, and a window
  // of another control class a detached one (its own state is kept).
  template <class T>
  static std::shared_ptr<T> Get(HWND h) {
    {
      std::lock_guard<std::mutex> lock(Mutex());
      auto it = Map().find(h);
      if (it != Map().end()) {
        if (auto t = std::dynamic_pointer_cast<T>(it->second)) return t;
        return std::make_shared<T>();
      }
    }
    return Make<T>(h);
  }
  static void Drop(HWND h) {
    std::lock_guard<std::mutex> lock(Mutex());
    Map().erase(h);
  }

 private:
  static std::mutex& Mutex();
  static std::unordered_map<HWND, std::shared_ptr<StateBase>>& Map();
};

// The password rule of the "Edit" control, kept here alone. A password
// edit (ES_PASSWORD, or once given a password character by its own process)
// gives its text (WM_GETTEXT, WM_GETTEXTLENGTH, EM_GETLINE, GetWindowText)
// to its own process only, whatever the other process's rights and whatever
// style it has since been given; EM_SETPASSWORDCHAR from another process
// changes nothing. True when `h` withholds it from `askerProcess` (0, a
// thread of no process such as a test's own, is given it).
bool EditWithholdsText(HWND h, uint32_t askerProcess);
// What an edit shows of `text`: one `passwordChar` a character (the edit's
// EM_GETPASSWORDCHAR), or the text itself when that is 0.
std::string EditShownText(const std::string& text, char passwordChar);
// Where an edit lays out its text in its client rectangle: inside its
// 2-pixel border with a margin of 2 more beside the text, so the first
// character does not stand on the border. The picture's look of an edit
// takes the same rectangle.
RECT EditTextRect(const RECT& client);

// Where a user holds a trackbar's thumb for position `pos`: pixels along
// its channel (down it for TBS_VERT) from the client area's start. False
// when `pos` is outside the range or no pixel of the channel gives it (a
// range longer than the channel), as a mouse cannot reach it there either.
bool TrackbarPixel(HWND h, int pos, int* pixel);

DWORD Style(HWND h);
int CtrlId(HWND h);
std::string Text(HWND h);
void SetText(HWND h, const std::string& text);  // the window's own text, without notifications
// Copies text into a caller's buffer of `max` characters, cut to fit and
// always ended; returns the characters copied (0 without a buffer).
LRESULT CopyOut(const std::string& text, LPSTR out, int max);
LRESULT NotifyCommand(HWND h, UINT code);
LRESULT NotifyParent(HWND h, NMHDR* hdr);
// Paints the control's text in its font into `r` with DrawText flags.
void PaintText(HDC dc, HWND h, const std::string& text, RECT r, UINT format, COLORREF color);
bool ContainsPoint(HWND h, LPARAM lParam);
// Where a click on the window's own scroll bar `bar` or a drag of its thumb
// (WM_VSCROLL / WM_HSCROLL's wParam) takes its position: `line` a click on
// an arrow, the page on the track, the thumb where it is let go. False when
// the bar is not shown or the code moves nothing (SB_ENDSCROLL).
bool NextScrollPos(HWND h, int bar, WPARAM wParam, int line, int* pos);
// The client area's size without the window's own scroll bars, which a
// control that shows its own decides from it.
SIZE ClientSizeWithoutBars(HWND h);
// Sets one bar to `count` units of which `page` show from `pos`: shown
// while they do not all fit.
void SetBar(HWND h, int bar, int count, int page, int pos);
HFONT SelectControlFont(HDC dc, HWND h);

// Window procedures.
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK IpAddressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK HeaderProc(HWND, UINT, WPARAM, LPARAM);

// Case-insensitive comparison as lstrcmpiA does it.
int CompareNoCase(const std::string& a, const std::string& b);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

}  // namespace kvctl
