// What a user sees of a window as text, reaching controls inside child
// dialogs, and the script lines built on both.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Win32.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A window with a strip of buttons in an untitled child dialog (as the
// station's main window has), a settings page with one hidden and one
// disabled control, and a second page that is hidden.
const DLGITEMTEMPLATEDATA kStripItems[] = {
    {1124, "Button", "Profile", WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 50, 14},
    {1125, "Button", "Survey", WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, 0, 52, 0, 50, 14},
    {1, "Button", "Twin", WS_VISIBLE | BS_PUSHBUTTON, 0, 104, 0, 50, 14},
};
const DLGTEMPLATEDATA kStrip = {WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 0, 0, 200, 16, "", "MS Shell Dlg", 8,
                                kStripItems, 3};
const DLGITEMTEMPLATEDATA kPageItems[] = {
    {static_cast<WORD>(-1), "Static", "Name :", WS_VISIBLE | SS_LEFT, 0, 0, 0, 40, 10},
    {2001, "Edit", "Kestrel", WS_VISIBLE | WS_BORDER | ES_READONLY, 0, 42, 0, 80, 12},
    {2002, "Edit", "secret", WS_VISIBLE | WS_BORDER | ES_PASSWORD, 0, 42, 14, 80, 12},
    {2003, "Button", "Roam", WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, 28, 60, 10},
    {2004, "Button", "Hidden one", BS_PUSHBUTTON, 0, 0, 40, 60, 14},
    {2005, "ComboBox", "", WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 56, 80, 60},
    {2006, "Static", "Off the page", WS_VISIBLE | SS_LEFT, 0, 500, 0, 40, 10},
    {1124, "Button", "Same id, hidden page", WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 70, 60, 14},
};
const DLGTEMPLATEDATA kPage = {WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 0, 20, 200, 90, "", "MS Shell Dlg", 8,
                               kPageItems, 8};
const DLGTEMPLATEDATA kMain = {WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 220, 130, "Viewed",
                               "MS Shell Dlg", 8, nullptr, 0};

HWND g_strip = nullptr;
HWND g_page = nullptr;
HWND g_hiddenPage = nullptr;

INT_PTR CALLBACK StripProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
  // The strip hands its buttons' clicks to the main window, which shows
  // which one came.
  if (msg == WM_COMMAND) {
    SetWindowTextA(GetParent(h), ("Viewed " + std::to_string(LOWORD(wp))).c_str());
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}
INT_PTR CALLBACK PageProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }
INT_PTR CALLBACK MainProc(HWND h, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    g_strip = CreateDialogIndirectParamA(nullptr, &kStrip, h, StripProc, 0);
    g_page = CreateDialogIndirectParamA(nullptr, &kPage, h, PageProc, 0);
    g_hiddenPage = CreateDialogIndirectParamA(nullptr, &kPage, h, PageProc, 0);
    ShowWindow(g_hiddenPage, SW_HIDE);
    HWND combo = GetDlgItem(g_page, 2005);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Channel 1"));
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Channel 6"));
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    CheckDlgButton(g_page, 2003, BST_CHECKED);
    return TRUE;
  }
  return FALSE;
}

int ViewedProgram(const std::string&) {
  InitCommonControls();
  HWND main = CreateDialogIndirectParamA(nullptr, &kMain, nullptr, MainProc, 0);
  MSG m;
  while (IsWindow(main) && GetMessageA(&m, nullptr, 0, 0) > 0)
    if (!IsDialogMessageA(main, &m)) DispatchMessageA(&m);
  return 0;
}

class TextViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::RegisterProgram("Viewed", ViewedProgram);
    process = host.Start("Viewed");
    host.RunUntilIdle();
    main = host.FindWindow("Viewed");
    ASSERT_NE(main, nullptr);
  }
  int Run(const std::string& script) {
    std::istringstream in(script);
    out.str("");
    err.str("");
    return kvtest::RunScript(host, in, out, err);
  }
  kvtest::Host host;
  kvtest::ProcessRef process;
  HWND main = nullptr;
  std::ostringstream out, err;
};

