// A machine with the sharing library installed and the WAN selector
// registered as a program, and the views a test of it needs.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Poolgate.h"
#include "platform/testing/Host.h"

namespace wanpicktest {

// One [ics_connection] section; `extra` adds lines such as "kind=5\n".
std::string Connection(const std::string& name, const std::string& description = "",
                       const std::string& extra = "");
// A GUID text of its own for every connection name.
std::string GuidFor(const std::string& name);

// What the wait window looked like at one library call.
struct WaitWindowView {
  bool found = false;
  bool visible = false;
  bool topmost = false;
  bool selectorVisible = false;
  std::string text;
  RECT rect{};
};

class WanpickTest : public ::testing::Test {
 protected:
  // Builds the machine from `description` and installs the library.
  void Boot(const std::string& description);
  kvtest::ProcessRef Start(const std::string& args);
  sim::Poolgate& poolgate() { return host_->machine().Get<sim::Poolgate>(); }
  kvtest::Host& host() { return *host_; }

  // The library's calls as text, one per call.
  std::vector<std::string> CallTexts();
  // The message boxes shown so far as "caption|text".
  std::vector<std::string> Boxes();
  HWND SelectorWindow() { return host_->FindWindow("ICS Select WAN Adatpter"); }
  // The combo box's items, on the program's thread.
  std::vector<std::string> ComboItems(const kvtest::ProcessRef& p);
  // The user's choice of item `index` from the combo box.
  void SelectCombo(int index);
  std::string LanText();
  // Records the wait window as each call of `function` sees it.
  void WatchWaitWindowAt(const std::string& function);
  std::vector<WaitWindowView> waitViews_;

  std::unique_ptr<kvtest::Host> host_;
};

}  // namespace wanpicktest
