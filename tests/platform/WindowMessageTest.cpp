// Windows, messages and message loops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/testing/Host.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Tests creation, messages, timers, geometry, hooks and access between processes in the emulated
// window system. Windows made by the fixture use RecordingProc, which appends what it receives to
// the shared g_seen; tests then pump the host and ask MessagesFor what arrived, in which order.
// SetUp empties that record, attaches the test as a process and registers the class, in that
// order, before a window is made. EchoProgram and AsEcho supply the second process for tests that
// cross a process boundary, while ScreenTest builds a host of its own for each display setting.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  DWORD thread;
};
// Guards g_seen. It is not recursive, so SeenCopy and MessagesFor must not be called while it is
// held.
std::mutex g_seenMu;
std::vector<Seen> g_seen;

// Hands out a copy, so a caller can walk the list without holding the lock while further messages
// are recorded.
std::vector<Seen> SeenCopy() {
  std::lock_guard<std::mutex> g(g_seenMu);
  return g_seen;
}

// Records the message before acting on it, so even one whose handler throws is in the list. The
// inner block releases the lock before DefWindowProcA runs, since that may send this window
// another message and come back here.
LRESULT CALLBACK RecordingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  {
    std::lock_guard<std::mutex> g(g_seenMu);
    g_seen.push_back({h, msg, wp, GetCurrentThreadId()});
  }
  // A fixed answer that DefWindowProcA would not give: a sender that gets 1234 knows this
  // procedure ran.
  if (msg == WM_USER + 5) return 1234;
  if (msg == WM_USER + 6) throw std::runtime_error("handler failure");
  return DefWindowProcA(h, msg, wp, lp);
}

void RegisterRecorder() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "KtRecorder";
  wc.style = CS_GLOBALCLASS;
  RegisterClassA(&wc);
}

// Keeps arrival order and repeats, so callers can compare sequences or count with size(). It
// compares handle values only and therefore still works for a window already destroyed.
std::vector<UINT> MessagesFor(HWND h, std::initializer_list<UINT> interesting) {
  std::vector<UINT> r;
  for (const auto& s : SeenCopy())
    if (s.hwnd == h && std::find(interesting.begin(), interesting.end(), s.msg) != interesting.end())
      r.push_back(s.msg);
  return r;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> g(g_seenMu);
      g_seen.clear();
    }
    host.AttachAs("WindowTest");
    RegisterRecorder();
  }
  // For a child window the menu argument carries the control id, hence the cast. Without
  // WS_VISIBLE in the style the window starts hidden.
  HWND Make(DWORD style = WS_OVERLAPPED, HWND parent = nullptr, int id = 0, const char* title = "Recorder") {
    return CreateWindowExA(0, "KtRecorder", title, style, 10, 20, 300, 200, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  kvtest::Host host;
};

TEST_F(WindowTest, CreationSendsNcCreateThenCreateAndShowsWhenVisible) {
  HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(h, nullptr);
  EXPECT_THAT(MessagesFor(h, {WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW}),
              ElementsAre(WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW));
  EXPECT_TRUE(IsWindowVisible(h));
  char text[64];
  // The returned length leaves out the terminating zero: "Recorder" gives 8.
  EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 8);
  EXPECT_STREQ(text, "Recorder");
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(Make(WS_CHILD, nullptr), nullptr);  // a child needs a parent
}

TEST_F(WindowTest, PostMessageFromAWorkerReachesTheUiWindow) {
  HWND h = Make();
  struct Job {
    HWND h;
  } job{h};
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        PostMessageA(static_cast<Job*>(p)->h, WM_USER + 4, 77, 0);
        return 0;
      },
      &job, 0, nullptr);
  // This wait does not pump, so the posted message stays in the queue. It also keeps job, which
  // lives on this stack, valid until the worker is done with it.
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  EXPECT_TRUE(MessagesFor(h, {WM_USER + 4}).empty());  // not pumped yet
  host.PumpFor(0);
  auto seen = SeenCopy();
  auto it = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.msg == WM_USER + 4; });
  ASSERT_NE(it, seen.end());
  EXPECT_EQ(it->wParam, 77u);
  EXPECT_EQ(it->thread, GetCurrentThreadId());  // handled on the window's own thread
}

