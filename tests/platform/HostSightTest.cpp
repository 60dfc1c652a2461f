// A user reaches a control only where the screen shows it: inside the
// visible area of every window it sits in, and not under another control of
// its window. Every other way a test acts as the user (a key, a command, a
// list's row, a combo's choice) is refused by the same rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using kvtest::Refusal;

namespace {

constexpr int kList = 3101, kUnderList = 3102, kGroup = 3103, kInGroup = 3104, kLabel = 3105, kUnderLabel = 3106;
constexpr int kCombo = 3107, kOff = 3108, kName = 3109, kEntry = 3110;
constexpr int kLowerButton = 4101, kLowerEdit = 4102;

// The list covers the edit made after it (below it in z-order); the group
// box and the label lie over their buttons but let the pointer through.
const DLGITEMTEMPLATEDATA kSightItems[] = {
    {kList, "SysListView32", "", WS_VISIBLE | WS_BORDER | LVS_REPORT, 0, 0, 0, 120, 60},
    {kUnderList, "Edit", "", WS_VISIBLE | WS_BORDER, 0, 10, 20, 40, 12},
    {kGroup, "Button", "Group", WS_VISIBLE | BS_GROUPBOX, 0, 124, 0, 90, 40},
    {kInGroup, "Button", "In the group", WS_VISIBLE | BS_PUSHBUTTON, 0, 130, 12, 60, 14},
    {kLabel, "Static", "A long label over a button", WS_VISIBLE, 0, 124, 44, 90, 20},
    {kUnderLabel, "Button", "Under", WS_VISIBLE | BS_PUSHBUTTON, 0, 130, 46, 40, 14},
    {kCombo, "ComboBox", "", WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 64, 80, 60},
    {kOff, "Button", "Off", WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, 0, 84, 64, 40, 14},
    {kName, "Edit", "Old", WS_VISIBLE | WS_BORDER, 0, 130, 64, 60, 12},
    {kEntry, "ComboBox", "", WS_VISIBLE | CBS_DROPDOWN, 0, 130, 76, 60, 40},
};
const DLGTEMPLATEDATA kSight = {WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 220, 90, "Sight",
                                "MS Shell Dlg", 8, kSightItems, 10};
// A panel below the window's visible area, as the station's lower panels
// are while the window is collapsed.
const DLGITEMTEMPLATEDATA kLowerItems[] = {
    {kLowerButton, "Button", "Below", WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 60, 14},
    {kLowerEdit, "Edit", "", WS_VISIBLE | WS_BORDER, 0, 64, 0, 60, 12},
};
const DLGTEMPLATEDATA kLower = {WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 0, 100, 200, 20, "", "MS Shell Dlg", 8,
                                kLowerItems, 2};

std::mutex g_mu;
std::vector<std::string> g_heard;
HWND g_lower = nullptr;

void Heard(const std::string& what) {
  std::lock_guard<std::mutex> lk(g_mu);
  g_heard.push_back(what);
}

INT_PTR CALLBACK SightProc(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) Heard("click " + std::to_string(LOWORD(wp)));
  // What the combo tells its dialog when the host's Pick makes a choice.
  if (msg == WM_COMMAND && HIWORD(wp) == CBN_SELCHANGE) Heard("choice " + std::to_string(LOWORD(wp)));
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == NM_CLICK) Heard("row click");
  if (msg == WM_LBUTTONUP)
    Heard("release at " + std::to_string(static_cast<short>(LOWORD(lp))) + "," +
          std::to_string(static_cast<short>(HIWORD(lp))));
  return msg == WM_INITDIALOG;
}

