/*
 * Prepares a simulated machine for the station utility and shows what that utility changed. The
 * install functions write files to the machine's Disk. AddCorvinaTopics takes a snapshot of the
 * adapters' class keys and registers text views on the Host; the class key view later walks the
 * same keys with CollectKeys and compares each value with the snapshot. Call it after the registry
 * is set up and before the program runs, since the snapshot is the baseline for the "written"
 * marks.
 */
#include "platform/testing/CorvinaSetup.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/Win32.h"
#include "platform/sim/Adapter.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Kernel.h"
#include "platform/sim/Os.h"
#include "platform/render/MenuView.h"
#include "platform/sim/Paint.h"
#include "platform/sim/Registry.h"
#include "platform/sim/RegistryService.h"
#include "platform/sim/Swapper.h"
#include "platform/sim/Tray.h"
#include "platform/win32/registry.h"

namespace kvtest {

void RegisterCorvina(std::function<int(const std::string&)> entry) {
  static std::once_flag once;
  // Later calls do nothing: the first entry stays registered and the one passed is ignored.
  std::call_once(once, [&] { sim::RegisterProgram("Corvina", std::move(entry), kCorvinaExe); });
}

std::string DefaultCorvinaIni() {
  return "[Account]\r\n"
         "WarningMessageForGenUser=1\r\n"
         "[AuthEncry]\r\n"
         "ShowPassword=0\r\n"
         "EncryptedPassword=1\r\n"
         "SupportWAPI=0\r\n"
         "[CountryRegion]\r\n"
         "ShowCountryRegion=0\r\n"
         "[Advance]\r\n"
         "OpenFile=0\r\n"
         "[Page]\r\n"
         "11n Setting=1\r\n";
}

std::string DefaultCorvinaEnglish() {
  return "[Font]\r\n"
         "CharSet=ANSI_CHARSET\r\n"
         "FaceName=Trebuchet MS\r\n"
         "[Strings]\r\n"
         "IDS_OK=OK\r\n"
         "IDS_CANCEL=Cancel\r\n"
         "IDS_KORVEL_GOOD=Korvel Wireless Utility - %s: Link is good\r\n"
         "IDS_KORVEL_NORMAL=Korvel Wireless Utility - %s: Link is normal\r\n"
         "IDS_KORVEL_WEAK=Korvel Wireless Utility - %s: Link is weak\r\n"
         "IDS_KORVEL_LOST=Korvel Wireless Utility - Not connected\r\n"
         "IDS_KORVEL_NOTEXIST=Korvel Wireless Utility - No wireless adapter\r\n"
         "IDS_KORVEL_WEP_ERROR=Korvel Wireless Utility - %s\r\n"
         "IDS_WEPERROR=WEP key error\r\n"
         "IDS_DRIVER_NOTOK=The wireless adapter is not ready\r\n"
         "IDS_TRAY_LAUNCH=Launch Config Utilities\r\n"
         "IDS_TRAY_EXIT=Exit\r\n"
         "IDS_TRAY_SWITCH_AP_MODE=Switch to AP Mode\r\n";
}

void InstallProgramFile(Host& host, const std::string& path, const std::string& version) {
  auto& disk = host.machine().Get<sim::Disk>();
  if (disk.Exists(path)) return;
  disk.WriteFile(path, "MZ");
  disk.SetFileVersion(path, version, "Copyright (C) Korvel Technology Corp. All rights reserved.");
  disk.SetWriteTime(path, 1794787200);  // 2026-11-16
}

void InstallCorvinaFiles(Host& host, const std::string& ini, const std::string& english) {
  auto& disk = host.machine().Get<sim::Disk>();
  disk.WriteFile(kCorvinaIni, ini);
  if (!english.empty()) disk.WriteFile(kCorvinaEnglish, english);
  InstallProgramFile(host, kCorvinaExe, "2.4.1.6");
}

// Names are stored in upper case because registry names ignore case, so a value rewritten under
// another spelling is still matched with its old state.
struct ClassKeySnapshot {
  // Full key path (upper case) -> value name (upper case) -> value.
  std::map<std::string, std::map<std::string, sim::RegValue>> keys;
};

namespace {

std::string Upper(std::string s) {
  // toupper is undefined for negative values other than EOF, which a plain char above 0x7F can
  // have; hence the cast to unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The key and every key below it (to a sane depth), parents first.
void CollectKeys(sim::Registry& reg, const std::string& path, int depth, std::vector<std::string>* out) {
  out->push_back(path);
  // The root is depth 0, so keys up to six levels below it are listed and deeper ones are left
  // out.
  if (depth >= 6) return;
  for (const std::string& sub : reg.SubKeys(path)) CollectKeys(reg, path + "\\" + sub, depth + 1, out);
}

// Text a reader can take in: REG_SZ as quoted text while it is printable,
// numbers in hex, anything else (binary, encrypted secrets) only by size.
std::string ShowValue(const sim::RegValue& v) {
  // A REG_DWORD whose data is not four bytes long falls through and is shown by size, so the
  // memcpy never reads past the data.
  if (v.type == REG_DWORD && v.data.size() == 4) {
    DWORD d = 0;
    std::memcpy(&d, v.data.data(), 4);
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(d));
    return text;
  }
  if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
    std::string text(v.data.begin(), v.data.end());
    // Text ends at the first NUL: the bytes 'A','B',0 show as "AB". If a character before the NUL
    // is not printable, the function falls through to the size, which counts the NUL and whatever
    // follows it.
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    bool printable = true;
    for (unsigned char c : text) printable &= c >= 0x20 && c < 0x7F;
    if (printable) return "\"" + text + "\"";
  }
  return "<" + std::to_string(v.data.size()) + " bytes>";
}

const char* OpcodeName(int opcode) {
  switch (opcode) {
    case 1: return "set value";
    case 2: return "create key";
    case 3: return "delete key";
    case 4: return "delete value";
    case 5: return "delete tree";
    case 6: return "enable adapter";
    default: return "request";
  }
}

}  // namespace