TEST_F(WindowTest, PostingToAWindowThatIsGoneFails) {
  HWND h = Make();
  DestroyWindow(h);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  // The window's procedure would have answered 1234; zero shows that it was not called.
  EXPECT_EQ(SendMessageA(h, WM_USER + 5, 0, 0), 0);
}

TEST_F(WindowTest, SendMessageFromAWorkerRunsOnTheOwnerThreadAndReturnsItsResult) {
  HWND h = Make();
  struct Job {
    HWND h;
    // Atomic because the test reads it while the worker may still be inside its send.
    std::atomic<LRESULT> result{0};
  } job{h};
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* j = static_cast<Job*>(p);
        j->result = SendMessageA(j->h, WM_USER + 5, 0, 0);
        return 0;
      },
      &job, 0, nullptr);
  host.RunUntilIdle();
  EXPECT_EQ(job.result, 0);  // the owner has not pumped yet: the sender waits
  // Pumping runs the handler on this thread and releases the sender, which is why the wait below
  // can use a timeout of zero.
  host.PumpFor(0);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
  EXPECT_EQ(job.result, 1234);
  for (const auto& s : SeenCopy())
    if (s.msg == WM_USER + 5) {
      EXPECT_EQ(s.thread, GetCurrentThreadId());
    }
  CloseHandle(t);
}

// A window in another process that, asked with WM_USER+1, asks back the
// window named in lParam before it answers.
int EchoProgram(const std::string&) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // Echo blocks here until the asking window answers, and the asker is itself waiting in its own
    // send. If a waiting sender did not serve incoming sends, both would wait for good.
    if (m == WM_USER + 1) return SendMessageA(reinterpret_cast<HWND>(l), WM_USER + 5, 0, 0) + 1;
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "EchoWnd";
  RegisterClassA(&wc);
  CreateWindowExA(0, "EchoWnd", "Echo", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}

TEST_F(WindowTest, ASenderAnswersMessagesSentToItWhileItWaits) {
  sim::RegisterProgram("Echo", EchoProgram);
  HWND mine = Make();
  host.Start("Echo");
  host.RunUntilIdle();
  HWND echo = FindWindowA(nullptr, "Echo");
  ASSERT_NE(echo, nullptr);
  // The recorder answers Echo's question with 1234, and Echo adds one: 1235.
  EXPECT_EQ(SendMessageA(echo, WM_USER + 1, 0, reinterpret_cast<LPARAM>(mine)), 1235);
  EXPECT_EQ(MessagesFor(mine, {WM_USER + 5}).size(), 1u);
  DWORD_PTR result = 0;
  // The timed form returns success or failure, so the answer comes back through the pointer
  // instead.
  EXPECT_TRUE(SendMessageTimeoutA(echo, WM_USER + 1, 0, reinterpret_cast<LPARAM>(mine), SMTO_NORMAL, 100, &result));
  EXPECT_EQ(result, 1235u);
}

TEST_F(WindowTest, AThrowingHandlerDoesNotEndTheLoop) {
  HWND h = Make();
  PostMessageA(h, WM_USER + 6, 0, 0);
  // This second message is the proof: it is seen only if the loop outlives the exception thrown
  // for the first.
  PostMessageA(h, WM_USER + 7, 0, 0);
  host.PumpFor(0);
  EXPECT_THAT(MessagesFor(h, {WM_USER + 6, WM_USER + 7}), ElementsAre(WM_USER + 6, WM_USER + 7));
}

