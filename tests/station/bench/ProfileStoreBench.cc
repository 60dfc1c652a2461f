// The profile store with 1,000 stored profiles: reading one whole profile
// (every key, as the profile editor does), saving one as the editor's OK
// does, activating one, listing the names, deleting one, and importing and
// exporting a `.prof` file. Secrets go through the transform library's
// stand-in as on a station.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Disk.h"
#include "platform/sim/KvEncrypt.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Process.h"
#include "platform/testing/TempFolder.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"

using namespace corvina;

namespace {

const char kBase[] = "{B1E2}";
const char kProf[] = "C:\\Program Files\\Korvel\\import.prof";
const char kExport[] = "C:\\Program Files\\Korvel\\export.prof";

CString Folder() { return CString("C:\\Program Files\\Korvel\\"); }

std::string Name(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Profile %04d", i);
  return name;
}

// A profile section as the store writes it: every key, SSID in hex.
std::string Section(const std::string& name) {
  std::string s = "[" + name + "]\r\n";
  for (const char* key : ProfileKeyNames) {
    std::string value = "1";
    if (std::string(key) == "SSID") {
      value.clear();
      for (unsigned char c : name) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        value += two;
      }
    } else if (std::string(key) == "EapConfigBlob") {
      continue;
    } else if (std::string(key) == "EapConfigBlobLen") {
      value = "4";
    }
    s += std::string(key) + "=" + value + "\r\n";
  }
  return s;
}

struct Store {
  Store() {
    folder = kvtest::MakeTempFolder("kv-bench-store");
    machine = std::make_unique<sim::Machine>(sim::Description::Parse(""), folder);
    process.id = 1000;
    process.name = "Corvina";
    process.exePath = "C:\\Program Files\\Korvel\\Corvina.exe";
    process.currentDirectory = "C:\\Program Files\\Korvel";
    sim::SetCurrentProcess(&process);
    machine->Get<sim::KvEncrypt>();
    g_pfnGetSettingsFolder = &Folder;
    g_ChipKind = CHIP_BRICOR;
    Fill(1000);
    std::string importText = Section("Imported");
    importText += "<Imported_ConfigBlob>A1B2C3D4}";
    machine->Get<sim::Disk>().WriteFile(kProf, importText);
  }
  // Stores `count` profiles (and their blobs) in place of what was stored.
  void Fill(int count) {
    std::string prof, blobs;
    for (int i = 0; i < count; ++i) {
      prof += Section(Name(i));
      blobs += "<" + Name(i) + ">A1B2C3D4}";
    }
    sim::Disk& disk = machine->Get<sim::Disk>();
    disk.WriteFile(GetProfileFileName(kBase, ROLE_PROF), prof);
    disk.WriteFile(GetProfileFileName(kBase, ROLE_PROF_BLOB), blobs);
  }
  ~Store() {
    g_pfnGetSettingsFolder = nullptr;
    sim::SetCurrentProcess(nullptr);
    machine.reset();
    std::filesystem::remove_all(folder);
  }
  std::string folder;
  std::unique_ptr<sim::Machine> machine;
  sim::Process process;
};

Store& TheStore() {
  static Store* store = new Store();
  return *store;
}

void ReadWholeProfile(benchmark::State& state) {
  TheStore();
  int i = 0;
  for (auto _ : state) {
    const std::string name = Name(i++ % 1000);
    char value[256];
    for (const char* key : ProfileKeyNames)
      benchmark::DoNotOptimize(ProfileGetString(kBase, ROLE_PROF, name.c_str(), key, value, sizeof value));
  }
}
BENCHMARK(ReadWholeProfile)->Unit(benchmark::kMillisecond);

void ActivateProfile(benchmark::State& state) {
  TheStore();
  int i = 0;
  for (auto _ : state) CopyProfile(kBase, Name(i++ % 1000).c_str());
}
BENCHMARK(ActivateProfile)->Unit(benchmark::kMillisecond);

void ListNames(benchmark::State& state) {
  TheStore();
  std::vector<CString> names;
  for (auto _ : state) ListProfileNames(kBase, &names);
  state.counters["names"] = static_cast<double>(names.size());
}
BENCHMARK(ListNames)->Unit(benchmark::kMillisecond);

