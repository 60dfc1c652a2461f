// Framework dialogs driven as a user would: templates, message maps, data
// exchange, reflection, modal loops and Enter/Escape in embedded pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Afx.h"
#include "platform/sim/Kernel.h"
#include "platform/testing/Host.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

enum : WORD { kFormDlg = 9001, kHostDlg = 9002, kPageDlg = 9003 };

// WS_GROUP on 1005 opens the radio group and on 1008 closes it, so the data exchange counts only
// 1005 to 1007. Moving either flag changes what m_radio means.
const DLGITEMTEMPLATEDATA kFormItems[] = {
    {1001, "Button", "Apply", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 10, 10, 50, 14},
    {1002, "Edit", "", WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 10, 30, 60, 12},
    {1003, "Edit", "", WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 10, 46, 60, 12},
    {1004, "Button", "Check", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 10, 62, 60, 10},
    {1005, "Button", "A", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 10, 76, 30, 10},
    {1006, "Button", "B", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 10, 88, 30, 10},
    {1007, "Button", "C", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 10, 100, 30, 10},
    {1008, "Static", "after the group", WS_VISIBLE | WS_GROUP, 0, 10, 112, 60, 8},
    {1009, "ComboBox", "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP, 0, 80, 30, 60, 60},
    {IDOK, "Button", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 80, 100, 40, 14},
    {IDCANCEL, "Button", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 124, 100, 40, 14},
};
const DLGTEMPLATEDATA kForm = {WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 180, 130, "Form", "MS Shell Dlg", 8,
                               kFormItems, static_cast<int>(std::size(kFormItems))};

const DLGITEMTEMPLATEDATA kHostItems[] = {
    {1201, "Edit", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 10, 10, 60, 12},
};
const DLGTEMPLATEDATA kHost = {WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 200, 150, "Page Host",
                               "MS Shell Dlg", 8, kHostItems, 1};

const DLGITEMTEMPLATEDATA kPageItems[] = {
    {1101, "Edit", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 5, 5, 60, 12},
    {IDOK, "Button", "OK", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 5, 25, 40, 14},
};
// The page is a child without WS_VISIBLE, so it stays hidden until its host shows it. DS_CONTROL
// makes it work as part of the host dialog for keyboard navigation.
const DLGTEMPLATEDATA kPage = {WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 30, 150, 80, "", "MS Shell Dlg", 8,
                               kPageItems, 2};

// Has to run before a dialog is created from one of these ids, as creation looks the template up
// by number.
void RegisterTemplates() {
  RegisterDialogTemplate(nullptr, kFormDlg, &kForm);
  RegisterDialogTemplate(nullptr, kHostDlg, &kHost);
  RegisterDialogTemplate(nullptr, kPageDlg, &kPage);
}

UINT RegisteredPing() {
  static UINT msg = RegisterWindowMessageA("AfxDialogTest.Ping");
  return msg;
}
// ON_REGISTERED_MESSAGE refers to this variable, not to a constant, because the number is only
// known at run time. It must be set before the message is sent.
UINT g_ping = 0;

// A control that handles its own change notification first and lets the
// parent see it as well (ON_CONTROL_REFLECT_EX returning FALSE).
class CWatchedEdit : public CEdit {
 public:
  int reflected = 0;

 protected:
  BOOL OnChangeReflect() {
    ++reflected;
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CWatchedEdit, CEdit)
  ON_CONTROL_REFLECT_EX(EN_CHANGE, &CWatchedEdit::OnChangeReflect)
END_MESSAGE_MAP()

// A button that keeps its clicks to itself (ON_CONTROL_REFLECT).
class CSelfishButton : public CButton {
 public:
  int clicks = 0;

 protected:
  void OnClicked() { ++clicks; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSelfishButton, CButton)
  ON_CONTROL_REFLECT(BN_CLICKED, &CSelfishButton::OnClicked)
END_MESSAGE_MAP()

class CFormDlg : public CDialog {
 public:
  CFormDlg() : CDialog(static_cast<UINT>(kFormDlg)) {}
  // The starting values differ from what empty controls would show, so a test can tell that they
  // were loaded. m_radio and m_combo are zero-based: 1 means button 1006 and 2 means "11n".
  int m_value = 42;
  CString m_name = "Home";
  int m_check = 1;
  int m_radio = 1;
  int m_combo = 2;
  int inits = 0, applies = 0, nameChanges = 0, selChanges = 0, okClicks = 0;
  std::vector<UINT_PTR> timers;
  CWatchedEdit m_nameEdit;
  CSelfishButton m_checkButton;

  // The strings must be in the list before the base class runs, because CDialog::OnInitDialog
  // loads the controls and selects entry m_combo. With an empty list there would be no entry 2 to
  // select.
  BOOL OnInitDialog() override {
    ++inits;
    auto* combo = static_cast<CComboBox*>(GetDlgItem(1009));
    for (const char* s : {"11b", "11g", "11n"}) combo->AddString(s);
    return CDialog::OnInitDialog();
  }
  // Runs in both directions: members to controls on load, controls to members on save. The
  // DDX_Control lines come first so that the controls are attached before values pass through
  // them. Each DDV call must directly follow the DDX call of its field, since a refusal puts the
  // focus on the control exchanged last.
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1003, m_nameEdit);
    DDX_Control(pDX, 1004, m_checkButton);
    DDX_Text(pDX, 1002, m_value);
    DDV_MinMaxInt(pDX, m_value, 0, 100);
    DDX_Text(pDX, 1003, m_name);
    DDV_MaxChars(pDX, m_name, 8);
    DDX_Check(pDX, 1004, m_check);
    DDX_Radio(pDX, 1005, m_radio);
    DDX_CBIndex(pDX, 1009, m_combo);
  }

 protected:
  void OnApply() { ++applies; }
  void OnNameChange() { ++nameChanges; }
  void OnBandChange() { ++selChanges; }
  void OnTimer(UINT_PTR id) { timers.push_back(id); }
  // Folds both parameters into the result so that a lost or swapped one shows: 5 and 6 give 506.
  LRESULT OnAppMessage(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w * 100 + l); }
  LRESULT OnPing(WPARAM w, LPARAM) { return static_cast<LRESULT>(w + 1); }
  // okClicks counts clicks on check box 1004 that get as far as the dialog, not clicks on OK. It
  // should stay 0, because CSelfishButton handles them first.
  void OnCheckClicked() { ++okClicks; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFormDlg, CDialog)
  ON_BN_CLICKED(1001, &CFormDlg::OnApply)
  ON_BN_CLICKED(1004, &CFormDlg::OnCheckClicked)
  ON_EN_CHANGE(1003, &CFormDlg::OnNameChange)
  ON_CBN_SELCHANGE(1009, &CFormDlg::OnBandChange)
  ON_WM_TIMER()
  ON_MESSAGE(WM_APP + 3, &CFormDlg::OnAppMessage)
  ON_REGISTERED_MESSAGE(g_ping, &CFormDlg::OnPing)
END_MESSAGE_MAP()

class AfxDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTemplates();
    g_ping = RegisteredPing();
    host.AttachAs("AfxTest");
    // Registered again once the host is attached; this later value is the one the ping test sends.
    g_ping = RegisterWindowMessageA("AfxDialogTest.Ping");
    ASSERT_TRUE(dlg.Create(kFormDlg));
  }
  CString Text(int id) {
    CString s;
    dlg.GetDlgItemText(id, s);
    return s;
  }
  // Declared before dlg so that it is destroyed after it: the dialog's window still has its host
  // while it is being taken down.
  kvtest::Host host;
  CFormDlg dlg;
};

