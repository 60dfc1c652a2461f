/*
 * Holds a one-shot plan for the folder browser and the record of its visits and status lines; one
 * mutex guards it all, so planner and browser may run on different threads.
 */
#include "platform/sim/FolderChooser.h"

namespace sim {

void FolderChooser::Plan(std::vector<std::string> walk, bool ok) {
  std::lock_guard<std::mutex> g(mu_);
  walk_ = std::move(walk);
  ok_ = ok;
}

void FolderChooser::TakePlan(std::vector<std::string>* walk, bool* ok) {
  std::lock_guard<std::mutex> g(mu_);
  *walk = std::move(walk_);
  *ok = ok_;
  // A moved-from vector has unspecified contents; clearing it makes the next call yield an empty
  // walk.
  walk_.clear();
  ok_ = false;
}

void FolderChooser::Record(const Visit& visit) {
  std::lock_guard<std::mutex> g(mu_);
  visits_.push_back(visit);
}

void FolderChooser::AddStatus(const std::string& text) {
  std::lock_guard<std::mutex> g(mu_);
  pendingStatus_.push_back(text);
}

std::vector<std::string> FolderChooser::TakePendingStatus() {
  std::lock_guard<std::mutex> g(mu_);
  std::vector<std::string> out = std::move(pendingStatus_);
  pendingStatus_.clear();
  return out;
}

std::vector<FolderChooser::Visit> FolderChooser::Visits() {
  std::lock_guard<std::mutex> g(mu_);
  return visits_;
}

}  // namespace sim
