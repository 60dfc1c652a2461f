// The dialog manager, modal loops and message boxes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "platform/Win32.h"
#include "platform/testing/Host.h"

using ::testing::HasSubstr;

namespace {

// A minimal push button / check box, so these tests need no control library.
LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // SendMessageA returns after the parent has handled WM_COMMAND, so the command has taken
    // effect by the time BM_CLICK returns. The control's id travels in the low word, where
    // RecordingDlgProc reads it.
    case BM_CLICK:
      SendMessageA(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED), reinterpret_cast<LPARAM>(h));
      return 0;
    // The check state is kept in the window's own user data, so each button has its own and
    // BM_GETCHECK hands back what was stored. A button that was not set yet reads 0, which is
    // BST_UNCHECKED.
    case BM_SETCHECK:
      SetWindowLongPtrA(h, GWLP_USERDATA, static_cast<LONG_PTR>(wp));
      return 0;
    case BM_GETCHECK:
      return GetWindowLongPtrA(h, GWLP_USERDATA);
    // The dialog manager asks this to tell push buttons from other controls. KtStatic uses
    // DefWindowProcA and does not claim to be a button, so Enter there falls back to the dialog's
    // default id.
    case WM_GETDLGCODE:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// CS_GLOBALCLASS lets dialogs of other modules use the two classes, as the template test with its
// own module value needs. Results are not looked at here; a class that is absent shows up later as
// a dialog that cannot be made.
void RegisterControls() {
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = ButtonProc;
  wc.lpszClassName = "KtButton";
  RegisterClassA(&wc);
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "KtStatic";
  RegisterClassA(&wc);
}

// Positions and sizes are in dialog units, and the pixel values expected below are worked out from
// them. The order of the rows is also the Tab order: IDOK, IDCANCEL, 1002. Row 1001 has no
// WS_TABSTOP and is passed over.
const DLGITEMTEMPLATEDATA kItems[] = {
    {IDOK, "KtButton", "OK", WS_VISIBLE | WS_TABSTOP, 0, 7, 7, 50, 14},
    {IDCANCEL, "KtButton", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 60, 7, 50, 14},
    {1001, "KtStatic", "12", WS_VISIBLE, 0, 7, 30, 50, 8},
    {1002, "KtButton", "Check", WS_VISIBLE | WS_TABSTOP, 0, 7, 40, 50, 10},
};

// Without WS_VISIBLE in extraStyle the dialog is created hidden. The returned value points at
// kItems, which lives as long as the program, so a test may change its own copy freely; one that
// swaps the items must set itemCount to match.
DLGTEMPLATEDATA Template(DWORD extraStyle = 0) {
  DLGTEMPLATEDATA t;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT | extraStyle;
  t.cx = 120;
  t.cy = 60;
  t.caption = "Test Dialog";
  t.faceName = "MS Shell Dlg";
  t.pointSize = 8;
  t.items = kItems;
  t.itemCount = 4;
  return t;
}