TEST_F(AfxDialogTest, InitDialogMovesTheMembersIntoTheControls) {
  EXPECT_EQ(dlg.inits, 1);
  EXPECT_STREQ(Text(1002), "42");
  EXPECT_STREQ(Text(1003), "Home");
  EXPECT_EQ(dlg.IsDlgButtonChecked(1004), 1u);
  // Index 1 counted from the first button of the group, 1005, is 1006.
  EXPECT_EQ(dlg.GetCheckedRadioButton(1005, 1007), 1006);
  EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(1009))->GetCurSel(), 2);
  EXPECT_STREQ(Text(1009), "11n");
  // The subclassed controls are the dialog's own objects from now on.
  EXPECT_EQ(dlg.GetDlgItem(1003), &dlg.m_nameEdit);
  // Other controls come back as temporary objects of the fitting class.
  EXPECT_NE(dynamic_cast<CComboBox*>(dlg.GetDlgItem(1009)), nullptr);
  EXPECT_NE(dynamic_cast<CButton*>(dlg.GetDlgItem(1001)), nullptr);
  EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
}

TEST_F(AfxDialogTest, AClickReachesTheMessageMapAndADisabledButtonIgnoresIt) {
  ASSERT_TRUE(host.Click(dlg.m_hWnd, 1001));
  host.PumpFor(0);
  EXPECT_EQ(dlg.applies, 1);
  dlg.GetDlgItem(1001)->EnableWindow(FALSE);
  // No user can click it now; a program's click message is what the button
  // must ignore.
  host.PostClickMessage(dlg.m_hWnd, 1001);
  // The message is delivered here, so an unchanged count means that the button dropped it, not
  // that it is still waiting.
  host.PumpFor(0);
  EXPECT_EQ(dlg.applies, 1);
}

