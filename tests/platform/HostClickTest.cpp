// A test's click and typing reach only what a user could click or type
// into: a control they can see and use, in a window no modal dialog of its
// process covers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/Win32.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using kvtest::Refusal;

namespace {

// Drives small dialog programs through the simulated host and checks which clicks and keystrokes
// get through. The fixture registers and starts a program, whose dialog procedures record button
// clicks in g_clicks under g_mu. A test acts through the host, then calls Clicks(), which lets the
// program settle before copying that list. Refused acts are checked by the text Refusal returns,
// which is empty when the act went through, and by the click list, which must not hold their ids.
// The page handles are plain globals set by the program, so they can be read once SetUp has run it
// to idle.
constexpr int kGo = 3001, kHiddenButton = 3002, kOffButton = 3003, kName = 3004, kAsk = 3005, kOpenModal = 3006;
constexpr int kPageButton = 4001, kOtherButton = 5001, kModalName = 6001;

// Hidden lacks WS_VISIBLE and Off carries WS_DISABLED; the other four start usable. The 6 in kMain
// counts these rows, so a row added here needs that count raised too.
const DLGITEMTEMPLATEDATA kMainItems[] = {
    {kGo, "Button", "Go", WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 50, 14},
    {kHiddenButton, "Button", "Hidden", BS_PUSHBUTTON, 0, 52, 0, 50, 14},
    {kOffButton, "Button", "Off", WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, 0, 104, 0, 50, 14},
    {kName, "Edit", "", WS_VISIBLE | WS_BORDER, 0, 0, 16, 80, 12},
    {kAsk, "Button", "Ask", WS_VISIBLE | BS_PUSHBUTTON, 0, 82, 16, 50, 14},
    {kOpenModal, "Button", "Modal", WS_VISIBLE | BS_PUSHBUTTON, 0, 134, 16, 50, 14},
};
const DLGTEMPLATEDATA kMain = {WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 220, 130, "Reached",
                               "MS Shell Dlg", 8, kMainItems, 6};
const DLGITEMTEMPLATEDATA kPageItems[] = {
    {kPageButton, "Button", "On the page", WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 60, 14},
};
// Instantiated twice under the main window, so two pages hold a button with id 4001, and tests
// tell them apart by the pages' handles. The dialog has no title and its id is 0, hence "dialog 0"
// in the expected messages.
const DLGTEMPLATEDATA kPage = {WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 0, 40, 200, 20, "", "MS Shell Dlg", 8,
                               kPageItems, 1};
const DLGITEMTEMPLATEDATA kOtherItems[] = {
    {kOtherButton, "Button", "Elsewhere", WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 60, 14},
};
const DLGTEMPLATEDATA kOther = {WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 300, 0, 100, 40, "Other",
                                "MS Shell Dlg", 8, kOtherItems, 1};
const DLGITEMTEMPLATEDATA kModalItems[] = {
    {kModalName, "Edit", "", WS_VISIBLE | WS_BORDER, 0, 0, 0, 80, 12},
    {IDOK, "Button", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0, 16, 50, 14},
};
const DLGTEMPLATEDATA kModal = {WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 20, 20, 100, 40, "Modal",
                                "MS Shell Dlg", 8, kModalItems, 2};

// What the program heard: each button's click, and the modal dialog's text
// when it closed.
std::mutex g_mu;
std::vector<int> g_clicks;
std::string g_modalText;
HWND g_hiddenPage = nullptr;
HWND g_offPage = nullptr;

void Heard(int id) {
  std::lock_guard<std::mutex> lk(g_mu);
  g_clicks.push_back(id);
}

// Copies the edit's text out before EndDialog, since the control goes away with the dialog. OK is
// not passed to Heard, so closing this dialog adds nothing to g_clicks.
INT_PTR CALLBACK ModalProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    char text[64] = {};
    GetDlgItemTextA(h, kModalName, text, sizeof text);
    {
      std::lock_guard<std::mutex> lk(g_mu);
      g_modalText = text;
    }
    EndDialog(h, IDOK);
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

// Records the click before opening a box or dialog, because both calls block until they are
// answered and the id should be in the list while they are up. Heard has released g_mu by then, so
// a test can read g_clicks meanwhile. An edit's notifications carry a nonzero high word and are
// passed over.
INT_PTR CALLBACK HearingProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    Heard(LOWORD(wp));
    if (LOWORD(wp) == kAsk) MessageBoxA(h, "Sure?", "Asking", MB_OKCANCEL);
    if (LOWORD(wp) == kOpenModal) DialogBoxIndirectParamA(nullptr, &kModal, h, ModalProc, 0);
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

// The pages are created visible and then hidden or disabled as a whole, so the button on each
// stays visible and enabled in itself and just its page puts it out of reach. The loop ends when
// the main window is gone, or when GetMessageA returns 0 for WM_QUIT or -1 for an error.
int ReachedProgram(const std::string&) {
  InitCommonControls();
  HWND main = CreateDialogIndirectParamA(nullptr, &kMain, nullptr, HearingProc, 0);
  g_hiddenPage = CreateDialogIndirectParamA(nullptr, &kPage, main, HearingProc, 0);
  ShowWindow(g_hiddenPage, SW_HIDE);
  g_offPage = CreateDialogIndirectParamA(nullptr, &kPage, main, HearingProc, 0);
  EnableWindow(g_offPage, FALSE);
  CreateDialogIndirectParamA(nullptr, &kOther, nullptr, HearingProc, 0);
  MSG m;
  while (IsWindow(main) && GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}

// Another program, whose windows no dialog of the first covers.
int BystanderProgram(const std::string&) {
  InitCommonControls();
  HWND other = CreateDialogIndirectParamA(nullptr, &kOther, nullptr, HearingProc, 0);
  // Renamed because the template's title "Other" is also borne by a window of the first program,
  // and the test finds windows by title.
  SetWindowTextA(other, "Bystander");
  MSG m;
  while (IsWindow(other) && GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}

class HostClickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> lk(g_mu);
      g_clicks.clear();
      g_modalText.clear();
    }
    sim::RegisterProgram("Reached", ReachedProgram);
    host.Start("Reached");
    host.RunUntilIdle();
    main = host.FindWindow("Reached");
    other = host.FindWindow("Other");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(other, nullptr);
  }
  void TearDown() override {
    sim::UnregisterProgram("Reached");
    sim::UnregisterProgram("Bystander");
  }