// The keys the profile editor's OK writes, each a different value at each
// save so that every save changes the stored profile.
ProfileValues EditorValues(int serial) {
  ProfileValues values;
  for (const char* key : ProfileKeyNames) {
    const std::string k = key;
    if (k == "EapConfigBlob" || k == "EapConfigBlobLen" || k == "ActiveTime" || k == "SSID_inHex") continue;
    values.emplace_back(k, k == "SSID" ? "Office network" : k == "WPAPSK" ? "pass phrase " + std::to_string(serial)
                                                                           : std::to_string(serial % 7));
  }
  return values;
}

void SaveProfile(benchmark::State& state) {
  TheStore();
  int i = 0;
  for (auto _ : state) {
    if (!corvina::SaveProfile(kBase, Name(i % 1000).c_str(), 0, EditorValues(i))) state.SkipWithError("the save failed");
    ++i;
  }
}
BENCHMARK(SaveProfile)->Unit(benchmark::kMillisecond);

void DeleteProfile(benchmark::State& state) {
  TheStore();
  int i = 0;
  for (auto _ : state) {
    const std::string name = Name(i++ % 1000);
    if (!DeleteStoredProfile(kBase, name.c_str())) state.SkipWithError("the delete failed");
    state.PauseTiming();
    corvina::SaveProfile(kBase, name.c_str(), 1, EditorValues(i));
    state.ResumeTiming();
  }
}
BENCHMARK(DeleteProfile)->Unit(benchmark::kMillisecond);

void ExportProfile(benchmark::State& state) {
  Store& store = TheStore();
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    store.machine->Get<sim::Disk>().Remove(kExport);
    state.ResumeTiming();
    CopyProfileSection(kBase, Name(i++ % 1000).c_str(), kExport);
  }
}
BENCHMARK(ExportProfile)->Unit(benchmark::kMillisecond);

void ImportProfile(benchmark::State& state) {
  TheStore();
  for (auto _ : state) {
    if (ImportProfileFile(kBase, kProf) != 0) state.SkipWithError("the import failed");
    state.PauseTiming();
    DeleteStoredProfile(kBase, "Imported");
    state.ResumeTiming();
  }
}
BENCHMARK(ImportProfile)->Unit(benchmark::kMillisecond);

// Import and export as the store grows: an import writes the store's file
// once, so the time must grow with the file's size, not faster.
void ImportByStoreSize(benchmark::State& state) {
  Store& store = TheStore();
  const int count = static_cast<int>(state.range(0));
  store.Fill(count);
  for (auto _ : state) {
    if (ImportProfileFile(kBase, kProf) != 0) state.SkipWithError("the import failed");
    state.PauseTiming();
    DeleteStoredProfile(kBase, "Imported");
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
  store.Fill(1000);
}
BENCHMARK(ImportByStoreSize)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Saving and deleting one profile as the store grows: one write of the
// store's file each, so the time grows with the file's size, not faster.
void SaveByStoreSize(benchmark::State& state) {
  Store& store = TheStore();
  const int count = static_cast<int>(state.range(0));
  store.Fill(count);
  int i = 0;
  for (auto _ : state) {
    if (!corvina::SaveProfile(kBase, Name(i % count).c_str(), 0, EditorValues(i))) state.SkipWithError("the save failed");
    ++i;
  }
  state.SetComplexityN(count);
  store.Fill(1000);
}
BENCHMARK(SaveByStoreSize)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void DeleteByStoreSize(benchmark::State& state) {
  Store& store = TheStore();
  const int count = static_cast<int>(state.range(0));
  store.Fill(count);
  int i = 0;
  for (auto _ : state) {
    const std::string name = Name(i++ % count);
    if (!DeleteStoredProfile(kBase, name.c_str())) state.SkipWithError("the delete failed");
    state.PauseTiming();
    corvina::SaveProfile(kBase, name.c_str(), 1, EditorValues(i));
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
  store.Fill(1000);
}
BENCHMARK(DeleteByStoreSize)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void ExportByStoreSize(benchmark::State& state) {
  Store& store = TheStore();
  const int count = static_cast<int>(state.range(0));
  store.Fill(count);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    store.machine->Get<sim::Disk>().Remove(kExport);
    state.ResumeTiming();
    CopyProfileSection(kBase, Name(i++ % count).c_str(), kExport);
  }
  store.Fill(1000);
}
// An export writes one profile: its time must not grow with the store.
BENCHMARK(ExportByStoreSize)->Arg(125)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
