// Every test program runs many tests in one process. So that a failure that
// ends the process still says which test caused it, this listener names the
// running test when the process dies (a sanitizer report, a fatal signal,
// an abort), checks for leaks after each test rather than only at exit, and
// cuts a test that runs too long, naming it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define KV_WATCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_WATCH_SANITIZED 1
#endif
#endif

#ifdef KV_WATCH_SANITIZED
extern "C" {
void __sanitizer_set_death_callback(void (*callback)(void));
int __lsan_do_recoverable_leak_check(void);
}
#endif

// The font library keeps its caches (patterns linked by offsets the leak
// checker cannot follow) for the life of the process and lets them go only
// at exit; a check between tests would take them for leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// The running test's full name, kept in a fixed buffer so that a signal
// handler can write it without allocating.
char g_running[512];
std::atomic<bool> g_named{false};

void WriteAll(const char* text) {
  size_t left = std::strlen(text);
  while (left) {
    ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= size_t(n);
  }
}

// Says once which test was running when the process died.
void NameTheDyingTest(const char* how) {
  if (g_running[0] == 0 || g_named.exchange(true)) return;
  WriteAll("\n*** ");
  WriteAll(how);
  WriteAll(" while running the test ");
  WriteAll(g_running);
  WriteAll("\n");
}

void OnSanitizerDeath() { NameTheDyingTest("a sanitizer stopped the process"); }

void OnFatalSignal(int sig) {
  NameTheDyingTest(sig == SIGABRT ? "the process aborted" : "the process received a fatal signal");
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Seconds a single test may run before it is taken for hung. CTest's own
// time-out on the whole program is the last resort behind it.
int TestTimeLimit() {
  if (const char* s = std::getenv("KV_TEST_TIME_LIMIT"))
    if (int v = std::atoi(s); v > 0) return v;
  return 240;
}

class TestWatch : public ::testing::EmptyTestEventListener {
 public:
  TestWatch() : limit_(TestTimeLimit()) {
#ifdef KV_WATCH_SANITIZED
    __sanitizer_set_death_callback(OnSanitizerDeath);
#endif
    // SIGSEGV, SIGBUS and SIGFPE reach the sanitizer's own handler first,
    // which reports and then dies through the death callback.
    for (int sig : {SIGABRT, SIGILL, SIGTERM}) ::signal(sig, OnFatalSignal);
    watchdog_ = std::thread([this] { Watch(); });
  }

  ~TestWatch() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    watchdog_.join();
  }

  void OnTestStart(const ::testing::TestInfo& info) override {
    std::string name = std::string(info.test_suite_name()) + "." + info.name();
    std::lock_guard<std::mutex> lock(mutex_);
    std::snprintf(g_running, sizeof g_running, "%s", name.c_str());
    ++started_;
    running_ = true;
    wake_.notify_all();
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
#ifdef KV_WATCH_SANITIZED
    // A leak found here belongs to this test; the process still fails at
    // exit, when the leak checker reports it again. Later checks would list
    // the same blocks once more and blame the tests after it, so the first
    // leak ends the checking.
    if (!leaked_ && __lsan_do_recoverable_leak_check()) {
      leaked_ = true;
      WriteAll("\n*** the test ");
      WriteAll(g_running);
      WriteAll(" leaked memory (see the report above); later tests are not checked for leaks\n");
    }
#endif
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    g_running[0] = 0;
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      if (!running_) {
        wake_.wait(lock);
        continue;
      }
      uint64_t test = started_;
      if (wake_.wait_for(lock, std::chrono::seconds(limit_),
                         [&] { return stop_ || !running_ || started_ != test; }))
        continue;
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%d", limit_);
      WriteAll("\n*** the test ");
      WriteAll(g_running);
      WriteAll(" ran for more than ");
      WriteAll(seconds);
      WriteAll(" s and was cut\n");
      g_named = true;
      std::_Exit(124);
    }
  }

  const int limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool running_ = false;
  uint64_t started_ = 0;
  bool leaked_ = false;
  std::thread watchdog_;
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TestWatch);
  return true;
}();

}  // namespace
