#include "platform/render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <strings.h>

#include <fontconfig/fontconfig.h>

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"

namespace render {

namespace {

// The dialogs are laid out for an 8-point dialog face; their texts are
// drawn in a face of nearly the same widths (its alphabet averages half an
// em, as the dialog face's does), so a label that fits on the machine fits
// in the picture and one cut in the picture is cut there too.
constexpr const char* kDialogFace = "Carlito";

// Whole names are compared without regard to case: "courier new" gives "monospace", and a name in
// neither list, such as "Arial", gives the dialog face. The result points to a string literal, so
// it never has to be freed.
const char* FamilyOf(const std::string& face) {
  static const char* const kMono[] = {"Courier", "Courier New", "Fixedsys", "Terminal", "Lucida Console",
                                      "Consolas"};
  static const char* const kSerif[] = {"Times New Roman", "Times", "Georgia", "Garamond"};
  for (const char* f : kMono)
    if (strcasecmp(f, face.c_str()) == 0) return "monospace";
  for (const char* f : kSerif)
    if (strcasecmp(f, face.c_str()) == 0) return "serif";
  return kDialogFace;
}

// The list starts with one empty line, so even an empty text gives one entry. "a\r\n\r\nb" gives
// "a", "" and "b", and a newline at the end adds an empty last line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else if (c != '\r')
      lines.back() += c;
  }
  return lines;
}

// FNV-1a over the name's bytes, with the id mixed in as one last step. Unsigned arithmetic wraps,
// and the cast keeps bytes above 0x7F from being sign-extended, so a name and id give the same
// value on every run.
uint32_t Hash(const std::string& name, WORD id) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  h = (h ^ id) * 16777619u;
  return h;
}

// Draw uses this to tell whether a text op carries a layout rectangle; an empty or inverted one
// counts as none.
bool HasArea(const RECT& r) { return r.right > r.left && r.bottom > r.top; }

// Blends each 8-bit channel on its own, percentB running from 0 (all a) to 100 (all b). The
// division truncates: 96 mixed with 255 at 75 gives (2400 + 19125) / 100 = 215. A percentage
// outside that range could spill one channel into the next.
COLORREF Mix(COLORREF a, COLORREF b, int percentB) {
  auto part = [&](int shift) {
    int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
    return static_cast<COLORREF>((x * (100 - percentB) + y * percentB) / 100) << shift;
  };
  return part(0) | part(8) | part(16);
}

}  // namespace

// Sizes below 1 become 1. On failure cairo returns objects in an error state, not null pointers,
// so the constructor needs no checks and ok() tells the outcome.
Canvas::Canvas(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  cr_ = cairo_create(surface_);
  // Windows draws with whole pixels: shapes without anti-aliasing, so an
  // etched line is two exact rows of pixels.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  // The pen is centred on its path, so Draw shifts line points by half a pixel to make this width
  // cover exactly one row or column.
  cairo_set_line_width(cr_, 1.0);
  bars_ = !FontsAvailable();
}