TEST_F(WindowTest, DestroyWindowSendsDestroyParentFirstAndNcDestroyParentLast) {
  HWND parent = Make(WS_OVERLAPPED);
  HWND a = Make(WS_CHILD, parent, 1);
  HWND b = Make(WS_CHILD, parent, 2);
  SetTimer(parent, 9, 100, nullptr);
  {
    std::lock_guard<std::mutex> g(g_seenMu);
    g_seen.clear();
  }
  EXPECT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& s : SeenCopy())
    if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY) order.emplace_back(s.hwnd, s.msg);
  // WM_DESTROY goes down the tree and WM_NCDESTROY comes back up, so a parent handling WM_DESTROY
  // still has its children, and they are gone by the time it gets its last message.
  EXPECT_THAT(order, ElementsAre(std::make_pair(parent, UINT{WM_DESTROY}), std::make_pair(a, UINT{WM_DESTROY}),
                                 std::make_pair(b, UINT{WM_DESTROY}), std::make_pair(a, UINT{WM_NCDESTROY}),
                                 std::make_pair(b, UINT{WM_NCDESTROY}),
                                 std::make_pair(parent, UINT{WM_NCDESTROY})));
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(host.kernel().TimerCount(), 0u);  // its timer went with it
  // Time for five ticks of the 100 ms timer, had it survived.
  host.PumpFor(500);
  EXPECT_TRUE(MessagesFor(parent, {WM_TIMER}).empty());
}

TEST_F(WindowTest, WindowTimersArriveAsWmTimerAndOnlyTheOwnerMaySetThem) {
  HWND h = Make();
  EXPECT_EQ(SetTimer(h, 1, 2000, nullptr), 1u);
  // Ticks fall at 2000, 4000 and 6000 ms. At 5999 two have come, and one more millisecond brings
  // the third.
  host.PumpFor(5999);
  EXPECT_EQ(MessagesFor(h, {WM_TIMER}).size(), 2u);
  host.PumpFor(1);
  EXPECT_EQ(MessagesFor(h, {WM_TIMER}).size(), 3u);

  struct Job {
    HWND h;
    // Starts at neither zero nor the timer's id, so the zero checked below must come from
    // SetTimer.
    UINT_PTR r = 99;
    DWORD error = 0;
  } job{h};
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* j = static_cast<Job*>(p);
        j->r = SetTimer(j->h, 2, 100, nullptr);
        j->error = GetLastError();
        return 0;
      },
      &job, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  EXPECT_EQ(job.r, 0u);
  EXPECT_EQ(job.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(WindowTest, RetrievalTakesPostedMessagesBeforeTimersAndQuitAfterPosted) {
  HWND h = Make();
  SetTimer(h, 1, 10, nullptr);
  host.RunFor(10);  // the timer is due but not retrieved
  PostMessageA(h, WM_USER + 1, 0, 0);
  // Quit is held as a state of the queue, not as a message in line. It therefore comes out after
  // the message posted below, though it was asked for first.
  PostQuitMessage(3);
  PostMessageA(h, WM_USER + 2, 0, 0);
  MSG m;
  std::vector<UINT> order;
  for (int i = 0; i < 4 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) order.push_back(m.message);
  EXPECT_THAT(order, ElementsAre(WM_USER + 1, WM_USER + 2, WM_QUIT, WM_TIMER));
}

TEST_F(WindowTest, GeometryFollowsTheStylesNonClientArea) {
  HWND top = CreateWindowExA(0, "KtRecorder", "", WS_CAPTION | WS_THICKFRAME, 10, 20, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
  RECT r;
  GetClientRect(top, &r);
  // The frame takes 3 pixels on each side and the caption 19: 300 - 6 = 294 wide, and 200 - 6 - 19
  // = 175 high.
  EXPECT_EQ(r.right, 294);
  EXPECT_EQ(r.bottom, 175);
  HWND child = CreateWindowExA(0, "KtRecorder", "", WS_CHILD, 5, 6, 50, 40, top, nullptr, nullptr, nullptr);
  GetWindowRect(child, &r);
  // A child is placed from its parent's client corner, not its window corner, so the frame and
  // caption are added in: 18 across and 48 down on the screen.
  EXPECT_EQ(r.left, 10 + 3 + 5);
  EXPECT_EQ(r.top, 20 + 3 + 19 + 6);
  POINT pt{r.left, r.top};
  ScreenToClient(top, &pt);
  EXPECT_EQ(pt.x, 5);
  EXPECT_EQ(pt.y, 6);
  RECT adjust{0, 0, 100, 50};
  // The reverse sum, from the wanted client size to the window size: 100 + 6 = 106 and 50 + 6 + 19
  // = 75.
  AdjustWindowRectEx(&adjust, WS_CAPTION | WS_THICKFRAME, FALSE, 0);
  EXPECT_EQ(adjust.right - adjust.left, 106);
  EXPECT_EQ(adjust.bottom - adjust.top, 75);
  // Both position and size change, so both messages come. The record still covers the child's
  // creation, so the exact match also shows that creating it sent neither.
  MoveWindow(child, 1, 2, 30, 30, TRUE);
  EXPECT_THAT(MessagesFor(child, {WM_MOVE, WM_SIZE}), ElementsAre(WM_MOVE, WM_SIZE));
}

TEST_F(WindowTest, ShowWindowReportsThePreviousStateAndVisibilityFollowsParents) {
  HWND parent = Make();
  HWND child = Make(WS_CHILD | WS_VISIBLE, parent, 5);
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  // The result tells whether the window was visible before the call, not whether the call worked:
  // false here, true for the repeat below.
  EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(parent, SW_SHOW));
  EXPECT_EQ(MessagesFor(parent, {WM_SHOWWINDOW}).size(), 1u);  // only on a change
  EXPECT_TRUE(ShowWindow(parent, SW_HIDE));
  EXPECT_EQ(MessagesFor(parent, {WM_SHOWWINDOW}).size(), 2u);
  // Here the result tells whether the window was disabled before: false now, true when it is
  // enabled again.
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, TRUE));
}

