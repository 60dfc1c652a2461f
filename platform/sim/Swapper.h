// The swapper KvSwap.exe, an outside program of the machine that hands the
// adapter from one utility of the suite to the other:
//
//   KvSwap.exe ON|OFF <station> <soft-AP> "<adapter caption>" "<utility caption>" "<hardware id>"
//
// ON ends every process of the station utility and starts the soft-AP
// utility; OFF ends the soft-AP utility and starts the station utility when
// it does not run. It acts with its caller's token, which it got as a child:
// a process it may not end (another user's, or one with administrator rights
// it lacks) stays, the run is refused (exit code 5) and nothing is started;
// what it starts runs with its own token. A utility whose program the machine does not have is not
// started: the swapper records that it would have started it. Every run is
// recorded (the "swapper" view).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

struct SwapRecord {
  uint64_t timeMs = 0;
  std::vector<std::string> args;  // as the command line gave them, quotes removed
  std::vector<std::string> ended; // programs whose processes it ended
  std::string started;            // the program it started, or empty
  std::string wouldStart;         // the program it would start if it existed
  std::string error;              // a command line it refused
};

class Swapper : public Component {
 public:
  explicit Swapper(Machine&) {}
  void Add(SwapRecord record);
  std::vector<SwapRecord> Records();
  std::string Describe();

 private:
  std::mutex mutex_;
  std::vector<SwapRecord> records_;
};

// Registers the program "KvSwap" at "C:\Program Files\Korvel\KvSwap.exe",
// unless it is registered already (a test may have removed it again).
void RegisterSwapper();
// The swapper's entry (its command line after the program).
int SwapperMain(const std::string& commandLine);
// Splits a command line into words; a quoted word keeps its blanks.
std::vector<std::string> SplitArguments(const std::string& commandLine);

}  // namespace sim