TEST_F(TextViewTest, ShowsOnlyWhatAUserSeesWithTextsAndStates) {
  const std::string view = host.TextView(main);
  EXPECT_EQ(view.substr(0, view.find('\n')), "\"Viewed\"");
  EXPECT_THAT(view, HasSubstr("\n  dialog\n    [1124] button \"Profile\"\n"
                              "    [1125] button \"Survey\" disabled\n"));
  EXPECT_THAT(view, HasSubstr("    static \"Name :\"\n"
                              "    [2001] edit \"Kestrel\" read-only\n"
                              "    [2002] edit \"******\"\n"
                              "    [2003] checkbox \"Roam\" checked\n"
                              "    [2005] combo \"Channel 6\" (2 items)\n"));
  // Hidden controls, hidden pages and controls outside their parent's
  // client area are not seen.
  EXPECT_THAT(view, Not(HasSubstr("Hidden one")));
  EXPECT_THAT(view, Not(HasSubstr("Off the page")));
  EXPECT_EQ(std::count(view.begin(), view.end(), '\n'), 12) << view;
  // The kernel's full tree still has them.
  EXPECT_THAT(host.DescribeWindows(), HasSubstr("Hidden one"));
}

TEST_F(TextViewTest, APasswordEditShowsWhatItPaints) {
  // Mended: the view wrote stars whatever character the edit painted, by a
  // rule of its own beside the edit's.
  HWND edit = GetDlgItem(g_page, 2002);
  const struct {
    char passwordChar;
    const char* shown;
  } cases[] = {{'#', "######"}, {'*', "******"}, {0, "secret"}};
  for (const auto& c : cases) {
    host.RunOn(process, [&] { SendMessageA(edit, EM_SETPASSWORDCHAR, static_cast<WPARAM>(c.passwordChar), 0); });
    EXPECT_THAT(host.TextView(g_page), HasSubstr(std::string("  [2002] edit \"") + c.shown + "\"\n")) << c.shown;
  }
}

TEST_F(TextViewTest, AParentsDisabledStateReachesItsControls) {
  HWND page = g_page;
  host.RunOn(process, [page] { EnableWindow(page, FALSE); });
  const std::string view = host.TextView(page);
  EXPECT_THAT(view, HasSubstr("dialog disabled\n"));
  EXPECT_THAT(view, HasSubstr("  [2001] edit \"Kestrel\" disabled read-only\n"));
}

TEST_F(TextViewTest, AClosedDropDownComboIsOneLineHighAndListsItsItemsOnlyWhenOpen) {
  HWND combo = GetDlgItem(g_page, 2005);
  RECT r{};
  GetWindowRect(combo, &r);
  EXPECT_LT(r.bottom - r.top, 30);  // the template asks 60 units for the list
  RECT dropped{};
  SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_GT(dropped.bottom - dropped.top, r.bottom - r.top);
  host.RunOn(process, [combo] { SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0); });
  EXPECT_THAT(host.TextView(combo), HasSubstr("[2005] combo \"Channel 6\" (2 items) open\n"
                                              "  | \"Channel 1\"\n  | \"Channel 6\" selected\n"));
}

TEST_F(TextViewTest, FindControlSearchesTheTreeAndNamesAmbiguity) {
  std::string error;
  EXPECT_EQ(host.FindControl(main, "1125", &error), GetDlgItem(g_strip, 1125));
  // 1124 sits on the strip and on both pages; the hidden page does not
  // count, the visible page and the strip still collide.
  EXPECT_EQ(host.FindControl(main, "1124", &error), nullptr);
  EXPECT_THAT(error, HasSubstr("ambiguous"));
  // A path through the untitled child dialogs names one.
  EXPECT_EQ(host.FindControl(main, "0#2/1124", &error), GetDlgItem(g_page, 1124));
  EXPECT_EQ(host.FindControl(main, "0/1125", &error), GetDlgItem(g_strip, 1125));  // only the strip has it
  EXPECT_EQ(host.FindControl(main, "2005", &error), GetDlgItem(g_page, 2005));
  EXPECT_EQ(host.FindControl(main, "0/4242", &error), nullptr);
  EXPECT_EQ(error, "no control 0/4242");
  EXPECT_EQ(host.FindControl(main, "4242", &error), nullptr);
  EXPECT_EQ(error, "no control 4242");
  EXPECT_EQ(host.FindControl(main, "12x", &error), nullptr);
  EXPECT_THAT(error, HasSubstr("is no control id"));
}