// Releases the canvas's own references. The pointer from surface() is borrowed, so a caller who
// needs the image for longer must take a reference first.
Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// Cairo errors stick: after the first failure the context ignores further drawing and keeps its
// status, so one check after many calls is enough.
bool Canvas::ok() const { return cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

namespace {
// The font machinery keeps caches for the life of the process; they are let
// go at exit so that a leak check sees only real leaks.
void ReleaseFontCaches() {
  // Cairo goes first because its cached fonts hold fontconfig objects, which must be released
  // before fontconfig itself shuts down.
  cairo_debug_reset_static_data();
  FcFini();
}
}  // namespace

// The probe runs once, on first use, and its answer holds for the whole process; a font installed
// later is not noticed. The static's initialiser also makes sure the exit handler is registered
// only once.
bool Canvas::FontsAvailable() {
  static bool available = [] {
    std::atexit(ReleaseFontCaches);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    cairo_t* c = cairo_create(s);
    cairo_select_font_face(c, kDialogFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c, 11);
    cairo_text_extents_t e{};
    cairo_text_extents(c, "Mg", &e);
    // A positive advance is required as well as clean statuses, so a font that loads but measures
    // "Mg" as nothing counts as missing.
    bool found = cairo_status(c) == CAIRO_STATUS_SUCCESS &&
                 cairo_scaled_font_status(cairo_get_scaled_font(c)) == CAIRO_STATUS_SUCCESS && e.x_advance > 0;
    cairo_destroy(c);
    cairo_surface_destroy(s);
    return found;
  }();
  return available;
}

std::string Canvas::DialogFace() { return kDialogFace; }

// Fontconfig answers with the nearest font it has when the wanted one is absent, so getting a
// match proves nothing; the matched family's name has to be compared with the one asked for.
bool Canvas::DialogFaceInstalled() {
  static bool installed = [] {
    FontsAvailable();  // which lets the font caches go at exit
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(kDialogFace));
    if (!want) return false;
    // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
    // rules first and then the defaults.
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* got = FcFontMatch(nullptr, want, &result);
    FcChar8* family = nullptr;
    // The family string belongs to the matched pattern, so the comparison must be done before that
    // pattern is destroyed.
    bool same = got && FcPatternGetString(got, FC_FAMILY, 0, &family) == FcResultMatch && family &&
                strcasecmp(reinterpret_cast<const char*>(family), kDialogFace) == 0;
    if (got) FcPatternDestroy(got);
    FcPatternDestroy(want);
    return same;
  }();
  return installed;
}

void Canvas::Save() { cairo_save(cr_); }
void Canvas::Restore() { cairo_restore(cr_); }
void Canvas::Translate(int dx, int dy) { cairo_translate(cr_, dx, dy); }

// Narrows the current clip and can never widen it; only Restore to an earlier Save brings the old
// one back. An inverted rectangle gets zero size, which shuts out all drawing.
void Canvas::Clip(const RECT& r) {
  cairo_rectangle(cr_, r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top));
  cairo_clip(cr_);
}

// Expects a path already built in the context. The fill preserves it for the outline, which is
// drawn second so that it lies on top; the stroke then consumes it, leaving no path for the next
// op.
void Canvas::FillAndStrokePath(const sim::PaintOp& op, bool fill) {
  if (fill) {
    SetColor(op.back);
    cairo_fill_preserve(cr_);
  }
  SetColor(op.color);
  cairo_stroke(cr_);
}

void Canvas::SetColor(COLORREF c) { cairo_set_source_rgb(cr_, RedOf(c), GreenOf(c), BlueOf(c)); }

// Right and bottom are exclusive: {2, 3, 5, 4} paints three pixels in row 3. The colour stays set
// in the context, so code that draws by other means afterwards must set its own.
void Canvas::Fill(const RECT& r, COLORREF color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  SetColor(color);
  cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr_);
}

// All four strips lie inside the rectangle, so a frame drawn after a fill of the same rectangle
// covers its border pixels.
void Canvas::Frame(const RECT& r, COLORREF color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  Fill(RECT{r.left, r.top, r.right, r.top + 1}, color);
  Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
  Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, color);
  Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

