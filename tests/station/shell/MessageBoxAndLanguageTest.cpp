// The one-text message box, the folder chooser, the adapter chooser and the
// shipped English language file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/sim/FolderChooser.h"
#include "station/settings/FolderBrowser.h"
#include "station/settings/MessageBoxDlg.h"
#include "station/shell/SelCardDlg.h"
#include "station/shell/ShowMessageBox.h"
#include "tests/station/shell/MainWindowMachine.h"

using namespace corvina;
using uitest::MainWindowMachine;

namespace {

// What the user does once a modal window is up: run from a thread timer
// of the UI thread, on the machine's clock.
std::function<void()> g_userAction;
// A timer with no window reaches this callback through message dispatch, so it runs inside the
// modal box's own loop while the blocking call has not yet returned. The timer is killed before
// the action runs: the action may pump messages itself, and a live timer could then fire it a
// second time.
void CALLBACK UserTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (g_userAction) g_userAction();
}
// Call this before the call that blocks, since nothing after that call runs until the window ends.
// One action is held at a time, and a second call replaces the first.
void WhenModalIsUp(std::function<void()> action) {
  g_userAction = std::move(action);
  ::SetTimer(nullptr, 0, 50, &UserTimer);
}

HWND MessageBoxWindow() { return ::FindWindowA(nullptr, "Brisa 802.11N Wireless Utility"); }

// The zeroed buffer makes a missing control read as an empty string, and a text longer than 255
// characters is cut.
std::string ItemText(HWND dlg, int id) {
  char text[256] = {};
  ::GetDlgItemTextA(dlg, id, text, sizeof(text));
  return text;
}

}  // namespace

TEST(MessageBox, OkEndsWithOneAndShowsTextAndOkCaption) {
  MainWindowMachine m;
  std::string shown, ok, view;
  // Capturing locals by reference works because ShowMessageBox blocks, which keeps them alive
  // while the action runs.
  WhenModalIsUp([&] {
    HWND box = MessageBoxWindow();
    shown = ItemText(box, IDC_MESSAGE_TEXT);
    ok = ItemText(box, IDOK);
    view = m.host().TextView(box);
    // The click comes last because it ends the box, and its texts could not be read afterwards.
    m.host().Click(box, IDOK);
  });
  EXPECT_EQ(ShowMessageBox("The radio is off."), 1);
  EXPECT_EQ(shown, "The radio is off.");
  EXPECT_EQ(ok, "OK");
  // The user sees the text and the OK button (and the message icon).
  EXPECT_NE(view.find("\"The radio is off.\""), std::string::npos) << view;
  EXPECT_NE(view.find("[1] button \"OK\""), std::string::npos) << view;
  // Searching backwards from position 0 can match only at the start, so the title must be the
  // view's first line.
  EXPECT_EQ(view.rfind("\"Brisa 802.11N Wireless Utility\"\n", 0), 0u) << view;
}

TEST(MessageBox, DestroyedFromOutsideEndsWithTwo) {
  MainWindowMachine m;
  // What the utility's exit does to an open box; no user destroys a window.
  WhenModalIsUp([] { ::DestroyWindow(MessageBoxWindow()); });
  // 2 is IDCANCEL's value, which keeps this ending distinct from the 1 that OK gives.
  EXPECT_EQ(ShowMessageBox(""), 2);
}

TEST(MessageBox, EmptyTextShowsAnEmptyStatic) {
  MainWindowMachine m;
  // The starting value differs from the expected empty text, so the last check also proves that
  // the action ran.
  std::string shown = "unset";
  WhenModalIsUp([&] {
    HWND box = MessageBoxWindow();
    shown = ItemText(box, IDC_MESSAGE_TEXT);
    m.host().Click(box, IDOK);
  });
  EXPECT_EQ(ShowMessageBox(""), 1);
  EXPECT_EQ(shown, "");
}

TEST(MessageBox, ModelessMemberBoxIsCentredOnTheDesktop) {
  MainWindowMachine m;
  CMessageBoxDlg box;
  // This call returns with the box still open, so the test inspects it directly and needs no
  // timer.
  box.ShowModeless("Notice");
  ASSERT_TRUE(box.IsWindowVisible());
  EXPECT_EQ(ItemText(box.m_hWnd, IDC_MESSAGE_TEXT), "Notice");
  RECT r = {}, d = {};
  box.GetWindowRect(&r);
  ::GetWindowRect(::GetDesktopWindow(), &d);
  // The desktop starts at 0, so its right edge is its width: a 300-pixel box on a 1024-pixel
  // desktop would start at (1024 - 300) / 2 = 362.
  EXPECT_EQ(r.left, (d.right - (r.right - r.left)) / 2);
  EXPECT_EQ(r.top, (d.bottom - (r.bottom - r.top)) / 2);
  EXPECT_TRUE(box.IsKindOf(RUNTIME_CLASS(CResizeDlg)));
}