TEST_F(WindowTest, WindowLongsSubclassingAndExtraBytes) {
  HWND h = Make();
  SetWindowLongPtrA(h, GWLP_USERDATA, 42);
  EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 42);
  // Static because the replacement procedure must convert to a plain function pointer and so
  // cannot capture a local.
  static WNDPROC original;
  original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER + 5) return 1 + CallWindowProcA(original, w, m, wp, lp);
        return CallWindowProcA(original, w, m, wp, lp);
      })));
  EXPECT_EQ(original, RecordingProc);
  // The replacement adds one to what the original procedure returns: 1234 + 1.
  EXPECT_EQ(SendMessageA(h, WM_USER + 5, 0, 0), 1235);
  // The class has no extra bytes: positive indexes are refused.
  EXPECT_EQ(GetWindowLongPtrA(h, 0), 0);
  // Zero could also be a stored value, so the error code is what tells a refusal apart.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  LONG style = GetWindowLongA(h, GWL_STYLE);
  // Setting the style bit is enough to disable the window; EnableWindow is not needed.
  SetWindowLongA(h, GWL_STYLE, style | WS_DISABLED);
  EXPECT_FALSE(IsWindowEnabled(h));
}

// Runs fn as a process of the machine's Echo program, with or without
// administrator rights.
void AsEcho(kvtest::Host& host, bool administrator, const std::function<void()>& fn) {
  sim::RegisterProgram("Echo", EchoProgram);
  sim::StartOptions options;
  options.administrator = administrator ? 1 : 0;
  auto echo = host.Start("Echo", "", options);
  // Echo must have made its window and be waiting for messages before fn runs in its name.
  host.RunUntilIdle();
  host.RunOn(echo, fn);
  // Nothing posts a quit message to Echo's loop, so it has to be ended from outside. Waiting for
  // that keeps copies from piling up over repeated calls.
  host.Terminate(echo, 0);
  host.WaitForExit(echo);
}

