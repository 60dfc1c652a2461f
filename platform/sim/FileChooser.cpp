/*
 * Hands out planned answers first in, first out and logs the dialogs shown, under one mutex. An
 * empty queue and a planned empty path both yield "", which means Cancel.
 */
#include "platform/sim/FileChooser.h"

namespace sim {

void FileChooser::Plan(const std::string& path) {
  std::lock_guard<std::mutex> g(mu_);
  answers_.push_back(path);
}

std::string FileChooser::TakeAnswer() {
  std::lock_guard<std::mutex> g(mu_);
  if (answers_.empty()) return "";
  std::string a = answers_.front();
  answers_.pop_front();
  return a;
}

void FileChooser::Record(const Shown& shown) {
  std::lock_guard<std::mutex> g(mu_);
  shown_.push_back(shown);
}

std::vector<FileChooser::Shown> FileChooser::Dialogs() {
  std::lock_guard<std::mutex> g(mu_);
  return shown_;
}

}  // namespace sim
