// Pictures of the simulated screen for a person to look at: one window, or
// the whole desktop, drawn as PNG files from the same geometry, texts and
// recorded painting that the text views show.
//
// What is drawn: a top-level window's frame and caption; then, in each
// window's client area, its background, its look and its visible children
// (bottom of the z-order first, clipped to the parent). A window's look is
// the painting it recorded, unless it is a standard control whose recording
// is missing or waits for a repaint: then it is drawn from the state the
// control reports (check marks, list rows, tab items, positions). Password
// edits show dots; an image is drawn from its resource's pixels (an image
// list's from its part of the strip, without the mask colour), or as a
// tinted box when its resource has none.
//
// Taking a picture changes nothing in the machine (see WindowShot.h) and is
// safe from the host's thread; the same screen gives the same bytes.
#pragma once

#include <string>

#include "platform/render/Canvas.h"
#include "platform/render/WindowShot.h"
#include "platform/sim/Kernel.h"

namespace render {

// Draws the shot at its rectangle in the canvas's current coordinates.
void DrawWindow(Canvas& canvas, const WindowShot& shot);

// A PNG of the window, as large as its window rectangle; false with `error`
// set when it is no window, has no area or the file cannot be written.
bool SaveWindowPng(sim::Kernel& kernel, HWND window, const std::string& path, std::string* error = nullptr);
// A PNG of the screen: the desktop, the taskbar with the notification
// area's icons, and every visible top-level window in the window order (a
// later window above an earlier one, an owned one above its owner, topmost
// ones above all), whichever of them is active.
bool SaveScreenPng(sim::Kernel& kernel, const std::string& path, std::string* error = nullptr);

}  // namespace render
