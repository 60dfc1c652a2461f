// The station utility on a simulated machine: one adapter in station mode,
// the program's ini and language file in place, the soft-AP utility and the
// swapper beside it, an administrator at the console. Runs a script (--script FILE) or the built-in demo and prints
// what the utility does; the demo also writes a PNG picture of the main
// window (--png FILE, corvina-main.png by default) and prints its path.
// With both, the picture is taken when the script has run: of the active
// window, or of the screen when no window is active.
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/Win32.h"
#include "platform/sim/Disk.h"
#include "platform/sim/EapFastMethod.h"
#include "platform/sim/KvCertMgr.h"
#include "platform/sim/KvEncrypt.h"
#include "platform/sim/Poolgate.h"
#include "platform/sim/Swapper.h"
#include "platform/testing/BelvaneSetup.h"
#include "platform/testing/CorvinaSetup.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"
#include "softap/BelvaneApp.h"
#include "station/shell/CorvinaApp.h"

namespace {

// The air around the machine: a WPA2-PSK home network that offers WPS, an
// open cafe network, and a laptop that joins the adapter's own access point
// once the soft-AP utility runs it.
const char kAir[] =
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\n"
    "key=correct horse\nwps=1\n"
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-70\nsecurity=open\n"
    "[ap_station]\nmac=00:1B:2C:3D:4E:5F\nssid=SoftAP-56\nsecurity=open\nsignal=-52\n";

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
         "# The tray icon's menu on a right click (the soft-AP utility is\n"
         "# installed beside it, so it offers the switch to access-point mode).\n"
         "tray rclick\n"
         "show menus\n"
         "# The user opens the main window from the tray icon, picks HomeNet\n"
         "# (WPA2-PSK) on the site survey, connects and gives its pass phrase in\n"
         "# the security editor: the utility queues the connect and joins; the 2 s\n"
         "# poll puts the link into the tray's tooltip.\n"
         "tray dblclick\n"
         "click \"Korvel Wireless Utility\" 1125\n"
         "wait 2500\n"
         "row \"Korvel Wireless Utility\" 1014 HomeNet\n"
         "click \"Korvel Wireless Utility\" 1016\n"
         "type \"Korvel Wireless Utility\" 1082 correct horse\n"
         "click \"Korvel Wireless Utility\" 1144\n"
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
         "# The open survey page sees the radio back at its next 2 s refresh.\n"
         "wait 2000\n"
         "# A second start hands over to the running copy, which opens its main window.\n"
         "start Corvina\n"
         "wait 500\n"
         "show launches\n"
         "# More >> opens the lower area: the link status panel under the survey.\n"
         "click \"Korvel Wireless Utility\" 1329\n"
         "wait 2000\n"
         "show windows\n"
         "# A picture of the main window (the active one) for a person to look at.\n"
         "png active \"" +
         png +
         "\"\n"
         "# Switch to access-point mode from the tray's menu: the swapper KvSwap.exe\n"
         "# ends the station utility and starts the soft-AP utility Belvane, which\n"
         "# runs the adapter as an access point; a laptop of the air associates.\n"
         "menu 32773\n"
         "tray rclick\n"
         "wait 4500\n"
         "show swapper\n"
         "show tray\n"
         "expect tray \"Korvel Soft AP\"\n"
         "show accesspoint\n"
         "# Belvane's property sheet from its tray: its pages' tabs and the Config page.\n"
         "command \"Korvel Wireless UI\" 32774\n"
         "wait 500\n"
         "view \"Korvel Soft AP Configuration\"\n"
         "expect view \"Korvel Soft AP Configuration\" \"SoftAP-56\"\n"
         "# Back to station mode from Belvane's tray: the swapper starts Corvina again.\n"
         "command \"Korvel Wireless UI\" 32778\n"
         "wait 4500\n"
         "show swapper\n"
         "show tray\n"
         "expect tray \"Korvel Wireless Utility\"\n"
         "show accesspoint\n"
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
  kvtest::RegisterBelvane(&belvane::BelvaneMain);
  sim::RegisterSwapper();
  kvtest::Host host(kAir);
  // The machine already carries the shipped English language file; only
  // the program ini is written.
  kvtest::InstallCorvinaFiles(host, kvtest::DefaultCorvinaIni(), "");
  // The outside libraries the utility ships with, beside the executable.
  host.machine().Get<sim::KvEncrypt>();
  host.machine().Get<sim::KvCertMgr>();
  host.machine().Get<sim::EapFastMethod>();
  // The soft-AP utility, the swapper and the sharing library beside it.
  kvtest::InstallBelvaneFiles(host);
  host.machine().Get<sim::Disk>().WriteFile("C:\\Program Files\\Korvel\\KvSwap.exe", "MZ");
  host.machine().Get<sim::Poolgate>();
  kvtest::AddCorvinaTopics(host);
  sim::Machine* machine = &host.machine();
  host.AddTopic("accesspoint", [machine] { return kvtest::DescribeAccessPoint(*machine); });
  if (!script.empty()) {
    int rc = kvtest::RunScriptFile(host, script, std::cout, std::cerr);
    if (rc != 0 || !pngGiven) return rc;
    std::istringstream picture(std::string(GetForegroundWindow() ? "png active \"" : "png screen \"") + png + "\"\n");
    return kvtest::RunScript(host, picture, std::cout, std::cerr);
  }
  std::istringstream demo(Demo(png));
  return kvtest::RunScript(host, demo, std::cout, std::cerr);
}
