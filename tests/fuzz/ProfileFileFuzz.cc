// libFuzzer entry for the station's profile files: a `.prof` file to import
// and damaged store files (the "_prof" INI file and the blob file), separated
// by 0xFF bytes. The store is listed, every key of every profile read (the
// decoded ones also key by key, which must read the same), the first
// profile activated, exported and deleted, and the `.prof` imported; an
// imported profile must then be listed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/Disk.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"
#include "tests/fuzz/FuzzMachine.h"

using namespace corvina;

namespace {

const char kBase[] = "{F0}";
const char kImport[] = "C:\\Korvel\\in.prof";
const char kExport[] = "C:\\Korvel\\out.prof";

CString Folder() { return CString("C:\\Korvel\\"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::Machine& machine = kvfuzz::TheMachine("profile-file");
  sim::Disk& disk = machine.Get<sim::Disk>();
  g_pfnGetSettingsFolder = &Folder;
  g_ChipKind = -1;
  g_bProfileSecretsEncrypted = 0;
  static const bool made = disk.MakeDirectories("C:\\Korvel");
  (void)made;
  static const std::string store = GetProfileFileName(kBase, ROLE_PROF);
  static const std::string blobs = GetProfileFileName(kBase, ROLE_PROF_BLOB);
  auto parts = kvfuzz::Split(data, size, '\xFF', 3);
  disk.WriteFile(kImport, parts[0]);
  disk.WriteFile(store, parts[1]);
  disk.WriteFile(blobs, parts[2]);

  std::vector<CString> names;
  ListProfileNames(kBase, &names);
  // A key line with a zero byte reads differently key by key (the whole
  // line's name must match) and through the section read (the name ends at
  // the zero); elsewhere the two agree.
  const bool zeros = std::memchr(parts[1].data(), 0, parts[1].size()) != nullptr;
  for (const CString& name : names) {
    const CProfileReader profile(kBase, ROLE_PROF, name);
    for (const char* key : ProfileKeyNames) {
      char value[256] = {};
      profile.Read(key, value, sizeof value);
    }
    // The keys the read decodes, each also read on its own.
    for (const char* key : {"SSID", "DiagnosticSSID", "WPAPSK", "EapConfigBlobLen"}) {
      std::vector<char> whole(256), single(256);
      const DWORD a = profile.Read(key, whole.data(), static_cast<DWORD>(whole.size()));
      const DWORD b = ProfileGetString(kBase, ROLE_PROF, name, key, single.data(), static_cast<DWORD>(single.size()));
      if (!zeros && (a != b || whole != single)) {
        std::fprintf(stderr, "the section read and the key read differ on %s\n", key);
        __builtin_trap();
      }
    }
  }
  if (!names.empty()) {
    CopyProfile(kBase, names[0]);
    CopyProfileSection(kBase, names[0], kExport);
    DeleteStoredProfile(kBase, names[0]);
  }
  const int result = ImportProfileFile(kBase, kImport);
  if (result == 0) {
    const std::vector<CString> sections = ListSectionNames(kImport);
    if (sections.size() != 1 || !ProfileExists(kBase, sections[0])) {
      std::fprintf(stderr, "an imported profile is not listed\n");
      __builtin_trap();
    }
  }
  // The next input finds the machine this one found: the three files it
  // writes over, nothing else in the folder and no text kept for any file,
  // so that what an input leaves allocated is a leak.
  for (const std::string& name : disk.List("C:\\Korvel")) {
    const std::string path = "C:\\Korvel\\" + name;
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    if (path != kImport && path != store && path != blobs) disk.Remove(path);
  }
  return 0;
}