std::shared_ptr<ClassKeySnapshot> TakeClassKeys(sim::Machine& machine) {
  auto snapshot = std::make_shared<ClassKeySnapshot>();
  auto& reg = machine.Get<sim::Registry>();
  for (const auto& adapter : machine.Get<sim::Adapters>().All()) {
    std::vector<std::string> keys;
    CollectKeys(reg, sim::Adapters::ClassKeyPath(*adapter), 0, &keys);
    for (const std::string& key : keys) {
      auto& values = snapshot->keys[Upper(key)];
      for (const std::string& name : reg.ValueNames(key))
        if (auto v = reg.GetValue(key, name)) values[Upper(name)] = *v;
    }
  }
  return snapshot;
}

std::string DescribeClassKeys(sim::Machine& machine, const ClassKeySnapshot& before) {
  auto& reg = machine.Get<sim::Registry>();
  std::ostringstream out;
  for (const auto& adapter : machine.Get<sim::Adapters>().All()) {
    const std::string root = sim::Adapters::ClassKeyPath(*adapter);
    out << "class key " << root << " (adapter " << adapter->config().instanceId << ")\n";
    if (!reg.KeyExists(root)) {
      out << "  missing\n";
      continue;
    }
    std::vector<std::string> keys;
    CollectKeys(reg, root, 0, &keys);
    for (const std::string& key : keys) {
      std::string indent = "  ";
      if (key != root) {
        // Drops the root and its backslash, leaving the subkey's relative path. CollectKeys puts
        // the root first, so its own values are printed before any subkey heading.
        out << "  " << key.substr(root.size() + 1) << "\\\n";
        indent = "    ";
      }
      // A key created after the snapshot is not found here, so each of its values is marked as
      // written and formerly missing.
      auto was = before.keys.find(Upper(key));
      for (const std::string& name : reg.ValueNames(key)) {
        auto v = reg.GetValue(key, name);
        if (!v) continue;
        out << indent << (name.empty() ? "(default)" : name) << " = " << ShowValue(*v);
        const sim::RegValue* old = nullptr;
        if (was != before.keys.end()) {
          auto it = was->second.find(Upper(name));
          if (it != was->second.end()) old = &it->second;
        }
        // The type counts as well as the data: a REG_SZ turned into a REG_EXPAND_SZ with the same
        // bytes is marked as written. An unchanged value gets no mark.
        if (!old)
          out << "   (written; was missing)";
        else if (old->type != v->type || old->data != v->data)
          out << "   (written; was " << ShowValue(*old) << ")";
        out << "\n";
      }
    }
  }
  const auto log = machine.Get<sim::RegistryService>().Log();
  out << "registry service: " << (log.empty() ? "no requests" : std::to_string(log.size()) + " requests") << "\n";
  for (const auto& r : log) {
    out << "  " << OpcodeName(r.opcode);
    if (!r.arguments.empty()) out << " " << r.arguments[0];
    // The second argument is printed for "set value" and "delete value" only. The size checks let
    // a request with fewer arguments still be listed.
    if ((r.opcode == 1 || r.opcode == 4) && r.arguments.size() > 1) out << " : " << r.arguments[1];
    out << " from " << r.caller << ": " << r.verdict << "\n";
  }
  return out.str();
}

void AddCorvinaTopics(Host& host) {
  sim::Machine* machine = &host.machine();
  // Taken here and not inside the describer, which would then compare the registry with itself.
  // The lambda's copy of the shared pointer keeps the snapshot alive for as long as the topic is
  // registered.
  std::shared_ptr<ClassKeySnapshot> before = TakeClassKeys(*machine);
  host.AddTopic("classkey", [machine, before] { return DescribeClassKeys(*machine, *before); });
  host.AddTopic("driver", [machine] { return machine->Get<sim::Adapters>().Describe(); });
  host.AddTopic("settings", [machine] {
    auto& disk = machine->Get<sim::Disk>();
    const std::string folder = machine->Get<sim::Os>().CommonAppDataFolder() + "\\Korvel";
    if (!disk.IsDirectory(folder)) return folder + " does not exist\n";
    std::ostringstream out;
    out << folder << "\\\n";
    for (const std::string& name : disk.List(folder)) out << "  " << name << "\n";
    return out.str();
  });  // The tray view names icons by their resource id.
  // The unary plus turns the captureless lambda into a plain function pointer.
  machine->Get<sim::Tray>().SetIconNamer(
      +[](HICON icon) { return "#" + std::to_string(GetImageResourceId(icon)); });
  host.AddTopic("swapper", [machine] { return machine->Get<sim::Swapper>().Describe(); });
  host.AddTopic("menus", [] {
    std::ostringstream out;
    // ShownMenus takes no machine, so this describer captures nothing.
    auto menus = sim::ShownMenus();
    if (menus.empty()) out << "no menu shown\n";
    for (const auto& m : menus) out << render::MenuTextView(m);
    return out.str();
  });
}

}  // namespace kvtest