// Records commands; ends on IDOK / IDCANCEL with the id.
std::vector<int> g_commands;
// TRUE for WM_INITDIALOG lets the dialog manager choose the first focus. WM_CLOSE gets FALSE and
// so reaches the default handling, which sends IDCANCEL back here. Ids other than IDOK and
// IDCANCEL are recorded and leave the dialog open.
INT_PTR CALLBACK RecordingDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND) {
    g_commands.push_back(LOWORD(wp));
    if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(h, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

class DialogTest : public ::testing::Test {
 protected:
  // The command list is global, so it is emptied here; otherwise ElementsAre would also see the
  // commands of an earlier test. The host is attached before RegisterControls makes the first
  // Win32 calls.
  void SetUp() override {
    g_commands.clear();
    host.AttachAs("DialogTest");
    RegisterControls();
  }
  kvtest::Host host;
};

// One font with the base units expected for it, in pixels. A dialog unit is a quarter of x across
// and an eighth of y down.
struct FontCase {
  const char* face;
  WORD points;
  int x, y;
};

// The units follow from face and size alone, so these cases need neither a dialog nor a Host.
class BaseUnitsTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(BaseUnitsTest, FollowTheTemplateFont) {
  int x = 0, y = 0;
  GetDialogBaseUnitsForFont(GetParam().face, GetParam().points, &x, &y);
  EXPECT_EQ(x, GetParam().x);
  EXPECT_EQ(y, GetParam().y);
}

// One face at 7, 8 and 9 points gives 5x12, 6x13 and 6x14: width and height do not grow in step,
// so neither can be derived from the other.
INSTANTIATE_TEST_SUITE_P(Fonts, BaseUnitsTest,
                         ::testing::Values(FontCase{"MS Shell Dlg", 8, 6, 13}, FontCase{"Trebuchet MS", 8, 6, 13},
                                           FontCase{"Trebuchet MS", 7, 5, 12}, FontCase{"Trebuchet MS", 9, 6, 14},
                                           FontCase{"Tahoma", 8, 6, 13}, FontCase{"", 0, 8, 16}));

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheTemplateFont) {
  DLGTEMPLATEDATA t = Template();
  HWND h = CreateDialogIndirectParamA(nullptr, &t, nullptr, RecordingDlgProc, 0);
  ASSERT_NE(h, nullptr);
  RECT client;
  GetClientRect(h, &client);
  EXPECT_EQ(client.right, 180);  // 120 * 6 / 4
  EXPECT_EQ(client.bottom, 98);  // 60 * 13 / 8 = 97.5, rounded
  HWND ok = GetDlgItem(h, IDOK);
  RECT r;
  GetWindowRect(ok, &r);
  // GetWindowRect answers in screen coordinates, so the corner is converted to the dialog's client
  // area before it is compared with the template. Width and height are differences and need no
  // conversion.
  POINT tl{r.left, r.top};
  ScreenToClient(h, &tl);
  EXPECT_EQ(tl.x, 11);                   // 7 * 6 / 4 = 10.5
  EXPECT_EQ(tl.y, 11);                   // 7 * 13 / 8 = 11.4
  EXPECT_EQ(r.right - r.left, 75);       // 50 * 6 / 4
  EXPECT_EQ(r.bottom - r.top, 23);       // 14 * 13 / 8 = 22.75
  // A box of 4 by 8 units maps to exactly one pair of base units, so the result shows 6 and 13
  // with no rounding in between.
  RECT units{0, 0, 4, 8};
  MapDialogRect(h, &units);
  EXPECT_EQ(units.right, 6);
  EXPECT_EQ(units.bottom, 13);
  EXPECT_FALSE(IsWindowVisible(h));  // no WS_VISIBLE in the template
  EXPECT_EQ(GetFocus(), ok);         // WM_INITDIALOG returned TRUE
  DestroyWindow(h);
}

TEST_F(DialogTest, SmallerFontShrinksTheWholeDialog) {
  DLGTEMPLATEDATA t = Template();
  // Only the font differs from the test above. The same 120 by 60 units now scale by 5 and 12
  // instead of 6 and 13.
  t.faceName = "Trebuchet MS";
  t.pointSize = 7;
  HWND h = CreateDialogIndirectParamA(nullptr, &t, nullptr, RecordingDlgProc, 0);
  RECT client;
  GetClientRect(h, &client);
  EXPECT_EQ(client.right, 150);  // 120 * 5 / 4
  EXPECT_EQ(client.bottom, 90);  // 60 * 12 / 8
  DestroyWindow(h);
}

TEST_F(DialogTest, ModalDialogEndsFromATimerAtExactlyItsTime) {
  DLGTEMPLATEDATA t = Template();
  // The call returns once EndDialog has been called, with the value given there. Until then its
  // own loop delivers the timer message, and the simulated clock stands at exactly 2000
  // afterwards, with no extra time spent in the loop.
  INT_PTR r = DialogBoxIndirectParamA(
      nullptr, &t, nullptr,
      [](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) SetTimer(h, 5, 2000, nullptr);
        if (msg == WM_TIMER) EndDialog(h, 77);
        return FALSE;
      },
      0);
  EXPECT_EQ(r, 77);
  EXPECT_EQ(host.Now(), 2000u);
  EXPECT_EQ(FindWindowA(nullptr, "Test Dialog"), nullptr);  // destroyed
}