// Paints up to two one-pixel rings, the outer before the inner, moving r inwards on each painted
// side. EDGE_SUNKEN with BF_RECT on {0, 0, 13, 13} puts rings at 0 and 12, then at 1 and 11, and
// leaves {2, 2, 11, 11}.
void Canvas::Edge(const RECT& rect, UINT edge, UINT sides) {
  RECT r = rect;
  struct Layer {
    UINT mask;
    COLORREF topLeft, bottomRight;
  };
  COLORREF light = GetSysColor(COLOR_3DLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
  COLORREF hilite = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  Layer outer{BDR_OUTER, 0, 0}, inner{BDR_INNER, 0, 0};
  // The sunken test follows the raised one in each layer, so sunken wins if both bits are set.
  if (edge & BDR_RAISEDOUTER) outer = {BDR_OUTER, light, dark};
  if (edge & BDR_SUNKENOUTER) outer = {BDR_OUTER, shadow, hilite};
  if (edge & BDR_RAISEDINNER) inner = {BDR_INNER, hilite, shadow};
  if (edge & BDR_SUNKENINNER) inner = {BDR_INNER, dark, light};
  // These styles replace only the colours. Whether a ring is drawn still depends on the edge bits,
  // and mono takes precedence over flat.
  if (sides & BF_MONO) {
    outer.topLeft = outer.bottomRight = GetSysColor(COLOR_WINDOWFRAME);
    inner.topLeft = inner.bottomRight = GetSysColor(COLOR_WINDOW);
  } else if (sides & BF_FLAT) {
    outer.topLeft = outer.bottomRight = shadow;
    inner.topLeft = inner.bottomRight = GetSysColor(COLOR_BTNFACE);
  }
  for (const Layer& layer : {outer, inner}) {
    if (!(edge & layer.mask)) continue;
    if (sides & BF_LEFT) Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, layer.topLeft);
    if (sides & BF_TOP) Fill(RECT{r.left, r.top, r.right, r.top + 1}, layer.topLeft);
    // Right and bottom come after left and top, so when all sides are drawn the top-right and
    // bottom-left corners take the bottom-right colour.
    if (sides & BF_RIGHT) Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, layer.bottomRight);
    if (sides & BF_BOTTOM) Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, layer.bottomRight);
    if (sides & BF_LEFT) ++r.left;
    if (sides & BF_TOP) ++r.top;
    if (sides & BF_RIGHT) --r.right;
    if (sides & BF_BOTTOM) --r.bottom;
  }
  // By now r has shrunk past the rings, so the face colour cannot cover them.
  if (sides & BF_MIDDLE) Fill(r, GetSysColor(COLOR_BTNFACE));
}

