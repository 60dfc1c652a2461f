/*
 * Runs CRegistryProxy on a simulated machine and compares what it reports with what reached the
 * registry and the service's request log. A change takes one of two routes: straight into the
 * registry through an open key, or packed by RegistryRequestWriter into a fixed-size request for
 * the registry service. The account, the global g_bAdministrator and the proxy's first constructor
 * argument decide the route, so the tests set them before the proxy is built. Secrets are
 * encrypted before either route is taken. The closing tests send a table of WPS credentials
 * through the proxy and check the subkeys it leaves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/sim/KvEncrypt.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Registry.h"
#include "platform/sim/RegistryService.h"
#include "station/device/OsHelpers.h"
#include "station/device/ProfileStore.h"
#include "station/device/RegistryProxy.h"
#include "station/device/WpsCredentials.h"
#include "tests/station/device/DeviceMachine.h"

using namespace corvina;

namespace {

// The machine's adapter's own instance: the only one a standard user's
// request may reach.
const char* const kClassKey = devtest::kOneAdapterClassKey;
// The simulated registry takes paths with the hive in front, while the proxy takes the root handle
// and the path under it. Tests therefore write through kClassKey and look at the result through
// this one.
const std::string kHklmClassKey = std::string("HKLM\\") + kClassKey;

// One simulated machine for the length of a test, with the globals the device code reads set to
// match it. The constructor and destructor bodies use that machine, which works because machine_
// is built before the first runs and destroyed after the second.
class ProxyMachine {
 public:
  // The description is appended to the one-adapter text, so a test can add a section such as
  // "[registry_service]\nstate=stopped\n". The account goes both to the machine and to
  // g_bAdministrator; the two must agree, or the proxy would choose a route that does not fit the
  // account's rights.
  ProxyMachine(bool administrator, const std::string& description = "")
      : machine_(devtest::kOneAdapter + description, administrator) {
    g_bAdministrator = administrator ? 1 : 0;
    g_bProfileSecretsEncrypted = 1;
    Registry().CreateKey(kHklmClassKey);
    sim::TheMachine().Get<sim::KvEncrypt>();
  }
  // The flag is a global and outlives the machine, so it goes back to 0 for the next test.
  ~ProxyMachine() { g_bAdministrator = 0; }
  sim::Registry& Registry() { return sim::TheMachine().Get<sim::Registry>(); }
  sim::RegistryService& Service() { return sim::TheMachine().Get<sim::RegistryService>(); }
  // Reads the registry directly, not through the proxy, so an encrypted value is seen encrypted.
  // All stored bytes are kept: a "6" written with its terminating zero would be two bytes and
  // differ from "6". "<missing>" tells an absent value from an empty one.
  std::string Stored(const std::string& path, const char* name) {
    auto v = Registry().GetValue(path, name);
    return v ? std::string(v->data.begin(), v->data.end()) : "<missing>";
  }

 private:
  devtest::DeviceMachine machine_;
};

// The length passed is strlen, so "abcde" goes as 5 bytes without its zero. Path and root go along
// with the key because the key may be null, and a request to the service is addressed by them
// alone. Leaving encrypt at 1 affects only names on the secret list.
LSTATUS SetText(CRegistryProxy& proxy, HKEY key, const char* name, const char* text, const char* path,
                HKEY root = HKEY_LOCAL_MACHINE, BOOL encrypt = 1) {
  return proxy.SetValue(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(std::strlen(text)), path, root, encrypt);
}

TEST(RegistryRequest, PacksArgumentsAsCountedBytes) {
  _REGISTRY_REQUEST r;
  // The filler makes any byte the writer leaves unset show up in the comparisons below.
  std::memset(&r, 0xCC, sizeof r);
  RegistryRequestWriter w(&r, REGISTRY_REQUEST_CREATE_KEY);
  ASSERT_TRUE(w.String("abc"));
  ASSERT_TRUE(w.U32(0x01020304));
  // The first two bytes are the opcode and the argument count, both 2 here. Each argument then has
  // a four-byte little-endian length before its bytes: "abc" counts 4 with its zero, and
  // 0x01020304 counts 4 and lies as 4, 3, 2, 1. That makes 18 bytes in all.
  const BYTE expected[] = {2, 2, 4, 0, 0, 0, 'a', 'b', 'c', 0, 4, 0, 0, 0, 4, 3, 2, 1};
  EXPECT_EQ(std::memcmp(&r, expected, sizeof expected), 0);
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&r);
  for (size_t i = sizeof expected; i < sizeof r; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(RegistryRequest, RefusesWhatDoesNotFitInsteadOfCuttingIt) {
  _REGISTRY_REQUEST r;
  RegistryRequestWriter w(&r, REGISTRY_REQUEST_SET_VALUE);
  std::vector<BYTE> big(1018, 7);
  EXPECT_TRUE(w.Blob(big.data(), 1018));  // 4 + 1018 fills the 1022 argument bytes exactly
  // Even a number needs 4 + 4 bytes, and none are left. The refusal is remembered in ok(), and the
  // argument count stays at the one that fitted.
  EXPECT_FALSE(w.U32(1));
  EXPECT_FALSE(w.ok());
  EXPECT_EQ(r.ArgumentCount, 1);
}

// These numbers stand for the root key inside a request, and the service must read them the same
// way. They do not follow the low digits of the Windows handles: HKEY_LOCAL_MACHINE is 0x80000002
// but has code 0.
TEST(RegistryRequest, HiveCodes) {
  EXPECT_EQ(RegistryHiveCode(HKEY_LOCAL_MACHINE), 0u);
  EXPECT_EQ(RegistryHiveCode(HKEY_CLASSES_ROOT), 1u);
  EXPECT_EQ(RegistryHiveCode(HKEY_CURRENT_USER), 2u);
  EXPECT_EQ(RegistryHiveCode(HKEY_USERS), 3u);
  EXPECT_EQ(RegistryHiveCode(HKEY_CURRENT_CONFIG), 4u);
}

TEST(RegistryProxy, AdministratorWritesLocallyWithoutTheService) {
  ProxyMachine m(true);
  CRegistryProxy proxy(0, 0);
  HKEY key = nullptr;
  ASSERT_EQ(proxy.OpenKey(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(SetText(proxy, key, "Channel", "6", kClassKey), ERROR_SUCCESS);
  proxy.CloseKey(key);
  EXPECT_EQ(m.Stored(kHklmClassKey, "Channel"), "6");  // no terminating zero
  EXPECT_TRUE(m.Service().Log().empty());
}

TEST(RegistryProxy, StandardUserWriteTravelsToTheListeningService) {
  ProxyMachine m(false);
  CRegistryProxy proxy(1, 0);
  EXPECT_EQ(proxy.m_bBound, 1);
  HKEY key = nullptr;
  // Opening for writing reports success here without opening anything, since the service will do
  // the write. A caller must set its key to null first and must not take success to mean that it
  // holds a usable handle.
  ASSERT_EQ(proxy.OpenKey(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(key, nullptr);  // untouched
  EXPECT_EQ(SetText(proxy, key, "Channel", "11", kClassKey), ERROR_SUCCESS);
  auto log = m.Service().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].opcode, 1);
  EXPECT_EQ(log[0].verdict, "ok");
  // The path is argument 0, the value name 1, the data 3 and the hive code 5. The text comes
  // through as sent, without a terminating zero.
  ASSERT_EQ(log[0].arguments.size(), 6u);
  EXPECT_EQ(log[0].arguments[0], kClassKey);
  EXPECT_EQ(log[0].arguments[1], "Channel");
  EXPECT_EQ(log[0].arguments[3], "11");
  EXPECT_EQ(log[0].arguments[5], std::string("\0\0\0\0", 4));  // hive code 0
  EXPECT_EQ(log[0].caller, "Corvina");
  EXPECT_EQ(m.Stored(kHklmClassKey, "Channel"), "11");
}

TEST(RegistryProxy, StandardUserWithoutPermissionGetsTheLocalError) {
  ProxyMachine m(false);
  CRegistryProxy proxy(0, 0);
  HKEY key = nullptr;
  EXPECT_EQ(proxy.OpenKey(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
  // Opened for reading without the proxy, so that the write below has a real handle and its
  // refusal comes from the missing write right, not from a null key.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(SetText(proxy, key, "Channel", "11", kClassKey), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  EXPECT_TRUE(m.Service().Log().empty());
  EXPECT_EQ(m.Stored(kHklmClassKey, "Channel"), "<missing>");
}

TEST(RegistryProxy, AWriteThatReachesNoServiceIsAFailure) {
  for (const char* state : {"stopped", "absent"}) {
    ProxyMachine m(false, std::string("[registry_service]\nstate=") + state + "\n");
    CRegistryProxy proxy(1, 0);
    // The key is null, as a write open leaves it for a standard user, so with no service to carry
    // the write there is no other route. The caller must get an error, not the silent success of
    // the open.
    EXPECT_EQ(SetText(proxy, nullptr, "Channel", "11", kClassKey), ERROR_INVALID_HANDLE) << state;
    HKEY created = nullptr;
    EXPECT_NE(proxy.CreateKey(HKEY_LOCAL_MACHINE, (std::string(kClassKey) + "\\ApDefault").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_SUCCESS)
        << state;
    EXPECT_EQ(m.Stored(kHklmClassKey, "Channel"), "<missing>") << state;
  }
}

TEST(RegistryProxy, AServiceThatStartsListeningLaterIsBoundAtTheNextWrite) {
  ProxyMachine m(false, "[registry_service]\nstate=stopped\n");
  CRegistryProxy proxy(1, 0);
  // The constructor has already tried to bind and failed. The next write tries again, so a
  // long-lived proxy need not be rebuilt when the service comes up.
  EXPECT_EQ(proxy.m_bBound, 0);
  m.Service().SetState(sim::RegistryService::State::Listening);
  EXPECT_EQ(SetText(proxy, nullptr, "Channel", "3", kClassKey), ERROR_SUCCESS);
  EXPECT_EQ(proxy.m_bBound, 1);
  EXPECT_EQ(m.Stored(kHklmClassKey, "Channel"), "3");
}

TEST(RegistryProxy, ServiceRefusesKeysOutsideTheProduct) {
  ProxyMachine m(false);
  CRegistryProxy proxy(1, 0);
  struct Case {
    const char* path;
    HKEY root;
  };
  // The cases are a key of Windows itself, the network adapter class without an instance, an
  // instance of the keyboard class, and a root other than HKEY_LOCAL_MACHINE.
  for (const Case& c : {Case{"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", HKEY_LOCAL_MACHINE},
                        Case{"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}",
                             HKEY_LOCAL_MACHINE},
                        Case{"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96B-E325-11CE-BFC1-08002BE10318}\\0000",
                             HKEY_LOCAL_MACHINE},
                        Case{"Software\\Korvel", HKEY_CURRENT_CONFIG}}) {
    // The machine is shared by the cases, so without this log[0] would still be the first case's
    // request.
    m.Service().ClearLog();
    // Delivered, refused, and reported: the value is not there to read back.
    EXPECT_NE(SetText(proxy, nullptr, "Evil", "x", c.path, c.root), ERROR_SUCCESS) << c.path;
    auto log = m.Service().Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].done) << c.path;
    EXPECT_EQ(m.Stored(std::string("HKLM\\") + c.path, "Evil"), "<missing>") << c.path;
  }
}

TEST(RegistryProxy, HiveCodeTravelsWithTheWrite) {
  ProxyMachine m(false);
  CRegistryProxy proxy(1, 0);
  SetText(proxy, nullptr, "GinaDLL", "x.dll", "Software", HKEY_CURRENT_CONFIG);
  auto log = m.Service().Log();
  ASSERT_EQ(log.size(), 1u);
  // The length is given because a plain literal would end at its first zero and leave one byte of
  // the four.
  EXPECT_EQ(log[0].arguments[5], std::string("\4\0\0\0", 4));
}

TEST(RegistryProxy, FailedReadOpenIsReportedEvenWhenTheServiceMayBeUsed) {
  ProxyMachine m(false);
  CRegistryProxy proxy(1, 0);
  HKEY key = nullptr;
  // Only an open for writing may succeed without a key. A read has to happen locally, so its error
  // reaches the caller even when the service is bound.
  EXPECT_EQ(proxy.OpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryProxy, SecretNamesAreEncryptedExactlyAndDecryptedOnlyWhenRead) {
  ProxyMachine m(true);
  CRegistryProxy proxy(0, 0);
  HKEY key = nullptr;
  ASSERT_EQ(proxy.OpenKey(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // The registry does not tell the two names apart, the secret list does:
  // the value is stored in the clear under the one, encrypted under the other.
  SetText(proxy, key, "wepkey1", "abcde", kClassKey);
  EXPECT_EQ(m.Stored(kHklmClassKey, "wepkey1"), "abcde");
  // Value names ignore case in the registry, so this write replaces the plain value stored just
  // before.
  SetText(proxy, key, "WEPKey1", "abcde", kClassKey);
  SetText(proxy, key, "WEPKey3", "abcde", kClassKey, HKEY_LOCAL_MACHINE, 0);
  const std::string encrypted = sim::TheMachine().Get<sim::KvEncrypt>().Encrypt("abcde");
  EXPECT_EQ(m.Stored(kHklmClassKey, "WEPKey1"), encrypted);
  EXPECT_EQ(m.Stored(kHklmClassKey, "WEPKey3"), "abcde");

  char out[256] = {};
  DWORD size = sizeof out;
  ASSERT_EQ(proxy.QueryValue(key, "WEPKey1", nullptr, nullptr, reinterpret_cast<BYTE*>(out), &size, 1), ERROR_SUCCESS);
  EXPECT_STREQ(out, "abcde");
  // The size comes back as that of the decrypted text, without the zero that follows it in the
  // buffer.
  EXPECT_EQ(size, 5u);

  // A failed query is not decrypted: the buffer stays as the caller left it.
  char small[4] = {'Z', 'Z', 'Z', 0};
  size = 3;
  EXPECT_EQ(proxy.QueryValue(key, "WEPKey1", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size, 1),
            ERROR_MORE_DATA);
  EXPECT_STREQ(small, "ZZZ");
  std::memcpy(small, "ZZZ", 4);
  size = 3;
  EXPECT_EQ(proxy.QueryValue(key, "Password", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size, 1),
            ERROR_FILE_NOT_FOUND);
  EXPECT_STREQ(small, "ZZZ");
  proxy.CloseKey(key);
}

TEST(RegistryProxy, ASecretThatCannotBeEncryptedIsNeitherWrittenNorSent) {
  // Mended: without the transform the secret went into the registry, or to
  // the service, in the clear.
  for (bool administrator : {true, false}) {
    // Without the transform, encrypting a secret fails. The loop tries both routes: the
    // administrator with an open key, the standard user with a null one.
    ProxyMachine m(administrator, "[kvencrypt]\ninstalled=0\n");
    CRegistryProxy proxy(1, 0);
    HKEY key = nullptr;
    if (administrator) {
      ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    }
    EXPECT_EQ(SetText(proxy, key, "WPAPSK", "pass phrase", kClassKey), ERROR_INVALID_DATA) << administrator;
    EXPECT_EQ(m.Stored(kHklmClassKey, "WPAPSK"), "<missing>") << administrator;
    // Checked before the harmless values are written, because for the standard user those do
    // travel to the service and fill the log.
    EXPECT_TRUE(m.Service().Log().empty()) << administrator;
    // Other values, and an empty secret, go on as before.
    EXPECT_EQ(SetText(proxy, key, "WEPKey1", "", kClassKey), ERROR_SUCCESS) << administrator;
    EXPECT_EQ(SetText(proxy, key, "Channel", "6", kClassKey), ERROR_SUCCESS) << administrator;
    EXPECT_EQ(m.Stored(kHklmClassKey, "Channel"), "6") << administrator;
    if (key) RegCloseKey(key);
  }
}

TEST(RegistryProxy, APlainSecretFillingTheBufferStaysInsideIt) {
  ProxyMachine m(true);
  m.Registry().SetString(kHklmClassKey, "WPAPSK", "12345678", false);
  CRegistryProxy proxy(0, 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  // Eight bytes are offered to the query and the ninth is a guard. The stored text fills all
  // eight, so the terminating zero has to take the place of the '8': "1234567" comes back and the
  // 'G' stays.
  char out[9] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'G'};
  DWORD size = 8;
  ASSERT_EQ(proxy.QueryValue(key, "WPAPSK", nullptr, nullptr, reinterpret_cast<BYTE*>(out), &size, 1), ERROR_SUCCESS);
  EXPECT_EQ(out[8], 'G');
  EXPECT_STREQ(out, "1234567");
  RegCloseKey(key);
}

TEST(RegistryProxy, AChangeTooLargeForOneRequestIsNotSent) {
  ProxyMachine m(false);
  CRegistryProxy proxy(1, 0);
  // 1100 bytes exceed the 1022 a request has for its arguments. The change fails before anything
  // is sent, rather than arriving cut short.
  std::vector<BYTE> data(1100, 'a');
  EXPECT_NE(proxy.SetValue(nullptr, "Blob", 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()), kClassKey,
                           HKEY_LOCAL_MACHINE, 0),
            ERROR_SUCCESS);
  EXPECT_TRUE(m.Service().Log().empty());
}

TEST(RegistryProxy, DeletesAndAdapterSwitchTravelWithTheirOpcodes) {
  ProxyMachine m(false);
  const char kSso[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Korvel";
  const std::string hklmSso = std::string("HKLM\\") + kSso;
  m.Registry().SetString(kHklmClassKey, "Old", "1");
  // The inner key is what makes DeleteKey fail and DeleteTree succeed on the same name below, so
  // the two calls must stay in this order.
  m.Registry().CreateKey(hklmSso + "\\Old\\Inner");
  CRegistryProxy proxy(1, 0);
  EXPECT_EQ(proxy.DeleteValue(nullptr, "Old", kClassKey), ERROR_SUCCESS);
  EXPECT_EQ(m.Stored(kHklmClassKey, "Old"), "<missing>");
  EXPECT_NE(proxy.DeleteKey(nullptr, "Old", kSso), ERROR_SUCCESS);  // has a subkey: refused, and said
  EXPECT_TRUE(m.Registry().KeyExists(hklmSso + "\\Old"));
  EXPECT_EQ(proxy.DeleteTree(nullptr, "Old", kSso), ERROR_SUCCESS);
  EXPECT_FALSE(m.Registry().KeyExists(hklmSso + "\\Old"));
  // The switch reaches the service, which switches adapters for an
  // administrator only: no adapter has this instance, and none is switched.
  EXPECT_EQ(proxy.SetAdapterEnabled("{4D36E972-E325-11CE-BFC1-08002BE10318}\\0007", 0), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(proxy.SetAdapterEnabled("{4D36E972-E325-11CE-BFC1-08002BE10318}\\0007", 1), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(m.Service().AdapterSwitches().empty());
  auto log = m.Service().Log();
  // Refused requests are logged too: one value deletion, two key deletions and two adapter
  // switches.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].opcode, 4);
  EXPECT_EQ(log[1].opcode, 3);
  EXPECT_FALSE(log[1].done);
  EXPECT_EQ(log[2].opcode, 5);
  EXPECT_EQ(log[3].opcode, 6);
  EXPECT_FALSE(log[3].done);
  EXPECT_EQ(log[3].account, "standard");
}

TEST(RegistryProxy, AnAdapterSwitchIsDoneOnlyWhenTheAdapterIsInThatState) {
  // Mended: a switch the service refused was reported as RPC_S_OK.
  struct Case {
    const char* name;
    bool administrator;
    const char* instance;
    DWORD enable;
    LSTATUS result;
    // This is the state of the machine's own adapter, also when the case names another instance.
    // That is why "no such adapter" expects it to be still enabled.
    bool enabledAfter;
  };
  const char kOwn[] = "{4d36e972-e325-11ce-bfc1-08002be10318}\\0000";  // case as the caller writes it
  const Case cases[] = {
      {"administrator disables", true, kOwn, 0, RPC_S_OK, false},
      {"administrator enables", true, kOwn, 1, RPC_S_OK, true},
      {"standard user disables", false, kOwn, 0, ERROR_ACCESS_DENIED, true},
      {"no such adapter", true, "{4D36E972-E325-11CE-BFC1-08002BE10318}\\0007", 0, ERROR_FILE_NOT_FOUND, true},
  };
  for (const Case& c : cases) {
    devtest::DeviceMachine m(devtest::kOneAdapter, c.administrator);
    g_bAdministrator = c.administrator ? 1 : 0;
    auto adapter = sim::TheMachine().Get<sim::Adapters>().First();
    ASSERT_NE(adapter, nullptr);
    // Without this the enabling case would find the adapter already on and pass even if the switch
    // did nothing.
    if (c.enable) adapter->SetEnabled(false);  // to be enabled again
    CRegistryProxy proxy(1, 0);
    EXPECT_EQ(proxy.SetAdapterEnabled(c.instance, c.enable), c.result) << c.name;
    EXPECT_EQ(adapter->enabled(), c.enabledAfter) << c.name;
    g_bAdministrator = 0;
  }
}

TEST(RegistryProxy, SetAdapterEnabledWithoutAServiceReportsTheListeningStatus) {
  ProxyMachine m(true, "[registry_service]\nstate=stopped\n");
  CRegistryProxy proxy(1, 0);
  // Even an administrator's switch depends on the service, unlike a value written through an open
  // key. The result is the RPC status, so the caller can tell a service that is not listening from
  // a refused switch.
  EXPECT_EQ(proxy.SetAdapterEnabled("{4D36E972-E325-11CE-BFC1-08002BE10318}\\0007", 0), RPC_S_NOT_LISTENING);
}

// Builds the table as the raw bytes its readers expect: a four-byte count, then the credentials
// one after another from offset 4. The table starts zeroed, so the slots after the first are empty
// ones.
_WSC_CREDENTIAL_TABLE OneCredential() {
  _WSC_CREDENTIAL_TABLE table{};
  const ULONG count = 1;
  std::memcpy(table.Raw, &count, 4);
  _WSC_CREDENTIAL c{};
  c.SsidLength = 200;  // past the field: cut to 32
  // The field is filled to its end with no terminating zero, so a reader that relied on one would
  // run into the fields after it.
  std::memset(c.Ssid, 'S', sizeof c.Ssid);
  c.AuthType = 0x20;
  c.EncryType = 8;
  c.KeyLength = 8;
  std::memcpy(c.Key, "12345678", 8);
  const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAB};
  std::memcpy(c.MacAddress, mac, 6);
  std::memcpy(table.Raw + 4, &c, sizeof c);
  return table;
}

TEST(WscProfilesInTheRegistry, EveryCredentialSlotGetsItsSubkeyAndTheKeyIsEncrypted) {
  ProxyMachine m(true);
  CRegistryProxy proxy(0, 0);
  const BYTE bssid[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x07};
  // The four settings are, in order, the configuration mode, the wireless mode, the PIN and the
  // channel. They are stored as decimal text, while the BSSID is stored as its six raw bytes.
  ASSERT_TRUE(WriteWscProfilesToRegistry(proxy, kClassKey, OneCredential(), WpsRunSettings{1, 2, 12345670, 6}, bssid));
  const std::string wsc = kHklmClassKey + "\\WscProfile";
  EXPECT_EQ(m.Stored(wsc, "NumberofProfile"), "1");
  EXPECT_EQ(m.Stored(wsc, "ConfigMode"), "1");
  EXPECT_EQ(m.Stored(wsc, "Wireless Mode"), "2");
  EXPECT_EQ(m.Stored(wsc, "PinCode"), "12345670");
  EXPECT_EQ(m.Stored(wsc, "Channel"), "6");
  EXPECT_EQ(m.Stored(wsc, "Bssid"), std::string(reinterpret_cast<const char*>(bssid), 6));
  const std::string first = wsc + "\\Profile0";
  // The claimed length of 200 is cut to the 32 bytes of the field, so nothing beyond the SSID gets
  // into the value.
  EXPECT_EQ(m.Stored(first, "SSID"), std::string(32, 'S'));
  EXPECT_EQ(m.Stored(first, "AuthType"), "32");
  EXPECT_EQ(m.Stored(first, "EncryType"), "8");
  // The length is that of the plain key, not of the encrypted text stored under "Key".
  EXPECT_EQ(m.Stored(first, "KeyLength"), "8");
  EXPECT_EQ(m.Stored(first, "Key"), sim::TheMachine().Get<sim::KvEncrypt>().Encrypt("12345678"));
  EXPECT_EQ(m.Stored(first, "MacAddress"), std::string("\x00\x11\x22\x33\x44\xAB", 6));
  // The empty slots are written too; every text is stored without a
  // terminating zero.
  EXPECT_EQ(m.Stored(wsc + "\\Profile7", "KeyLength"), "0");
  EXPECT_EQ(m.Stored(wsc + "\\Profile7", "MacAddress"), std::string(6, '\0'));
  EXPECT_EQ(m.Stored(wsc + "\\Profile7", "SSID"), "");
  // An empty key is stored empty, not as the encryption of an empty text.
  EXPECT_EQ(m.Stored(wsc + "\\Profile7", "Key"), "");
}

TEST(WscProfilesInTheRegistry, AKeyThatCannotBeCreatedEndsTheWriteWithAFailure) {
  ProxyMachine m(false);  // a standard user, and no service to carry the writes
  CRegistryProxy proxy(0, 0);
  const BYTE bssid[6] = {};
  // The proxy may not use the service and the account may not create the key, so the first step
  // fails. The function stops there and reports it, leaving no partial "WscProfile" behind.
  EXPECT_FALSE(WriteWscProfilesToRegistry(proxy, kClassKey, OneCredential(), WpsRunSettings{}, bssid));
  EXPECT_FALSE(m.Registry().KeyExists(kHklmClassKey + "\\WscProfile"));
}

}  // namespace
