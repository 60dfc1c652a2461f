// The registry service acts with its own rights, so it checks who asks: a
// process that packs its own requests gets from it only what its account
// may have.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Adapter.h"
#include "platform/sim/Registry.h"
#include "platform/sim/RegistryService.h"
#include "tests/platform/SysFixture.h"

namespace {

// Admin has no admin line and counts as an administrator, Alice is a standard user and Guest a
// guest. The adapter's instance is the same identifier that Reset writes as NetCfgInstanceId.
const char kUsers[] =
    "[user]\nname=Admin\n[user]\nname=Alice\nadmin=0\n[user]\nname=Guest\nguest=1\n"
    "[adapter]\nhardware_id=PCI\\VEN_1A2B&DEV_0601\ninstance={AAAAAAAA-0000-0000-0000-000000000001}\n";
// The adapter's own instance (the machine's first adapter), and another card's.
const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000";
// A class key with no adapter behind it: Reset makes the key, but the machine described above has
// a single adapter.
const char kOtherCard[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0007";
// Reset removes this key, so a write to it would have to create a new instance.
const char kNewInstance[] =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0999";
const char kTcpip[] = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
const char kWinlogon[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
// Lies beneath the Winlogon key but is judged by rules of its own, as the rows below show.
const char kSso[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Korvel";
// Relative to the classes root, so requests for it carry hive 1 where those for the machine hive
// carry 0.
const char kIhv[] = "CLSID\\{73407EDC-77F8-4183-9F20-D35867E6FEF2}";

// A request packed as any process may pack one.
std::string Arg(const std::string& bytes) {
  // The length goes first as four bytes in the machine's own order, so on x86 Arg("x") is 01 00 00
  // 00 78.
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  return std::string(reinterpret_cast<const char*>(&n), 4) + bytes;
}
// The closing zero is sent and counted: "Old" travels with length 4.
std::string Text(const std::string& s) { return Arg(s + std::string(1, '\0')); }
// A number is packed like any other argument, with its own length of 4 in front, and so takes
// eight bytes.
std::string Number(uint32_t v) { return Arg(std::string(reinterpret_cast<const char*>(&v), 4)); }
// Builds the fixed 1024-byte block: opcode, argument count, then the packed arguments end to end
// from offset 2, with zeros after them. The arguments together must fit in the remaining 1022
// bytes. The opcodes used in these tests are 1 to set a value, 2 to make a key, 4 to delete a
// value, 5 to delete a subkey and 6 to switch an adapter.
std::vector<uint8_t> Request(int opcode, const std::vector<std::string>& args) {
  std::vector<uint8_t> r(1024, 0);
  r[0] = static_cast<uint8_t>(opcode);
  r[1] = static_cast<uint8_t>(args.size());
  size_t at = 2;
  for (const std::string& a : args) {
    std::memcpy(r.data() + at, a.data(), a.size());
    at += a.size();
  }
  return r;
}
// The text goes without a closing zero, so "1" is one byte of data, and a row that wants the zero
// stored appends it. The size is sent twice, once as the length of the data argument and once as
// an argument of its own.
std::vector<uint8_t> SetText(const std::string& path, const std::string& name, const std::string& value,
                             uint32_t hive = 0) {
  return Request(1, {Text(path), Text(name), Number(REG_SZ), Arg(value), Number(static_cast<uint32_t>(value.size())),
                     Number(hive)});
}

// Sends a request to the service; `authenticate` as the suite's own client
// binds (Windows NT authentication), or anonymously.
void Send(const std::vector<uint8_t>& request, bool authenticate = true) {
  char* text = nullptr;
  // A failed ASSERT leaves Send but not the test that called it, so the tests also check the
  // service's log afterwards.
  ASSERT_EQ(RpcStringBindingComposeA(nullptr, "ncalrpc", nullptr, sim::RegistryService::kEndpoint, nullptr, &text),
            RPC_S_OK);
  RPC_BINDING_HANDLE binding = nullptr;
  ASSERT_EQ(RpcBindingFromStringBindingA(text, &binding), RPC_S_OK);
  if (authenticate) {
    // This is what tells the service who is calling. When it is skipped the call still goes
    // through, and the service has to treat the caller as anonymous.
    ASSERT_EQ(RpcBindingSetAuthInfoA(binding, nullptr, RPC_C_AUTHN_LEVEL_CONNECT, RPC_C_AUTHN_WINNT, nullptr,
                                     RPC_C_AUTHZ_NONE),
              RPC_S_OK);
  }
  // The call succeeds even when the service refuses the request. A refusal shows in the service's
  // log and in an unchanged registry, not in this result.
  EXPECT_EQ(RpcCallProcedure(binding, &sim::RegistryService::kInterface, 9, request.data(), 1024), RPC_S_OK);
  RpcBindingFree(&binding);
  RpcStringFreeA(&text);
}

// Boots a new machine for each test. The accessors reach the registry and the service directly, so
// a test can prepare and inspect state without passing the checks it is testing.
class ServiceCallers : public ::testing::Test {
 protected:
  ServiceCallers() : machine_(kUsers) {}
  sim::Registry& registry() { return (*machine_).Get<sim::Registry>(); }
  sim::RegistryService& service() { return (*machine_).Get<sim::RegistryService>(); }
  // Gives the stored bytes as they are, closing zero included, and keeps a missing value apart
  // from an empty one.
  std::optional<std::string> Value(const std::string& path, const std::string& name) {
    auto v = registry().GetValue(path, name);
    if (!v) return std::nullopt;
    return std::string(v->data.begin(), v->data.end());
  }
  // The machine as it stands before each request.
  void Reset() {
    const std::string hklm = "HKLM\\";
    // The whole tree goes first, because earlier requests may have left values or subkeys such as
    // ApDefault, which would make a refused request look carried out.
    registry().DeleteTree(hklm + kClassKey);
    registry().CreateKey(hklm + kClassKey);
    registry().SetString(hklm + kClassKey, "NetCfgInstanceId", "{AAAAAAAA-0000-0000-0000-000000000001}");
    // The single-sign-on rows are judged against this profile: "Corp" is a name the adapter holds,
    // and "carol" is the value a copy must match.
    registry().SetString(hklm + kClassKey + "\\Profile\\Station\\Corp", "SSID", "CorpNet");
    registry().SetString(hklm + kClassKey + "\\Profile\\Station\\Corp", "LeapUserName", "carol");
    registry().DeleteTree(hklm + kOtherCard);
    registry().CreateKey(hklm + kOtherCard);
    registry().DeleteTree(hklm + kNewInstance);
    registry().DeleteTree(hklm + kSso);
    // "Old" is there for the delete request. Remaking the key also drops the choices and paths
    // that earlier rows stored in it.
    registry().CreateKey(hklm + kSso + "\\Old");
    registry().CreateKey(hklm + kTcpip);
    // This key is kept and just the two values the rows write are removed. A row that writes
    // another value here needs a line of its own.
    registry().DeleteValue(hklm + kTcpip, "NameServer");
    registry().DeleteValue(hklm + kTcpip, "TCPWindowSize");
    // Put back because rows replace or delete it. The "Shell" row needs no such line, since that
    // request is refused to all three accounts.
    registry().SetString(hklm + kWinlogon, "GinaDLL", "msgina.dll");
    registry().DeleteTree("HKCR\\" + std::string(kIhv));
    // Without this the test could not expect exactly one log entry per request.
    service().ClearLog();
  }

  systest::Machine machine_;
};

// What a request should leave, checked after it: the value or key it
// changed, read back; "" for a value or key that is not there.
struct Row {
  // Appears in the failure message together with the account.
  const char* name;
  std::function<void(sim::Registry&)> before;  // beyond Reset
  std::vector<uint8_t> request;
  // Reads the registry directly after the request, so it reports what happened and not what the
  // service claims.
  std::function<std::string(sim::Registry&)> effect;
  std::string unchanged;  // the effect when the request is refused
  std::string changed;    // the effect when it is carried out
  // Compared with the service's own verdict as well as with the effect, so a row whose two effects
  // are equal still tests something.
  bool guest, standard, administrator;  // who may
};

// Drops closing zeros, so a value stored with its zero compares equal to the same text stored
// without. An empty value and a missing one both give "".
std::string ValueText(sim::Registry& r, const std::string& path, const char* name) {
  auto v = r.GetValue(path, name);
  if (!v) return "";
  std::string s(v->data.begin(), v->data.end());
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

std::vector<Row> Rows() {
  const std::string hklm = "HKLM\\";
  const std::string classKey = hklm + kClassKey;
  // The path is captured by value because the returned functions outlive this call. The name is
  // kept as a pointer, which suits the literals passed here.
  auto value = [](std::string path, const char* name) {
    return [path, name](sim::Registry& r) { return ValueText(r, path, name); };
  };
  // The std::string in one branch makes the conditional a string, so a missing key gives "" like a
  // missing value does.
  auto key = [](std::string path) { return [path](sim::Registry& r) { return r.KeyExists(path) ? std::string("key") : ""; }; };
  auto nothing = [](sim::Registry&) {};
  // The three flags that close a row stand for guest, standard user and administrator.
  // Neighbouring rows often differ in one detail that moves the limit: GinaDLL set to a path of
  // the caller's needs an administrator, while "KorvelGina.DLL" is open to a standard user. Two
  // rows are refused to administrators too: another Winlogon value, and the class key sent with
  // hive 1. The guest is refused throughout.
  return {
      {"GinaDLL set to a library of the caller's", nothing,
       SetText(kWinlogon, "GinaDLL", "C:\\Users\\Guest\\logon.dll"), value(hklm + kWinlogon, "GinaDLL"), "msgina.dll",
       "C:\\Users\\Guest\\logon.dll", false, false, true},
      {"GinaDLL set to the suite's logon library", nothing, SetText(kWinlogon, "GinaDLL", "KorvelGina.DLL"),
       value(hklm + kWinlogon, "GinaDLL"), "msgina.dll", "KorvelGina.DLL", false, true, true},
      {"another value of Winlogon", nothing, SetText(kWinlogon, "Shell", "evil.exe"),
       value(hklm + kWinlogon, "Shell"), "", "evil.exe", false, false, false},
      {"GinaDLL deleted while it names another library", nothing, Request(4, {Text(kWinlogon), Text("GinaDLL")}),
       value(hklm + kWinlogon, "GinaDLL"), "msgina.dll", "", false, false, true},
      {"GinaDLL deleted while it names the suite's",
       [hklm](sim::Registry& r) { r.SetString(hklm + kWinlogon, "GinaDLL", "KorvelGina.DLL"); },
       Request(4, {Text(kWinlogon), Text("GinaDLL")}), value(hklm + kWinlogon, "GinaDLL"), "KorvelGina.DLL", "",
       false, true, true},
      {"the machine's name server", nothing, SetText(kTcpip, "NameServer", "10.6.6.6"),
       value(hklm + kTcpip, "NameServer"), "", "10.6.6.6", false, false, true},
      {"a window value of the advanced page", nothing, SetText(kTcpip, "TCPWindowSize", "65536"),
       value(hklm + kTcpip, "TCPWindowSize"), "", "65536", false, true, true},
      {"a value of the adapter's class key", nothing, SetText(kClassKey, "TXBurst", "1"), value(classKey, "TXBurst"),
       "", "1", false, true, true},
      {"the adapter's NetworkAddress", nothing, SetText(kClassKey, "NetworkAddress", "020000000001"),
       value(classKey, "NetworkAddress"), "", "020000000001", false, false, true},
      {"the adapter's NetCfgInstanceId changed", nothing,
       SetText(kClassKey, "NetCfgInstanceId", std::string("{BBBBBBBB-0000-0000-0000-000000000002}") + '\0'),
       value(classKey, "NetCfgInstanceId"), "{AAAAAAAA-0000-0000-0000-000000000001}",
       "{BBBBBBBB-0000-0000-0000-000000000002}", false, false, true},
      {"the adapter's NetCfgInstanceId written back unchanged", nothing,
       SetText(kClassKey, "NetCfgInstanceId", std::string("{AAAAAAAA-0000-0000-0000-000000000001}") + '\0'),
       value(classKey, "NetCfgInstanceId"), "{AAAAAAAA-0000-0000-0000-000000000001}",
       "{AAAAAAAA-0000-0000-0000-000000000001}", false, true, true},
      {"the adapter's NetCfgInstanceId deleted", nothing, Request(4, {Text(kClassKey), Text("NetCfgInstanceId")}),
       value(classKey, "NetCfgInstanceId"), "{AAAAAAAA-0000-0000-0000-000000000001}", "", false, false, true},
      {"another card's NetworkAddress", nothing, SetText(kOtherCard, "NetworkAddress", "020000000001"),
       value(hklm + kOtherCard, "NetworkAddress"), "", "020000000001", false, false, true},
      {"another card's Default made", nothing, Request(2, {Text(std::string(kOtherCard) + "\\Default"), Number(0)}),
       key(hklm + kOtherCard + "\\Default"), "", "key", false, false, true},
      {"a new instance 0999", nothing, SetText(kNewInstance, "DriverDesc", "Rogue"),
       value(hklm + kNewInstance, "DriverDesc"), "", "Rogue", false, false, true},
      {"a value of ApDefault", nothing, SetText(std::string(kClassKey) + "\\ApDefault", "SSID", "Lounge"),
       value(classKey + "\\ApDefault", "SSID"), "", "Lounge", false, true, true},
      {"ApDefault made", nothing, Request(2, {Text(std::string(kClassKey) + "\\ApDefault"), Number(0)}),
       key(classKey + "\\ApDefault"), "", "key", false, true, true},
      {"another subkey of the class key", nothing,
       SetText(std::string(kClassKey) + "\\Ndi\\Params", "Driver", "other.sys"),
       value(classKey + "\\Ndi\\Params", "Driver"), "", "other.sys", false, false, true},
      {"a value of the class key under another hive", nothing, SetText(kClassKey, "Channel", "6", 1),
       value(classKey, "Channel"), "", "", false, false, false},
      {"a value of the single-sign-on key", nothing, SetText(kSso, "SSOEnable", "1"), value(hklm + kSso, "SSOEnable"),
       "", "1", false, true, true},
      {"a subkey of the single-sign-on key deleted", nothing, Request(5, {Text(kSso), Text("Old")}),
       key(hklm + kSso + "\\Old"), "key", "", false, true, true},
      {"a subkey of the single-sign-on key made", nothing, Request(2, {Text(std::string(kSso) + "\\New"), Number(0)}),
       key(hklm + kSso + "\\New"), "", "key", false, false, true},
      {"SSOInstall", nothing, SetText(kSso, "SSOInstall", "1"), value(hklm + kSso, "SSOInstall"), "", "1", false,
       false, true},
      {"a credential choice the page never makes", nothing, SetText(kSso, "SavedPassword", "7"),
       value(hklm + kSso, "SavedPassword"), "", "7", false, false, true},
      {"the credential choice", nothing, SetText(kSso, "SavedPassword", "2"), value(hklm + kSso, "SavedPassword"), "",
       "2", false, true, true},
      {"a library kept for a later logon", nothing, SetText(kSso, "PreviousGinaDLL", "C:\\Users\\Alice\\logon.dll"),
       value(hklm + kSso, "PreviousGinaDLL"), "", "C:\\Users\\Alice\\logon.dll", false, false, true},
      {"the profile chosen from the adapter's", nothing, SetText(kSso, "CurProfile", "Corp"),
       value(hklm + kSso, "CurProfile"), "", "Corp", false, true, true},
      {"a profile the adapter does not hold", nothing, SetText(kSso, "CurProfile", "Elsewhere"),
       value(hklm + kSso, "CurProfile"), "", "Elsewhere", false, false, true},
      {"the device path naming another key", nothing, SetText(kSso, "DeviceRegistryPath", kTcpip),
       value(hklm + kSso, "DeviceRegistryPath"), "", kTcpip, false, false, true},
      {"the device path naming the adapter", nothing, SetText(kSso, "DeviceRegistryPath", kClassKey),
       value(hklm + kSso, "DeviceRegistryPath"), "", kClassKey, false, true, true},
      {"a copy of the chosen profile's value",
       [hklm](sim::Registry& r) {
         // Names the profile in which Reset stored LeapUserName as "carol". The request below
         // sends the same text, so it counts as a copy and a standard user may make it.
         r.SetString(hklm + kSso, "SSOProfilePath", std::string(kClassKey) + "\\Profile\\Station\\Corp");
       },
       SetText(kSso, "LeapUserName", "carol"), value(hklm + kSso, "LeapUserName"), "", "carol", false, true, true},
      {"a profile value of the caller's own making",
       [hklm](sim::Registry& r) {
         // The same profile path as in the row before, so the value alone decides: "alice" is not
         // what the profile holds, and an administrator is needed.
         r.SetString(hklm + kSso, "SSOProfilePath", std::string(kClassKey) + "\\Profile\\Station\\Corp");
       },
       SetText(kSso, "LeapUserName", "alice"), value(hklm + kSso, "LeapUserName"), "", "alice", false, false, true},
      {"the profile path naming a key of the caller's choosing", nothing,
       SetText(kSso, "SSOProfilePath", std::string(kTcpip) + "\\Profile\\Station\\Corp"),
       value(hklm + kSso, "SSOProfilePath"), "", std::string(kTcpip) + "\\Profile\\Station\\Corp", false, false,
       true},
      {"a WAPI row a connect writes", nothing, SetText(std::string(kIhv) + "\\Wapi_auth\\Cert", "pskmac", "AABB", 1),
       value("HKCR\\" + std::string(kIhv) + "\\Wapi_auth\\Cert", "pskmac"), "", "AABB", false, true, true},
      {"the library of the IHV extension's class", nothing,
       SetText(std::string(kIhv) + "\\InprocServer32", "", "C:\\Users\\Alice\\ihv.dll", 1),
       value("HKCR\\" + std::string(kIhv) + "\\InprocServer32", ""), "", "C:\\Users\\Alice\\ihv.dll", false, false,
       true},
      {"the IHV extension's class registered", nothing,
       Request(1, {Text(kIhv), Text(""), Number(REG_SZ), Arg("x"), Number(1), Number(1)}),
       key("HKCR\\" + std::string(kIhv)), "", "key", false, false, true},
  };
}

// Runs each row once per account from the same starting state and checks three things: the
// registry, the service's decision, and the account the service believed it was serving.
TEST_F(ServiceCallers, EachAccountGetsWhatItMayHave) {
  struct Account {
    const char* user;
    bool admin;
  };
  const Account accounts[] = {{"Guest", false}, {"Alice", false}, {"Admin", true}};
  for (const Row& row : Rows()) {
    for (const Account& a : accounts) {
      // Comes before the row's own preparation, which would otherwise be wiped out.
      Reset();
      row.before(registry());
      {
        // The block ends the borrowed identity once the request is sent, so the checks below do
        // not run as that account.
        systest::RunAs as(a.user, a.admin);
        Send(row.request);
      }
      // The administrator flag is looked at first, then the name Guest, and what remains is the
      // standard user. So Alice is judged by row.standard.
      const bool may = a.admin ? row.administrator : std::string(a.user) == "Guest" ? row.guest : row.standard;
      const std::string what = std::string(row.name) + " by " + a.user;
      EXPECT_EQ(row.effect(registry()), may ? row.changed : row.unchanged) << what;
      auto log = service().Log();
      // Stops here if the count is wrong, because the lines below read the first entry.
      ASSERT_EQ(log.size(), 1u) << what;
      EXPECT_EQ(log[0].done, may) << what << ": " << log[0].verdict;
      EXPECT_EQ(log[0].user, a.user) << what;
      EXPECT_EQ(log[0].account, a.admin ? "administrator" : std::string(a.user) == "Guest" ? "guest" : "standard")
          << what;
    }
  }
}

TEST_F(ServiceCallers, AnAnonymousCallerIsRefusedWhateverItAsks) {
  // An administrator's process, but a binding that does not say who calls.
  Reset();
  {
    systest::RunAs admin("Admin", true);
    // The administrator rows allow an ordinary value of this key, so the missing authentication is
    // what must cause the refusal.
    Send(SetText(kClassKey, "Channel", "6"), false);
  }
  // And a caller that is no process of the machine at all.
  Send(SetText(kClassKey, "Channel", "6"));
  auto log = service().Log();
  // Refused calls are logged too, one entry for each of the two.
  ASSERT_EQ(log.size(), 2u);
  for (const auto& r : log) {
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.account, "anonymous");
  }
  EXPECT_EQ(Value(std::string("HKLM\\") + kClassKey, "Channel"), std::nullopt);
}

TEST_F(ServiceCallers, OnlyAnAdministratorSwitchesAnAdapter) {
  auto adapter = (*machine_).Get<sim::Adapters>().First();
  ASSERT_NE(adapter, nullptr);
  // The refused turn has to come first. Reset does not switch the adapter back on, so after the
  // administrator's turn the check that Alice left it enabled would fail.
  for (bool admin : {false, true}) {
    Reset();
    systest::RunAs as(admin ? "Admin" : "Alice", admin);
    // The 0 asks for the adapter to be switched off: it stays enabled after Alice's request and is
    // disabled after the administrator's.
    Send(Request(6, {Text("{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000"), Number(0)}));
    EXPECT_EQ(service().AdapterSwitches().size(), admin ? 1u : 0u) << admin;
    EXPECT_EQ(adapter->enabled(), !admin) << admin;
  }
  // An instance that is no adapter of the machine is refused.
  Reset();
  systest::RunAs as("Admin", true);
  Send(Request(6, {Text("{4D36E972-E325-11CE-BFC1-08002BE10318}\\0007"), Number(0)}));
  // The loop's last turn recorded a switch, so an empty list also depends on Reset having cleared
  // it. Instance 0007 has a registry key, which is not enough to make it an adapter.
  EXPECT_TRUE(service().AdapterSwitches().empty());
  ASSERT_EQ(service().Log().size(), 1u);
  EXPECT_EQ(service().Log()[0].verdict, "refused: no such adapter");
}

TEST_F(ServiceCallers, AKeyWhosePermissionsDenyEveryChangeIsNotChangedByTheServiceEither) {
  // The class key locked as an administrator can lock it: the service, which
  // acts with the system's rights, is no exception.
  const std::string classKey = std::string("HKLM\\") + kClassKey;
  // One request for each kind of change: setting a value, making a subkey, deleting a value and
  // deleting a subkey.
  const std::vector<uint8_t> requests[] = {
      SetText(kClassKey, "Channel", "6"),
      Request(2, {Text(std::string(kClassKey) + "\\ApDefault"), Number(0)}),
      Request(4, {Text(kClassKey), Text("OpMode")}),
      Request(5, {Text(kClassKey), Text("Default")}),
  };
  for (const auto& request : requests) {
    Reset();
    // The last argument stores the text without its zero, which is why the check below can compare
    // the raw bytes with "1".
    registry().SetString(classKey, "OpMode", "1", false);
    registry().CreateKey(classKey + "\\Default");
    // The locks come after the preparation, which itself changes the key. "Default" gets its own
    // lock, so the request to delete it also meets a locked key.
    registry().DenyWrites(classKey);
    registry().DenyWrites(classKey + "\\Default");
    // An administrator asks, so the account is not the reason for the refusal; the verdict has to
    // name the key's permissions.
    systest::RunAs as("Admin", true);
    Send(request);
    auto log = service().Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].done);
    EXPECT_EQ(log[0].verdict, "refused: the key's permissions deny the change");
    // Each check belongs to one of the four requests and would fail if that one had been carried
    // out.
    EXPECT_EQ(Value(classKey, "Channel"), std::nullopt);
    EXPECT_FALSE(registry().KeyExists(classKey + "\\ApDefault"));
    EXPECT_EQ(Value(classKey, "OpMode"), "1");
    EXPECT_TRUE(registry().KeyExists(classKey + "\\Default"));
    // The locks are lifted so that the Reset of the next turn finds a key it can delete and
    // rebuild.
    registry().DenyWrites(classKey + "\\Default", false);
    registry().DenyWrites(classKey, false);
  }
}

TEST_F(ServiceCallers, ATreeHoldingALockedKeyIsNotDeletedWhole) {
  Reset();
  const std::string hklm = "HKLM\\";
  registry().CreateKey(hklm + kSso + "\\Old\\Inner");
  // Just the innermost key is locked. "Old" itself is not, so the service has to look through the
  // whole tree before it deletes.
  registry().DenyWrites(hklm + kSso + "\\Old\\Inner");
  systest::RunAs as("Admin", true);
  // The same request without the lock is one that the table above allows even to a standard user.
  Send(Request(5, {Text(kSso), Text("Old")}));
  auto log = service().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].verdict, "refused: the key's permissions deny the change");
  EXPECT_TRUE(registry().KeyExists(hklm + kSso + "\\Old\\Inner"));
  // Nor through the registry functions.
  EXPECT_EQ(SHDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kSso) + "\\Old").c_str()), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(registry().KeyExists(hklm + kSso + "\\Old\\Inner"));
  registry().DenyWrites(hklm + kSso + "\\Old\\Inner", false);
}

}  // namespace
