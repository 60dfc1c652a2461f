/*
 * Holds the notification icons as an ordered list in which window and id together identify an
 * icon. The order matters beyond lookup: it decides where an icon stands on the screen and which
 * one an index means. Programs change the list while tests read copies of it or send clicks, so
 * each access to it goes through one mutex, which is not recursive.
 */
#include "platform/sim/Tray.h"

#include <cstdio>
#include <sstream>

#include "platform/win32/shellapi.h"
#include "platform/win32/user.h"

namespace sim {

bool Tray::Add(const TrayIcon& icon) {
  std::lock_guard<std::mutex> g(mutex_);
  for (const auto& i : icons_)
    if (i.hwnd == icon.hwnd && i.id == icon.id) return false;
  icons_.push_back(icon);
  return true;
}

// Only the fields named in `flags` are taken from `v`; the others keep their values.
bool Tray::Modify(HWND hwnd, UINT id, const TrayIcon& v, UINT flags) {
  std::lock_guard<std::mutex> g(mutex_);
  for (auto& i : icons_) {
    if (i.hwnd != hwnd || i.id != id) continue;
    if (flags & NIF_MESSAGE) i.callbackMessage = v.callbackMessage;
    if (flags & NIF_ICON) i.icon = v.icon;
    if (flags & NIF_TIP) i.tip = v.tip;
    if (flags & NIF_STATE) i.state = v.state;
    if (flags & NIF_INFO) {
      i.info = v.info;
      i.infoTitle = v.infoTitle;
      i.infoFlags = v.infoFlags;
      // An empty text clears the balloon without counting as one shown: "Connected" twice and then
      // "" leaves the count 2 higher.
      if (!v.info.empty()) ++i.balloons;
    }
    return true;
  }
  return false;
}

bool Tray::Delete(HWND hwnd, UINT id) {
  std::lock_guard<std::mutex> g(mutex_);
  for (auto it = icons_.begin(); it != icons_.end(); ++it)
    if (it->hwnd == hwnd && it->id == id) {
      icons_.erase(it);
      return true;
    }
  return false;
}

void Tray::RemoveForProcess(uint32_t processId) {
  std::lock_guard<std::mutex> g(mutex_);
  std::erase_if(icons_, [&](const TrayIcon& i) { return i.processId == processId; });
}

// A copy, so an index into it may mean another icon once the list changes.
std::vector<TrayIcon> Tray::Icons() {
  std::lock_guard<std::mutex> g(mutex_);
  return icons_;
}

// For a screen 1024 by 768 with the work area ending at 738, icon 0 gets x = 1024 - 6 - 20 = 998
// and y = 738 + (30 - 16) / 2 = 745. The next visible icon stands at x = 978.
RECT Tray::IconRect(const std::vector<TrayIcon>& icons, size_t index, int screenWidth, int workBottom,
                    int screenHeight) {
  if (index >= icons.size() || (icons[index].state & NIS_HIDDEN)) return RECT{0, 0, 0, 0};
  LONG x = screenWidth - 6;
  for (size_t i = 0; i <= index; ++i)
    if (!(icons[i].state & NIS_HIDDEN)) x -= 20;
  const LONG y = workBottom + (screenHeight - workBottom - 16) / 2;
  return RECT{x, y, x + 16, y + 16};
}

// Window, id and message are copied under the lock, because the icon may be erased as soon as it
// is released. Each post carries the icon id in wParam and the mouse message in lParam. With an
// empty list the cursor still moves and the result is true.
bool Tray::Notify(size_t index, const std::vector<UINT>& mouseMessages) {
  HWND hwnd;
  UINT id, msg;
  RECT at;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (index >= icons_.size() || icons_[index].callbackMessage == 0) return false;
    hwnd = icons_[index].hwnd;
    id = icons_[index].id;
    msg = icons_[index].callbackMessage;
    RECT work{0, 0, 0, 0};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    at = IconRect(icons_, index, GetSystemMetrics(SM_CXSCREEN), work.bottom, GetSystemMetrics(SM_CYSCREEN));
  }
  // The user's click is on the icon: the cursor stands there while the
  // owner handles it (GetCursorPos), as on the machine.
  SetCursorPos((at.left + at.right) / 2, (at.top + at.bottom) / 2);
  // The owner's UI thread runs beside us and may end on the button-down (a
  // menu choice made at once), so a later message finding its window gone is
  // dropped as the shell would; only the first must arrive.
  for (size_t i = 0; i < mouseMessages.size(); ++i)
    if (!PostMessageA(hwnd, msg, id, static_cast<LPARAM>(mouseMessages[i]))) return i > 0;
  return true;
}

// The namer is called with the mutex held, so it must not call back into the tray. Null brings the
// numbers back.
void Tray::SetIconNamer(std::string (*namer)(HICON)) {
  std::lock_guard<std::mutex> g(mutex_);
  namer_ = namer;
}

std::string Tray::Describe() {
  std::lock_guard<std::mutex> g(mutex_);
  std::ostringstream out;
  if (icons_.empty()) out << "tray: empty\n";
  for (const auto& i : icons_) {
    char icon[32];
    std::snprintf(icon, sizeof icon, "%#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(i.icon)));
    out << "tray icon " << i.id << ": icon=" << (namer_ ? namer_(i.icon) : std::string(icon)) << " tip=\"" << i.tip
        << "\"";
    if (!i.info.empty() || !i.infoTitle.empty())
      out << " balloon=\"" << i.infoTitle << ": " << i.info << "\"";
    out << "\n";
  }
  return out.str();
}

}  // namespace sim
