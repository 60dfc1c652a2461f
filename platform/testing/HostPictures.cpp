// The host's pictures of windows and of the screen, drawn by platform/render.
#include "platform/render/WindowPicture.h"
#include "platform/testing/Host.h"

namespace kvtest {

bool Host::SaveWindowPng(HWND window, const std::string& path) {
  return render::SaveWindowPng(*kernel_, window, path);
}

bool Host::SaveScreenPng(const std::string& path) { return render::SaveScreenPng(*kernel_, path); }

}  // namespace kvtest
