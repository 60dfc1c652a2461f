// The user at the common open and save dialogs: the file they choose, or
// Cancel. Tests plan the answers before the dialogs open; every dialog shown
// is recorded.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

class FileChooser : public Component {
 public:
  explicit FileChooser(Machine&) {}

  // The next dialog answers OK with `path` (a full path, or a name that the
  // dialog completes with its default extension when it has none); an
  // empty path answers Cancel. Answers are taken in order; without a plan
  // the user cancels.
  void Plan(const std::string& path);

  struct Shown {
    bool save = false;
    std::string filter;        // '|'-separated as the caller wrote it
    std::string defaultExt;
    unsigned long flags = 0;
    std::string answer;        // the path returned; empty for Cancel
  };
  // Takes the next planned answer ("" for Cancel).
  std::string TakeAnswer();
  void Record(const Shown& shown);
  std::vector<Shown> Dialogs();

 private:
  std::mutex mu_;
  std::deque<std::string> answers_;
  std::vector<Shown> shown_;
};

}  // namespace sim
