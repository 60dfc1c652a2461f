// A cairo image on which the recorded drawing calls of the graphics layer
// (sim::PaintOp) are played back as pixels, in the classic Windows look.
//
// Deterministic: the same calls give the same pixels on the same machine.
// Every proportional sans face a window names is drawn in one installed
// face whose widths are close to the 8-point dialog font's (DialogFace),
// and the fixed and serif faces in the generic families ("monospace",
// "serif"), so the picture does not depend on which Windows faces an
// installation happens to alias. A text drawn into a rectangle is laid out
// there by the face's own widths, as the graphics layer on the machine
// lays it out. When no font can be loaded at all, texts are drawn as grey
// bars of their length, so the layout still shows.
#pragma once

#include <string>
#include <vector>

#include <cairo.h>

#include "platform/sim/Paint.h"
#include "platform/win32/types.h"

namespace render {

struct TextStyle {
  std::string face = "MS Shell Dlg";
  int height = 11;  // character height in pixels
  int weight = 400;
};

class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool ok() const;

  // Drawing state: origin and clip, saved and restored in pairs.
  void Save();
  void Restore();
  void Translate(int dx, int dy);
  void Clip(const RECT& r);

  void Fill(const RECT& r, COLORREF color);
  void Frame(const RECT& r, COLORREF color);
  // DrawEdge: BDR_ edges on the BF_ sides, as the classic scheme colours them.
  void Edge(const RECT& r, UINT edge, UINT sides);
  // DrawFrameControl of a button: push, check box or radio button.
  void FrameControl(const RECT& r, UINT type, UINT state);
  // Text laid out in `box` by DrawText's format flags (DT_CENTER, DT_RIGHT,
  // DT_VCENTER, DT_BOTTOM, DT_WORDBREAK, DT_END_ELLIPSIS); a line is the
  // character height plus 2 pixels, as the graphics layer measures it.
  void Text(const RECT& box, const std::string& text, UINT format, COLORREF color, const TextStyle& style);
  // One line of a text as Text lays it out: where it starts, its top, its
  // width in the drawing face, and whether an ellipsis shortened it.
  struct Line {
    std::string text;
    double x = 0;
    double top = 0;
    double width = 0;
    bool shortened = false;
  };
  // The lines Text would draw, without drawing them; `lineHeight` gets the
  // height of one line.
  std::vector<Line> MeasureText(const RECT& box, const std::string& text, UINT format, const TextStyle& style,
                                int* lineHeight = nullptr);
  // A stand-in for an icon or a bitmap: its box, tinted by its name or id.
  void Image(const RECT& r, WORD resourceId, const std::string& name, bool icon);
  // An image's own pixels (0x00RRGGBB; a set top byte is transparent, and
  // so is every pixel of colour `transparent`, a COLORREF), scaled to `r`.
  void Pixels(const RECT& r, const DWORD* pixels, int width, int height, int stride,
              COLORREF transparent = 0xFFFFFFFF);
  // One recorded call; a whole recording in order.
  void Draw(const sim::PaintOp& op);
  void DrawAll(const std::vector<sim::PaintOp>& ops);

  // Writes the picture as PNG; false (with `error` set) when it cannot.
  bool WritePng(const std::string& path, std::string* error);
  cairo_surface_t* surface() { return surface_; }

  // True when a font could be loaded; texts are drawn as bars otherwise.
  static bool FontsAvailable();
  // The face the dialogs' texts are drawn in, and whether it is installed
  // (scripts/setup.sh installs it; without it a wider face stands in).
  static std::string DialogFace();
  static bool DialogFaceInstalled();
  // Draws texts as bars whatever fonts exist (for tests of the fallback);
  // without a font they are bars anyway.
  void SetTextAsBars(bool bars) { bars_ = bars || !FontsAvailable(); }

 private:
  void SetColor(COLORREF c);
  // The current path: filled with the op's background when asked, then
  // outlined in its colour.
  void FillAndStrokePath(const sim::PaintOp& op, bool fill);
  void SelectFont(const TextStyle& style);
  double TextWidth(const std::string& text);
  void ShowLine(double x, double baseline, const std::string& text, int height);
  std::vector<Line> LayOut(const RECT& box, const std::string& text, UINT format, const TextStyle& style,
                           int* lineHeight);

  int width_;
  int height_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool bars_ = false;
};

// 0x00BBGGRR helpers.
inline double RedOf(COLORREF c) { return static_cast<double>(c & 0xFF) / 255.0; }
inline double GreenOf(COLORREF c) { return static_cast<double>((c >> 8) & 0xFF) / 255.0; }
inline double BlueOf(COLORREF c) { return static_cast<double>((c >> 16) & 0xFF) / 255.0; }

}  // namespace render
