// A window's own scroll bars as its program hears them: a drag of the thumb
// stops at the last page and reports where the thumb is, and a bar shown or
// hidden resizes the client area with a WM_SIZE.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/testing/Host.h"
#include "tests/platform/DialogProgram.h"

namespace {

using ::testing::ElementsAre;

const DLGTEMPLATEDATA kPanel = {WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 10, 10, 200, 120, "Panel",
                                "MS Shell Dlg", 8, nullptr, 0};

std::mutex g_mutex;
std::vector<std::string> g_heard;

void Heard(const std::string& what) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_heard.push_back(what);
}

// Rows 0..99, ten in view: the last page starts at row 90.
void SetRows(HWND h, int rows) {
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, rows - 1, 10, 0, 0};
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

INT_PTR CALLBACK PanelProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (kvtest::EndsOnClose(h, msg)) return TRUE;
  if (msg == WM_INITDIALOG) {
    SetRows(h, 100);
    return TRUE;
  }
  if (msg == WM_SIZE) {
    Heard("size " + std::to_string(LOWORD(lParam)) + "x" + std::to_string(HIWORD(lParam)));
    return TRUE;
  }
  if (msg == WM_VSCROLL) {
    SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(h, SB_VERT, &si);
    const int code = LOWORD(wParam);
    const std::string thumb = " " + std::to_string(HIWORD(wParam)) + " thumb at " + std::to_string(si.nTrackPos);
    if (code == SB_THUMBTRACK) Heard("track" + thumb);
    if (code == SB_THUMBPOSITION) {
      Heard("position" + thumb);
      SCROLLINFO to{sizeof to, SIF_POS, 0, 0, 0, static_cast<int>(HIWORD(wParam)), 0};
      SetScrollInfo(h, SB_VERT, &to, TRUE);
    }
    if (code == SB_ENDSCROLL) Heard("end");
    return TRUE;
  }
  return FALSE;
}

int PanelProgram(const std::string&) { return kvtest::RunDialogProgram(kPanel, PanelProc); }

class WindowScrollBar : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::RegisterProgram("ScrollProbe", PanelProgram);
    host.Start("ScrollProbe");
    host.RunUntilIdle();
    panel = host.FindWindow("Panel");
    ASSERT_NE(panel, nullptr);
    Take();
  }
  void TearDown() override { sim::UnregisterProgram("ScrollProbe"); }
  std::vector<std::string> Take() {
    host.RunUntilIdle();
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::string> out;
    out.swap(g_heard);
    return out;
  }
  std::string ClientSize() {
    RECT r{};
    GetClientRect(panel, &r);
    return "size " + std::to_string(r.right) + "x" + std::to_string(r.bottom);
  }

  kvtest::Host host;
  HWND panel = nullptr;
};

TEST_F(WindowScrollBar, ADraggedThumbStopsAtTheLastPageAndSaysWhereItIs) {
  // Mended: the drag passed on whatever position it was given, past the
  // last page, and SIF_TRACKPOS never said where the thumb was.
  struct Case {
    const char* name;
    int dragTo;
    int thumb;
  };
  const Case cases[] = {{"within the range", 40, 40}, {"past the last page", 95, 90}, {"past the end", 500, 90}};
  for (const Case& c : cases) {
    ASSERT_TRUE(host.DragScrollThumb(panel, c.dragTo)) << c.name;
    const std::string at = std::to_string(c.thumb);
    EXPECT_THAT(Take(), ElementsAre("track " + at + " thumb at " + at, "position " + at + " thumb at " + at, "end"))
        << c.name;
    EXPECT_EQ(GetScrollPos(panel, SB_VERT), c.thumb) << c.name;
    SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(panel, SB_VERT, &si));
    EXPECT_EQ(si.nTrackPos, c.thumb) << c.name << ": the thumb let go is where the position is";
  }
}

TEST_F(WindowScrollBar, ABarShownOrHiddenTellsTheWindowItsNewSize) {
  // Mended: the client area changed under the window without a WM_SIZE.
  RECT withBar{};
  GetClientRect(panel, &withBar);
  ASSERT_TRUE(ShowScrollBar(panel, SB_VERT, FALSE));
  EXPECT_THAT(Take(), ElementsAre(ClientSize()));
  RECT without{};
  GetClientRect(panel, &without);
  EXPECT_EQ(without.right - withBar.right, GetSystemMetrics(SM_CXVSCROLL));
  SetRows(panel, 100);
  EXPECT_THAT(Take(), ElementsAre(ClientSize()));
  SetRows(panel, 100);
  EXPECT_THAT(Take(), ::testing::IsEmpty()) << "a bar already shown changes nothing";
  SetRows(panel, 5);
  EXPECT_THAT(Take(), ElementsAre(ClientSize())) << "five rows fit: the bar goes";
  EXPECT_EQ(ClientSize(), "size " + std::to_string(without.right) + "x" + std::to_string(without.bottom));
}

}  // namespace
