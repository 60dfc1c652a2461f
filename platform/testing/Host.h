// kvtest::Host: the one fixture through which tests and the run programs
// build a simulated machine and drive it.
//
//   kvtest::Host host;                       // the default machine
//   kvtest::Host host("[display]\nheight=600\n");
//   auto corvina = host.Start("Corvina", "-s");
//   host.RunFor(2000);                       // exactly 2 s of machine time
//   EXPECT_THAT(host.DescribeTray(), HasSubstr("Corvina"));
//
// The machine is built from the default description (DefaultMachine.cpp)
// with the given text laid over it: for a section name that appears once in
// both, the given keys replace or extend the default ones; a section name
// the given text repeats replaces all default sections of that name; a line
// "[-name]" removes every section of that name. Its disk lives in a fresh
// temporary folder that goes with the host.
//
// The clock is virtual unless the text says [clock] virtual=0: it moves only
// inside RunFor / RunUntil / PumpFor / WaitForExit (and blocking calls made
// on the host's thread), and only when every simulated thread is idle.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/Kernel.h"
#include "platform/sim/Launcher.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Tray.h"

namespace kvtest {

// The default machine description; other parts of the platform add their
// sections here.
std::string DefaultMachine();
// The source tree the programs were built from, with a trailing '/': the
// shipped files (language files, scripts) are read from there.
std::string SourceRoot();

using ProcessRef = std::shared_ptr<sim::ProcessState>;

// Thrown by the host's user actions (Click, Type, Key, Command, ClickRow,
// Pick, PickTab, DragSlider, Scroll) for a control no user could reach.
class UserCannotReach : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message a user action refused with, "" when `act` was not refused.
template <typename Act>
std::string Refusal(Act act) {
  try {
    act();
  } catch (const UserCannotReach& e) {
    return e.what();
  }
  return "";
}

class Host {
 public:
  explicit Host(const std::string& description = "");
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  sim::Machine& machine() { return *machine_; }
  sim::Kernel& kernel() { return *kernel_; }
  const std::string& folder() const { return folder_; }
  // The description the machine was built from.
  static sim::Description Compose(const std::string& overlay);

  // ---- processes --------------------------------------------------------
  // Starts a registered program; throws std::invalid_argument for an
  // unknown name. Does not run it: call RunUntilIdle or RunFor.
  ProcessRef Start(const std::string& program, const std::string& args = "", const sim::StartOptions& options = {});
  // Makes the test's own thread the UI thread of a new simulated process
  // named `program` (its windows, timers and queue are the test's); it ends
  // with the host or with Detach.
  ProcessRef AttachAs(const std::string& program, const sim::StartOptions& options = {});
  void Detach();
  // Runs fn on the process's UI thread at its next message call and waits;
  // an exception thrown by fn comes back here. Throws std::runtime_error when
  // the process ended before fn ran or while it ran.
  void RunOn(const ProcessRef& process, std::function<void()> fn);
  // Asks the process to end (as TerminateProcess would).
  void Terminate(const ProcessRef& process, int exitCode = 1);
  // Runs the clock until the process has ended or maxMs pass.
  bool WaitForExit(const ProcessRef& process, uint64_t maxMs = 60000);
  bool HasExited(const ProcessRef& process);

  // ---- time -------------------------------------------------------------
  // Lets every simulated thread settle without moving the clock.
  void RunUntilIdle();
  // Moves the clock forward by ms, delivering everything due on the way.
  void RunFor(uint64_t ms);
  // Runs the clock until cond() holds (checked whenever all threads are
  // idle) or maxMs pass; true when it holds. cond must not call into the
  // machine (it runs with the kernel's lock held); read test-side state.
  bool RunUntil(const std::function<bool()>& cond, uint64_t maxMs);
  // Attached mode: runs the test thread's message loop for ms of machine
  // time (its timers fire, its windows get their messages).
  void PumpFor(uint64_t ms);
  uint64_t Now();