TEST_F(AfxDialogTest, ReflectedNotificationsStayWithTheControlUnlessItLetsThemGo) {
  // ON_CONTROL_REFLECT keeps BN_CLICKED from the parent's ON_BN_CLICKED.
  host.Click(dlg.m_hWnd, 1004);
  host.PumpFor(0);
  EXPECT_EQ(dlg.m_checkButton.clicks, 1);
  EXPECT_EQ(dlg.okClicks, 0);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1004), 0u);  // the automatic check box still toggled
  // ON_CONTROL_REFLECT_EX returning FALSE: both see EN_CHANGE.
  int before = dlg.nameChanges, reflectedBefore = dlg.m_nameEdit.reflected;
  // Puts the caret behind "Home", so the typed letters are appended. Each of the two letters
  // brings one EN_CHANGE.
  dlg.m_nameEdit.SetSel(4, 4);
  host.Type(dlg.m_hWnd, 1003, "ab");
  host.PumpFor(0);
  EXPECT_EQ(dlg.nameChanges - before, 2);
  EXPECT_EQ(dlg.m_nameEdit.reflected - reflectedBefore, 2);
  EXPECT_STREQ(Text(1003), "Homeab");
}

TEST_F(AfxDialogTest, RadioGroupKeepsOneCheckAndDataExchangeReadsItsIndex) {
  host.Click(dlg.m_hWnd, 1007);
  host.PumpFor(0);
  EXPECT_EQ(dlg.GetCheckedRadioButton(1005, 1007), 1007);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1006), 0u);
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.m_radio, 2);
  // The way back: index 0 checks 1005, and the check on 1007 has to go.
  dlg.m_radio = 0;
  dlg.UpdateData(FALSE);
  EXPECT_EQ(dlg.GetCheckedRadioButton(1005, 1007), 1005);
}

