/*
 * Decides whether a program launch succeeds and keeps a log of the attempts, failed ones included.
 * Record checks the path against the configured missing programs, lets the player act out a launch
 * that starts, then appends the record. SetLastProcessId fills in the newest record, so it has to
 * follow its own Record before another launch is logged.
 */
#include "platform/sim/Launcher.h"

#include <sstream>
#include <strings.h>

namespace sim {

namespace {
std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void Launcher::Configure(const Description& d) {
  for (const Section* s : d.All("launcher")) {
    std::stringstream list(s->Get("missing"));
    std::string item;
    while (std::getline(list, item, ';'))
      if (!item.empty()) missing_.push_back(item);
  }
}

void Launcher::SetPlayer(Player player) {
  std::lock_guard<std::mutex> g(mutex_);
  player_ = std::move(player);
}

bool Launcher::IsMissing(const std::string& path) {
  std::lock_guard<std::mutex> g(mutex_);
  for (const auto& m : missing_) {
    // An entry without a slash matches the file name in any folder; one with a slash must equal
    // the whole path.
    bool byName = m.find_first_of("\\/") == std::string::npos;
    const std::string& candidate = byName ? FileName(path) : path;
    if (strcasecmp(candidate.c_str(), m.c_str()) == 0) return true;
  }
  return false;
}

bool Launcher::Record(LaunchRecord record, int* exitCode) {
  *exitCode = 0;
  Player player;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Copied so that the player runs without the lock: the mutex is not recursive, and a player
    // calling back into the launcher would hang.
    player = player_;
  }
  bool started = !IsMissing(record.path);
  if (started && player) player(record, exitCode);
  record.started = started;
  std::lock_guard<std::mutex> g(mutex_);
  records_.push_back(record);
  return started;
}

std::vector<LaunchRecord> Launcher::Records() {
  std::lock_guard<std::mutex> g(mutex_);
  return records_;
}

void Launcher::SetLastProcessId(uint32_t id) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!records_.empty()) records_.back().processId = id;
}

}  // namespace sim
