// The station utility on a simulated machine: one adapter in station mode,
// the program's ini and language file in place, an administrator at the
// console. Runs a script (--script FILE) or the built-in demo and prints
// what the utility does.
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/testing/CorvinaSetup.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"
#include "station/shell/CorvinaApp.h"

namespace {

const char kDemo[] =
    "# The station utility starts in the notification area only.\n"
    "start Corvina -s\n"
    "wait 2500\n"
    "show windows\n"
    "show tray\n"
    "expect tray \"Not connected\"\n"
    "show driver\n"
    "show settings\n"
    "# A second start hands over to the running copy, which opens its main window.\n"
    "start Corvina\n"
    "wait 500\n"
    "show launches\n"
    "show windows\n"
    "# Exit from the tray menu's command.\n"
    "command Corvina 32772\n"
    "waitexit Corvina 5000\n"
    "show tray\n";

void Usage() { std::cout << "usage: Corvina [--script FILE]\n"; }

}  // namespace

int main(int argc, char** argv) {
  std::string script;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      script = argv[++i];
    } else {
      Usage();
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  kvtest::RegisterCorvina(&corvina::CorvinaMain);
  kvtest::Host host;
  kvtest::InstallCorvinaFiles(host);
  kvtest::AddCorvinaTopics(host);
  if (!script.empty()) return kvtest::RunScriptFile(host, script, std::cout);
  std::istringstream demo(kDemo);
  return kvtest::RunScript(host, demo, std::cout);
}
