// Runs the WAN selector on a simulated machine and shows what it does as
// text: with --script FILE the script's steps, otherwise a demo on a machine
// with three connections that can share, so that the selector appears; the
// demo writes a PNG picture of the selector (--png FILE, wanpick-main.png by
// default).
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/sim/Kernel.h"
#include "platform/sim/Poolgate.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"
#include "wanselect/WanSelectApp.h"

namespace {

const char kDemoMachine[] =
    "[ics_connection]\n"
    "name=Wireless Network Connection\n"
    "guid={6E4F1A20-0000-4C8B-9D3E-5A7B00000000}\n"
    "[ics_connection]\n"
    "name=Local Area Connection\n"
    "guid={2A1C0B7E-5D21-4F0A-8E11-0C2D3E4F5061}\n"
    "description=Fast Ethernet PCI Adapter\n"
    "[ics_connection]\n"
    "name=Mobile Broadband Connection\n"
    "guid={9B3D4C11-7A02-4E55-A1C3-77D0E2F18A92}\n"
    "description=Mobile Broadband Modem\n"
    "[ics_connection]\n"
    "name=Bluetooth Network Connection\n"
    "guid={C4E5F607-1829-4A3B-9C4D-5E6F708192A3}\n"
    "description=Bluetooth Device (Personal Area Network)\n";

// The demo; `png` is where the picture of the selector goes.
std::string DemoScript(const std::string& png) {
  return "start Wanpick Wireless Network Connection\n"
         "idle\n"
         "show windows\n"
         "view \"ICS Select WAN Adatpter\"\n"
         "png \"ICS Select WAN Adatpter\" \"" +
         png +
         "\"\n"
         "click \"ICS Select WAN Adatpter\" 1\n"
         "waitexit Wanpick 5000\n"
         "show poolgate\n"
         "show boxes\n"
         "start Wanpick ICS_DOWN\n"
         "waitexit Wanpick 5000\n"
         "show poolgate\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string scriptPath;
  std::string png = "wanpick-main.png";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      scriptPath = argv[++i];
    } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc && !std::strchr(argv[i + 1], '"')) {
      png = argv[++i];
    } else {
      (std::strcmp(argv[i], "--help") == 0 ? std::cout : std::cerr) << "usage: Wanpick [--script FILE] [--png FILE]\n";
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  sim::RegisterProgram("Wanpick", &wanpick::RunWanpick);
  kvtest::Host host(kDemoMachine);
  sim::Poolgate& poolgate = host.machine().Get<sim::Poolgate>();
  host.AddTopic("poolgate", [&poolgate] { return poolgate.Describe(); });
  if (!scriptPath.empty()) return kvtest::RunScriptFile(host, scriptPath, std::cout, std::cerr);
  std::istringstream demo(DemoScript(png));
  return kvtest::RunScript(host, demo, std::cout, std::cerr);
}
