// A user reaches a control only where the screen shows it: inside the
// visible area of every window it sits in, and not under another control of
// its window. Every other way a test acts as the user (a key, a command, a
// list's row, a combo's choice, a tab, a slider's thumb) is refused by the
// same rules.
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

// Builds two dialogs whose controls lie over, under or outside one another, then checks what the
// host lets a user do with them. SightProgram creates and fills both and runs the message loop;
// SightProc and GestureProc turn the messages they get into short strings in g_heard. A test acts
// through the host and compares HeardSoFar(), which first runs the program to idle, with the
// strings it expects. The list grows throughout a test, so later checks include earlier entries.
// The state of a slider or tab row is read from the host's text view by GestureLine.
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
// The height of 90 units is what puts kLower, placed at 100, out of sight. The edit 3102 spans 10
// to 50 across and 20 to 32 down, wholly inside the list's 0 to 120 and 0 to 60, so no part of it
// shows. The 10 counts the rows of kSightItems.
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

// A window with a slider and a row of tabs wider than its control, and a
// list that covers another slider and another row of tabs made after it.
constexpr int kSlider = 3201, kTabs = 3202, kCover = 3203, kCoveredSlider = 3204, kCoveredTabs = 3205, kAsk = 3206;
constexpr int kUpright = 3207;
const DLGITEMTEMPLATEDATA kGestureItems[] = {
    {kSlider, "msctls_trackbar32", "", WS_VISIBLE | TBS_HORZ, 0, 0, 0, 100, 14},
    {kTabs, "SysTabControl32", "", WS_VISIBLE, 0, 0, 18, 100, 40},
    {kAsk, "Button", "Ask", WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 62, 40, 14},
    {kCover, "SysListView32", "", WS_VISIBLE | WS_BORDER | LVS_REPORT, 0, 110, 0, 100, 76},
    {kCoveredSlider, "msctls_trackbar32", "", WS_VISIBLE | TBS_HORZ, 0, 115, 4, 80, 14},
    {kCoveredTabs, "SysTabControl32", "", WS_VISIBLE, 0, 115, 24, 80, 30},
    {kUpright, "msctls_trackbar32", "", WS_VISIBLE | TBS_VERT, 0, 46, 62, 14, 50},
};
// The list spans 110 to 210 across and 0 to 76 down, and so hides the covered slider (115 to 195,
// 4 to 18) and the covered tabs (115 to 195, 24 to 54) completely. The controls at the left stay
// clear of it, which lets the same act be tried on a free control and a covered one.
const DLGTEMPLATEDATA kGestures = {WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 0, 100, 220, 116, "Gestures",
                                   "MS Shell Dlg", 8, kGestureItems, 7};

std::mutex g_mu;
std::vector<std::string> g_heard;
// Set by SightProgram and read by the tests once SetUp has run it to idle; g_mu does not cover
// these two handles.
HWND g_lower = nullptr;
HWND g_gestures = nullptr;

void Heard(const std::string& what) {
  std::lock_guard<std::mutex> lk(g_mu);
  g_heard.push_back(what);
}

INT_PTR CALLBACK SightProc(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  // BN_CLICKED is 0, the same high word a menu command carries, so a command with id 2 and no
  // control behind it is recorded as "click 2".
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) Heard("click " + std::to_string(LOWORD(wp)));
  // The probe only listens: what the combo tells its dialog when the host's Pick makes a choice.
  if (msg == WM_COMMAND && HIWORD(wp) == CBN_SELCHANGE) Heard("choice " + std::to_string(LOWORD(wp)));
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == NM_CLICK) Heard("row click");
  // Each half is read as signed, because client coordinates can be negative: a low word of 0xFFFF
  // means -1, not 65535.
  if (msg == WM_LBUTTONUP)
    Heard("release at " + std::to_string(static_cast<short>(LOWORD(lp))) + "," +
          std::to_string(static_cast<short>(HIWORD(lp))));
  return msg == WM_INITDIALOG;
}