TEST_F(DialogTest, EnterAndEscapeBecomeCommandsAndTabMovesFocus) {
  DLGTEMPLATEDATA t = Template(WS_VISIBLE);
  HWND h = CreateDialogIndirectParamA(nullptr, &t, nullptr, RecordingDlgProc, 0);
  HWND ok = GetDlgItem(h, IDOK);
  HWND check = GetDlgItem(h, 1002);
  // The key messages are built by hand and given straight to the dialog manager, with no queue
  // involved. Escape makes RecordingDlgProc end the dialog, but a modeless dialog still exists
  // after that, so the test can go on using h.
  MSG key{check, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageA(h, &key));
  SendMessageA(h, DM_SETDEFID, 1002, 0);
  SetFocus(GetDlgItem(h, 1001));  // not a push button: the default id applies
  key = MSG{GetDlgItem(h, 1001), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageA(h, &key));
  EXPECT_THAT(g_commands, ::testing::ElementsAre(IDCANCEL, 1002));
  SetFocus(ok);
  // The same message, still naming the OK button, is used for three Tabs. The moves therefore
  // follow the current focus and not the window in the message: IDOK to IDCANCEL, then 1002, then
  // round to IDOK.
  key = MSG{ok, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  IsDialogMessageA(h, &key);
  EXPECT_EQ(GetFocus(), GetDlgItem(h, IDCANCEL));
  IsDialogMessageA(h, &key);
  IsDialogMessageA(h, &key);
  EXPECT_EQ(GetFocus(), ok);  // 1002 then around to the first
  // A message that belongs to no window of the dialog is left unhandled, which tells the caller's
  // loop to dispatch it itself.
  MSG other{nullptr, WM_USER, 0, 0, 0, {}};
  EXPECT_FALSE(IsDialogMessageA(h, &other));
  DestroyWindow(h);
}

TEST_F(DialogTest, UnhandledCloseBecomesCancel) {
  DLGTEMPLATEDATA t = Template();
  HWND h = CreateDialogIndirectParamA(nullptr, &t, nullptr, RecordingDlgProc, 0);
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_THAT(g_commands, ::testing::ElementsAre(IDCANCEL));
  INT_PTR result = 0;
  // No modal call is there to return the result of a modeless dialog, so its end and its result
  // are asked for separately.
  EXPECT_TRUE(IsDialogEnded(h, &result));
  EXPECT_EQ(result, IDCANCEL);
  DestroyWindow(h);
}

// A modeless dialog the user ends (close box, Escape) is hidden, not
// destroyed: it keeps its controls and shows again as it was.
TEST_F(DialogTest, EndedModelessDialogIsHiddenUntilShownAgain) {
  // One way for the user to end the dialog. The name is printed on failure, and the function tells
  // whether the host could carry out the action.
  struct Case {
    const char* how;
    std::function<bool(kvtest::Host&, HWND)> close;
  };
  const Case cases[] = {
      {"close box", [](kvtest::Host& h, HWND d) { return h.CloseBox(d); }},
      {"Escape", [](kvtest::Host& h, HWND d) { return h.Key(GetDlgItem(d, 1002), VK_ESCAPE); }},
  };
  for (const Case& c : cases) {
    // SetUp runs once for the whole test, so the second round has to drop the IDCANCEL of the
    // first itself.
    g_commands.clear();
    DLGTEMPLATEDATA t = Template(WS_VISIBLE | WS_SYSMENU);
    HWND h = CreateDialogIndirectParamA(nullptr, &t, nullptr, RecordingDlgProc, 0);
    ASSERT_TRUE(IsWindowVisible(h)) << c.how;
    ASSERT_TRUE(c.close(host, h)) << c.how;
    // The test's thread is the dialog's: its loop hands keys to the dialog
    // manager as a modeless dialog's owner loop does.
    MSG m;
    // The commands are checked after this loop because the dialog's messages are handled on this
    // thread. PeekMessageA ends the loop when the queue is empty, where GetMessageA would wait.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageA(h, &m)) DispatchMessageA(&m);
    EXPECT_THAT(g_commands, ::testing::ElementsAre(IDCANCEL)) << c.how;
    EXPECT_TRUE(IsWindow(h)) << c.how;
    EXPECT_FALSE(IsWindowVisible(h)) << c.how;
    EXPECT_EQ(host.TextView(h), "\"Test Dialog\" hidden\n") << c.how;
    // Nothing is created again here: the Check button reappears because the controls outlived the
    // hiding.
    ShowWindow(h, SW_SHOW);
    EXPECT_THAT(host.TextView(h), HasSubstr("Check")) << c.how;
    DestroyWindow(h);
  }
}

TEST_F(DialogTest, CloseBoxNeedsACaptionWithASystemMenu) {
  DLGTEMPLATEDATA t = Template(WS_VISIBLE);  // caption, no system menu
  HWND h = CreateDialogIndirectParamA(nullptr, &t, nullptr, RecordingDlgProc, 0);
  EXPECT_FALSE(host.CloseBox(h));
  DestroyWindow(h);
}

TEST_F(DialogTest, TemplatesAreFoundByModuleAndIdAndAMissingOneFails) {
  // Static, because the registry hands back the very addresses it was given: the templates have to
  // outlive this test's stack frame.
  static DLGTEMPLATEDATA shared = Template();
  static DLGTEMPLATEDATA own = Template();
  own.caption = "Own";
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x400000);
  RegisterDialogTemplate(nullptr, 130, &shared);
  RegisterDialogTemplate(module, 130, &own);
  EXPECT_EQ(FindDialogTemplate(module, MAKEINTRESOURCEA(130)), &own);
  // A module without a template 130 of its own gets the one registered under the null module; a
  // module's own template goes first.
  EXPECT_EQ(FindDialogTemplate(reinterpret_cast<HINSTANCE>(0x500000), MAKEINTRESOURCEA(130)), &shared);
  // The modal call reports a missing template as -1 and the modeless one as a null window. The
  // error is read at once, before another call can replace it.
  EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(4321), nullptr, RecordingDlgProc, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(CreateDialogParamA(module, MAKEINTRESOURCEA(4321), nullptr, RecordingDlgProc, 0), nullptr);
  HWND h = CreateDialogParamA(module, MAKEINTRESOURCEA(130), nullptr, RecordingDlgProc, 0);
  ASSERT_NE(h, nullptr);
  char title[16];
  GetWindowTextA(h, title, sizeof title);
  EXPECT_STREQ(title, "Own");
  DestroyWindow(h);
}