TEST(FolderBrowser, WalkShowsEachPathAndOkStoresTheLast) {
  MainWindowMachine m;
  auto& chooser = m.host().machine().Get<sim::FolderChooser>();
  // The walk is planned before Browse opens the chooser; true ends it with OK, false with cancel.
  chooser.Plan({"C:\\Users", "C:\\Users\\User\\Documents"}, true);
  CFolderBrowser browser;
  browser.m_Flags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
  ASSERT_TRUE(browser.Browse(nullptr));
  EXPECT_EQ(browser.GetPath().str(), "C:\\Users\\User\\Documents");
  // The display name is just the last folder of the path.
  EXPECT_STREQ(browser.m_DisplayName, "Documents");
  ASSERT_EQ(chooser.Visits().size(), 1u);
  EXPECT_EQ(chooser.Visits()[0].statusTexts, (std::vector<std::string>{"C:\\Users", "C:\\Users\\User\\Documents"}));
}

TEST(FolderBrowser, CancelLeavesThePathAsItWas) {
  MainWindowMachine m;
  m.host().machine().Get<sim::FolderChooser>().Plan({"C:\\Temp"}, false);
  CFolderBrowser browser;
  EXPECT_FALSE(browser.Browse(nullptr));
  EXPECT_EQ(browser.GetPath().str(), "");
}

TEST(LanguageFile, ShipsEveryKeyWithAnEnglishText) {
  MainWindowMachine m;
  EXPECT_EQ(g_LangStrings.m_File.str(), "C:\\Program Files\\Korvel\\Languages\\Lang0409.ini");
  EXPECT_EQ(g_LangStrings.m_CharSet, 0);
  EXPECT_EQ(g_LangStrings.m_FaceName.str(), "Trebuchet MS");
  for (int i = 0; i < CLangStrings::KeyCount(); ++i) {
    const std::string key = CLangStrings::KeyName(i);
    if (key == "IDS_EMPTY") continue;
    EXPECT_FALSE(g_LangStrings.Find(key.c_str())->IsEmpty()) << key;
  }
  // The texts the utility adds come from the same file.
  ASSERT_GT(CLangStrings::OwnKeyCount(), 0);
  for (int i = 0; i < CLangStrings::OwnKeyCount(); ++i) {
    const char* key = CLangStrings::OwnKeyName(i);
    // A null result must stop the test here, because the next line dereferences it.
    ASSERT_NE(g_LangStrings.Find(key), nullptr) << key;
    EXPECT_FALSE(g_LangStrings.Find(key)->IsEmpty()) << key;
  }
  EXPECT_EQ(g_LangStrings.IDS_PROFILE_NOT_SAVED.str(), "The profile cannot be saved.");
  EXPECT_EQ(g_LangStrings.IDS_TAB_SITESURVEY.str(), "Network");
}

TEST(LanguageFile, LocaleWithoutItsOwnFileFallsBackToEnglish) {
  // 0x0404 is the language id of Traditional Chinese (Taiwan), whereas 0409 in the expected file
  // name is US English.
  MainWindowMachine m("[os]\nlangid=0x0404\n");
  EXPECT_EQ(g_LangStrings.m_File.str(), "C:\\Program Files\\Korvel\\Languages\\Lang0409.ini");
  EXPECT_EQ(g_LangStrings.IDS_OK.str(), "OK");
}

TEST(AdapterChooser, EscapeReportsTheFirstCandidate) {
  MainWindowMachine m;
  WhenModalIsUp([&m] { m.host().Key(::FindWindowA(nullptr, "Select a Wireless LAN card"), VK_ESCAPE); });
  const DWORD candidates[] = {4, 7};
  // The result is the candidate's value, not its position: Escape gives 4, the first entry, rather
  // than 0.
  EXPECT_EQ(ChooseAdapterWithDialog(nullptr, INVALID_HANDLE_VALUE, candidates, 2), 4u);
}
