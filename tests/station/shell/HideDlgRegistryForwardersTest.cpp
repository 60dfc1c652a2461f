// The hidden window's registry forwarders as the pages use them: an
// administrator's change reaches the registry directly, a standard user's
// goes to the registry service only while [Advance] AllowStandardUserSetAdvance
// allows it, and is refused with the registry's error otherwise.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/sim/Process.h"
#include "platform/sim/RegistryService.h"
#include "tests/station/shell/MainWindowMachine.h"

using namespace corvina;
using uitest::MainWindowMachine;

namespace {

// The key each change is made on, where the registry service carries it
// for a standard user too: the adapter's class key for values and its
// Default subkey, a subkey below the single-sign-on key for deletions of
// keys.
std::string g_Path;

enum class Who { Administrator, AllowedUser, RefusedUser };

const char* Name(Who who) {
  switch (who) {
    case Who::Administrator:
      return "administrator";
    case Who::AllowedUser:
      return "allowed standard user";
    case Who::RefusedUser:
      return "refused standard user";
  }
  return "";
}

bool KeyExists(const std::string& path) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// One forwarded change: what it does through the hidden window on the
// opened key, the request the service must receive for it, and whether its
// effect shows in the registry.
struct Change {
  const char* what;
  std::function<LSTATUS(CHideDlg&, HKEY)> apply;
  int opcode;
  std::function<bool(MainWindowMachine&)> done;
  bool onAdapterKey;
};

std::vector<Change> Changes() {
  return {
      {"set value",
       [](CHideDlg& h, HKEY key) {
         const char text[] = "abc";
         return h.RegSetValue(key, "Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 3, g_Path.c_str(),
                              HKEY_LOCAL_MACHINE, TRUE);
       },
       REGISTRY_REQUEST_SET_VALUE, [](MainWindowMachine& m) { return m.ReadHklm(g_Path.c_str(), "Value") == "abc"; },
       true},
      {"create key",
       [](CHideDlg& h, HKEY) {
         HKEY created = nullptr;
         const std::string sub = g_Path + "\\Default";
         LSTATUS rc = h.RegCreateKey(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                     &created, nullptr);
         if (created) RegCloseKey(created);
         return rc;
       },
       REGISTRY_REQUEST_CREATE_KEY, [](MainWindowMachine&) { return KeyExists(g_Path + "\\Default"); }, true},
      {"delete value", [](CHideDlg& h, HKEY key) { return h.RegDeleteValue(key, "Old", g_Path.c_str()); },
       REGISTRY_REQUEST_DELETE_VALUE,
       [](MainWindowMachine& m) { return m.ReadHklm(g_Path.c_str(), "Old") == "<no value>"; }, true},
      {"delete key", [](CHideDlg& h, HKEY key) { return h.RegDeleteKey(key, "Empty", g_Path.c_str()); },
       REGISTRY_REQUEST_DELETE_KEY, [](MainWindowMachine&) { return !KeyExists(g_Path + "\\Empty"); }, false},
      {"delete tree", [](CHideDlg& h, HKEY key) { return h.RegDeleteTree(key, "Tree", g_Path.c_str()); },
       REGISTRY_REQUEST_DELETE_TREE, [](MainWindowMachine&) { return !KeyExists(g_Path + "\\Tree"); }, false},
  };
}

// The key as the test machine starts it: a value to delete, an empty
// subkey and a subkey with a subtree of its own.
void Prepare(MainWindowMachine& m, bool onAdapterKey) {
  g_Path = onAdapterKey ? std::string(g_AdapterClassKey)
                        : "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Korvel\\ForwarderTest";
  m.WriteHklm(g_Path.c_str(), "Old", "1");
  if (onAdapterKey) {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (g_Path + "\\Default").c_str());
    return;
  }
  m.WriteHklm(g_Path + "\\Empty", "", "");
  HKEY empty = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (g_Path + "\\Empty").c_str(), 0, KEY_ALL_ACCESS, &empty),
            ERROR_SUCCESS);
  RegDeleteValueA(empty, "");
  RegCloseKey(empty);
  m.WriteHklm(g_Path + "\\Tree\\Leaf", "Deep", "x");
}

void BecomeStandardUser(MainWindowMachine& m, int allow) {
  sim::CurrentProcess()->administrator = false;
  g_bAdministrator = 0;
  m.hide().m_pRegistryProxy->m_AllowStandardUserSetAdvance = allow;
}

}  // namespace

