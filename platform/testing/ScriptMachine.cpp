/*
 * Carries out the script commands that change the simulated machine: the console session, the
 * adapter's radio, WPS button and driver values, and the next menu choice, plus a click on a list
 * row found by its text. The script runner first asks whether a word is such a command, then
 * passes the words that follow it. An empty result means success, any other text is the reason for
 * the failure. The numbers arrive as words and are checked here before the machine is touched.
 */
#include "platform/testing/ScriptMachine.h"

#include <cstdlib>
#include <sstream>

#include "platform/sim/Adapter.h"
#include "platform/sim/ConsoleSession.h"
#include "platform/sim/Paint.h"
#include "platform/sim/UserInput.h"
#include "platform/sim/Wlan.h"
#include "platform/testing/WpsButton.h"

namespace kvtest {

namespace {

constexpr uint32_t kDriverReady = 0xFF710181;
constexpr uint32_t kRssi0 = 0xFF0C000F;
constexpr uint32_t kRssi1 = 0xFF0C0010;

// A missing word, an empty one and one with trailing characters all give false, so callers need no
// size check of their own. Base 0 accepts decimal, 0x and octal forms.
bool Number(const std::vector<std::string>& words, size_t i, long long* value) {
  if (i >= words.size() || words[i].empty()) return false;
  char* end = nullptr;
  *value = std::strtoll(words[i].c_str(), &end, 0);
  return end && *end == '\0';
}

}  // namespace

// Must stay in step with RunMachineCommand. That function tests every name here except driver, so
// a name added only to this list would be run as a driver line.
bool IsMachineCommand(const std::string& c) {
  return c == "menu" || c == "session" || c == "driver" || c == "radio" || c == "wps" || c == "row";
}

namespace {

// row "Title" LIST TEXT: a click on the first row of the list that shows the
// cell TEXT, found as the user finds it, in what the list shows.
std::string ClickRow(Host& host, const std::vector<std::string>& words) {
  if (words.size() < 3) return "row needs a window title, a list's id and the text of a cell";
  HWND w = words[0] == "active" ? GetForegroundWindow() : host.FindWindow(words[0]);
  if (!w) return "no window \"" + words[0] + "\"";
  std::string error;
  HWND list = host.FindControl(w, words[1], &error);
  if (!list) return "window \"" + words[0] + "\": " + error;
  std::string text = words[2];
  // Words after the third are joined with single spaces, so a cell text of several words works
  // without quotes unless it holds wider gaps.
  for (size_t i = 3; i < words.size(); ++i) text += " " + words[i];
  const std::string view = host.TextView(list);
  std::istringstream lines(view);
  int row = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t bar = line.find_first_not_of(' ');
    // Only lines whose first visible character is a bar are rows. Others are passed over without
    // raising row, so the index counts rows, not lines.
    if (bar == std::string::npos || line[bar] != '|') continue;
    // The quotes on both sides make the whole cell match: HomeNet does not find "HomeNet2". With a
    // heading, then | "Guest", then | "HomeNet", the row clicked is 1.
    if (line.find(" \"" + text + "\"") != std::string::npos) {
      // The host refuses a list no user can reach, saying why.
      if (!host.ClickRow(list, row)) return "list " + words[1] + " takes no click";
      host.RunUntilIdle();
      return "";
    }
    ++row;
  }
  return "no row of list " + words[1] + " shows \"" + text + "\"; it shows:\n" + view;
}

}  // namespace

std::string RunMachineCommand(Host& host, const std::string& command, const std::vector<std::string>& words) {
  long long n = 0;
  if (command == "menu") {
    if (!Number(words, 0, &n) || n < 0) return "menu needs an item id";
    // Only sets the choice, so this line has to come before the one that opens the menu.
    sim::ChooseNextMenuItem(static_cast<UINT>(n));
    return "";
  }
  if (command == "session") {
    if (!Number(words, 0, &n) || n < 0) return "session needs a session number";
    host.machine().Get<sim::ConsoleSession>().SwitchTo(static_cast<uint32_t>(n));
    host.RunUntilIdle();
    return "";
  }
  if (command == "radio") {
    if (words.empty() || (words[0] != "on" && words[0] != "off")) return "radio takes on or off";
    host.machine().Get<sim::WlanService>().SetHardwareRadio(words[0] == "on");
    host.RunUntilIdle();
    return "";
  }
  if (command == "row") return ClickRow(host, words);
  if (command == "wps") {
    if (words.empty()) return "wps needs the SSID of an access point";
    if (!PressWpsButton(host, words[0])) return "no adapter, or no network \"" + words[0] + "\" that offers WPS";
    host.RunUntilIdle();
    return "";
  }
  // driver ready N | driver signal DBM
  auto adapter = host.machine().Get<sim::Adapters>().First();
  if (!adapter) return "the machine has no adapter";
  if (words.size() != 2 || !Number(words, 1, &n)) return "driver takes ready 0|1 or signal DBM";
  if (words[0] == "ready") {
    // Any number other than 0 counts as ready.
    adapter->SetU32(kDriverReady, n ? 1 : 0);
  } else if (words[0] == "signal") {
    // Both values get the same number, stored as its 32-bit pattern: -75 becomes 0xFFFFFFB5.
    adapter->SetU32(kRssi0, static_cast<uint32_t>(n));
    adapter->SetU32(kRssi1, static_cast<uint32_t>(n));
  } else {
    return "driver takes ready 0|1 or signal DBM";
  }
  return "";
}

}  // namespace kvtest
