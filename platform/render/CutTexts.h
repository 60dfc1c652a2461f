// The captions a user cannot read whole: every visible static, button and
// tab item whose text, drawn in the picture's face as the control lays it
// out, runs past its box or past the edge of a window that holds it.
//
// The same shot, texts and layout as the picture (WindowPicture.h), so a
// caption listed here is one the picture shows cut, and one the picture
// shows whole is not listed.
#pragma once

#include <string>
#include <vector>

#include "platform/render/WindowShot.h"
#include "platform/sim/Kernel.h"

namespace render {

struct CutText {
  int id = 0;              // the control's id (0 or -1: none)
  std::string kind;        // "static", "button", "checkbox", "radio", "group" or "tab"
  std::string text;        // as drawn, without the mnemonic's ampersand
  int width = 0;           // the widest line, in pixels
  int room = 0;            // the pixels the line has
  // `[id] kind "text"`, the way the text view names a control.
  std::string Name() const;
};

std::vector<CutText> CutTexts(const WindowShot& shot);
std::vector<CutText> CutTexts(sim::Kernel& kernel, HWND window);

}  // namespace render
