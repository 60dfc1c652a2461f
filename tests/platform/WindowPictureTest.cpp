// Pictures of windows: a program's dialog drawn to PNG from the host's
// thread, read back pixel by pixel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/render/Canvas.h"
#include "platform/render/ControlLook.h"
#include "platform/render/WindowShot.h"
#include "platform/sim/Paint.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"
#include "tests/platform/DialogProgram.h"
#include "tests/platform/PngPicture.h"

namespace {

using ::testing::HasSubstr;
using kvtest::Picture;

// Starts a small dialog program under the simulated host, saves its window or the whole screen as
// a PNG, and compares single pixels or counts of dark pixels with the system colours. The fixture
// starts the program before each window test, and control ids are turned into picture rectangles
// to find the pixels to look at. The dialog procedure gives the controls their state once, so the
// tests depend on the template and on that setup together. The last tests need no window: they
// fill in a control snapshot or a canvas by hand and examine what is painted from it.
enum : WORD { kChecked = 6001, kUnchecked = 6002, kList = 6003, kHidden = 6004, kPassword = 6005 };

// The etched line the probe paints along its client area.
// The etched line the probe paints across its client area, below the
// controls (which end at 60 dialog units, at most 120 pixels).
constexpr RECT kEtched{10, 150, 200, 152};

// Positions are in dialog units. The two check boxes share label, style and size so that their
// label pixels can be compared, and kHidden alone lacks WS_VISIBLE, so it starts hidden.
const DLGITEMTEMPLATEDATA kProbeItems[] = {
    {kChecked, "Button", "Option", BS_AUTOCHECKBOX | WS_VISIBLE, 0, 5, 5, 60, 10},
    {kUnchecked, "Button", "Option", BS_AUTOCHECKBOX | WS_VISIBLE, 0, 70, 5, 60, 10},
    {kList, "ListBox", "", WS_VISIBLE | WS_BORDER, 0, 5, 20, 60, 40},
    {kHidden, "Static", "", SS_BLACKRECT, 0, 80, 20, 30, 12},
    {kPassword, "Edit", "", ES_PASSWORD | WS_BORDER | WS_VISIBLE, 0, 80, 40, 60, 12},
};
// The closing 5 is the number of entries in kProbeItems and must change with it. The script test
// finds the window by the caption "Probe".
const DLGTEMPLATEDATA kProbe = {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT, 0, 20, 20, 160, 110,
                                "Probe", "MS Shell Dlg", 8, kProbeItems, 5};

// Gives the controls the state the tests look for and paints one line of its own. Returning TRUE
// tells the dialog manager that the message is dealt with.
INT_PTR CALLBACK ProbeProc(HWND h, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      CheckDlgButton(h, kChecked, BST_CHECKED);
      HWND list = GetDlgItem(h, kList);
      // Without LBS_SORT the rows keep the order they are added in, so alpha is row 0, beta row 1
      // and gamma row 2. The tests count on these indexes.
      for (const char* s : {"alpha", "beta", "gamma"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      // The rows must be there first, since selecting an index the list does not have fails. Index
      // 1 is beta.
      SendMessageA(list, LB_SETCURSEL, 1, 0);
      SetDlgItemTextA(h, kPassword, "secret");
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      // DrawEdge takes a pointer to a RECT it may change, so it gets a copy of the constant.
      RECT r = kEtched;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
      EndPaint(h, &ps);
      return TRUE;
    }
    default:
      return kvtest::EndsOnClose(h, msg) ? TRUE : FALSE;
  }
}

int ProbeProgram(const std::string&) { return kvtest::RunDialogProgram(kProbe, ProbeProc); }

// Reads the file in binary so that no line ending is translated. A file that cannot be opened
// gives an empty string, so two missing files would compare equal; callers comparing files need
// another check that they exist.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WindowPictureTest : public kvtest::ProbeWindowTest {
 protected:
  void SetUp() override { StartProbe("PictureProbe", ProbeProgram, "Probe"); }
  std::string File(const std::string& name) { return host.folder() + "/" + name; }
  // The caption colour depends on which window is in the foreground at the moment of the call, so
  // call it while that is still as it was when the picture was taken.
  COLORREF CaptionColour() {
    return GetSysColor(GetForegroundWindow() == window ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  }
};

TEST_F(WindowPictureTest, WritesAPngAsLargeAsTheWindow) {
  std::string path = File("probe.png");
  ASSERT_TRUE(host.SaveWindowPng(window, path));
  // The length is given so that exactly the eight bytes of the PNG signature are compared.
  EXPECT_EQ(Bytes(path).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  Picture pic(path);
  ASSERT_TRUE(pic.ok());
  EXPECT_EQ(pic.width(), frame.right - frame.left);
  EXPECT_EQ(pic.height(), frame.bottom - frame.top);
  // The caption bar starts inside the 3-pixel frame in the classic scheme's colour.
  EXPECT_EQ(pic.At(3, 6), CaptionColour());
  // Right and bottom are exclusive, so the last pixel is one less than each size. It belongs to
  // the outer edge of the frame.
  EXPECT_EQ(pic.At(frame.right - frame.left - 1, frame.bottom - frame.top - 1), GetSysColor(COLOR_3DDKSHADOW));
}

TEST_F(WindowPictureTest, ACheckedBoxShowsItsMarkAndAnUncheckedOneNone) {
  ASSERT_TRUE(host.SaveWindowPng(window, File("probe.png")));
  Picture pic(File("probe.png"));
  ASSERT_TRUE(pic.ok());
  auto box = [&](int id) {
    RECT r = InPicture(id);
    // The box is 13 pixels square and centred in the control's height. In a control 20 high it
    // starts (20 - 13) / 2 = 3 pixels down, and the 9 by 9 area tested begins at 5, two pixels
    // inside the edge.
    LONG top = r.top + (r.bottom - r.top - 13) / 2;
    return RECT{r.left + 2, top + 2, r.left + 11, top + 11};  // inside the sunken edge
  };
  // The limit leaves room for the exact shape of the mark, while the empty box must have no dark
  // pixel at all.
  EXPECT_GT(pic.DarkPixels(box(kChecked)), 10);
  EXPECT_EQ(pic.DarkPixels(box(kUnchecked)), 0);
  // The same label beside both.
  RECT a = InPicture(kChecked), b = InPicture(kUnchecked);
  // Starting 17 pixels in skips the 13-pixel box and the gap after it, so only the label is
  // counted.
  EXPECT_EQ(pic.DarkPixels(RECT{a.left + 17, a.top, a.right, a.bottom}),
            pic.DarkPixels(RECT{b.left + 17, b.top, b.right, b.bottom}));
}

TEST_F(WindowPictureTest, AHiddenChildIsNotDrawnUntilItIsShown) {
  RECT r = InPicture(kHidden);
  // The centre of the black rectangle keeps the test clear of its borders. The hidden control
  // already has its place, so the same point serves both pictures.
  POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ASSERT_TRUE(host.SaveWindowPng(window, File("hidden.png")));
  Picture hidden(File("hidden.png"));
  ASSERT_TRUE(hidden.ok());
  EXPECT_EQ(hidden.At(mid.x, mid.y), GetSysColor(COLOR_BTNFACE));
  // The control is shown on the probe's thread, and the host then runs until idle so that what
  // follows from showing it is done before the second picture.
  host.RunOn(probe, [&] { ShowWindow(GetDlgItem(window, kHidden), SW_SHOW); });
  host.RunUntilIdle();
  ASSERT_TRUE(host.SaveWindowPng(window, File("shown.png")));
  Picture shown(File("shown.png"));
  EXPECT_EQ(shown.At(mid.x, mid.y), GetSysColor(COLOR_3DDKSHADOW));
}

TEST_F(WindowPictureTest, TheRecordedEtchedLineAppearsAtItsPlace) {
  ASSERT_TRUE(host.SaveWindowPng(window, File("probe.png")));
  Picture pic(File("probe.png"));
  ASSERT_TRUE(pic.ok());
  POINT o = ClientOrigin();
  // The three columns are 10, 105 and 198, the last still inside the exclusive right edge at 200.
  // Going down, row 150 is the shadow, 151 the highlight and 152 plain dialog background again.
  for (LONG x : {kEtched.left, (kEtched.left + kEtched.right) / 2, kEtched.right - 2}) {
    EXPECT_EQ(pic.At(o.x + x, o.y + kEtched.top), GetSysColor(COLOR_BTNSHADOW)) << x;
    EXPECT_EQ(pic.At(o.x + x, o.y + kEtched.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT)) << x;
    EXPECT_EQ(pic.At(o.x + x, o.y + kEtched.top + 2), GetSysColor(COLOR_BTNFACE)) << x;
  }
  // One pixel to the left, at column 9, the line must not have begun.
  EXPECT_EQ(pic.At(o.x + kEtched.left - 1, o.y + kEtched.top), GetSysColor(COLOR_BTNFACE));
}

// Taking a picture must only read: the window description, the number of recorded paint operations
// and the host's clock are noted first and compared after two pictures.
TEST_F(WindowPictureTest, DrawingTwiceGivesTheSameBytesAndChangesNothing) {
  std::string before = host.DescribeWindows();
  auto painting = sim::Painting(window);
  uint64_t now = host.Now();
  ASSERT_TRUE(host.SaveWindowPng(window, File("one.png")));
  ASSERT_TRUE(host.SaveWindowPng(window, File("two.png")));
  EXPECT_EQ(Bytes(File("one.png")), Bytes(File("two.png")));
  // Rules out the case where both files are missing and therefore equal.
  EXPECT_FALSE(Bytes(File("one.png")).empty());
  EXPECT_EQ(host.DescribeWindows(), before);
  EXPECT_EQ(sim::Painting(window).size(), painting.size());
  EXPECT_EQ(host.Now(), now);
}

TEST_F(WindowPictureTest, TheSnapshotReadsEachControlOnItsOwnThread) {
  render::WindowShot shot;
  ASSERT_TRUE(render::TakeShot(host.kernel(), window, &shot));
  // Looks among the direct children and returns a pointer into shot, or null when the snapshot has
  // no such child.
  auto child = [&](int id) -> const render::WindowShot* {
    for (const auto& c : shot.children)
      if (c.hwnd == GetDlgItem(window, id)) return &c;
    return nullptr;
  };
  ASSERT_NE(child(kChecked), nullptr);
  EXPECT_TRUE(child(kChecked)->control.read);
  EXPECT_EQ(child(kChecked)->control.check, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(child(kUnchecked)->control.check, static_cast<UINT>(BST_UNCHECKED));
  const render::WindowShot* list = child(kList);
  ASSERT_NE(list, nullptr);
  // Stops here on a wrong count, because the next line reads rows[2]. Each row is itself a list of
  // strings, with one entry for a list box.
  ASSERT_EQ(list->control.rows.size(), 3u);
  EXPECT_EQ(list->control.rows[2], std::vector<std::string>{"gamma"});
  EXPECT_EQ(list->control.selected, (std::vector<bool>{false, true, false}));
  EXPECT_NE(child(kPassword)->control.passwordChar, 0);
  // A hidden child is left out of the snapshot altogether.
  EXPECT_EQ(child(kHidden), nullptr);
}

TEST_F(WindowPictureTest, AControlChangedSinceItsLastPaintIsDrawnAsItIsNow) {
  HWND box = GetDlgItem(window, kUnchecked);
  RECT r = InPicture(kUnchecked);
  LONG top = r.top + (r.bottom - r.top - 13) / 2;
  RECT inside{r.left + 2, top + 2, r.left + 11, top + 11};
  // Everything happens in one call on the probe's thread, so its message loop gets no turn to
  // repaint between the change and the picture. A failed ASSERT leaves only the lambda; the check
  // of pic.ok() below ends the test if no file was written.
  host.RunOn(probe, [&] {
    InvalidateRect(box, nullptr, TRUE);
    UpdateWindow(box);  // recorded unchecked
    ASSERT_FALSE(sim::Painting(box).empty());
    CheckDlgButton(window, kUnchecked, BST_CHECKED);  // not repainted yet
    ASSERT_TRUE(host.SaveWindowPng(window, File("stale.png")));
  });
  Picture pic(File("stale.png"));
  ASSERT_TRUE(pic.ok());
  EXPECT_GT(pic.DarkPixels(inside), 10);
}

TEST_F(WindowPictureTest, TheSelectedListRowIsHighlighted) {
  ASSERT_TRUE(host.SaveWindowPng(window, File("probe.png")));
  Picture pic(File("probe.png"));
  RECT list = InPicture(kList);
  // The row centres follow from this: with a height of 13, row 0 is sampled 1 + 6 = 7 pixels below
  // the top of the list and row 1 at 20. The column, four pixels from the right, lies past the
  // short texts, so the row's background is seen.
  int rowHeight = static_cast<int>(SendMessageA(GetDlgItem(window, kList), LB_GETITEMHEIGHT, 0, 0));
  // Inside the border: row 1 is selected, row 0 is not.
  EXPECT_EQ(pic.At(list.right - 4, list.top + 1 + rowHeight + rowHeight / 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(pic.At(list.right - 4, list.top + 1 + rowHeight / 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(pic.At(list.right - 4, list.top + 1 + 2 * rowHeight + rowHeight / 2), GetSysColor(COLOR_WINDOW));
}

TEST_F(WindowPictureTest, TheScreenShowsTheDesktopAndTheWindowAtItsPlace) {
  ASSERT_TRUE(host.SaveScreenPng(File("screen.png")));
  Picture pic(File("screen.png"));
  ASSERT_TRUE(pic.ok());
  EXPECT_EQ(pic.width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(pic.height(), GetSystemMetrics(SM_CYSCREEN));
  // Five pixels beyond the lower right corner of the window there must be bare desktop.
  EXPECT_EQ(pic.At(frame.right + 5, frame.bottom + 5), GetSysColor(COLOR_BACKGROUND));
  // This is the pixel (3, 6) of the window picture, moved by the window's place on the screen.
  EXPECT_EQ(pic.At(frame.left + 3, frame.top + 6), CaptionColour());
}

TEST_F(WindowPictureTest, TheScriptWritesPicturesAndNamesTheFile) {
  std::ostringstream out;
  std::istringstream ok("png \"Probe\" " + File("script.png") + "\npng screen " + File("screen.png") +
                        "\npng active " + File("active.png") + "\n");
  EXPECT_EQ(kvtest::RunScript(host, ok, out), 0) << out.str();
  EXPECT_THAT(out.str(), HasSubstr("--- png \"Probe\" at "));
  EXPECT_THAT(out.str(), HasSubstr(File("script.png")));
  EXPECT_TRUE(Picture(File("script.png")).ok());
  // "active" means the foreground window, so the two files can be compared only when that is the
  // probe.
  if (GetForegroundWindow() == window) {
    EXPECT_EQ(Bytes(File("active.png")), Bytes(File("script.png")));
  }
  EXPECT_TRUE(Picture(File("screen.png")).ok());
  // The same output stream is used for all three scripts, so the messages of the failing ones are
  // added after the earlier text.
  std::istringstream missing("png \"Nowhere\" " + File("x.png") + "\n");
  EXPECT_EQ(kvtest::RunScript(host, missing, out), 1);
  EXPECT_THAT(out.str(), HasSubstr("no window \"Nowhere\""));
  std::istringstream unwritable("png \"Probe\" " + File("no/such/folder/x.png") + "\n");
  EXPECT_EQ(kvtest::RunScript(host, unwritable, out), 1);
  EXPECT_THAT(out.str(), HasSubstr("cannot write the picture"));
}

// A control's look drawn from its state, without a window.
render::WindowShot Control(render::ControlKind kind, DWORD style, const std::string& text, RECT rect) {
  render::WindowShot shot;
  shot.kind = kind;
  shot.style = style | WS_VISIBLE | WS_CHILD;
  shot.text = text;
  shot.rect = rect;
  // Marks the state as read from the control, since no control exists here to read it from.
  shot.control.read = true;
  return shot;
}

TEST(ControlLook, APasswordEditShowsOneDotPerCharacterAndNeverItsText) {
  auto shot = Control(render::ControlKind::kEdit, ES_PASSWORD | WS_BORDER, "secret", RECT{0, 0, 120, 20});
  shot.control.passwordChar = '*';
  auto ops = render::ControlPainting(shot);
  int dots = 0;
  for (const auto& op : ops) {
    EXPECT_NE(op.kind, sim::PaintOp::kText) << op.text;
    if (op.kind == sim::PaintOp::kEllipse) ++dots;
  }
  EXPECT_EQ(dots, 6);
  // The style still says ES_PASSWORD, yet without a password character the text itself is drawn:
  // the character decides, not the style.
  shot.control.passwordChar = 0;
  ops = render::ControlPainting(shot);
  EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [](const sim::PaintOp& op) {
    return op.kind == sim::PaintOp::kText && op.text == "secret";
  }));
}

TEST(ControlLook, TheSelectedTabStandsRaisedInFrontOfTheOthers) {
  auto shot = Control(render::ControlKind::kTab, 0, "", RECT{0, 0, 200, 100});
  shot.control.items = {"General", "Advanced", "About"};
  shot.control.itemRects = {RECT{2, 2, 50, 22}, RECT{50, 2, 98, 22}, RECT{98, 2, 146, 22}};
  shot.control.current = 1;
  std::vector<RECT> tabEdges;
  // Picks out the edges drawn on the left, top and right but not the bottom, which is how each tab
  // is outlined.
  for (const auto& op : render::ControlPainting(shot))
    if (op.kind == sim::PaintOp::kEdge && op.extra == (BF_LEFT | BF_TOP | BF_RIGHT)) tabEdges.push_back(op.rect);
  ASSERT_EQ(tabEdges.size(), 3u);
  // The others first, as they are; the selected one last, larger, over the body's line.
  EXPECT_TRUE(EqualRect(&tabEdges[0], &shot.control.itemRects[0]));
  EXPECT_TRUE(EqualRect(&tabEdges[1], &shot.control.itemRects[2]));
  // The selected tab's {50, 2, 98, 22} grows by two pixels to the left, top and right and by one
  // at the bottom.
  RECT raised{48, 0, 100, 23};
  EXPECT_TRUE(EqualRect(&tabEdges[2], &raised));
}

TEST(Canvas, TextLeavesInkWhetherOrNotAFontIsFound) {
  // Both ways of drawing text are tried, so the result does not depend on the fonts of the
  // machine.
  for (bool bars : {false, true}) {
    render::Canvas canvas(120, 20);
    canvas.Fill(RECT{0, 0, 120, 20}, RGB(255, 255, 255));
    canvas.SetTextAsBars(bars);
    canvas.Text(RECT{0, 0, 120, 20}, "Connected", DT_SINGLELINE | DT_VCENTER, RGB(0, 0, 0), render::TextStyle{});
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(canvas.surface());
    const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    // A row can take more bytes than its pixels need, so rows are stepped by the stride. The mask
    // below drops the top byte and compares the colour alone.
    int stride = cairo_image_surface_get_stride(canvas.surface()), ink = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 120; ++x)
        if ((*reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x) & 0xFFFFFF) != 0xFFFFFF) ++ink;
    EXPECT_GT(ink, 20) << (bars ? "bars" : "font");
  }
}

}  // namespace
