/*
 * Installs the soft-AP utility on a simulated machine and prints the adapters' state as text. The
 * ini and language texts built here are the default arguments of InstallBelvaneFiles, which writes
 * them through the machine's Disk and leaves the executables to InstallProgramFile, shared with
 * the station utility.
 */
#include "platform/testing/BelvaneSetup.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/sim/Adapter.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Kernel.h"
#include "platform/testing/CorvinaSetup.h"

namespace kvtest {

void RegisterBelvane(std::function<int(const std::string&)> entry) {
  static std::once_flag once;
  std::call_once(once, [&] { sim::RegisterProgram("Belvane", std::move(entry), kBelvaneExe); });
}

std::string DefaultBelvaneIni() {
  return "[AuthEncry]\r\n"
         "EncryptedPassword=1\r\n"
         "ShowPassword=0\r\n"
         "[Advance]\r\n"
         "WaitforDriverInitialized=5\r\n"
         "TGnWiFiTest=0\r\n"
         "[Page]\r\n"
         "11n Setting=0\r\n";
}

std::string DefaultBelvaneEnglish() {
  // A file that cannot be opened is not reported: the result is then empty, and
  // InstallBelvaneFiles skips an empty English text.
  std::ifstream in(SourceRoot() + "softap/resources/Languages/APStr0409.ini", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void InstallBelvaneFiles(Host& host, const std::string& ini, const std::string& english, bool withStation) {
  auto& disk = host.machine().Get<sim::Disk>();
  disk.WriteFile(kBelvaneIni, ini);
  InstallProgramFile(host, kBelvaneExe, "2.4.1.3");
  if (!english.empty()) disk.WriteFile(kBelvaneEnglish, english);
  if (withStation) InstallProgramFile(host, kCorvinaExe, "2.4.1.6");
}

std::string DescribeAccessPoint(sim::Machine& machine) {
  std::string text;
  for (const auto& adapter : machine.Get<sim::Adapters>().All()) {
    const auto mode = adapter->U32(0xFF0C001A);
    std::vector<uint8_t> ssid = adapter->Value(0x0D010102).value_or(std::vector<uint8_t>(4, 0));
    // Byte 0 is the length and the text starts at byte 4, so 4,0,0,0,'H','o','m','e' gives "Home".
    // A missing value becomes four zero bytes and yields no name, as does a length that runs past
    // the data.
    uint32_t len = ssid.size() >= 4 ? ssid[0] : 0;
    std::string name = ssid.size() >= 4 + len ? std::string(ssid.begin() + 4, ssid.begin() + 4 + len) : "";
    text += adapter->config().instanceId + (mode && *mode == 1 ? " access point" : " station") +
            (name.empty() ? "" : " SSID \"" + name + "\"") + "\n";
    for (const std::string& mac : adapter->ApStations()) text += "  station " + mac + "\n";
  }
  return text;
}

}  // namespace kvtest
