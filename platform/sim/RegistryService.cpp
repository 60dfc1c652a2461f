#include "platform/sim/RegistryService.h"

#include <cstring>

#include "platform/sim/NoCase.h"
#include "platform/sim/Process.h"
#include "platform/sim/Registry.h"

namespace sim {

namespace {

constexpr size_t kRequestSize = 1024;
constexpr unsigned kExecuteProcedure = 9;
const char kNetClass[] = "{4D36E972-E325-11CE-BFC1-08002BE10318}";

enum Kind { kString, kU32, kBlob };

// Argument kinds of each opcode, in order.
std::vector<Kind> Schema(int opcode) {
  switch (opcode) {
    case 1: return {kString, kString, kU32, kBlob, kU32, kU32};
    case 2: return {kString, kU32};
    case 3: case 4: case 5: return {kString, kString};
    case 6: return {kString, kU32};
    default: return {};
  }
}

uint32_t U32(const std::string& bytes) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < bytes.size(); ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
  return v;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool StartsWith(const std::vector<std::string>& parts, const std::vector<std::string>& prefix) {
  if (parts.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (!EqualNoCase(parts[i], prefix[i])) return false;
  return true;
}

bool IsInstanceNumber(const std::string& s) {
  if (s.size() != 4) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Where the service writes: the product's keys only. `strictlyBelow` asks
// for a key under (not at) the product key, for deletions of keys.
bool MachinePathAllowed(const std::string& path, bool strictlyBelow, const std::string& valueName, bool isValue) {
  std::vector<std::string> p = Components(path);
  for (const std::string& c : p)
    if (c.empty()) return false;
  const std::vector<std::string> classKey = {"SYSTEM", "CurrentControlSet", "Control", "Class", kNetClass};
  if (StartsWith(p, classKey) && p.size() > classKey.size() && IsInstanceNumber(p[classKey.size()]))
    return !strictlyBelow || p.size() > classKey.size() + 1;
  const std::vector<std::string> tcpip = {"SYSTEM", "CurrentControlSet", "Services", "Tcpip", "Parameters"};
  if (StartsWith(p, tcpip)) return !strictlyBelow || p.size() > tcpip.size();
  const std::vector<std::string> winlogon = {"SOFTWARE", "Microsoft", "Windows NT", "CurrentVersion", "Winlogon"};
  if (StartsWith(p, winlogon)) {
    if (p.size() == winlogon.size()) return isValue && EqualNoCase(valueName, "GinaDLL");
    if (!EqualNoCase(p[winlogon.size()], "Korvel")) return false;
    return !strictlyBelow || p.size() > winlogon.size() + 1;
  }
  return false;
}

bool ClassesPathAllowed(const std::string& path, bool strictlyBelow) {
  std::vector<std::string> p = Components(path);
  for (const std::string& c : p)
    if (c.empty()) return false;
  const std::vector<std::string> ihv = {"CLSID", "{73407EDC-77F8-4183-9F20-D35867E6FEF2}"};
  return StartsWith(p, ihv) && (!strictlyBelow || p.size() > ihv.size());
}

}  // namespace

const RPC_IF_ID RegistryService::kInterface = {
    {0x008a0575, 0x4d92, 0xdc82, {0xef, 0xca, 0x85, 0xbb, 0xa3, 0x49, 0x09, 0x4d}}, 1, 0};

void RegistryService::Configure(const Description& d) {
  if (const Section* s = d.First("registry_service")) {
    std::string state = s->Get("state", "listening");
    if (EqualNoCase(state, "stopped")) state_ = State::Stopped;
    if (EqualNoCase(state, "absent")) state_ = State::Absent;
  }
  machine_.Get<LocalRpc>().Serve(kEndpoint, this);
}

bool RegistryService::Serves(const RPC_IF_ID& iface) {
  return iface.Uuid == kInterface.Uuid && iface.VersMajor == kInterface.VersMajor &&
         iface.VersMinor == kInterface.VersMinor;
}

RegistryService::State RegistryService::state() {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

void RegistryService::SetState(State s) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = s;
}

std::vector<RegistryService::Request> RegistryService::Log() {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

void RegistryService::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
  switches_.clear();
}

std::vector<std::string> RegistryService::AdapterSwitches() {
  std::lock_guard<std::mutex> lock(mutex_);
  return switches_;
}

long RegistryService::Execute(unsigned procNum, const uint8_t* data, size_t size) {
  if (procNum != kExecuteProcedure) return 1745;  // RPC_S_PROCNUM_OUT_OF_RANGE
  Request r = Carry(data, size);
  std::lock_guard<std::mutex> lock(mutex_);
  log_.push_back(r);
  return 0;
}

RegistryService::Request RegistryService::Carry(const uint8_t* data, size_t size) {
  Request r;
  if (Process* p = CurrentProcess()) r.caller = p->name;
  if (!data || size != kRequestSize) {
    r.verdict = "refused: the request is not 1024 bytes";
    return r;
  }
  r.opcode = data[0];
  const std::vector<Kind> schema = Schema(r.opcode);
  if (schema.empty()) {
    r.verdict = "refused: unknown opcode";
    return r;
  }
  if (data[1] != schema.size()) {
    r.verdict = "refused: wrong argument count";
    return r;
  }
  size_t at = 2;
  for (Kind kind : schema) {
    if (at + 4 > size) {
      r.verdict = "refused: arguments overrun the request";
      return r;
    }
    uint32_t length = U32(std::string(reinterpret_cast<const char*>(data + at), 4));
    at += 4;
    if (length > size - at) {
      r.verdict = "refused: arguments overrun the request";
      return r;
    }
    std::string bytes(reinterpret_cast<const char*>(data + at), length);
    at += length;
    if (kind == kU32 && length != 4) {
      r.verdict = "refused: a number is not 4 bytes";
      return r;
    }
    if (kind == kString) {
      if (length == 0 || bytes.back() != '\0' || bytes.find('\0') != length - 1) {
        r.verdict = "refused: a text is not zero-terminated";
        return r;
      }
      bytes.pop_back();
    }
    r.arguments.push_back(bytes);
  }

  Registry& reg = machine_.Get<Registry>();
  const std::string& keyPath = r.arguments[0];
  auto refuse = [&](const char* why) {
    r.verdict = why;
    return r;
  };
  switch (r.opcode) {
    case 1: {
      uint32_t hive = U32(r.arguments[5]);
      uint32_t type = U32(r.arguments[2]);
      uint32_t length = U32(r.arguments[4]);
      const std::string& name = r.arguments[1];
      if (length > r.arguments[3].size()) return refuse("refused: data length beyond the data");
      std::string root;
      if (hive == 0 && MachinePathAllowed(keyPath, false, name, true)) root = "HKLM\\";
      if (hive == 1 && ClassesPathAllowed(keyPath, false)) root = "HKCR\\";
      if (root.empty()) return refuse("refused: not a key of the product");
      reg.CreateKey(root + keyPath);
      reg.SetValue(root + keyPath, name, type, r.arguments[3].data(), length);
      break;
    }
    case 2: {
      uint32_t hive = U32(r.arguments[1]);
      std::string root;
      if (hive == 0 && MachinePathAllowed(keyPath, false, "", false)) root = "HKLM\\";
      if (hive == 1 && ClassesPathAllowed(keyPath, false)) root = "HKCR\\";
      if (root.empty()) return refuse("refused: not a key of the product");
      reg.CreateKey(root + keyPath);
      break;
    }
    case 3:
    case 5: {
      const std::string target = r.arguments[1].empty() ? keyPath : keyPath + "\\" + r.arguments[1];
      if (!MachinePathAllowed(target, true, "", false)) return refuse("refused: not a key of the product");
      if (!reg.KeyExists("HKLM\\" + target)) return refuse("refused: no such key");
      if (r.opcode == 3 && !reg.SubKeys("HKLM\\" + target).empty()) return refuse("refused: the key has subkeys");
      reg.DeleteTree("HKLM\\" + target);
      break;
    }
    case 4:
      if (!MachinePathAllowed(keyPath, false, r.arguments[1], true)) return refuse("refused: not a key of the product");
      if (!reg.DeleteValue("HKLM\\" + keyPath, r.arguments[1])) return refuse("refused: no such value");
      break;
    case 6: {
      std::vector<std::string> p = Components(keyPath);
      if (p.size() != 2 || !EqualNoCase(p[0], kNetClass) || !IsInstanceNumber(p[1]))
        return refuse("refused: not a network adapter's instance");
      std::lock_guard<std::mutex> lock(mutex_);
      switches_.push_back(std::to_string(U32(r.arguments[1])) + " " + keyPath);
      break;
    }
  }
  r.done = true;
  r.verdict = "ok";
  return r;
}

}  // namespace sim
