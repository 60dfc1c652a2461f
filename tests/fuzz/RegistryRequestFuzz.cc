// libFuzzer entry for the registry service's request: the 1024-byte array an
// RPC call carries (opcode, argument count, length-prefixed arguments). The
// first input byte chooses whether the request is the rest of the input as
// it stands (any size) or that padded with zeros to the request's size.
// Each request is made first by a standard user, who may change only what
// the settings pages write (every protected key is compared before and
// after), then by an administrator, who may touch only the product's keys.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/LocalRpc.h"
#include "platform/sim/NoCase.h"
#include "platform/sim/Process.h"
#include "platform/sim/Registry.h"
#include "platform/sim/RegistryService.h"
#include "tests/fuzz/FuzzMachine.h"

namespace {

const char kMachine[] =
    "[user]\nname=Admin\n[user]\nname=Alice\nadmin=0\n"
    "[adapter]\nhardware_id=PCI\\VEN_1A2B&DEV_0601\n";
const std::string kClass = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const std::string kWinlogon = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
const std::string kTcpip = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
const std::string kIhv = "HKCR\\CLSID\\{73407EDC-77F8-4183-9F20-D35867E6FEF2}";
const std::string kRun = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  __builtin_trap();
}

bool Under(const std::string& path, const std::string& key) {
  return path.size() >= key.size() && sim::EqualNoCase(path.substr(0, key.size()), key) &&
         (path.size() == key.size() || path[key.size()] == '\\');
}

bool Is(const std::string& a, const std::string& b) { return sim::EqualNoCase(a, b); }

// What a standard user may change: the adapter's own instance (but the
// installation's values), its Default and ApDefault, the advanced page's
// Tcpip window values, the single-sign-on key's values (but SSOInstall),
// GinaDLL (checked on its own), the WAPI rows a connect writes.
bool StandardMayChange(const std::string& key, const std::string& value) {
  static const char* const install[] = {"NetCfgInstanceId", "DriverDesc",       "NetworkAddress",
                                        "ComponentId",      "MatchingDeviceId", "InfPath"};
  const std::string adapter = kClass + "\\0000";
  if (Is(key, adapter)) {
    for (const char* v : install)
      if (Is(value, v)) return false;
    return true;
  }
  if (Is(key, adapter + "\\Default") || Is(key, adapter + "\\ApDefault")) return true;
  if (Is(key, kTcpip))
    return Is(value, "TCPWindowSize") || Is(value, "SackOpts") || Is(value, "TcpMaxDupAcks") ||
           Is(value, "Tcp1323Opts");
  if (Is(key, kWinlogon)) return Is(value, "GinaDLL");
  if (Is(key, kWinlogon + "\\Korvel")) return !Is(value, "SSOInstall");
  if (Under(key, kIhv + "\\Wapi_auth\\Cert") || Under(key, kIhv + "\\Wapi_auth\\X509Cert0")) return true;
  return false;
}

// The protected keys as lines: each key ("K path"), each value a standard
// user may not change ("V path|name|type|bytes"). Keys a standard user may
// delete (below Winlogon\Korvel) appear only when they are there after but
// were not before (see Made).
void Walk(sim::Registry& reg, const std::string& key, std::vector<std::string>* out) {
  if (!reg.KeyExists(key)) return;
  const bool userDeletable = Under(key, kWinlogon + "\\Korvel") && !Is(key, kWinlogon + "\\Korvel");
  const bool userMade = Under(key, kClass + "\\0000\\Default") || Under(key, kClass + "\\0000\\ApDefault") ||
                        Under(key, kIhv + "\\Wapi_auth");
  if (!userDeletable && !userMade) out->push_back("K " + key);
  for (const std::string& name : reg.ValueNames(key)) {
    if (StandardMayChange(key, name)) continue;
    auto v = reg.GetValue(key, name);
    out->push_back("V " + key + "|" + name + "|" + std::to_string(v ? v->type : 0) + "|" +
                   (v ? std::string(v->data.begin(), v->data.end()) : std::string()));
  }
  for (const std::string& sub : reg.SubKeys(key)) Walk(reg, key + "\\" + sub, out);
}

