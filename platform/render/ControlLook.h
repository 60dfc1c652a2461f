// How a standard control looks in the state it reports: the drawing calls
// its own paint handler would make (in the window's client coordinates),
// for a control whose recorded painting is missing or stale.
#pragma once

#include <vector>

#include "platform/render/WindowShot.h"
#include "platform/sim/Paint.h"

namespace render {

std::vector<sim::PaintOp> ControlPainting(const WindowShot& shot);
// The window's own scroll bars, in its client coordinates (they stand right
// of and below the client area).
std::vector<sim::PaintOp> ScrollBarPainting(const WindowShot& shot);

}  // namespace render