TEST_F(DialogTest, AControlOfAnUnknownClassFailsTheDialogAndLeavesNoWindow) {
  static const DLGITEMTEMPLATEDATA bad[] = {{5, "NoSuchControl", "", WS_VISIBLE, 0, 0, 0, 10, 10}};
  DLGTEMPLATEDATA t = Template();
  t.items = bad;
  t.itemCount = 1;
  EXPECT_EQ(CreateDialogIndirectParamA(nullptr, &t, nullptr, RecordingDlgProc, 0), nullptr);
  // The failure comes from a control inside the dialog, so this look-up by caption shows that no
  // dialog frame is left behind either.
  EXPECT_EQ(FindWindowA(nullptr, "Test Dialog"), nullptr);
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &t, nullptr, RecordingDlgProc, 0), -1);
}

TEST_F(DialogTest, DialogItemHelpers) {
  DLGTEMPLATEDATA t = Template();
  HWND h = CreateDialogIndirectParamA(nullptr, &t, nullptr, RecordingDlgProc, 0);
  struct Case {
    const char* text;
    BOOL isSigned;
    bool ok;
    UINT value;
  } cases[] = {{"12", FALSE, true, 12},          {" 42 ", FALSE, true, 42},          {"-5", TRUE, true, static_cast<UINT>(-5)},
               {"-5", FALSE, false, 0},          {"4294967295", FALSE, true, 4294967295u},
               {"4294967296", FALSE, false, 0},  {"2147483648", TRUE, false, 0},   {"abc", FALSE, false, 0},
               {"", FALSE, false, 0},            {"12x", FALSE, false, 0}};
  // The range follows isSigned: 4294967295 is the largest unsigned value and passes, while
  // 4294967296, or 2147483648 when signed, is one too many and gives 0. Blanks around the digits
  // are accepted, letters after them are not.
  for (const auto& c : cases) {
    SetDlgItemTextA(h, 1001, c.text);
    // The odd start value shows whether the flag is written: left at 7 it would count as success
    // and break the rows that expect a failure.
    BOOL ok = 7;
    UINT v = GetDlgItemInt(h, 1001, &ok, c.isSigned);
    EXPECT_EQ(ok != FALSE, c.ok) << "\"" << c.text << "\"";
    EXPECT_EQ(v, c.value) << "\"" << c.text << "\"";
  }
  // As a UINT, -3 is 4294967293; the TRUE makes it be written as a signed number.
  SetDlgItemInt(h, 1001, static_cast<UINT>(-3), TRUE);
  char text[8];
  GetDlgItemTextA(h, 1001, text, sizeof text);
  EXPECT_STREQ(text, "-3");
  CheckDlgButton(h, 1002, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(h, 1002), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(GetDlgItem(h, 9999), nullptr);
  // The buffer still holds -3 from above, so the empty text below shows that a missing control
  // clears it.
  EXPECT_EQ(GetDlgItemTextA(h, 9999, text, sizeof text), 0u);
  EXPECT_STREQ(text, "");
  DestroyWindow(h);
}

TEST_F(DialogTest, MessageBoxAnsweredInAdvanceIsRecordedWithoutAWindow) {
  // The answer has to be there before the call: without it MessageBoxA would wait on this very
  // thread, which could then no longer give one.
  host.AnswerNextMessageBoxes({IDNO});
  EXPECT_EQ(MessageBoxA(nullptr, "Remove the profile?", "Corvina", MB_YESNO | MB_ICONQUESTION), IDNO);
  auto boxes = host.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Remove the profile?");
  EXPECT_EQ(boxes[0].caption, "Corvina");
  EXPECT_EQ(boxes[0].answer, IDNO);
}

// A program whose modal dialog opens a message box from a timer handler:
// the box's own loop must keep the dialog's timer firing.
std::atomic<int> g_ticks;
// Written by the program and read by the test, hence atomic.
std::atomic<int> g_boxAnswer;

// Runs as a program of its own without the fixture, so it registers the control classes itself.
// The value given to EndDialog becomes the program's exit code.
int ModalProgram(const std::string&) {
  RegisterControls();
  DLGTEMPLATEDATA t = Template();
  return static_cast<int>(DialogBoxIndirectParamA(
      nullptr, &t, nullptr,
      [](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) SetTimer(h, 1, 500, nullptr);
        // Each tick is counted, but just the first opens the box. The timer keeps running, so
        // later ticks enter this procedure again while that first call still waits inside
        // MessageBoxA.
        if (msg == WM_TIMER && ++g_ticks == 1) {
          g_boxAnswer = MessageBoxA(h, "Keep going?", "Modal", MB_YESNO);
          EndDialog(h, g_boxAnswer);
        }
        return FALSE;
      },
      0));
}

