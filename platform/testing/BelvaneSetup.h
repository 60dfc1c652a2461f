// What a machine needs to run the soft-AP utility: its program ini and
// English language file beside the executable (and, when asked, the station
// utility's executable beside it, which the tray's switch needs).
#pragma once

#include <functional>
#include <string>

#include "platform/testing/Host.h"

namespace kvtest {

constexpr const char* kBelvaneExe = "C:\\Program Files\\Korvel\\Belvane.exe";
constexpr const char* kBelvaneIni = "C:\\Program Files\\Korvel\\Belvane.ini";
constexpr const char* kBelvaneEnglish = "C:\\Program Files\\Korvel\\Languages\\APStr0409.ini";

// Registers the program "Belvane" (once per OS process) with its entry.
void RegisterBelvane(std::function<int(const std::string&)> entry);

std::string DefaultBelvaneIni();
// The English language file that ships with the utility.
std::string DefaultBelvaneEnglish();

// Writes the ini, the English language file (unless empty) and the
// executable's file; with `withStation`, also the station utility's
// executable beside it.
void InstallBelvaneFiles(Host& host, const std::string& ini = DefaultBelvaneIni(),
                         const std::string& english = DefaultBelvaneEnglish(), bool withStation = true);

// The adapter's access point as text: mode, SSID and associated stations.
std::string DescribeAccessPoint(sim::Machine& machine);

}  // namespace kvtest