TEST_F(WindowTest, ALowerRightsProcessReachesAnAdministratorsWindowOnlyToAsk) {
  // Mended: a standard user's program could post a menu command to an
  // administrator's window and have it carried out with the
  // administrator's rights.
  HWND mine = Make();  // this process runs with administrator rights
  struct Case {
    const char* name;
    UINT msg;
    bool reachesFromStandard;
  };
  const Case cases[] = {
      {"WM_COMMAND", WM_COMMAND, false}, {"WM_SETTEXT", WM_SETTEXT, false},
      {"user message", WM_USER + 5, false}, {"WM_NULL", WM_NULL, true},
      {"WM_GETTEXTLENGTH", WM_GETTEXTLENGTH, true},
  };
  for (bool administrator : {false, true}) {
    for (const Case& c : cases) {
      {
        // Counts are taken per case, so what the previous case delivered must go.
        std::lock_guard<std::mutex> g(g_seenMu);
        g_seen.clear();
      }
      const bool reaches = administrator || c.reachesFromStandard;
      BOOL posted = FALSE;
      DWORD postError = 0;
      // Neither zero nor 1234, so an answer that was never written would fail both expectations.
      LRESULT sent = -1;
      AsEcho(host, administrator, [&] {
        // WM_SETTEXT posted with no text would empty the title.
        if (c.msg != WM_SETTEXT) {
          posted = PostMessageA(mine, c.msg, 0, 0);
          // Read at once, before the send below can change the thread's last error.
          postError = GetLastError();
        }
        sent = SendMessageA(mine, c.msg, 0, c.msg == WM_SETTEXT ? reinterpret_cast<LPARAM>("Taken") : 0);
      });
      // A posted message waits in the queue until now. Pumping before the count means that one
      // wrongly let through would show up.
      host.PumpFor(0);
      const std::string what = std::string(c.name) + (administrator ? " from an administrator" : " from a user");
      if (c.msg != WM_SETTEXT) {
        EXPECT_EQ(posted != FALSE, reaches) << what;
        if (!reaches) {
          EXPECT_EQ(postError, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << what;
        }
      }
      // WM_SETTEXT is sent only; the others are both posted and sent, so they arrive twice where
      // they are allowed through.
      const size_t times = c.msg == WM_SETTEXT ? 1 : 2;
      EXPECT_EQ(MessagesFor(mine, {c.msg}).size(), reaches ? times : 0u) << what;
      if (c.msg == WM_USER + 5) {
        EXPECT_EQ(sent, reaches ? 1234 : 0) << what;
      }
      if (c.msg == WM_SETTEXT) {
        char title[16] = {};
        GetWindowTextA(mine, title, sizeof title);
        EXPECT_STREQ(title, reaches ? "Taken" : "Recorder") << what;
        // Puts the title back, so the next pass starts from the text that a refusal is expected to
        // leave.
        SetWindowTextA(mine, "Recorder");
      }
    }
  }
}

TEST_F(WindowTest, APasswordEditGivesItsTextOnlyToItsOwnProcess) {
  // Mended: another user's program read a pass phrase out of a utility's
  // password edit.
  InitCommonControls();
  HWND mine = Make(WS_OVERLAPPED | WS_VISIBLE);
  HWND pass = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 0, 0, 100, 20, mine,
                              reinterpret_cast<HMENU>(7), nullptr, nullptr);
  HWND plain = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 30, 100, 20, mine,
                               reinterpret_cast<HMENU>(8), nullptr, nullptr);
  ASSERT_NE(pass, nullptr);
  SetWindowTextA(pass, "lounge passphrase");
  SetWindowTextA(plain, "Lounge");
  char text[64] = {};
  EXPECT_EQ(GetWindowTextA(pass, text, sizeof text), 17);
  EXPECT_STREQ(text, "lounge passphrase");
  // Both kinds of rights are tried because here, unlike with menu commands, being an administrator
  // makes no difference: what counts is which process owns the edit.
  for (bool administrator : {false, true}) {
    std::string viaGet = "?", viaMessage = "?", other = "?";
    int length = -1;
    AsEcho(host, administrator, [&] {
      char buffer[64] = "?";
      GetWindowTextA(pass, buffer, sizeof buffer);
      viaGet = buffer;
      // The mark is put back so that an empty result must come from this message and not from the
      // call before it.
      std::strcpy(buffer, "?");
      SendMessageA(pass, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
      viaMessage = buffer;
      // The length is withheld as well, since it would tell how long the pass phrase is.
      length = GetWindowTextLengthA(pass);
      GetWindowTextA(plain, buffer, sizeof buffer);
      other = buffer;
    });
    EXPECT_EQ(viaGet, "") << administrator;
    EXPECT_EQ(viaMessage, "") << administrator;
    EXPECT_EQ(length, 0) << administrator;
    EXPECT_EQ(other, "Lounge") << administrator;  // only password edits keep their text
  }
}

