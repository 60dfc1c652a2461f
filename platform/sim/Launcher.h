// The machine's program launcher: what CreateProcessA, WinExec and
// ShellExecuteA started, and how outside programs behave.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

struct LaunchRecord {
  uint64_t timeMs = 0;
  std::string how;          // "CreateProcess", "WinExec", "ShellExecute"
  std::string verb;         // ShellExecute's verb ("open" when none was given)
  std::string path;         // the program or file
  std::string commandLine;  // the arguments after the program
  std::string directory;
  uint32_t processId = 0;   // the simulated process started (0: none)
  bool started = false;
};

class Launcher : public Component {
 public:
  explicit Launcher(Machine&) {}
  // Reads [launcher] missing=<path>;<path>... (paths compared without case,
  // by full path or file name).
  void Configure(const Description& d) override;

  // A component that plays an outside program: it answers true when it
  // takes the launch (and may then return an exit code in *exitCode).
  using Player = std::function<bool(const LaunchRecord&, int* exitCode)>;
  void SetPlayer(Player player);
  bool IsMissing(const std::string& path);
  // Records a launch and plays it if a player takes it; returns whether the
  // program counts as started and the exit code of an outside program.
  bool Record(LaunchRecord record, int* exitCode);
  std::vector<LaunchRecord> Records();
  void SetLastProcessId(uint32_t id);

 private:
  std::mutex mutex_;
  std::vector<std::string> missing_;
  std::vector<LaunchRecord> records_;
  Player player_;
};

}  // namespace sim
