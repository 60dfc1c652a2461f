#include "platform/testing/Host.h"

#include <string>

namespace kvtest {

std::string SourceRoot() { return KV_SOURCE_ROOT; }

// The machine a test gets unless it says otherwise. Each part of the platform
// keeps its own sections here, in the order the parts were added.
std::string DefaultMachine() {
  return
      // The clock: virtual in tests; boot at 2026-12-17 09:00:00 (UTC).
      "[clock]\n"
      "virtual=1\n"
      "start=1797498000\n"
      // The screen: 1024 x 768; the work area ends above a 30-pixel task bar
      // (workbottom=<y> moves it).
      "[display]\n"
      "width=1024\n"
      "height=768\n"
      // The interactive user.
      "[user]\n"
      "name=User\n"
      "admin=1\n"
      // One PCI 802.11n adapter (Elvast family) in station mode, driver ready.
      "[adapter]\n"
      "family=Elvast\n"
      "hardware_id=PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B&REV_00\n"
      "instance={6E4F1A20-0000-4C8B-9D3E-5A7B00000000}\n"
      "friendly_name=Korvel 802.11n Wireless LAN Card\n"
      "mac=00:0C:43:12:34:56\n"
      "op_mode=station\n"
      "driver_ready=1\n"
      // The station utility's English language file beside its executable.
      "[file]\n"
      "path=C:\\Program Files\\Korvel\\Languages\\Lang0409.ini\n"
      "host=" + SourceRoot() + "station/resources/Languages/Lang0409.ini\n"
      // The adapter's driver file with its version resource and date (what
      // the About pages show of the driver; 2026-11-04).
      "[file]\n"
      "path=C:\\Windows\\system32\\drivers\\kvelvv32.sys\n"
      "version=3.2.0.14\n"
      "copyright=Copyright (C) Korvel Technology Corp. All rights reserved.\n"
      "written=1793750400\n"
      // The WAPI library installed beside the station utility, with the
      // adapter's row of its supported-adapter table put in force.
      "[module]\n"
      "path=C:\\Program Files\\Korvel\\Pellam.dll\n"
      "host=" KV_PELLAM_LIBRARY "\n"
      "[registry]\n"
      "key=HKLM\\SOFTWARE\\Korvel\\Pellam\n"
      "SupportedAdapterRows=dword:1\n";
}

}  // namespace kvtest
