// The station utility on a simulated machine: one adapter in station mode,
// the program's ini and language file in place, an administrator at the
// console. Runs a script (--script FILE) or the built-in demo and prints
// what the utility does; the demo also writes a PNG picture of the main
// window (--png FILE, corvina-main.png by default) and prints its path.
// With both, the picture is taken when the script has run: of the active
// window, or of the screen when no window is active.
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/Win32.h"
#include "platform/sim/EapFastMethod.h"
#include "platform/sim/KvCertMgr.h"
#include "platform/sim/KvEncrypt.h"
#include "platform/testing/CorvinaSetup.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"
#include "station/shell/CorvinaApp.h"

namespace {

// The air around the machine: a WPA2-PSK home network that offers WPS and
// an open cafe network.
const char kAir[] =
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\n"
    "key=correct horse\nwps=1\n"
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-70\nsecurity=open\n";

// The demo; `png` is where the picture of the main window goes.
std::string Demo(const std::string& png) {
  return "# The station utility starts in the notification area only.\n"
         "start Corvina -s\n"
         "wait 2500\n"
         "show windows\n"
         "show tray\n"
         "expect tray \"Not connected\"\n"
         "show driver\n"
         "# The adapter's class key as start-up read and repaired it.\n"
         "show classkey\n"
         "show settings\n"
         "# The tray icon's menu on a right click (the soft-AP utility is not\n"
         "# installed here, so it offers no switch to access-point mode).\n"
         "tray rclick\n"
         "show menus\n"
         "# The user presses the adapter's WPS button by the access point HomeNet\n"
         "# (WPA2-PSK): the utility reads the credential, queues the connect and\n"
         "# joins; the 2 s poll puts the link into the tray's tooltip.\n"
         "wps HomeNet\n"
         "wait 4000\n"
         "show tray\n"
         "expect tray \"HomeNet: Link is good\"\n"
         "driver signal -75\n"
         "wait 2000\n"
         "show tray\n"
         "expect tray \"HomeNet: Link is weak\"\n"
         "radio off\n"
         "wait 2000\n"
         "show tray\n"
         "expect tray \"Not connected\"\n"
         "radio on\n"
         "driver signal -45\n"
         "# A second start hands over to the running copy, which opens its main window.\n"
         "start Corvina\n"
         "wait 500\n"
         "show launches\n"
         "show windows\n"
         "# A picture of the main window (the active one) for a person to look at.\n"
         "png active \"" +
         png +
         "\"\n"
         "# Exit from the tray icon's menu.\n"
         "menu 32772\n"
         "tray rclick\n"
         "waitexit Corvina 5000\n"
         "show tray\n";
}

void Usage(std::ostream& out) { out << "usage: Corvina [--script FILE] [--png FILE]\n"; }

}  // namespace

int main(int argc, char** argv) {
  std::string script;
  std::string png = "corvina-main.png";
  bool pngGiven = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      script = argv[++i];
    } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc && !std::strchr(argv[i + 1], '"')) {
      png = argv[++i];
      pngGiven = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      Usage(std::cout);
      return 0;
    } else {
      Usage(std::cerr);
      return 2;
    }
  }
  kvtest::RegisterCorvina(&corvina::CorvinaMain);
  kvtest::Host host(kAir);
  // The machine already carries the shipped English language file; only
  // the program ini is written.
  kvtest::InstallCorvinaFiles(host, kvtest::DefaultCorvinaIni(), "");
  // The outside libraries the utility ships with, beside the executable.
  host.machine().Get<sim::KvEncrypt>();
  host.machine().Get<sim::KvCertMgr>();
  host.machine().Get<sim::EapFastMethod>();
  kvtest::AddCorvinaTopics(host);
  if (!script.empty()) {
    int rc = kvtest::RunScriptFile(host, script, std::cout, std::cerr);
    if (rc != 0 || !pngGiven) return rc;
    std::istringstream picture(std::string(GetForegroundWindow() ? "png active \"" : "png screen \"") + png + "\"\n");
    return kvtest::RunScript(host, picture, std::cout, std::cerr);
  }
  std::istringstream demo(Demo(png));
  return kvtest::RunScript(host, demo, std::cout, std::cerr);
}