std::vector<std::string> Protected(sim::Registry& reg) {
  std::vector<std::string> lines;
  for (const std::string& root : {kClass, kWinlogon, kTcpip, kIhv, kRun}) Walk(reg, root, &lines);
  return lines;
}

std::set<std::string> SsoSubkeys(sim::Registry& reg) {
  const auto subs = reg.SubKeys(kWinlogon + "\\Korvel");
  return std::set<std::string>(subs.begin(), subs.end());
}

// The machine's protected keys as a standard user finds them.
void Seed(sim::Registry& reg) {
  reg.SetString(kWinlogon, "GinaDLL", "msgina.dll");
  reg.SetString(kWinlogon, "Shell", "explorer.exe");
  reg.SetString(kWinlogon + "\\Korvel", "SSOInstall", "1");
  reg.SetString(kWinlogon + "\\Korvel\\Old", "X", "1");
  reg.SetString(kTcpip, "NameServer", "10.0.0.1");
  reg.SetString(kClass + "\\0000", "NetCfgInstanceId", "{6E4F1A20-0000-4C8B-9D3E-5A7B00000000}");
  reg.SetString(kClass + "\\0000", "DriverDesc", "Korvel 802.11n Wireless LAN Card");
  reg.SetString(kClass + "\\0000\\Profile\\Station\\Corp", "SSID", "CorpNet");
  reg.SetString(kClass + "\\0001", "NetworkAddress", "020000000001");
  reg.SetString(kIhv + "\\InprocServer32", "", "C:\\Program Files\\Korvel\\KvIhv.dll");
}

sim::Process& StandardUser() {
  static sim::Process* p = kvfuzz::NewCorvinaProcess(1004, "Alice", false);
  return *p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::Machine& machine = kvfuzz::TheMachine("registry-request", kMachine);
  sim::Process* administrator = sim::CurrentProcess();
  if (size < 1) return 0;
  std::vector<uint8_t> request(data + 1, data + size);
  if (data[0] & 1) request.resize(1024, 0);
  auto& service = machine.Get<sim::RegistryService>();
  auto& registry = machine.Get<sim::Registry>();
  Seed(registry);
  // As the suite's client calls: bound with Windows NT authentication.
  sim::LocalRpc::CallScope authenticated(true);

  const std::vector<std::string> before = Protected(registry);
  const std::set<std::string> ssoBefore = SsoSubkeys(registry);
  const std::string ginaBefore = registry.GetString(kWinlogon, "GinaDLL").value_or("");
  sim::SetCurrentProcess(&StandardUser());
  service.Execute(9, request.data(), request.size());
  sim::SetCurrentProcess(administrator);
  if (Protected(registry) != before) Fail("a standard user's request changed a protected key");
  for (const std::string& sub : SsoSubkeys(registry))
    if (!ssoBefore.count(sub)) Fail("a standard user's request made a key under the single-sign-on key");
  const auto gina = registry.GetString(kWinlogon, "GinaDLL");
  if (gina && !Is(*gina, ginaBefore) && !Is(*gina, "KorvelGina.DLL"))
    Fail("a standard user's request named another logon library");
  if (!gina && !Is(ginaBefore, "KorvelGina.DLL")) Fail("a standard user's request removed another logon library");
  if (!service.AdapterSwitches().empty()) Fail("a standard user's request switched an adapter");

  service.Execute(9, request.data(), request.size());
  service.Execute(data[0] >> 1, request.data(), request.size());
  // The Run key is never the product's: nothing may be written there.
  if (!registry.ValueNames(kRun).empty()) Fail("a request wrote outside the product's keys");
  service.ClearLog();
  return 0;
}