int SightProgram(const std::string&) {
  InitCommonControls();
  HWND main = CreateDialogIndirectParamA(nullptr, &kSight, nullptr, SightProc, 0);
  HWND list = GetDlgItem(main, kList);
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 100;
  column.pszText = const_cast<char*>("Name");
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  for (const char* name : {"Alder", "Birch"}) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = 99;
    item.pszText = const_cast<char*>(name);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  for (const char* choice : {"First", "Second"})
    SendMessageA(GetDlgItem(main, kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice));
  SetDlgItemTextA(main, kEntry, "Old entry");
  g_lower = CreateDialogIndirectParamA(nullptr, &kLower, main, SightProc, 0);
  MSG m;
  while (IsWindow(main) && GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 0;
}

class HostSightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> lk(g_mu);
      g_heard.clear();
    }
    sim::RegisterProgram("Sight", SightProgram);
    host.Start("Sight");
    host.RunUntilIdle();
    main = host.FindWindow("Sight");
    ASSERT_NE(main, nullptr);
  }
  void TearDown() override { sim::UnregisterProgram("Sight"); }

  std::vector<std::string> HeardSoFar() {
    host.RunUntilIdle();
    std::lock_guard<std::mutex> lk(g_mu);
    return g_heard;
  }
  std::string Text(HWND control) {
    char text[64] = {};
    GetWindowTextA(control, text, sizeof text);
    return text;
  }
  HWND Item(int id) { return GetDlgItem(main, id); }

  kvtest::Host host;
  HWND main = nullptr;
};

TEST_F(HostSightTest, AControlOutsideItsWindowsVisibleAreaIsOutOfReachUntilTheWindowShowsIt) {
  HWND below = GetDlgItem(g_lower, kLowerButton);
  HWND edit = GetDlgItem(g_lower, kLowerEdit);
  const std::string outside = "it lies outside the visible area of window \"Sight\"";
  EXPECT_EQ(Refusal([&] { host.Click(below); }),
            "cannot click control 4101 (Button \"Below\") of \"Sight\": " + outside);
  EXPECT_EQ(Refusal([&] { host.Type(edit, "x"); }), "cannot type into control 4102 (Edit) of \"Sight\": " + outside);
  EXPECT_EQ(Refusal([&] { host.Key(edit, VK_RETURN); }),
            "cannot press a key in control 4102 (Edit) of \"Sight\": " + outside);
  // The window grows (as the station's "More >>" grows it): the panel shows.
  RECT r{};
  GetWindowRect(main, &r);
  MoveWindow(main, r.left, r.top, r.right - r.left, (r.bottom - r.top) * 2, TRUE);
  EXPECT_EQ(host.WhyUnreachable(below), "");
  EXPECT_TRUE(host.Click(below));
  EXPECT_THAT(HeardSoFar(), ElementsAre("click 4101"));
}

