#include "platform/sim/Swapper.h"

#include <sstream>
#include <strings.h>

#include "platform/sim/Kernel.h"
#include "platform/win32/errors.h"
#include "platform/win32/kernel.h"
#include "platform/win32/process.h"

namespace sim {

void Swapper::Add(SwapRecord record) {
  std::lock_guard<std::mutex> g(mutex_);
  records_.push_back(std::move(record));
}

std::vector<SwapRecord> Swapper::Records() {
  std::lock_guard<std::mutex> g(mutex_);
  return records_;
}

std::string Swapper::Describe() {
  std::lock_guard<std::mutex> g(mutex_);
  std::ostringstream out;
  if (records_.empty()) out << "swapper: never run\n";
  for (const SwapRecord& r : records_) {
    out << r.timeMs << " ms KvSwap";
    for (const std::string& a : r.args) out << " \"" << a << "\"";
    out << "\n";
    if (!r.error.empty()) out << "  refused: " << r.error << "\n";
    for (const std::string& e : r.ended) out << "  ended " << e << "\n";
    if (!r.started.empty()) out << "  started " << r.started << "\n";
    if (!r.wouldStart.empty()) out << "  would start " << r.wouldStart << " (not on this machine)\n";
  }
  return out.str();
}

std::vector<std::string> SplitArguments(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      size_t close = line.find('"', i + 1);
      word = line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? line.size() : close + 1;
    } else {
      size_t end = line.find_first_of(" \t", i);
      word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? line.size() : end;
    }
    words.push_back(word);
  }
  return words;
}

int SwapperMain(const std::string& commandLine) {
  Kernel& kernel = TheKernel();
  SwapRecord record;
  record.timeMs = kernel.Now();
  record.args = SplitArguments(commandLine);
  Swapper& swapper = TheMachine().Get<Swapper>();
  const auto& a = record.args;
  const bool on = a.size() == 6 && strcasecmp(a[0].c_str(), "ON") == 0;
  const bool off = a.size() == 6 && strcasecmp(a[0].c_str(), "OFF") == 0;
  if (!on && !off) {
    record.error = "usage: KvSwap ON|OFF station soft-AP adapter-caption utility-caption hardware-id";
    swapper.Add(record);
    return 1;
  }
  const std::string stop = on ? a[1] : a[2];
  const std::string start = on ? a[2] : a[1];
  // A process that is ending still holds its handles (the utilities' shared
  // mutex among them) until it has ended: the other utility started before
  // then would find the mutex and quit at once.
  auto running = [&](const std::string& name, bool countEnding) {
    std::vector<std::shared_ptr<ProcessState>> out;
    for (const auto& p : kernel.Processes())
      if (!p->ended && !p->exited && (countEnding || !p->terminating) &&
          strcasecmp(p->name.c_str(), name.c_str()) == 0)
        out.push_back(p);
    return out;
  };
  // The utility that asked ends its own loop first (it saves its settings
  // on the way out); only one that is still there after 5 s is ended. One
  // already on its way out is not counted as one to end, but is waited for.
  for (size_t n = running(stop, false).size(); n > 0; --n) record.ended.push_back(stop);
  for (int i = 0; i < 50 && !running(stop, true).empty(); ++i) Sleep(100);
  // It ends them as its caller could: a process its token may not end
  // stays, and then the other utility is not started beside it.
  std::vector<std::string> refused;
  for (const auto& p : running(stop, true)) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, p->id);
    if (h && TerminateProcess(h, 0)) {
      CloseHandle(h);
      continue;
    }
    if (h) CloseHandle(h);
    if (GetLastError() == ERROR_ACCESS_DENIED) refused.push_back(p->name + " of " + p->user);
  }
  if (!refused.empty()) {
    record.error = "access denied: cannot end";
    for (const std::string& r : refused) record.error += " " + r;
    swapper.Add(record);
    return 5;  // ERROR_ACCESS_DENIED
  }
  const bool startRunning = !running(start, true).empty();
  if (!startRunning) {
    if (FindProgram(start)) {
      StartOptions options;
      const ProgramInfo* info = FindProgram(start);
      size_t slash = info->exePath.find_last_of('\\');
      if (slash != std::string::npos) options.currentDirectory = info->exePath.substr(0, slash);
      if (kernel.StartProcess(start, "", options)) record.started = start;
    } else {
      record.wouldStart = start;
    }
  }
  swapper.Add(record);
  return 0;
}

void RegisterSwapper() {
  if (!FindProgram("KvSwap")) RegisterProgram("KvSwap", &SwapperMain, "C:\\Program Files\\Korvel\\KvSwap.exe");
}

}  // namespace sim