// What the slider and the tabs tell their window: "slider CODE POS" for
// each WM_HSCROLL (POS only where the code carries one), "tab N" for each
// change of tab.
INT_PTR CALLBACK GestureProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The low word holds the scroll code, the high word the position, and lParam the slider's
  // handle, so a drag to 30 gives "slider 5 30". A horizontal slider other than kSlider gets a
  // suffix, so a drag that moved the wrong one would not match the expected text.
  if (msg == WM_HSCROLL)
    Heard("slider " + std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp)) +
          (GetDlgCtrlID(reinterpret_cast<HWND>(lp)) == kSlider ? "" : " of another slider"));
  if (msg == WM_VSCROLL) Heard("upright slider " + std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp)));
  // The notification does not carry the new index, so the tab control is asked for it; by the time
  // of TCN_SELCHANGE the selection has already changed.
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == TCN_SELCHANGE)
    Heard("tab " + std::to_string(SendMessageA(reinterpret_cast<NMHDR*>(lp)->hwndFrom, TCM_GETCURSEL, 0, 0)));
  // This click is not recorded, so opening and answering the box leaves g_heard as it was.
  if (msg == WM_COMMAND && LOWORD(wp) == kAsk) MessageBoxA(h, "Sure?", "Asking", MB_OKCANCEL);
  return msg == WM_INITDIALOG;
}

void MakeGestures() {
  g_gestures = CreateDialogIndirectParamA(nullptr, &kGestures, nullptr, GestureProc, 0);
  // MAKELONG puts the minimum 0 in the low word and the maximum 50 in the high word, which the
  // text view shows as "0..50".
  for (int id : {kSlider, kCoveredSlider, kUpright}) SendDlgItemMessageA(g_gestures, id, TBM_SETRANGE, TRUE, MAKELONG(0, 50));
  // Index 99 is past the end, so each tab is appended and the names get indexes 0 to 4 in order.
  // The five do not fit the control's width, which brings up the scroll arrows. The list's rows
  // are appended the same way, making Alder row 0 and Birch row 1.
  for (int id : {kTabs, kCoveredTabs})
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"}) {
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char*>(name);
      SendDlgItemMessageA(g_gestures, id, TCM_INSERTITEMA, 99, reinterpret_cast<LPARAM>(&item));
    }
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
  // The program fills its own fields before the user comes; the tests type over them.
  SetDlgItemTextA(main, kEntry, "Old entry");
  g_lower = CreateDialogIndirectParamA(nullptr, &kLower, main, SightProc, 0);
  MakeGestures();
  MSG m;
  while (IsWindow(main) && GetMessageA(&m, nullptr, 0, 0) > 0) {
    // Turns key-down messages into WM_CHAR; without it a pressed key would not reach an edit as a
    // character.
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 0;
}

class HostSightTest : public ::testing::Test {
 protected:
  // g_heard is a global that keeps its entries between tests, so it is emptied before the program
  // starts. The program has to reach idle before its window can be found and before g_lower and
  // g_gestures hold its handles.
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

  // Runs to idle before locking, since a program waiting for g_mu in Heard could not become idle.
  // The copy holds all that was heard since SetUp, not just what is new.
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
  HWND Gesture(int id) { return GetDlgItem(g_gestures, id); }
  // The text view's line of a control of the gesture window (and, for a
  // tab control, its tabs' lines).
  std::string GestureLine(int id) {
    // The result starts at the control's "[id]", so the indent before it is left out. A control
    // the view does not list gives an empty string.
    const std::string view = host.TextView(g_gestures);
    const size_t at = view.find("[" + std::to_string(id) + "]");
    if (at == std::string::npos) return "";
    // For the tabs, end first marks the newline after the [3202] line. While the next line starts
    // with "| " after its indent, end moves on by one line; it stops before another control's line
    // or at the end of the view. The last newline is left out, so EndsWith can check that
    // Epsilon's line stops at "current" with no "out of view" after it.
    size_t end = view.find('\n', at);
    // A tab control's tabs follow on lines of their own, "| " after the indent.
    while (end != std::string::npos && view.find_first_not_of(' ', end + 1) != std::string::npos &&
           view.compare(view.find_first_not_of(' ', end + 1), 2, "| ") == 0)
      end = view.find('\n', end + 1);
    return view.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }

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
  // Doubling the height turns about 90 units into about 180, past the panel's lower edge at 120.
  // The button itself does not change, so the window's size alone decides.
  MoveWindow(main, r.left, r.top, r.right - r.left, (r.bottom - r.top) * 2, TRUE);
  EXPECT_EQ(host.WhyUnreachable(below), "");
  EXPECT_TRUE(host.Click(below));
  EXPECT_THAT(HeardSoFar(), ElementsAre("click 4101"));
}