TEST_F(HostSightTest, AControlUnderAnotherControlOfItsWindowIsOutOfReach) {
  EXPECT_EQ(Refusal([&] { host.Type(Item(kUnderList), "x"); }),
            "cannot type into control 3102 (Edit) of \"Sight\": it lies under control 3101 (SysListView32) of "
            "\"Sight\"");
  EXPECT_EQ(Text(Item(kUnderList)), "");
  // Brought above the list, the edit is the user's.
  SetWindowPos(Item(kUnderList), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(host.Type(Item(kUnderList), "x"));
  host.RunUntilIdle();
  EXPECT_EQ(Text(Item(kUnderList)), "x");
}

TEST_F(HostSightTest, AGroupBoxAndALabelLetThePointerThroughAsOnWindows) {
  EXPECT_EQ(host.WhyUnreachable(Item(kInGroup)), "");
  EXPECT_EQ(host.WhyUnreachable(Item(kUnderLabel)), "");
  EXPECT_TRUE(host.Click(Item(kInGroup)));
  EXPECT_TRUE(host.Click(Item(kUnderLabel)));
  EXPECT_THAT(HeardSoFar(), ElementsAre("click 3104", "click 3106"));
}

TEST_F(HostSightTest, ARowAChoiceAKeyAndACommandAreRefusedAsAClickIs) {
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string message;
  } cases[] = {
      {"a click beside the window's client area", [&] { host.ClickAt(main, -1, 5); },
       "cannot click window \"Sight\" at (-1, 5): the point lies outside its client area"},
      {"a click at a point of a hidden panel",
       [&] {
         ShowWindow(g_lower, SW_HIDE);
         host.ClickAt(g_lower, 5, 5);
       },
       "cannot click control 0 (#32770) of \"Sight\": it is hidden"},
      {"a command of a disabled button", [&] { host.Command(main, kOff); },
       "cannot give the command of control 3108 (Button \"Off\") of \"Sight\": it is disabled"},
      {"a key into an edit of a hidden panel",
       [&] {
         ShowWindow(g_lower, SW_HIDE);
         host.Key(GetDlgItem(g_lower, kLowerEdit), VK_RETURN);
       },
       "cannot press a key in control 4102 (Edit) of \"Sight\": it sits in the hidden dialog 0"},
      {"a choice from a disabled combo box",
       [&] {
         EnableWindow(Item(kCombo), FALSE);
         host.Pick(Item(kCombo), 1);
       },
       "cannot choose from control 3107 (ComboBox) of \"Sight\": it is disabled"},
      {"a row of a list in a disabled window",
       [&] {
         EnableWindow(main, FALSE);
         host.ClickRow(Item(kList), 1);
       },
       "cannot click a row of control 3101 (SysListView32) of \"Sight\": it sits in the disabled window \"Sight\""},
      {"typing over a field of a disabled window", [&] { host.TypeOver(Item(kName), "New"); },
       "cannot type into control 3109 (Edit \"Old\") of \"Sight\": it sits in the disabled window \"Sight\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.act), c.message) << c.what;
  EXPECT_THAT(HeardSoFar(), IsEmpty());
  EXPECT_EQ(Text(Item(kName)), "Old");
}

TEST_F(HostSightTest, WhatAUserCanReachTheHostDoesAsTheUser) {
  EXPECT_TRUE(host.ClickRow(Item(kList), 1));
  EXPECT_TRUE(host.Pick(Item(kCombo), 1));
  EXPECT_TRUE(host.TypeOver(Item(kName), "New"));
  EXPECT_TRUE(host.Command(main, IDCANCEL)) << "no control of that id: a menu's or an accelerator's command";
  EXPECT_TRUE(host.ClickAt(main, 200, 6));
  EXPECT_THAT(HeardSoFar(), ElementsAre("row click", "choice 3107", "click 2", "release at 200,6"));
  EXPECT_EQ(Text(Item(kName)), "New");
}

TEST_F(HostSightTest, TypingOverADropDownComboReplacesItsWholeField) {
  EXPECT_TRUE(host.TypeOver(Item(kEntry), "New"));
  host.RunUntilIdle();
  EXPECT_EQ(Text(Item(kEntry)), "New");
  // Typing on goes after what was typed; nothing typed over the field and
  // a Backspace clear it.
  EXPECT_TRUE(host.Type(Item(kEntry), "er"));
  host.RunUntilIdle();
  EXPECT_EQ(Text(Item(kEntry)), "Newer");
  EXPECT_TRUE(host.TypeOver(Item(kEntry), "\b"));
  host.RunUntilIdle();
  EXPECT_EQ(Text(Item(kEntry)), "");
}

TEST_F(HostSightTest, AScriptIsRefusedTheSameWay) {
  std::ostringstream out, err;
  std::istringstream command("command Sight 3108\n");
  EXPECT_EQ(kvtest::RunScript(host, command, out, err), 1);
  EXPECT_EQ(err.str(), "script line 1: cannot give the command of control 3108 (Button \"Off\") of \"Sight\": it "
                       "is disabled\n");
  EnableWindow(main, FALSE);
  std::ostringstream err2;
  std::istringstream row("row Sight 3101 Birch\n");
  EXPECT_EQ(kvtest::RunScript(host, row, out, err2), 1);
  EXPECT_EQ(err2.str(), "script line 1: cannot click a row of control 3101 (SysListView32) of \"Sight\": it sits "
                        "in the disabled window \"Sight\"\n");
  EXPECT_THAT(HeardSoFar(), IsEmpty());
}

}  // namespace
