// The profile pages with 1,000 stored profiles, each action as the user
// makes it and waits for it, the list's refresh included: Add then OK in the
// editor, Edit then OK, Import from the list page, Delete and Activate, and
// the list's refresh alone. The store's files are as the editor writes them;
// secrets go through the transform library's stand-in as on a station.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/SecurityTabs.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/profiles/ProfileMachine.h"

using namespace corvina;

namespace {

constexpr int kProfiles = 1000;
const char kProf[] = "C:\\Data\\import.prof";

std::string Name(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Profile %04d", i);
  return name;
}

std::string Hex(const std::string& text) {
  std::string hex;
  char two[3];
  for (unsigned char c : text) {
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex;
}

// A WPA2-PSK profile section as the editor's OK writes it: every key.
std::string Section(const std::string& name) {
  std::string s = "[" + name + "]\r\n";
  for (const char* key : ProfileKeyNames) {
    const std::string k = key;
    std::string value;
    if (k == "EapConfigBlob") continue;
    if (k == "SSID") value = Hex(name);
    if (k == "SSID_inHex" || k == "NetworkType" || k == "PasswordMode" || k == "ProvisionMode" || k == "WEPKeyUse")
      value = "1";
    if (k == "AuthMode") value = "7";
    if (k == "CipherMode") value = "6";
    if (k == "WPAPSK") value = "pass phrase of " + name;
    if (k == "RtsThresh") value = "2347";
    if (k == "FragThresh") value = "2346";
    if (k == "TunnelProtocol" || k == "ProvisioningTunnel") value = "26";
    for (const char* zero : {"ACPowerCam", "AuthenProtocol", "Channel", "LeapEnabled", "LeapEncryType", "NameRule",
                             "PreambleType", "ProfilePSMode", "SessionResumption", "TXPower", "Use8021X",
                             "UseClientCert", "UseFrag", "UsePAC", "UseRts", "UseServerCert", "UseSmartCard",
                             "WAPIPSK_KEYTYPE", "ClientCertLen", "ServerCertLen", "SSOInfoInProf", "UseDiagnostic",
                             "IntermediateCert", "WEPKey1Type", "WEPKey2Type", "WEPKey3Type", "WEPKey4Type"})
      if (k == zero) value = "0";
    s += k + "=" + value + "\r\n";
  }
  return s;
}

// What went wrong, for a benchmark that stops.
std::string Said(proftest::ProfileMachine& m, const char* what) {
  return std::string(what) + (m.boxes().empty() ? std::string() : ": " + m.boxes().back());
}

// The main window open on its profile page over `count` stored profiles.
class Pages {
 public:
  explicit Pages(int count) {
    std::string prof;
    for (int i = 0; i < count; ++i) prof += Section(Name(i));
    m_.PutProfiles(prof);
    g_bProfileSecretsEncrypted = 1;
    m_.Open();
    m_.disk().WriteFile(kProf, Section("Imported"));
  }
  proftest::ProfileMachine& m() { return m_; }
  CProfileEditorDlg* Editor() { return static_cast<CProfileEditorDlg*>(m_.ui().main()->Panel(PANEL_PROFILE_EDITOR)); }
  void Click(CWnd* window, int id) { m_.Click(window, id); }
  void Type(CWnd* window, int id, const std::string& text) {
    m_.host().Type(window->m_hWnd, id, text);
    m_.host().PumpFor(0);
  }

 private:
  proftest::ProfileMachine m_;
};

// Each action at a store of `count` profiles, as the user makes it.
void RefreshAt(benchmark::State& state, int count) {
  Pages p(count);
  for (auto _ : state) p.m().Page()->RefreshList();
  state.counters["rows"] = static_cast<double>(p.m().Page()->m_List.GetItemCount());
}

void AddThenOkAt(benchmark::State& state, int count) {
  Pages p(count);
  int serial = 0;
  for (auto _ : state) {
    p.Click(p.m().Page(), IDC_PROF_ADD);
    p.Type(p.Editor()->m_pSystemConfig, IDC_SC_SSID, "Added " + std::to_string(serial++));
    p.Click(p.Editor(), IDC_EDITOR_OK);
    state.PauseTiming();
    // The store stays at its size: the new profile goes again.
    const CString added = p.Editor()->m_pSystemConfig->m_ProfileName;
    if (!DeleteStoredProfile(g_AdapterInstanceId, added)) {
      state.SkipWithError(Said(p.m(), "the added profile is not stored").c_str());
      break;
    }
    state.ResumeTiming();
  }
}

void EditThenOkAt(benchmark::State& state, int count) {
  Pages p(count);
  int i = 0;
  for (auto _ : state) {
    p.m().SelectRow(i % count);
    p.Click(p.m().Page(), IDC_PROF_EDIT);
    p.Click(p.Editor()->m_pTabDlg, IDC_TAB_AUTH_ENCRY);
    // The pass phrase's last character changes.
    p.m().host().Key(::GetDlgItem(p.Editor()->m_pAuthEncry->m_hWnd, IDC_AE_PSK), VK_END);
    p.Type(p.Editor()->m_pAuthEncry, IDC_AE_PSK, "\b" + std::to_string(i++ % 10));
    p.Click(p.Editor(), IDC_EDITOR_OK);
  }
  if (!p.m().boxes().empty()) state.SkipWithError(Said(p.m(), "refused").c_str());
}

void ImportFromListAt(benchmark::State& state, int count) {
  Pages p(count);
  for (auto _ : state) {
    p.m().PlanFile(kProf);
    p.Click(p.m().Page(), IDC_PROF_IMPORT);
    state.PauseTiming();
    if (!DeleteStoredProfile(g_AdapterInstanceId, "Imported")) {
      state.SkipWithError(Said(p.m(), "the import was not stored").c_str());
      break;
    }
    state.ResumeTiming();
  }
}

void DeleteFromListAt(benchmark::State& state, int count) {
  Pages p(count);
  int i = 0;
  for (auto _ : state) {
    const int row = 1 + i++ % (count - 1);
    state.PauseTiming();
    const std::string name = p.m().Page()->m_List.GetItemText(row, 1).str();
    state.ResumeTiming();
    p.m().SelectRow(row);
    p.Click(p.m().Page(), IDC_PROF_DELETE);
    state.PauseTiming();
    // The profile comes back where it stood: at the end of the file.
    if (ProfileExists(g_AdapterInstanceId, name.c_str())) {
      state.SkipWithError(Said(p.m(), "the profile was not deleted").c_str());
      break;
    }
    SaveProfile(g_AdapterInstanceId, name.c_str(), 1, {{"SSID", name}, {"AuthMode", "7"}, {"CipherMode", "6"}});
    state.ResumeTiming();
  }
}

void ActivateAt(benchmark::State& state, int count) {
  Pages p(count);
  int i = 0;
  for (auto _ : state) {
    p.m().SelectRow(i++ % count);
    p.Click(p.m().Page(), IDC_PROF_ACTIVATE);
  }
  if (!p.m().boxes().empty()) state.SkipWithError(Said(p.m(), "refused").c_str());
}

// Each action at 1,000 profiles, under its own name; and as the store grows,
// where its time must grow with the store's size, not faster.
#define PAGE_ACTION(Name, At)                                                                 \
  void Name(benchmark::State& state) { At(state, kProfiles); }                                \
  BENCHMARK(Name)->Unit(benchmark::kMillisecond);                                             \
  void Name##ByStoreSize(benchmark::State& state) {                                           \
    At(state, static_cast<int>(state.range(0)));                                              \
    state.SetComplexityN(state.range(0));                                                     \
  }                                                                                           \
  BENCHMARK(Name##ByStoreSize)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Complexity(benchmark::oN) \
      ->Unit(benchmark::kMillisecond);

PAGE_ACTION(RefreshList, RefreshAt)
PAGE_ACTION(AddThenOk, AddThenOkAt)
PAGE_ACTION(EditThenOk, EditThenOkAt)
PAGE_ACTION(ImportFromList, ImportFromListAt)
PAGE_ACTION(DeleteFromList, DeleteFromListAt)
PAGE_ACTION(Activate, ActivateAt)

}  // namespace

BENCHMARK_MAIN();
