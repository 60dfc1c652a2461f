// The check that lists the captions a picture shows cut: a probe dialog
// with captions that fit, captions too wide for their box, a caption that
// wraps within its height and one that runs past its parent's edge.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/render/Canvas.h"
#include "platform/testing/Host.h"
#include "tests/platform/DialogProgram.h"

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

enum : WORD {
  kShort = 7001,
  kLong,
  kWrapped,
  kTooTall,
  kCheck,
  kPush,
  kPastEdge,
  kTabs,
  kCentered,
};

// 8-point dialog units: 6 by 13 pixels per 4 by 8 units.
const DLGITEMTEMPLATEDATA kItems[] = {
    {kShort, "Static", "Channel", WS_VISIBLE, 0, 5, 5, 60, 8},
    {kLong, "Static", "Authentication Protocol", WS_VISIBLE, 0, 5, 16, 40, 8},
    {kWrapped, "Static", "Select the network from the list", WS_VISIBLE, 0, 5, 27, 70, 16},
    {kTooTall, "Static", "Select the network from the list below it", WS_VISIBLE, 0, 80, 27, 50, 16},
    {kCheck, "Button", "Hide the network name", BS_AUTOCHECKBOX | WS_VISIBLE, 0, 5, 46, 60, 10},
    {kPush, "Button", "Rescan", BS_PUSHBUTTON | WS_VISIBLE, 0, 70, 46, 40, 14},
    // Starts inside the dialog and ends 30 units past its right edge.
    {kPastEdge, "Static", "Beyond", WS_VISIBLE, 0, 150, 64, 40, 8},
    {kTabs, "SysTabControl32", "", WS_VISIBLE, 0, 5, 76, 150, 30},
    {kCentered, "Static", "Wireless mode", SS_CENTER | WS_VISIBLE, 0, 120, 5, 20, 8},
};
const DLGTEMPLATEDATA kProbe = {WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 20, 20, 160, 110, "Captions",
                                "MS Shell Dlg", 8, kItems, sizeof kItems / sizeof kItems[0]};

INT_PTR CALLBACK ProbeProc(HWND h, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    HWND tabs = GetDlgItem(h, kTabs);
    // The fixed width holds the first caption and not the second.
    SendMessageA(tabs, TCM_SETITEMSIZE, 0, MAKELPARAM(60, 20));
    const char* captions[] = {"Config", "Authentication Type"};
    for (int i = 0; i < 2; ++i) {
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char*>(captions[i]);
      SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    return TRUE;
  }
  return kvtest::EndsOnClose(h, msg) ? TRUE : FALSE;
}

int ProbeProgram(const std::string&) { return kvtest::RunDialogProgram(kProbe, ProbeProc); }

std::vector<std::string> Names(const std::vector<std::string>& cut) {
  // "[id] kind "text" W > R": the name without the figures.
  std::vector<std::string> names;
  for (const std::string& line : cut) names.push_back(line.substr(0, line.rfind('"') + 1));
  return names;
}

TEST(CutTexts, TheDialogFaceIsInstalled) {
  // Without it a wider face stands in and every count of cut captions is off.
  EXPECT_TRUE(render::Canvas::DialogFaceInstalled())
      << render::Canvas::DialogFace() << " is missing: scripts/setup.sh installs it";
}

TEST(CutTexts, ListsEachCaptionWiderThanItsBoxAndNoOther) {
  sim::RegisterProgram("CaptionProbe", ProbeProgram);
  kvtest::Host host;
  host.Start("CaptionProbe");
  host.RunUntilIdle();
  HWND window = host.FindWindow("Captions");
  ASSERT_NE(window, nullptr);
  std::vector<std::string> cut = host.CutTexts(window);
  EXPECT_THAT(Names(cut), ElementsAre("[7002] static \"Authentication Protocol\"",
                                      "[7004] static \"Select the network from the list below it\"",
                                      "[7005] checkbox \"Hide the network name\"",
                                      "[7007] static \"Beyond\"", "[7008] tabs \"Authentication Type\"",
                                      "[7009] static \"Wireless mode\""))
      << ::testing::PrintToString(cut);
  // Each line gives the text's width and the room it has.
  ASSERT_FALSE(cut.empty());
  EXPECT_THAT(cut[0], StartsWith("[7002] static \"Authentication Protocol\" "));
  int width = 0, room = 0;
  ASSERT_EQ(sscanf(cut[0].c_str() + cut[0].rfind('"') + 1, " %d > %d", &width, &room), 2) << cut[0];
  EXPECT_EQ(room, 60);  // 40 units
  EXPECT_GT(width, room);
  sim::UnregisterProgram("CaptionProbe");
}

}  // namespace
