// What a machine needs to run the station utility: its program ini and
// English language file beside the executable, and a text view of what the
// utility did to the adapter's driver and the settings folder.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/testing/Host.h"

namespace kvtest {

constexpr const char* kCorvinaExe = "C:\\Program Files\\Korvel\\Corvina.exe";
constexpr const char* kCorvinaIni = "C:\\Program Files\\Korvel\\Corvina.ini";
constexpr const char* kCorvinaEnglish = "C:\\Program Files\\Korvel\\Languages\\Lang0409.ini";

// Registers the program "Corvina" (once per OS process) with its entry.
void RegisterCorvina(std::function<int(const std::string&)> entry);

// The program ini the utility ships with.
std::string DefaultCorvinaIni();
// The texts of the English language file the views and demos rely on.
std::string DefaultCorvinaEnglish();

// Writes the ini (and, unless empty, the English language file) onto the
// host's disk, and the executable with its version resource when the
// machine's description did not put one there.
void InstallCorvinaFiles(Host& host, const std::string& ini = DefaultCorvinaIni(),
                         const std::string& english = DefaultCorvinaEnglish());

// Puts a program's executable file on the disk as the suite's installer
// does: with a version resource ("a.b.c.d", the suite's copyright) and the
// release date; a file already there is left as it is.
void InstallProgramFile(Host& host, const std::string& path, const std::string& version);

// Adds the views "driver" (every adapter's request log), "settings" (the
// files of the shared settings folder) and "classkey" (each adapter's class
// key and its subkeys, every value marked with how it changed since the
// views were added, then what the registry service was asked to do).
void AddCorvinaTopics(Host& host);

// The "classkey" view against a snapshot taken earlier (TakeClassKeys).
struct ClassKeySnapshot;
std::shared_ptr<ClassKeySnapshot> TakeClassKeys(sim::Machine& machine);
std::string DescribeClassKeys(sim::Machine& machine, const ClassKeySnapshot& before);

}  // namespace kvtest
