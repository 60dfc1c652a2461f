#include "platform/testing/CorvinaSetup.h"

#include <mutex>
#include <sstream>

#include "platform/sim/Adapter.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Kernel.h"
#include "platform/sim/Os.h"

namespace kvtest {

void RegisterCorvina(std::function<int(const std::string&)> entry) {
  static std::once_flag once;
  std::call_once(once, [&] { sim::RegisterProgram("Corvina", std::move(entry), kCorvinaExe); });
}

std::string DefaultCorvinaIni() {
  return "[Account]\r\n"
         "WarningMessageForGenUser=1\r\n"
         "[AuthEncry]\r\n"
         "ShowPassword=0\r\n"
         "EncryptedPassword=1\r\n"
         "SupportWAPI=0\r\n"
         "[CountryRegion]\r\n"
         "ShowCountryRegion=0\r\n"
         "[Advance]\r\n"
         "OpenFile=0\r\n"
         "[Page]\r\n"
         "11n Setting=1\r\n";
}

std::string DefaultCorvinaEnglish() {
  return "[Font]\r\n"
         "CharSet=ANSI_CHARSET\r\n"
         "FaceName=Trebuchet MS\r\n"
         "[Strings]\r\n"
         "IDS_OK=OK\r\n"
         "IDS_CANCEL=Cancel\r\n"
         "IDS_KORVEL_GOOD=Korvel Wireless Utility - %s: Link is good\r\n"
         "IDS_KORVEL_NORMAL=Korvel Wireless Utility - %s: Link is normal\r\n"
         "IDS_KORVEL_WEAK=Korvel Wireless Utility - %s: Link is weak\r\n"
         "IDS_KORVEL_LOST=Korvel Wireless Utility - Not connected\r\n"
         "IDS_KORVEL_NOTEXIST=Korvel Wireless Utility - No wireless adapter\r\n"
         "IDS_KORVEL_WEP_ERROR=Korvel Wireless Utility - %s\r\n"
         "IDS_WEPERROR=WEP key error\r\n"
         "IDS_DRIVER_NOTOK=The wireless adapter is not ready\r\n"
         "IDS_TRAY_LAUNCH=Launch Config Utilities\r\n"
         "IDS_TRAY_EXIT=Exit\r\n"
         "IDS_TRAY_SWITCH_AP_MODE=Switch to AP Mode\r\n";
}

void InstallCorvinaFiles(Host& host, const std::string& ini, const std::string& english) {
  auto& disk = host.machine().Get<sim::Disk>();
  disk.WriteFile(kCorvinaIni, ini);
  if (!english.empty()) disk.WriteFile(kCorvinaEnglish, english);
}

void AddCorvinaTopics(Host& host) {
  sim::Machine* machine = &host.machine();
  host.AddTopic("driver", [machine] { return machine->Get<sim::Adapters>().Describe(); });
  host.AddTopic("settings", [machine] {
    auto& disk = machine->Get<sim::Disk>();
    const std::string folder = machine->Get<sim::Os>().CommonAppDataFolder() + "\\Korvel";
    if (!disk.IsDirectory(folder)) return folder + " does not exist\n";
    std::ostringstream out;
    out << folder << "\\\n";
    for (const std::string& name : disk.List(folder)) out << "  " << name << "\n";
    return out.str();
  });
}

}  // namespace kvtest