// The low five bits of the state choose the kind of control, and flags such as checked, inactive
// and pushed are tested separately. Radio buttons and check boxes return early; everything else
// gets the push button's face.
void Canvas::FrameControl(const RECT& r, UINT type, UINT state) {
  bool inactive = (state & DFCS_INACTIVE) != 0;
  bool checked = (state & DFCS_CHECKED) != 0;
  if (type == DFC_BUTTON && (state & 0x001F) == DFCS_BUTTONRADIO) {
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    double radius = std::min(r.right - r.left, r.bottom - r.top) / 2.0;
    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    SetColor(GetSysColor(inactive ? COLOR_BTNFACE : COLOR_WINDOW));
    // Half of the one-pixel pen falls outside its path, so the circle is drawn half a pixel
    // smaller to stay in the box. In a 13-pixel box the radius is 6.5, the ring runs at 6 and the
    // dot below gets 6.5 / 2.6 = 2.5.
    cairo_arc(cr_, cx, cy, radius - 0.5, 0, 2 * M_PI);
    cairo_fill_preserve(cr_);
    SetColor(GetSysColor(COLOR_BTNSHADOW));
    cairo_stroke(cr_);
    if (checked) {
      SetColor(GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      cairo_arc(cr_, cx, cy, std::max(1.5, radius / 2.6), 0, 2 * M_PI);
      cairo_fill(cr_);
    }
    cairo_restore(cr_);
    return;
  }
  if (type == DFC_BUTTON && (state & 0x001F) == DFCS_BUTTONCHECK) {
    Edge(r, EDGE_SUNKEN, BF_RECT);
    // The inset of 2 matches the two rings that Edge has just drawn.
    Fill(RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, GetSysColor(inactive ? COLOR_BTNFACE : COLOR_WINDOW));
    if (checked) {
      // The classic mark: a short stroke down and a long one up, three pixels thick.
      COLORREF mark = GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
      // Centres a 7 by 7 mark, which starts 3 pixels in for a 13-pixel box. Column i begins
      // kDrop[i] rows down and is three rows high, so the lowest, with a drop of 4, ends exactly
      // at the seventh row.
      int x = r.left + (r.right - r.left - 7) / 2, y = r.top + (r.bottom - r.top - 7) / 2;
      static const int kDrop[7] = {2, 3, 4, 3, 2, 1, 0};
      for (int i = 0; i < 7; ++i) Fill(RECT{x + i, y + kDrop[i], x + i + 1, y + kDrop[i] + 3}, mark);
    }
    return;
  }
  // Push buttons and every other kind: the raised face, sunken when pushed.
  Edge(r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  if (type != DFC_SCROLL) return;
  // A scroll bar's or a combo box's button: its arrow in the middle, grey
  // when the control cannot be used. A combo box's points down.
  const double cx = (r.left + r.right) / 2 + 0.5, cy = (r.top + r.bottom) / 2 + 0.5;
  // The first two points are the base and the third is the tip. The arrow has a fixed size, 8
  // across and 4 deep, however large the button is.
  double xs[3], ys[3];
  switch (state & 0x001F) {
    case DFCS_SCROLLUP:
      xs[0] = cx - 4, ys[0] = cy + 2, xs[1] = cx + 4, ys[1] = cy + 2, xs[2] = cx, ys[2] = cy - 2;
      break;
    case DFCS_SCROLLLEFT:
      xs[0] = cx + 2, ys[0] = cy - 4, xs[1] = cx + 2, ys[1] = cy + 4, xs[2] = cx - 2, ys[2] = cy;
      break;
    case DFCS_SCROLLRIGHT:
      xs[0] = cx - 2, ys[0] = cy - 4, xs[1] = cx - 2, ys[1] = cy + 4, xs[2] = cx + 2, ys[2] = cy;
      break;
    default:  // down, and the combo box's button
      xs[0] = cx - 4, ys[0] = cy - 2, xs[1] = cx + 4, ys[1] = cy - 2, xs[2] = cx, ys[2] = cy + 2;
      break;
  }
  cairo_move_to(cr_, xs[0], ys[0]);
  cairo_line_to(cr_, xs[1], ys[1]);
  cairo_line_to(cr_, xs[2], ys[2]);
  cairo_close_path(cr_);
  SetColor(GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  cairo_fill_preserve(cr_);
  cairo_set_line_width(cr_, 1.0);
  cairo_stroke(cr_);
}

// Changes the context's font, so LayOut's callers wrap it in cairo_save and cairo_restore. Only
// two weights exist here: 500 is drawn normal, 600 and above bold.
void Canvas::SelectFont(const TextStyle& style) {
  cairo_select_font_face(cr_, FamilyOf(style.face), CAIRO_FONT_SLANT_NORMAL,
                         style.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, std::max(1, style.height));
}

// Measures in the font now selected, so SelectFont must have run first. The advance is used, not
// the inked width, so blanks at the end count. As bars, each byte counts 6 pixels.
double Canvas::TextWidth(const std::string& text) {
  if (bars_) return static_cast<double>(text.size()) * 6.0;
  cairo_text_extents_t e{};
  cairo_text_extents(cr_, text.c_str(), &e);
  return e.x_advance;
}

// Draws in the colour already set. As a bar, four characters at height 11 become 4 * 6.05, rounded
// to 24 pixels wide and 11 / 3 = 3 high.
void Canvas::ShowLine(double x, double baseline, const std::string& text, int height) {
  if (text.empty()) return;
  if (bars_) {
    double w = static_cast<double>(text.size()) * std::max(2.0, height * 0.55);
    cairo_rectangle(cr_, std::round(x), std::round(baseline - height * 0.6), std::round(w), std::max(1, height / 3));
    cairo_fill(cr_);
    return;
  }
  cairo_save(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
  // Rounding starts the glyphs on a whole pixel, since centring can give positions such as 10.5.
  cairo_translate(cr_, std::round(x), std::round(baseline));
  cairo_move_to(cr_, 0, 0);
  cairo_show_text(cr_, text.c_str());
  // Showing text leaves a current point behind, and cairo_restore does not undo changes to the
  // path, so it is cleared here before another shape can pick it up.
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

// Splits the text at newlines, wraps, joins for DT_SINGLELINE, then places and shortens each line.
// It leaves the chosen font selected, which Text relies on for its metrics and drawing. An empty
// text gives no lines but still reports the line height.
std::vector<Canvas::Line> Canvas::LayOut(const RECT& box, const std::string& text, UINT format,
                                         const TextStyle& style, int* lineHeightOut) {
  std::vector<Line> laid;
  SelectFont(style);
  const int lineHeight = std::max(1, style.height) + 2;
  if (lineHeightOut) *lineHeightOut = lineHeight;
  if (text.empty()) return laid;
  // A width of zero or less turns off both wrapping and shortening. With 13-pixel lines, a box 25
  // pixels high keeps each line whole, while one of 26 may wrap.
  const double boxWidth = box.right - box.left;
  // A recorded box is as large as the layout measured the text: one line
  // high when the layout did not wrap it. Such a line is not wrapped here
  // either, so it stays one line as the layout laid it out.
  bool mayWrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && boxWidth > 0 &&
                 box.bottom - box.top >= 2 * lineHeight;
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(text)) {
    if (!mayWrap || TextWidth(line) <= boxWidth) {
      lines.push_back(line);
      continue;
    }
    // Wrap at blanks by the real widths; a word wider than the box stands alone.
    std::string current;
    // Words are added while the candidate fits: if "one two" fits and "one two three" does not,
    // the first is stored and "three" starts the next line.
    size_t i = 0;
    while (i < line.size()) {
      size_t end = line.find(' ', i);
      std::string word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      std::string candidate = current.empty() ? word : current + " " + word;
      // The test for an empty current line lets an overlong first word in without storing an empty
      // line before it.
      if (!current.empty() && TextWidth(candidate) > boxWidth) {
        lines.push_back(current);
        current = word;
      } else {
        current = candidate;
      }
      if (end == std::string::npos) break;
      i = end + 1;
    }
    lines.push_back(current);
  }
  // Wrapping is off in this mode, so the pieces are the text's own lines. They are joined with
  // nothing between them: "a\nb" becomes "ab".
  if (format & DT_SINGLELINE) {
    std::string joined;
    for (const auto& l : lines) joined += l;
    lines.assign(1, joined);
  }
  double top = box.top;
  // Vertical alignment applies to single-line text only, so the total is then one line height. A
  // 13-pixel line centred in a box of 20 starts (20 - 13) / 2 = 3 pixels down.
  int total = static_cast<int>(lines.size()) * lineHeight;
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
    top = box.top + (box.bottom - box.top - total) / 2;
  else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
    top = box.bottom - total;
  for (size_t n = 0; n < lines.size(); ++n) {
    Line line{lines[n], 0, top + static_cast<double>(n) * lineHeight, TextWidth(lines[n]), false};
    // All three ellipsis flags act alike here: characters are dropped from the end until the rest
    // fits with the dots.
    if (boxWidth > 0 && line.width > boxWidth && (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))) {
      while (!line.text.empty() && TextWidth(line.text + "...") > boxWidth) line.text.pop_back();
      // If nothing fits, the dots stand alone, even when they are wider than the box. The width is
      // measured again because the alignment below depends on it.
      line.text += "...";
      line.width = TextWidth(line.text);
      line.shortened = true;
    }
    // A text wider than its box runs past it on the side its alignment
    // leaves open, and the window's edge cuts it, as the controls draw it.
    line.x = box.left;
    // Centring wins over right alignment. In a box of 100, a width of 60 starts 20 pixels in, and
    // a width of 120 starts 10 pixels before the box and overruns both sides equally.
    if (format & DT_CENTER)
      line.x = box.left + (boxWidth - line.width) / 2;
    else if (format & DT_RIGHT)
      line.x = box.right - line.width;
    laid.push_back(std::move(line));
  }
  return laid;
}

// The save and restore keep the font chosen for measuring from reaching later drawing.
std::vector<Canvas::Line> Canvas::MeasureText(const RECT& box, const std::string& text, UINT format,
                                              const TextStyle& style, int* lineHeight) {
  cairo_save(cr_);
  std::vector<Line> laid = LayOut(box, text, format, style, lineHeight);
  cairo_restore(cr_);
  return laid;
}

void Canvas::Text(const RECT& box, const std::string& text, UINT format, COLORREF color, const TextStyle& style) {
  if (text.empty()) return;
  cairo_save(cr_);
  int lineHeight = 0;
  std::vector<Line> laid = LayOut(box, text, format, style, &lineHeight);
  SetColor(color);
  // Without font metrics the baseline is estimated at 0.8 of the height, which is 8.8 pixels down
  // for a height of 11.
  double ascent = style.height * 0.8;
  if (!bars_) {
    cairo_font_extents_t fe{};
    cairo_font_extents(cr_, &fe);
    // For example, a line height of 13 with ascent 9 and descent 3 leaves 1 pixel over, and half
    // of it moves the baseline to 9.5 before ShowLine rounds it.
    ascent = fe.ascent;
    // Faces differ in their vertical metrics: centre the real line in the
    // line the layout measured.
    ascent += (lineHeight - (fe.ascent + fe.descent)) / 2.0;
  }
  for (const Line& line : laid) ShowLine(line.x, line.top + ascent, line.text, style.height);
  cairo_restore(cr_);
}

void Canvas::Image(const RECT& r, WORD resourceId, const std::string& name, bool icon) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  uint32_t h = Hash(name, resourceId);
  // Three bytes of the hash give one channel each, and seven bits of each are used, so channels
  // run from 96 to 96 + 127 = 223. An icon then gets the full tint with a darker frame, a bitmap a
  // much paler fill.
  COLORREF tint = RGB(96 + (h & 0x7F), 96 + ((h >> 8) & 0x7F), 96 + ((h >> 16) & 0x7F));
  if (icon) {
    Fill(r, tint);
    Frame(r, Mix(tint, RGB(0, 0, 0), 50));
  } else {
    Fill(r, Mix(tint, RGB(255, 255, 255), 75));
    Frame(r, Mix(tint, RGB(0, 0, 0), 25));
  }
}

// The stride counts DWORDs, not bytes, and row 0 is the top one. The transparent colour has red
// and blue swapped to match the pixels: 0x00FF8000 becomes 0x000080FF. If its top byte is set, as
// in the default, the key becomes 0xFFFFFFFF, which no pixel reaching the comparison can equal, as
// those with a top byte are skipped first.
void Canvas::Pixels(const RECT& r, const DWORD* pixels, int width, int height, int stride, COLORREF transparent) {
  if (!pixels || width <= 0 || height <= 0 || r.right <= r.left || r.bottom <= r.top) return;
  // The pixels are 0x00RRGGBB, a COLORREF 0x00BBGGRR.
  const DWORD leftOut = (transparent & 0xFF000000u) ? 0xFFFFFFFFu
                                                     : ((transparent & 0xFF) << 16) | (transparent & 0xFF00) |
                                                           ((transparent >> 16) & 0xFF);
  // Each source pixel becomes a rectangle of this size, so 16 pixels drawn into 32 give blocks of
  // 2 by 2.
  const double sx = static_cast<double>(r.right - r.left) / width;
  const double sy = static_cast<double>(r.bottom - r.top) / height;
  cairo_save(cr_);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const DWORD p = pixels[y * stride + x];
      if ((p & 0xFF000000u) || p == leftOut) continue;
      cairo_set_source_rgb(cr_, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
      cairo_rectangle(cr_, r.left + x * sx, r.top + y * sy, sx, sy);
      cairo_fill(cr_);
    }
  cairo_restore(cr_);
}

// Rectangles and points are relative to the current origin and clip, so any Translate or Clip must
// come before the op is played.
void Canvas::Draw(const sim::PaintOp& op) {
  const RECT& r = op.rect;
  switch (op.kind) {
    case sim::PaintOp::kFill:
      if (op.flags == 0x00550009) {  // DSTINVERT
        cairo_save(cr_);
        // The difference with white inverts each channel, so 200 becomes 55 and a second pass
        // brings 200 back. The operator is restored at once, since later fills must replace what
        // they cover.
        cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
        Fill(r, RGB(255, 255, 255));
        cairo_restore(cr_);
      } else {
        Fill(r, op.color);
      }
      break;
    case sim::PaintOp::kPixel:
      Fill(r, op.color);
      break;
    case sim::PaintOp::kFrame:
      Frame(r, op.color);
      break;
    case sim::PaintOp::kRectangle:
      if (!op.hollow) Fill(r, op.back);
      Frame(r, op.color);
      break;
    case sim::PaintOp::kEllipse: {
      // An empty box would scale by zero, which puts the context into a lasting error state and
      // would lose all later drawing.
      if (r.right <= r.left || r.bottom <= r.top) break;
      cairo_save(cr_);
      cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
      cairo_translate(cr_, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
      cairo_scale(cr_, (r.right - r.left) / 2.0, (r.bottom - r.top) / 2.0);
      cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
      // The path outlives the restore, but the scaling does not, so the outline is stroked with an
      // even one-pixel pen and not a stretched one.
      cairo_restore(cr_);
      FillAndStrokePath(op, !op.hollow);
      break;
    }
    case sim::PaintOp::kLine:
    case sim::PaintOp::kPolygon: {
      if (op.points.empty()) break;
      for (size_t i = 0; i < op.points.size(); ++i) {
        // A horizontal line at y = 5 is stroked from 5.0 to 6.0 and fills row 5 exactly; without
        // the half pixel it would straddle two rows.
        double x = op.points[i].x + 0.5, y = op.points[i].y + 0.5;
        if (i == 0)
          cairo_move_to(cr_, x, y);
        else
          cairo_line_to(cr_, x, y);
      }
      const bool closed = op.kind == sim::PaintOp::kPolygon;
      if (closed) cairo_close_path(cr_);
      FillAndStrokePath(op, closed && !op.hollow);
      break;
    }
    case sim::PaintOp::kEdge:
      Edge(r, op.flags, op.extra);
      break;
    case sim::PaintOp::kFocus: {
      // A dotted frame: every other pixel.
      COLORREF c = RGB(0, 0, 0);
      for (LONG x = r.left; x < r.right; x += 2) {
        Fill(RECT{x, r.top, x + 1, r.top + 1}, c);
        Fill(RECT{x, r.bottom - 1, x + 1, r.bottom}, c);
      }
      for (LONG y = r.top; y < r.bottom; y += 2) {
        Fill(RECT{r.left, y, r.left + 1, y + 1}, c);
        Fill(RECT{r.right - 1, y, r.right, y + 1}, c);
      }
      break;
    }
    case sim::PaintOp::kFrameControl:
      FrameControl(r, op.flags, op.extra);
      break;
    case sim::PaintOp::kText: {
      // A missing height or weight falls back to the same values as TextStyle's defaults.
      TextStyle style{op.face, op.fontHeight > 0 ? op.fontHeight : 11, op.fontWeight ? op.fontWeight : 400};
      // Without a layout rectangle the text is placed in the op's own rectangle, and an opaque
      // background covers all of it, not just the area behind the lines.
      if (!HasArea(op.layout)) {
        if (op.opaque) Fill(r, op.back);
        Text(r, op.text, op.flags, op.color, style);
        break;
      }
      // Laid out in the rectangle the program gave, by this face's widths.
      cairo_save(cr_);
      // The clip lasts only until the restore below. With DT_NOCLIP the text may run past its
      // layout rectangle.
      if (!(op.flags & DT_NOCLIP)) Clip(op.layout);
      if (op.opaque) {
        int lineHeight = 0;
        // Measuring with the same box, format and style as the Text call below makes the
        // backgrounds line up with the glyphs. The sides are rounded outwards: x = 10.4 with width
        // 20.3 is painted from 10 to 31.
        for (const Line& line : MeasureText(op.layout, op.text, op.flags, style, &lineHeight))
          Fill(RECT{static_cast<LONG>(std::floor(line.x)), static_cast<LONG>(line.top),
                    static_cast<LONG>(std::ceil(line.x + line.width)), static_cast<LONG>(line.top) + lineHeight},
               op.back);
      }
      Text(op.layout, op.text, op.flags, op.color, style);
      cairo_restore(cr_);
      break;
    }
    case sim::PaintOp::kIcon:
    case sim::PaintOp::kBitmap:
      // An op that carries no pixels still shows its place through a tinted box.
      if (op.pixels)
        Pixels(r, op.pixels, op.pixelsWidth, op.pixelsHeight, op.pixelsStride, op.transparent);
      else
        Image(r, op.resourceId, op.imageName, op.kind == sim::PaintOp::kIcon);
      break;
  }
}

void Canvas::DrawAll(const std::vector<sim::PaintOp>& ops) {
  for (const auto& op : ops) Draw(op);
}

// The context's status is checked before writing, so a picture whose drawing failed is reported
// and not saved. The error text is set only on failure, and the pointer may be null.
bool Canvas::WritePng(const std::string& path, std::string* error) {
  cairo_surface_flush(surface_);
  cairo_status_t st = cairo_status(cr_);
  if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_write_to_png(surface_, path.c_str());
  if (st != CAIRO_STATUS_SUCCESS) {
    if (error) *error = std::string("cannot write ") + path + ": " + cairo_status_to_string(st);
    return false;
  }
  return true;
}

}  // namespace render