// A text that is no number leaves the member alone; a number out of range
// reaches the member before the range check refuses it, as in the framework.
TEST_F(AfxDialogTest, SavingRefusesBadNumbersWithTheFrameworksPrompt) {
  // value is what the member holds afterwards, starting from 42. "abc" never reaches it, so 42
  // stays. "150" is a valid number and is stored before the range check refuses it. "99999999999"
  // does not fit an int and counts as no number.
  struct Case {
    const char* text;
    bool ok;
    int value;
    const char* prompt;
  };
  const Case cases[] = {
      {" 77 ", true, 77, ""},
      {"0", true, 0, ""},
      {"100", true, 100, ""},
      {"abc", false, 42, "Please enter an integer."},
      {"12x", false, 42, "Please enter an integer."},
      {"", false, 42, "Please enter an integer."},
      {"99999999999", false, 42, "Please enter an integer."},
      {"150", false, 150, "Please enter an integer between 0 and 100."},
      {"-5", false, -5, "Please enter an integer between 0 and 100."},
  };
  for (const Case& c : cases) {
    dlg.m_value = 42;
    dlg.SetDlgItemText(1002, c.text);
    // The host's list of boxes grows over the whole loop, so each case compares with the count
    // just before it.
    size_t boxes = host.MessageBoxes().size();
    // The answer has to be queued beforehand, since UpdateData does not return until its prompt is
    // closed.
    host.AnswerNextMessageBoxes({IDOK});
    EXPECT_EQ(dlg.UpdateData(TRUE), c.ok ? TRUE : FALSE) << c.text;
    if (c.ok) {
      EXPECT_EQ(dlg.m_value, c.value) << c.text;
      EXPECT_EQ(host.MessageBoxes().size(), boxes) << c.text;
      // No box used up the queued answer, so it is withdrawn before it can reach a later case.
      host.AnswerNextMessageBoxes({});
    } else {
      EXPECT_EQ(dlg.m_value, c.value) << c.text;
      auto all = host.MessageBoxes();
      ASSERT_EQ(all.size(), boxes + 1) << c.text;
      EXPECT_EQ(all.back().text, c.prompt);
      EXPECT_TRUE(all.back().type & MB_ICONEXCLAMATION);
      EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, 1002)) << c.text;
    }
  }
}

TEST_F(AfxDialogTest, MaxCharsLimitsTypingAndRefusesLongerTextsSetOtherwise) {
  dlg.SetDlgItemText(1003, "");
  host.Type(dlg.m_hWnd, 1003, "0123456789");
  host.PumpFor(0);
  EXPECT_STREQ(Text(1003), "01234567");  // the edit was limited to 8 on load
  dlg.SetDlgItemText(1003, "TooLongName");  // a program's text is not limited
  host.AnswerNextMessageBoxes({IDOK});
  EXPECT_FALSE(dlg.UpdateData(TRUE));
  EXPECT_EQ(host.MessageBoxes().back().text, "Please enter no more than 8 characters.");
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, 1003));
}

TEST_F(AfxDialogTest, UserSelectionNotifiesButProgramSelectionDoesNot) {
  auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(1009));
  // Setting the selection from code sends no CBN_SELCHANGE. The Down key moves it from 0 to 1 as a
  // user would, and that one does notify.
  combo->SetCurSel(0);
  host.PumpFor(0);
  EXPECT_EQ(dlg.selChanges, 0);
  host.Key(combo->m_hWnd, VK_DOWN);
  host.PumpFor(0);
  EXPECT_EQ(dlg.selChanges, 1);
  EXPECT_EQ(combo->GetCurSel(), 1);
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.m_combo, 1);
}

TEST_F(AfxDialogTest, TimersAndUserMessagesReachTheirHandlers) {
  dlg.SetTimer(7, 500, nullptr);
  // A 500 ms timer is due at 500 and 1000; the third tick at 1500 lies one millisecond beyond, so
  // exactly two are heard.
  host.PumpFor(1499);
  EXPECT_THAT(dlg.timers, ElementsAre(7u, 7u));
  dlg.KillTimer(7);
  host.PumpFor(2000);
  EXPECT_EQ(dlg.timers.size(), 2u);
  EXPECT_EQ(dlg.SendMessage(WM_APP + 3, 5, 6), 506);
  EXPECT_EQ(dlg.SendMessage(g_ping, 41, 0), 42);
}