TEST(ModalLoops, AMessageBoxFromATimerNestsAndTimersKeepFiring) {
  g_ticks = 0;
  g_boxAnswer = 0;
  sim::RegisterProgram("ModalApp", ModalProgram);
  kvtest::Host host;
  auto p = host.Start("ModalApp");
  host.RunFor(500);
  EXPECT_EQ(g_ticks, 1);
  EXPECT_THAT(host.DescribeWindows(), HasSubstr("message-box text=\"Keep going?\""));
  host.RunFor(1500);
  EXPECT_EQ(g_ticks, 4);  // 1000, 1500, 2000 through the box's loop
  EXPECT_FALSE(host.HasExited(p));
  // The answer makes MessageBoxA return inside the first tick's handler, which passes it to
  // EndDialog. The same IDYES then arrives as box answer, dialog result and exit code.
  ASSERT_TRUE(host.AnswerMessageBox(IDYES));
  ASSERT_TRUE(host.WaitForExit(p, 1000));
  EXPECT_EQ(g_boxAnswer, IDYES);
  EXPECT_EQ(p->exitCode, IDYES);
  auto boxes = host.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].answer, IDYES);
  // The recorded time is when the box opened, not 2000, when it was answered.
  EXPECT_EQ(boxes[0].timeMs, 500u);
  EXPECT_FALSE(host.AnswerMessageBox(IDYES));  // none open any more
}

}  // namespace