TEST_F(WindowTest, GetWindowTextCutsAtTheBuffer) {
  HWND h = Make();
  SetWindowTextA(h, "Korvel Wireless UI");
  char small[7];
  // Seven bytes hold six characters and the zero, and the result counts what was copied.
  // GetWindowTextLengthA below still gives the full 18.
  EXPECT_EQ(GetWindowTextA(h, small, sizeof small), 6);
  EXPECT_STREQ(small, "Korvel");
  EXPECT_EQ(GetWindowTextLengthA(h), 18);
}

TEST_F(WindowTest, CbtHookSeesCreationBeforeTheWindowGetsAnyMessage) {
  // Both are static because the hook is a plain function pointer and cannot capture locals.
  static HWND hooked;
  static std::vector<UINT>* firstSeen;
  std::vector<UINT> seenByHook;
  firstSeen = &seenByHook;
  hooked = nullptr;
  HHOOK hook = SetWindowsHookExA(
      WH_CBT,
      [](int code, WPARAM wp, LPARAM) -> LRESULT {
        if (code == HCBT_CREATEWND) {
          hooked = reinterpret_cast<HWND>(wp);
          // Notes how many creation messages the window has had when the hook runs. The zero
          // expected below means the hook comes before WM_NCCREATE.
          firstSeen->push_back(static_cast<UINT>(MessagesFor(hooked, {WM_NCCREATE, WM_CREATE}).size()));
        }
        // Zero lets the creation go on; any other answer to HCBT_CREATEWND would cancel it.
        return 0;
      },
      nullptr, GetCurrentThreadId());
  HWND h = Make();
  // Removed before the test returns, since firstSeen points to a vector on this stack.
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(hooked, h);
  EXPECT_THAT(seenByHook, ElementsAre(0u));
}

TEST_F(WindowTest, DescribeWindowsShowsTheTreeWithIdsAndStates) {
  HWND top = Make(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, "Main");
  HWND c = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, top, 1001, "Apply");
  (void)c;
  std::string text = host.DescribeWindows();
  EXPECT_THAT(text, HasSubstr("\"Main\" class=KtRecorder process=WindowTest visible"));
  // A child is indented under its parent and led by its control id in brackets.
  EXPECT_THAT(text, HasSubstr("  [1001] KtRecorder \"Apply\" visible disabled"));
}

struct ScreenCase {
  const char* display;
  int cy, workBottom, desktopBottom;
};

class ScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenTest, DesktopAndWorkAreaComeFromTheDisplaySection) {
  // The display text is given when the host is built, so each case needs a fresh host.
  kvtest::Host host(GetParam().display);
  host.AttachAs("ScreenTest");
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), GetParam().cy);
  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.bottom, GetParam().workBottom);
  RECT desk;
  GetWindowRect(GetDesktopWindow(), &desk);
  EXPECT_EQ(desk.bottom, GetParam().desktopBottom);
}

// Where workbottom is not given, the work area ends 30 pixels above the bottom: 768 gives 738 and
// 600 gives 570. A given value is used as it stands, even when it equals the full height, as with
// 659.
INSTANTIATE_TEST_SUITE_P(Displays, ScreenTest,
                         ::testing::Values(ScreenCase{"", 768, 738, 768},
                                           ScreenCase{"[display]\nheight=660\nworkbottom=630\n", 660, 630, 660},
                                           ScreenCase{"[display]\nheight=659\nworkbottom=659\n", 659, 659, 659},
                                           ScreenCase{"[display]\nwidth=800\nheight=600\n", 600, 570, 600}));

}  // namespace