// SWP_NOMOVE and SWP_NOSIZE make SetWindowPos ignore its zeros, so the edit keeps its place and
// just rises to the top of the z-order. The same typing then gets through: what counts is which
// control lies on top, not that the two overlap.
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

// Both controls come before their buttons in the template and so lie above them. Button 3104, 130
// to 190 across and 12 to 26 down, sits inside the group box at 124 to 214 and 0 to 40; a plain
// control there would put it out of reach, as the list does with edit 3102.
TEST_F(HostSightTest, AGroupBoxAndALabelLetThePointerThroughAsOnWindows) {
  EXPECT_EQ(host.WhyUnreachable(Item(kInGroup)), "");
  EXPECT_EQ(host.WhyUnreachable(Item(kUnderLabel)), "");
  EXPECT_TRUE(host.Click(Item(kInGroup)));
  EXPECT_TRUE(host.Click(Item(kUnderLabel)));
  EXPECT_THAT(HeardSoFar(), ElementsAre("click 3104", "click 3106"));
}

TEST_F(HostSightTest, ARowAChoiceAKeyAndACommandAreRefusedAsAClickIs) {
  // The cases run in order on one host and do not undo their changes, so the order matters: a case
  // moved behind the one that disables the main window could be refused for that reason instead of
  // its own.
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
         // The window stays disabled for the next case, which changes nothing itself and relies on
         // it.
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
  // Five acts leave four entries: SightProc does not record an edit's change notifications, so the
  // typing shows in the field's text alone. The release carries the same client coordinates that
  // ClickAt was given.
  EXPECT_THAT(HeardSoFar(), ElementsAre("row click", "choice 3107", "click 2", "release at 200,6"));
  EXPECT_EQ(Text(Item(kName)), "New");
}

TEST_F(HostSightTest, ADraggedSliderReportsTheDragAsWindowsTrackbarDoes) {
  ASSERT_EQ(GestureLine(kSlider), "[3201] slider \"\" 0 of 0..50");
  EXPECT_TRUE(host.DragSlider(Gesture(kSlider), 30));
  // The thumb follows the mouse (TB_THUMBTRACK), then the release says where
  // it stopped (TB_THUMBPOSITION) and that the drag ended (TB_ENDTRACK).
  EXPECT_THAT(HeardSoFar(), ElementsAre("slider 5 30", "slider 4 30", "slider 8 0"));
  EXPECT_EQ(GestureLine(kSlider), "[3201] slider \"\" 30 of 0..50");
  EXPECT_TRUE(host.DragSlider(Gesture(kSlider), 0));
  host.RunUntilIdle();
  EXPECT_EQ(GestureLine(kSlider), "[3201] slider \"\" 0 of 0..50");
  // No mouse puts the thumb past the range's end.
  EXPECT_FALSE(host.DragSlider(Gesture(kSlider), 51));
  EXPECT_FALSE(host.DragSlider(Gesture(kSlider), -1));
  // Two drags of three messages each make six; the drags to 51 and -1 return false and add
  // nothing.
  EXPECT_EQ(HeardSoFar().size(), 6u);
  EXPECT_EQ(GestureLine(kSlider), "[3201] slider \"\" 0 of 0..50");
  // An upright slider is dragged down its channel and says so in WM_VSCROLL.
  EXPECT_TRUE(host.DragSlider(Gesture(kUpright), 45));
  // The three new entries follow the six from before, so a superset is asked for and not the exact
  // list.
  EXPECT_THAT(HeardSoFar(), ::testing::IsSupersetOf({"upright slider 5 45", "upright slider 4 45", "upright slider 8 0"}));
  EXPECT_EQ(GestureLine(kUpright), "[3207] slider \"\" 45 of 0..50");
}