TEST(HideDlgRegistryForwarders, EachWriteReachesTheRegistryAsTheUserMay) {
  for (const Change& c : Changes()) {
    for (Who who : {Who::Administrator, Who::AllowedUser, Who::RefusedUser}) {
      SCOPED_TRACE(std::string(c.what) + ", " + Name(who));
      MainWindowMachine m;
      Prepare(m, c.onAdapterKey);
      if (who != Who::Administrator) BecomeStandardUser(m, who == Who::AllowedUser ? 1 : 0);
      auto& service = m.host().machine().Get<sim::RegistryService>();
      service.ClearLog();

      HKEY key = nullptr;
      const LSTATUS open = m.hide().RegOpenKey(HKEY_LOCAL_MACHINE, g_Path.c_str(), 0, KEY_ALL_ACCESS, &key);
      switch (who) {
        case Who::Administrator:
          ASSERT_EQ(open, ERROR_SUCCESS);
          ASSERT_NE(key, nullptr);
          break;
        case Who::AllowedUser:
          // The refused open stands in for the service's later writes.
          ASSERT_EQ(open, ERROR_SUCCESS);
          EXPECT_EQ(key, nullptr);
          break;
        case Who::RefusedUser:
          ASSERT_EQ(open, ERROR_ACCESS_DENIED);
          ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_Path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
          break;
      }

      const LSTATUS rc = c.apply(m.hide(), key);
      if (key) RegCloseKey(key);
      const std::vector<sim::RegistryService::Request> log = service.Log();
      switch (who) {
        case Who::Administrator:
          EXPECT_EQ(rc, ERROR_SUCCESS);
          EXPECT_TRUE(c.done(m));
          EXPECT_TRUE(log.empty()) << "the administrator's change went to the service";
          break;
        case Who::AllowedUser:
          EXPECT_EQ(rc, ERROR_SUCCESS);
          EXPECT_TRUE(c.done(m));
          ASSERT_EQ(log.size(), 1u);
          EXPECT_EQ(log[0].opcode, c.opcode);
          EXPECT_TRUE(log[0].done) << log[0].verdict;
          break;
        case Who::RefusedUser:
          EXPECT_NE(rc, ERROR_SUCCESS);
          EXPECT_FALSE(c.done(m));
          EXPECT_TRUE(log.empty());
          break;
      }
    }
  }
}

TEST(HideDlgRegistryForwarders, QueryReadsLocallyForEveryUser) {
  MainWindowMachine m;
  m.WriteHklm(g_AdapterClassKey, "PSMode", "2");
  // A standard user who may not change settings still reads, and the
  // service is never asked for a read.
  BecomeStandardUser(m, 0);
  auto& service = m.host().machine().Get<sim::RegistryService>();
  service.ClearLog();
  HKEY key = nullptr;
  ASSERT_EQ(m.hide().RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  char buffer[256] = {};
  DWORD size = sizeof(buffer);
  DWORD type = 0;
  EXPECT_EQ(m.hide().RegQueryValue(key, "PSMode", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size, TRUE),
            ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "2");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  size = sizeof(buffer);
  EXPECT_EQ(m.hide().RegQueryValue(key, "Missing", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size, TRUE),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  // A read open that fails is the caller's to see, whatever the user may do.
  key = nullptr;
  EXPECT_EQ(m.hide().RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvel\\NoSuchKey", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(service.Log().empty());
}

TEST(HideDlgRegistryForwarders, AdapterSwitchGoesToTheServiceWhileItListens) {
  MainWindowMachine m;
  auto& service = m.host().machine().Get<sim::RegistryService>();
  const std::string instance = "{4d36e972-e325-11ce-bfc1-08002be10318}\\0000";  // the machine's adapter
  EXPECT_EQ(m.hide().SetAdapterEnabled(instance.c_str(), 0), static_cast<LSTATUS>(RPC_S_OK));
  EXPECT_EQ(m.hide().SetAdapterEnabled(instance.c_str(), 1), static_cast<LSTATUS>(RPC_S_OK));
  const std::vector<std::string> expected = {"0 " + instance, "1 " + instance};
  EXPECT_EQ(service.AdapterSwitches(), expected);

  service.SetState(sim::RegistryService::State::Stopped);
  EXPECT_EQ(m.hide().SetAdapterEnabled(instance.c_str(), 0), static_cast<LSTATUS>(RPC_S_NOT_LISTENING));
  EXPECT_EQ(service.AdapterSwitches().size(), 2u);
}

TEST(HideDlgRegistryForwarders, FlagsComeFromTheSettingsFileAndWithoutAProxyNothingIsDone) {
  {
    std::string ini = kvtest::DefaultCorvinaIni();
    const std::string section = "[Advance]\r\n";
    ini.insert(ini.find(section) + section.size(),
               "AllowStandardUserSetAdvance=0\r\nAllowStandardUserSetProfile=1\r\n");
    MainWindowMachine m("", ini);
    EXPECT_EQ(m.hide().GetAllowStandardUserSetAdvance(), 0);
    EXPECT_EQ(m.hide().GetAllowStandardUserSetProfile(), 1);
  }
  MainWindowMachine m;  // the defaults: advance allowed, profiles not
  EXPECT_EQ(m.hide().GetAllowStandardUserSetAdvance(), 1);
  EXPECT_EQ(m.hide().GetAllowStandardUserSetProfile(), 0);

  delete m.hide().m_pRegistryProxy;
  m.hide().m_pRegistryProxy = nullptr;
  EXPECT_EQ(m.hide().GetAllowStandardUserSetAdvance(), 0);
  HKEY key = nullptr;
  EXPECT_EQ(m.hide().RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(m.hide().RegDeleteValue(nullptr, "Radio", g_AdapterClassKey), ERROR_INVALID_HANDLE);
  EXPECT_EQ(m.hide().SetAdapterEnabled("x", 1), ERROR_INVALID_HANDLE);
}