TEST_F(TextViewTest, AScriptClicksAButtonInsideAChildDialogAndReadsTheView) {
  ASSERT_EQ(Run("click Viewed 1\n"), 0) << err.str();
  ASSERT_NE(host.FindWindow("Viewed 1"), nullptr) << host.DescribeWindows();
  ASSERT_EQ(Run("click \"Viewed 1\" 0#1/1124\n"), 0) << err.str();  // by path: the strip is the first 0
  ASSERT_NE(host.FindWindow("Viewed 1124"), nullptr) << host.DescribeWindows();
  ASSERT_EQ(Run("view active\nexpect view active checked\n"), 0) << err.str();
  EXPECT_THAT(out.str(), HasSubstr("--- view \"active\" at 0 ms\n\"Viewed"));
  EXPECT_EQ(Run("click active 0#2/2004\n"), 1);  // the page's hidden button
  EXPECT_THAT(err.str(), HasSubstr("cannot click control 2004 (Button \"Hidden one\") of \"Viewed 1124\": it is hidden"));
  EXPECT_EQ(Run("click active 1124\n"), 1);
  EXPECT_THAT(err.str(), HasSubstr("script line 1: window \"active\": control 1124 is ambiguous; name it by its path: 0#1/1124 0#2/1124"));
  EXPECT_EQ(out.str(), "");  // failures go to the error stream
}

TEST_F(TextViewTest, CommandWithAControlsIdGoesToTheDialogHoldingIt) {
  // The strip's Survey button is disabled: no user can give its command.
  EXPECT_EQ(Run("command Viewed 1125\n"), 1);
  EXPECT_THAT(err.str(), HasSubstr("cannot give the command of control 1125 (Button \"Survey\") of \"Viewed\": it is "
                                   "disabled"));
  EXPECT_EQ(host.FindWindow("Viewed 1125"), nullptr);
  // Once its program enables it, the command goes to the strip that holds it.
  EnableWindow(GetDlgItem(g_strip, 1125), TRUE);
  ASSERT_EQ(Run("command Viewed 1125\n"), 0) << err.str();
  EXPECT_NE(host.FindWindow("Viewed 1125"), nullptr) << host.DescribeWindows();
}

// The script's own rules: limits, folders, byte-order marks, topics and
// programs started twice.
int Lingering(const std::string& args) {
  HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WaitForSingleObject(stop, args == "short" ? 100 : INFINITE);
  return 0;
}

class ScriptRulesTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::RegisterProgram("Lingering", Lingering); }
  int Run(const std::string& script) {
    std::istringstream in(script);
    out.str("");
    err.str("");
    return kvtest::RunScript(host, in, out, err);
  }
  kvtest::Host host;
  std::ostringstream out, err;
};

TEST_F(ScriptRulesTest, RefusesWhatCannotBeMeant) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"wait 40000000000\n", "script line 1: wait 40000000000 is longer than a year of machine time"},
      {"show nothing\n", "no topic \"nothing\"; the topics are: windows, tray, boxes, launches"},
      {"expect nothing \"x\"\n", "no topic \"nothing\"; the topics are:"},
      {"view Nowhere\n", "script line 1: no window \"Nowhere\""},
      {"start Lingering\nwaitexit Lingering 99999999999999\n", "up to a year"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.script), 1) << c.script;
    EXPECT_THAT(err.str(), HasSubstr(c.message)) << c.script;
  }
  EXPECT_EQ(host.Now(), 0u);
}

TEST_F(ScriptRulesTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  EXPECT_EQ(Run("\xEF\xBB\xBFwait 10\n"), 0) << err.str();
  EXPECT_EQ(host.Now(), 10u);
}

TEST_F(ScriptRulesTest, AFolderIsNoScript) {
  EXPECT_EQ(kvtest::RunScriptFile(host, host.folder(), out, err), 1);
  EXPECT_THAT(err.str(), HasSubstr("is a folder, not a file"));
}

TEST_F(ScriptRulesTest, StopAndWaitexitActOnTheCopyStillRunningAndNameIt) {
  ASSERT_EQ(Run("start Lingering short\nwait 200\nstart Lingering\nstop Lingering\n"), 0) << err.str();
  EXPECT_THAT(out.str(), HasSubstr("--- stop Lingering (process "));
  ASSERT_EQ(Run("waitexit Lingering 10\n"), 1);  // Run starts a fresh script: nothing started here
  ASSERT_EQ(Run("start Lingering\nstart Lingering\nstop Lingering\n"), 1);
  EXPECT_THAT(err.str(), HasSubstr("2 copies of Lingering run (processes"));
  ASSERT_EQ(Run("start Lingering short\nwaitexit Lingering 1000\nwaitexit Lingering 10\n"), 0) << err.str();
  EXPECT_THAT(out.str(), HasSubstr("--- waitexit Lingering: every copy has ended\n"));
}

}  // namespace