// Which tab is current and which tabs show are separate matters: the arrows move the row but leave
// the selection, so Epsilon can be current and out of view at once. That is also why picking tab 4
// is heard as one change, however many arrow clicks it took.
TEST_F(HostSightTest, ATabOutOfViewIsScrolledToWithTheArrowsThenClicked) {
  ASSERT_THAT(GestureLine(kTabs), HasSubstr("scroll arrows"));
  ASSERT_THAT(GestureLine(kTabs), HasSubstr("| \"Alpha\" current\n"));
  ASSERT_THAT(GestureLine(kTabs), HasSubstr("| \"Epsilon\" out of view"));
  EXPECT_TRUE(host.PickTab(Gesture(kTabs), 4));
  EXPECT_THAT(HeardSoFar(), ElementsAre("tab 4"));
  EXPECT_THAT(GestureLine(kTabs), ::testing::EndsWith("| \"Epsilon\" current"));
  EXPECT_THAT(GestureLine(kTabs), HasSubstr("| \"Alpha\" out of view"));
  // The arrows scroll the row back without changing the tab; a click then
  // reaches the first tab where it shows.
  EXPECT_TRUE(host.Scroll(Gesture(kTabs), "left", 5));
  host.RunUntilIdle();
  EXPECT_THAT(GestureLine(kTabs), HasSubstr("| \"Alpha\"\n"));
  EXPECT_THAT(GestureLine(kTabs), HasSubstr("| \"Epsilon\" current out of view"));
  EXPECT_TRUE(host.PickTab(Gesture(kTabs), 0));
  // Indexes run from 0 to 4, so 5 is turned down with false and sends nothing, as the next check
  // shows.
  EXPECT_FALSE(host.PickTab(Gesture(kTabs), 5)) << "no such tab";
  EXPECT_THAT(HeardSoFar(), ElementsAre("tab 4", "tab 0"));
  EXPECT_FALSE(host.Scroll(Item(kList), "left")) << "a list without a horizontal bar";
}

