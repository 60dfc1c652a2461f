// The user at the shell's folder browser: the folders they move through and
// whether they press OK. Tests plan it before the browser opens.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

class FolderChooser : public Component {
 public:
  explicit FolderChooser(Machine&) {}

  // The next browser visits `walk` in order and then presses OK (true) or
  // Cancel (false). Without a plan the user cancels at once.
  void Plan(std::vector<std::string> walk, bool ok);

  struct Visit {
    std::string title;                     // the text above the tree
    std::vector<std::string> statusTexts;  // every status line set, in order
    bool ok = false;
  };
  // Takes the plan for one browser (and clears it).
  void TakePlan(std::vector<std::string>* walk, bool* ok);
  void Record(const Visit& visit);
  void AddStatus(const std::string& text);
  std::vector<Visit> Visits();

 private:
  std::mutex mu_;
  std::vector<std::string> walk_;
  bool ok_ = false;
  std::vector<Visit> visits_;
  std::vector<std::string> pendingStatus_;
  friend struct FolderChooserAccess;

 public:
  // Status lines of the browser that is open now.
  std::vector<std::string> TakePendingStatus();
};

}  // namespace sim