  // Runs the host to idle before taking g_mu: with the lock already held, the program would be
  // stuck in Heard on a click still waiting in its queue. Returns a copy, so the caller compares
  // without the lock.
  std::vector<int> Clicks() {
    host.RunUntilIdle();
    std::lock_guard<std::mutex> lk(g_mu);
    return g_clicks;
  }
  // Reads at most 63 characters. It does not wait for typing still queued, so the tests call
  // Clicks() first.
  std::string EditText(HWND dialog, int id) {
    char text[64] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
  }

  kvtest::Host host;
  HWND main = nullptr;
  HWND other = nullptr;
};

TEST_F(HostClickTest, AUserClicksAndTypesIntoWhatTheyCanSeeAndUse) {
  EXPECT_TRUE(host.Click(main, kGo));
  EXPECT_TRUE(host.Click(other, kOtherButton));
  EXPECT_TRUE(host.Type(main, kName, "Kestrel"));
  EXPECT_THAT(Clicks(), ElementsAre(kGo, kOtherButton));
  EXPECT_EQ(EditText(main, kName), "Kestrel");
  EXPECT_EQ(host.WhyUnreachable(GetDlgItem(main, kGo)), "");
}

TEST_F(HostClickTest, RefusesWhatNoUserCanReachAndSaysWhy) {
  HWND hiddenPageButton = GetDlgItem(g_hiddenPage, kPageButton);
  HWND offPageButton = GetDlgItem(g_offPage, kPageButton);
  // Each act is stored as a function so that Refusal can run it in the loop below. The cases
  // differ in where the obstacle sits: on the control, on the page around it, or in a control or
  // window that does not exist.
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string message;
  } cases[] = {
      {"a hidden button", [&] { host.Click(main, kHiddenButton); },
       "cannot click control 3002 (Button \"Hidden\") of \"Reached\": it is hidden"},
      {"a disabled button", [&] { host.Click(main, kOffButton); },
       "cannot click control 3003 (Button \"Off\") of \"Reached\": it is disabled"},
      {"a button on a hidden page", [&] { host.Click(hiddenPageButton); },
       "cannot click control 4001 (Button \"On the page\") of \"Reached\": it sits in the hidden dialog 0"},
      {"a button on a disabled page", [&] { host.Click(offPageButton); },
       "cannot click control 4001 (Button \"On the page\") of \"Reached\": it sits in the disabled dialog 0"},
      {"no such control", [&] { host.Click(main, 3999); },
       "cannot click: window \"Reached\" has no control 3999"},
      {"no window at all", [&] { host.Click(nullptr, kGo); }, "cannot click: there is no such window"},
      {"typing into a hidden page", [&] { host.Type(hiddenPageButton, "x"); },
       "cannot type into control 4001 (Button \"On the page\") of \"Reached\": it sits in the hidden dialog 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.act), c.message) << c.what;

  // A hidden window hides all it holds; once disabled, the edit takes no typing.
  ShowWindow(other, SW_HIDE);
  EXPECT_EQ(Refusal([&] { host.Click(other, kOtherButton); }),
            "cannot click control 5001 (Button \"Elsewhere\") of \"Other\": it sits in the hidden window \"Other\"");
  EnableWindow(GetDlgItem(main, kName), FALSE);
  EXPECT_EQ(Refusal([&] { host.Type(main, kName, "x"); }),
            "cannot type into control 3004 (Edit) of \"Reached\": it is disabled");
  EXPECT_THAT(Clicks(), IsEmpty());
  EXPECT_EQ(EditText(main, kName), "");
}

// The click leaves the main window's procedure inside DialogBoxIndirectParamA, whose own loop
// keeps dispatching messages. That call disables the dialog's owner alone, so the enabled state of
// the other window gives no reason to refuse; the modal dialog itself must be the reason. The
// final list holds 3006 from the opening and 5001 from after the closing, with no trace of the
// clicks refused in between.
TEST_F(HostClickTest, AModalDialogCoversEveryOtherWindowOfItsProcessUntilItCloses) {
  host.Click(main, kOpenModal);
  host.RunUntilIdle();
  HWND modal = host.FindWindow("Modal");
  ASSERT_NE(modal, nullptr);
  const std::string covered = "the modal dialog \"Modal\" of its process covers its window";
  // Its owner, and a window it does not own (which stays enabled).
  EXPECT_THAT(Refusal([&] { host.Click(main, kGo); }), HasSubstr("of \"Reached\": " + covered));
  EXPECT_TRUE(IsWindowEnabled(other));
  EXPECT_EQ(Refusal([&] { host.Click(other, kOtherButton); }),
            "cannot click control 5001 (Button \"Elsewhere\") of \"Other\": " + covered);
  EXPECT_EQ(Refusal([&] { host.Type(main, kName, "x"); }),
            "cannot type into control 3004 (Edit) of \"Reached\": " + covered);

  // The dialog itself takes the user's typing and clicks.
  EXPECT_TRUE(host.Type(modal, kModalName, "Wren"));
  EXPECT_TRUE(host.Click(modal, IDOK));
  host.RunUntilIdle();
  ASSERT_EQ(host.FindWindow("Modal"), nullptr);
  {
    std::lock_guard<std::mutex> lk(g_mu);
    EXPECT_EQ(g_modalText, "Wren");
  }
  EXPECT_TRUE(host.Click(other, kOtherButton));
  EXPECT_THAT(Clicks(), ElementsAre(kOpenModal, kOtherButton));
}

// Both programs use HearingProc and so share g_clicks. In the expected 3005, 5001, 5001 the first
// 5001 is the bystander's button, clicked while the box was open, and the second is the first
// program's, clicked after the answer. The click refused before them added nothing.
TEST_F(HostClickTest, AMessageBoxCoversItsOwnProcessOnly) {
  sim::RegisterProgram("Bystander", BystanderProgram);
  host.Start("Bystander");
  host.RunUntilIdle();
  HWND bystander = host.FindWindow("Bystander");
  ASSERT_NE(bystander, nullptr);
  host.Click(main, kAsk);
  host.RunUntilIdle();
  ASSERT_EQ(host.MessageBoxes().size(), 1u);

  EXPECT_THAT(Refusal([&] { host.Click(other, kOtherButton); }), HasSubstr("of \"Other\": the message box \"Asking\" of its process covers its window"));
  EXPECT_EQ(Refusal([&] { host.Click(bystander, kOtherButton); }), "");
  ASSERT_TRUE(host.AnswerMessageBox(IDOK));
  host.RunUntilIdle();
  EXPECT_TRUE(host.Click(other, kOtherButton));
  EXPECT_THAT(Clicks(), ElementsAre(kAsk, kOtherButton, kOtherButton));
}

// The posting calls skip the check for reach that Click and Type make, but still need a control to
// exist: 3999 gives false.
TEST_F(HostClickTest, ThePostingCallsSendWhatNoUserCould) {
  // As another program's message would: the hidden button hears it.
  EXPECT_TRUE(host.PostClickMessage(main, kHiddenButton));
  EXPECT_TRUE(host.PostCharMessages(main, kName, "ok"));
  EXPECT_FALSE(host.PostClickMessage(main, 3999));
  EXPECT_THAT(Clicks(), ElementsAre(kHiddenButton));
  EXPECT_EQ(EditText(main, kName), "ok");
}

TEST_F(HostClickTest, AScriptIsRefusedTheSameWay) {
  std::ostringstream out, err;
  std::istringstream script("click Reached 3001\nclick Reached 3003\n");
  EXPECT_EQ(kvtest::RunScript(host, script, out, err), 1);
  EXPECT_EQ(err.str(), "script line 2: cannot click control 3003 (Button \"Off\") of \"Reached\": it is disabled\n");
  // Both pages have id 0; the expected refusal shows that 0#1 picks the hidden one, which was
  // created first. err still holds the first script's message, so the new one is looked for as a
  // part of the text, and its line count starts again at 1.
  std::istringstream typing("type Reached 0#1/4001 abc\n");
  EXPECT_EQ(kvtest::RunScript(host, typing, out, err), 1);
  EXPECT_THAT(err.str(), HasSubstr("script line 1: cannot type into control 4001 (Button \"On the page\") of "
                                   "\"Reached\": it sits in the hidden dialog 0\n"));
  EXPECT_THAT(Clicks(), ElementsAre(kGo));
}

}  // namespace
