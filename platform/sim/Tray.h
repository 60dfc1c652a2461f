// The notification area of the simulated desktop: the icons programs put
// there with Shell_NotifyIconA, readable and clickable by tests and scripts.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/win32/types.h"

namespace sim {

struct TrayIcon {
  HWND hwnd = nullptr;
  UINT id = 0;
  uint32_t processId = 0;
  UINT callbackMessage = 0;  // 0: the icon has none (NIF_MESSAGE never given)
  HICON icon = nullptr;
  std::string tip;
  std::string infoTitle;  // last balloon
  std::string info;
  DWORD infoFlags = 0;
  DWORD state = 0;
  int balloons = 0;  // balloons shown so far
};

class Tray : public Component {
 public:
  explicit Tray(Machine&) {}

  // NIM_ADD / NIM_MODIFY / NIM_DELETE on the icon (hwnd, id); false when the
  // icon exists already (add) or does not exist (modify, delete).
  bool Add(const TrayIcon& icon);
  bool Modify(HWND hwnd, UINT id, const TrayIcon& values, UINT flags);
  bool Delete(HWND hwnd, UINT id);
  void RemoveForProcess(uint32_t processId);

  std::vector<TrayIcon> Icons();
  // Where icon `index` of `icons` stands on a screen `screenWidth` wide whose
  // taskbar runs from `workBottom` to `screenHeight`: 16 pixels square,
  // right-aligned with 20 pixels a place, the first icon rightmost; a hidden
  // icon takes no place and has an empty rectangle.
  static RECT IconRect(const std::vector<TrayIcon>& icons, size_t index, int screenWidth, int workBottom,
                       int screenHeight);
  // The icon's callback message once for each of `mouseMessages` (e.g.
  // WM_RBUTTONDOWN, WM_RBUTTONUP), posted to its window as one click made
  // with the cursor on the icon (the cursor moves there first, so a menu the
  // owner opens at the cursor opens by the icon): the
  // icon is looked up once, since the owner may act on the first message and
  // remove its icon before the last is posted. False when there is no such
  // icon, it has no callback message or the first post fails.
  bool Notify(size_t index, const std::vector<UINT>& mouseMessages);
  // Names icons in descriptions ("icon=radio-off" rather than a number).
  void SetIconNamer(std::string (*namer)(HICON));
  std::string Describe();

 private:
  std::mutex mutex_;
  std::vector<TrayIcon> icons_;
  std::string (*namer_)(HICON) = nullptr;
};

}  // namespace sim
