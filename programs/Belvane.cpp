// The soft-AP utility on a simulated machine: the default adapter, the
// program's ini and language file in place, an administrator at the
// console, and a station of the air that looks for the access point. Runs a
// script (--script FILE) or the built-in demo, which starts the station
// utility, switches the adapter to access-point mode from its tray, lets
// the station associate, and hands the adapter back to station mode.
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/sim/KvEncrypt.h"
#include "platform/sim/Poolgate.h"
#include "platform/testing/BelvaneSetup.h"
#include "platform/testing/CorvinaSetup.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"
#include "softap/BelvaneApp.h"
#include "station/shell/CorvinaApp.h"

namespace {

const char kDemoMachine[] =
    "[ap_station]\n"
    "mac=00:1B:2C:3D:4E:5F\n"
    "ssid=SoftAP-56\n"
    "security=open\n"
    "signal=-52\n";

const char kDemo[] =
    "# The soft-AP utility starts in the notification area only and runs the adapter as an access point.\n"
    "start Belvane -s\n"
    "wait 4500\n"
    "show tray\n"
    "show accesspoint\n"
    "# What the driver was sent, in order.\n"
    "show driver\n"
    "show classkey\n"
    "# A second start opens the property sheet of the running copy.\n"
    "start Belvane\n"
    "wait 500\n"
    "show windows\n"
    "# Back to station mode through the tray's command.\n"
    "command \"Korvel Wireless UI\" 32778\n"
    "waitexit Belvane 5000\n"
    "show launches\n"
    "show accesspoint\n"
    "show tray\n";

void Usage() { std::cout << "usage: Belvane [--script FILE]\n"; }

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
  kvtest::RegisterBelvane(&belvane::BelvaneMain);
  kvtest::RegisterCorvina(&corvina::CorvinaMain);
  kvtest::Host host(kDemoMachine);
  kvtest::InstallCorvinaFiles(host, kvtest::DefaultCorvinaIni(), "");
  kvtest::InstallBelvaneFiles(host);
  host.machine().Get<sim::KvEncrypt>();
  host.machine().Get<sim::Poolgate>();
  kvtest::AddCorvinaTopics(host);
  sim::Machine* machine = &host.machine();
  host.AddTopic("accesspoint", [machine] { return kvtest::DescribeAccessPoint(*machine); });
  if (!script.empty()) return kvtest::RunScriptFile(host, script, std::cout);
  std::istringstream demo(kDemo);
  return kvtest::RunScript(host, demo, std::cout);
}