  // ---- the user -----------------------------------------------------------
  std::vector<sim::TrayIcon> TrayIcons();
  // Clicks a tray icon: "click" (down, up), "dblclick" (down, up, double
  // click, up), "rclick" (right down, right up); false when there is none.
  bool ClickTray(const std::string& how = "dblclick", size_t index = 0);
  std::vector<sim::MessageBoxRecord> MessageBoxes();
  // Answers the newest open message box with one of its buttons (IDOK...);
  // false when no box is open.
  bool AnswerMessageBox(int answer);
  // Answers the next message boxes at once, without showing them.
  void AnswerNextMessageBoxes(std::vector<int> answers);
  // The top-level window with this title (any process), or null.
  HWND FindWindow(const std::string& title);
  // A control anywhere in the window's tree (HostControls.cpp). `path` is a
  // control id, or ids from the window down through child dialogs joined by
  // '/' ("0/1124" where an untitled child dialog has id 0); "0#2" is the
  // second child with id 0. A lone id names the window's own child when it
  // has one, else the one descendant with that id. Where several fit,
  // visible ones win over hidden ones; null with `error` set when none
  // fits, or when several still do (the error lists their paths).
  HWND FindControl(HWND window, const std::string& path, std::string* error);

  // A click on the window's child control `controlId` as a user makes it
  // (BM_CLICK to the control), and typing into it (WM_CHAR for each
  // character). A user reaches only a control they can see and use: these
  // throw UserCannotReach, naming the control and why, when there is no such
  // control, when it or a window it sits in is hidden or disabled, or when a
  // modal dialog of its process (a dialog or message box running its modal
  // loop) covers its window. False when the control went before the message
  // was posted.
  bool Click(HWND window, int controlId);
  bool Type(HWND window, int controlId, const std::string& text);
  // The same for a control found by handle (e.g. with FindControl).
  bool Click(HWND control);
  bool Type(HWND control, const std::string& text);
  // A user's click on the window's own scroll bar, `times` times: on an
  // arrow ("up", "down", "left", "right") or on the track beside the thumb
  // ("pageup", "pagedown", "pageleft", "pageright"); or a drag of the
  // vertical (or horizontal) bar's thumb to `position`. The bar tells its
  // window as Windows' bar does (WM_VSCROLL / WM_HSCROLL). For a tab
  // control, "left" and "right" click the scroll arrows of a row of tabs
  // wider than the control. Throws UserCannotReach as Click does; false
  // when the window shows no such bar (or arrows) or the word is none of
  // these.
  bool Scroll(HWND window, const std::string& how, int times = 1);
  bool DragScrollThumb(HWND window, int position, bool horizontal = false);
  // Typing over what the field holds: its whole text selected (as a user's
  // Ctrl+A does), then the characters; for "" the selection is cleared
  // with Backspace. Refused as Type is.
  bool TypeOver(HWND control, const std::string& text);
  // A user's click (or double click) on the cell `subItem` of row `row` of
  // a report-view list (or on row `row` of a list box; false when the list
  // has no such row), and a user's choice of item `index` from a combo
  // box's list (opened, chosen, closed). Refused as Click is.
  bool ClickRow(HWND list, int row, int subItem = 0, bool twice = false);
  // A user's click (left button down, then up) at the point (x, y) of the
  // window's client area, for a window that is no button (a drawn window, a
  // tip). Refused as Click is, and when the point lies outside the client
  // area; false when the window went.
  bool ClickAt(HWND window, int x, int y);
  bool Pick(HWND combo, int index);
  // A user's click on tab `index` of a tab control (or of a property
  // sheet's, given the sheet); a tab scrolled out of view is first brought
  // in with the row's scroll arrows, as a user does. The control tells its
  // owner (TCN_SELCHANGING, TCN_SELCHANGE). Refused as Click is; false
  // when there is no such tab.
  bool PickTab(HWND tabControl, int index);
  // A user's drag of a slider's (trackbar's) thumb with the mouse to
  // `position`: the slider reports WM_HSCROLL (WM_VSCROLL for TBS_VERT)
  // with TB_THUMBTRACK, then TB_THUMBPOSITION and TB_ENDTRACK on the
  // release. Refused as Click is; false, doing nothing, when `position`
  // lies outside the slider's range or no pixel of its channel gives it.
  bool DragSlider(HWND slider, int position);
  // Why a user cannot reach the control now ("it is disabled", "it lies
  // outside the visible area of window ...", "it lies under control ...
  // of its window", ...), or "" when they can.
  std::string WhyUnreachable(HWND control);
  // Posts BM_CLICK / WM_CHAR to the control whatever a user could do: for a
  // test that must send what no user can (another program's message, say).
  // Where a test uses these it says why.
  bool PostClickMessage(HWND window, int controlId);
  bool PostCharMessages(HWND window, int controlId, const std::string& text);
  // Posts WM_KEYDOWN / WM_KEYUP of a virtual key to the window (the control
  // that has the keyboard focus); throws UserCannotReach as Click does for a
  // window no user can reach; false when the key-down cannot be posted.
  bool Key(HWND window, UINT virtualKey);
  // Clicks the window's close box (WM_SYSCOMMAND SC_CLOSE, which the
  // window's default handling turns into WM_CLOSE); false when the window
  // has no close box (no caption or no system menu) or a user cannot reach
  // it (WhyUnreachable).
  bool CloseBox(HWND window);
  // Posts WM_COMMAND (id, BN_CLICKED) to the window, as a menu or an
  // accelerator would. When the id is one of the window's controls, the
  // command is that control's and is refused (UserCannotReach) as a click
  // on it is.
  bool Command(HWND window, int id);
  std::vector<sim::LaunchRecord> Launches();
  // Sends the message to every top-level window of every process, as the
  // system does with WM_POWERBROADCAST, WM_QUERYENDSESSION or
  // WM_DEVICECHANGE; returns each window's answer in window order.
  std::vector<LRESULT> Broadcast(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // ---- text views --------------------------------------------------------
  std::string DescribeWindows();
  std::string DescribeTray();
  std::string DescribeMessageBoxes();
  // Topics other parts of the platform add (e.g. "driver", "registry").
  void AddTopic(const std::string& name, std::function<std::string()> describe);
  // "windows", "tray", "boxes", "launches" or an added topic; empty when unknown.
  std::string Describe(const std::string& topic);
  std::vector<std::string> Topics();

  // What a user sees of one window, as text (platform/render/TextView.h):
  // its title, then each visible control with its id, kind, text and state
  // (disabled, checked, the combo's items ...), child dialogs indented.
  // Empty when there is no such window. Changes nothing in the machine.
  std::string TextView(HWND window);
  // The same for the top-level window with this title ("" when none).
  std::string TextView(const std::string& title);
  // Each visible static, button and tab caption of the window that its
  // picture shows cut (platform/render/CutTexts.h), as `[id] kind "text"
  // W > R`: the text's width and the pixels it has. Changes nothing.
  std::vector<std::string> CutTexts(HWND window);

  // ---- pictures (HostPictures.cpp) -----------------------------------------
  // A PNG of the window (frame, caption, controls and recorded painting) or
  // of the whole screen; false when there is no such window or the file
  // cannot be written. Changes nothing in the machine.
  bool SaveWindowPng(HWND window, const std::string& path);
  bool SaveScreenPng(const std::string& path);

 private:
  std::string folder_;
  std::unique_ptr<sim::Machine> machine_;
  sim::Kernel* kernel_ = nullptr;
  ProcessRef attached_;
  std::map<std::string, std::function<std::string()>> topics_;
};

}  // namespace kvtest