TEST_F(AfxDialogTest, DestroyingTheWindowDetachesTheObject) {
  // Kept aside because destroying the window clears dlg.m_hWnd. The subclassed edit goes with its
  // parent and must be detached as well.
  HWND h = dlg.m_hWnd;
  ASSERT_TRUE(dlg.DestroyWindow());
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  EXPECT_EQ(dlg.m_nameEdit.m_hWnd, nullptr);
}

TEST(AfxDialog, MissingTemplatesFailCleanly) {
  kvtest::Host host;
  host.AttachAs("AfxTest");
  CDialog modal(static_cast<UINT>(4711));
  EXPECT_EQ(modal.DoModal(), -1);
  CDialog modeless;
  EXPECT_FALSE(modeless.Create(4711u));
  EXPECT_EQ(modeless.m_hWnd, nullptr);
  CDialogTemplate t;
  // The failed Load leaves nothing to create from, and CreateIndirect must refuse that handle too.
  EXPECT_FALSE(t.Load(4711u));
  EXPECT_FALSE(modeless.CreateIndirect(t.m_hTemplate));
  int bogus = 0;
  EXPECT_FALSE(modeless.CreateIndirect(static_cast<HGLOBAL>(&bogus)));  // not a template handle
}

TEST(AfxDialog, TemplateCopyChangesTheFontAndCreatesFromIt) {
  RegisterTemplates();
  kvtest::Host host;
  host.AttachAs("AfxTest");
  CDialogTemplate t;
  ASSERT_TRUE(t.Load(kFormDlg));
  ASSERT_TRUE(t.SetFont("Trebuchet MS", 7));
  CString face;
  WORD size = 0;
  ASSERT_TRUE(t.GetFont(face, size));
  EXPECT_STREQ(face, "Trebuchet MS");
  EXPECT_EQ(size, 7);
  SIZE small{}, normal{};
  t.GetSizeInPixels(&small);
  // A second copy taken from the registered template gives the size in the unchanged font. Dialog
  // units scale with the font, so the smaller one must give fewer pixels for the same 180 units.
  CDialogTemplate original(FindDialogTemplate(nullptr, MAKEINTRESOURCEA(kFormDlg)));
  original.GetSizeInPixels(&normal);
  EXPECT_LT(small.cx, normal.cx);
  CFormDlg d;
  ASSERT_TRUE(d.CreateIndirect(t.m_hTemplate));
  RECT r{};
  d.GetClientRect(&r);
  // The computed width is that of the client area, without the frame.
  EXPECT_EQ(r.right, small.cx);
  EXPECT_STREQ(kForm.faceName, "MS Shell Dlg");  // the registered template is untouched
}

// What the framework's template copy offers its users, no more: the copy
// is freed by its destructor, and styles and records stay the stand-in's.
template <class T>
concept OffersMoreThanTheFramework = requires(T& t) { t.Free(); } || requires(T& t) { t.ModifyStyle(0u, 0u); } ||
                                     requires(T& t) { t.Template(); } || requires { T::FromHandle(nullptr); };
// The concept holds as soon as one of the four calls is usable, so adding any of them publicly to
// CDialogTemplate stops the build here.
static_assert(!OffersMoreThanTheFramework<CDialogTemplate>, "only the framework's own template calls");

// ---- modal run with an embedded page ---------------------------------------

std::mutex g_mu;
// These two lists are filled by the dialogs of the started program and read by the test, so both
// sides take g_mu.
std::vector<int> g_pageSwallowed;
std::vector<int> g_hostCommands;
// Stays at -99 until DoModal has returned, a value that is neither IDOK nor IDCANCEL.
std::atomic<int> g_modalResult{-99};
std::atomic<CWinApp*> g_seenApp{nullptr};

class CPage : public CDialog {
 public:
  CPage() : CDialog(static_cast<UINT>(kPageDlg)) {}

