// The host's pictures and text views of windows and of the screen, drawn by
// platform/render.
#include "platform/render/CutTexts.h"
#include "platform/render/TextView.h"
#include "platform/render/WindowPicture.h"
#include "platform/testing/Host.h"

namespace kvtest {

bool Host::SaveWindowPng(HWND window, const std::string& path) {
  return render::SaveWindowPng(*kernel_, window, path);
}

bool Host::SaveScreenPng(const std::string& path) { return render::SaveScreenPng(*kernel_, path); }

std::string Host::TextView(HWND window) { return window ? render::TextView(*kernel_, window) : std::string(); }

// A title that matches no top-level window gives a null handle, which the overload above turns
// into "" without calling the renderer.
std::string Host::TextView(const std::string& title) { return TextView(FindWindow(title)); }

std::vector<std::string> Host::CutTexts(HWND window) {
  std::vector<std::string> names;
  // A null window yields an empty list, the same result as a window with nothing cut.
  if (!window) return names;
  // A text 80 pixels wide with room for 64 ends its entry in "80 > 64".
  for (const render::CutText& c : render::CutTexts(*kernel_, window))
    names.push_back(c.Name() + " " + std::to_string(c.width) + " > " + std::to_string(c.room));
  return names;
}

}  // namespace kvtest