TEST_F(HostSightTest, ATabAndASlidersThumbAreRefusedAsAClickIs) {
  const std::string slider = "cannot drag the thumb of control 3201 (msctls_trackbar32) of \"Gestures\": ";
  const std::string tabs = "cannot pick a tab of control 3202 (SysTabControl32) of \"Gestures\": ";
  const std::string boxCovers = "the message box \"Asking\" of its process covers its window";
  auto ask = [&] {
    host.Click(Gesture(kAsk));
    host.RunUntilIdle();
  };
  auto answer = [&] { host.AnswerMessageBox(IDOK); };
  // These helpers return a function to be run later. id is captured by value because the parameter
  // is gone by then; a reference to it would dangle.
  auto hide = [&](int id) { return [this, id] { ShowWindow(Gesture(id), SW_HIDE); }; };
  auto show = [&](int id) { return [this, id] { ShowWindow(Gesture(id), SW_SHOW); }; };
  auto disable = [&](int id) { return [this, id] { EnableWindow(Gesture(id), FALSE); }; };
  auto enable = [&](int id) { return [this, id] { EnableWindow(Gesture(id), TRUE); }; };
  auto none = [] {};
  // before puts the obstacle in place and after takes it away, so each case starts from controls
  // in their usual state. The covered controls need neither, since the template itself puts the
  // list over them.
  struct Case {
    const char* what;
    std::function<void()> before;
    std::function<void()> act;
    std::string message;
    std::function<void()> after;
  } cases[] = {
      {"a hidden slider", hide(kSlider), [&] { host.DragSlider(Gesture(kSlider), 20); }, slider + "it is hidden",
       show(kSlider)},
      {"a disabled slider", disable(kSlider), [&] { host.DragSlider(Gesture(kSlider), 20); },
       slider + "it is disabled", enable(kSlider)},
      {"a slider under a list", none, [&] { host.DragSlider(Gesture(kCoveredSlider), 20); },
       "cannot drag the thumb of control 3204 (msctls_trackbar32) of \"Gestures\": it lies under control 3203 "
       "(SysListView32) of \"Gestures\"",
       none},
      {"a slider under a message box", ask, [&] { host.DragSlider(Gesture(kSlider), 20); }, slider + boxCovers,
       answer},
      {"a hidden tab control", hide(kTabs), [&] { host.PickTab(Gesture(kTabs), 1); }, tabs + "it is hidden",
       show(kTabs)},
      {"a disabled tab control", disable(kTabs), [&] { host.PickTab(Gesture(kTabs), 1); }, tabs + "it is disabled",
       enable(kTabs)},
      {"a tab control under a list", none, [&] { host.PickTab(Gesture(kCoveredTabs), 1); },
       "cannot pick a tab of control 3205 (SysTabControl32) of \"Gestures\": it lies under control 3203 "
       "(SysListView32) of \"Gestures\"",
       none},
      {"a tab control under a message box", ask, [&] { host.PickTab(Gesture(kTabs), 1); }, tabs + boxCovers, answer},
      {"the arrows of a disabled tab control", disable(kTabs), [&] { host.Scroll(Gesture(kTabs), "right"); },
       "cannot scroll control 3202 (SysTabControl32) of \"Gestures\": it is disabled", enable(kTabs)},
  };
  for (const Case& c : cases) {
    c.before();
    EXPECT_EQ(Refusal(c.act), c.message) << c.what;
    c.after();
    // Lets the program return from MessageBoxA after an answer, so the box no longer covers the
    // window when the next case begins.
    host.RunUntilIdle();
  }
  EXPECT_THAT(HeardSoFar(), IsEmpty());
  EXPECT_EQ(GestureLine(kSlider), "[3201] slider \"\" 0 of 0..50");
  EXPECT_THAT(GestureLine(kTabs), HasSubstr("| \"Alpha\" current\n"));
  EXPECT_THAT(GestureLine(kTabs), HasSubstr("| \"Epsilon\" out of view"));
  // An answered box stays in the list with a null hwnd, and two of the cases open one each.
  EXPECT_TRUE(host.MessageBoxes().size() == 2 && !host.MessageBoxes()[1].hwnd) << "each box was answered";
}

// A CBS_DROPDOWN combo has an edit field of its own, and GetWindowTextA on the combo returns that
// field's text. TypeOver replaces "Old entry" as a whole, while Type adds at the end, so "New" and
// "er" give "Newer".
TEST_F(HostSightTest, TypingOverADropDownComboReplacesItsWholeField) {
  EXPECT_TRUE(host.TypeOver(Item(kEntry), "New"));
  host.RunUntilIdle();
  EXPECT_EQ(Text(Item(kEntry)), "New");
  // Typing on goes after what was typed; nothing typed over the field and
  // a Backspace clear it.
  EXPECT_TRUE(host.Type(Item(kEntry), "er"));
  host.RunUntilIdle();
  EXPECT_EQ(Text(Item(kEntry)), "Newer");
  // The backspace acts on the whole field, so it removes all of "Newer" and not just its last
  // letter.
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
  // The list itself stays enabled; the refusal names the window around it. A fresh stream takes
  // the message, so its whole text can be compared without that of the first script.
  EnableWindow(main, FALSE);
  std::ostringstream err2;
  std::istringstream row("row Sight 3101 Birch\n");
  EXPECT_EQ(kvtest::RunScript(host, row, out, err2), 1);
  EXPECT_EQ(err2.str(), "script line 1: cannot click a row of control 3101 (SysListView32) of \"Sight\": it sits "
                        "in the disabled window \"Sight\"\n");
  EXPECT_THAT(HeardSoFar(), IsEmpty());
}

}  // namespace