 protected:
  // Enter and Escape must never close an embedded page.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Caught before the message map sees it. Passed on, the command would reach CDialog's OnOK or
    // OnCancel, which end the dialog. Other commands still take the normal way.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
      std::lock_guard<std::mutex> lock(g_mu);
      g_pageSwallowed.push_back(LOWORD(wParam));
      return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

class CHostDlg : public CDialog {
 public:
  CHostDlg() : CDialog(static_cast<UINT>(kHostDlg)) {}
  CPage page;
  // The page is created once the host's own window exists, as it needs that window for its parent.
  // Its template is not visible, hence the explicit ShowWindow.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    page.Create(kPageDlg, this);
    page.ShowWindow(SW_SHOW);
    return TRUE;
  }
  // The inner block releases g_mu before the base class ends the dialog. The mutex is not
  // recursive, so handlers that lock it must not run while it is held.
  void OnOK() override {
    {
      std::lock_guard<std::mutex> lock(g_mu);
      g_hostCommands.push_back(IDOK);
    }
    CDialog::OnOK();
  }
  void OnCancel() override {
    {
      std::lock_guard<std::mutex> lock(g_mu);
      g_hostCommands.push_back(IDCANCEL);
    }
    CDialog::OnCancel();
  }
};

class CHostApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    g_seenApp = AfxGetApp();
    CHostDlg dlg;
    m_pMainWnd = &dlg;
    g_modalResult = static_cast<int>(dlg.DoModal());
    // FALSE tells the framework not to enter the main message loop: the program's life is the
    // modal dialog, and it ends with it.
    return FALSE;
  }
};

// Entry point of the simulated program. The app object lives on this stack frame, so it lasts as
// long as AfxRunApp, and AfxGetApp must have returned this very object.
int HostEntry(const std::string& args) {
  CHostApp app;
  int code = AfxRunApp(app, args.c_str());
  EXPECT_EQ(g_seenApp.load(), &app);
  return code;
}

TEST(AfxModal, EnterAndEscapeInAnEmbeddedPageBecomeItsOwnCommands) {
  RegisterTemplates();
  sim::RegisterProgram("AfxPageHost", &HostEntry);
  {
    // The lists are globals and would keep entries from an earlier run of this test in the same
    // process.
    std::lock_guard<std::mutex> lock(g_mu);
    g_pageSwallowed.clear();
    g_hostCommands.clear();
  }
  kvtest::Host host;
  auto p = host.Start("AfxPageHost");
  // Lets the program get as far as its modal loop; before that there is no window to find.
  host.RunUntilIdle();
  HWND main = host.FindWindow("Page Host");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(IsWindowVisible(main));
  // "#32770" is the system's window class for dialogs. The page has no caption, so it is looked up
  // by class among the host's children.
  HWND page = FindWindowExA(main, nullptr, "#32770", nullptr);
  ASSERT_NE(page, nullptr);
  HWND pageEdit = GetDlgItem(page, 1101);
  host.Key(pageEdit, VK_RETURN);
  host.Key(pageEdit, VK_ESCAPE);
  host.Click(page, IDOK);
  host.RunUntilIdle();
  {
    std::lock_guard<std::mutex> lock(g_mu);
    // Enter gives IDOK, Escape gives IDCANCEL and the click on the page's button gives IDOK again.
    // The host's list stays empty, so none of them reached OnOK or OnCancel there.
    EXPECT_THAT(g_pageSwallowed, ElementsAre(IDOK, IDCANCEL, IDOK));
    EXPECT_TRUE(g_hostCommands.empty());
  }
  EXPECT_TRUE(IsWindow(main));
  // Escape in the host's own edit closes the modal dialog and ends the program.
  host.Key(GetDlgItem(main, 1201), VK_ESCAPE);
  // The result is read only after the program has ended, when DoModal has surely stored it.
  ASSERT_TRUE(host.WaitForExit(p, 1000));
  EXPECT_EQ(g_modalResult.load(), IDCANCEL);
  std::lock_guard<std::mutex> lock(g_mu);
  EXPECT_THAT(g_hostCommands, ElementsAre(IDCANCEL));
}

}  // namespace
