#include "platform/sim/Machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace sim {

namespace {
Machine* g_current = nullptr;
}

uint64_t Machine::NewSerial() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

Machine::Machine(Description description, std::string folder)
    : description_(std::move(description)), folder_(std::move(folder)), serial_(NewSerial()) {
  std::filesystem::create_directories(folder_);
  g_current = this;
}

Machine::~Machine() {
  {
    // Every thread's remembered components are of the machine as it was.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    closing_ = true;
    serial_ = NewSerial();
  }
  // Components go in reverse order of creation: later ones may use earlier ones.
  while (!components_.empty()) components_.pop_back();
  if (g_current == this) g_current = nullptr;
}

Machine* Machine::Current() { return g_current; }

Machine& TheMachine() {
  if (!g_current) {
    std::fprintf(stderr, "platform: a Win32 call was made with no simulated machine built\n");
    std::abort();
  }
  return *g_current;
}

bool WriteHostFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // A failure to flush the last bytes shows only at the close.
  return ::close(fd) == 0 && ok;
}

bool Machine::ReplaceStateFile(const char* name, const std::string& text) const {
  const std::string file = folder_ + "/" + name;
  const std::string beside = file + ".tmp";
  if (WriteHostFile(beside, text) && ::rename(beside.c_str(), file.c_str()) == 0) return true;
  ::unlink(beside.c_str());
  return false;
}

}  // namespace sim
