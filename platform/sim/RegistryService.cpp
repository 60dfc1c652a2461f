/*
 * Applies registry changes and adapter switches that callers ask for in fixed-size RPC messages.
 * Execute hands a message to Carry, which identifies the caller from the call itself, splits the
 * bytes into arguments, applies the access rules and only then touches the Registry or an Adapter.
 * Two layers decide: StandardUserMay narrows what a standard account may ask, and the path checks
 * bound what the service changes for anyone. A refusal is recorded as a verdict in the logged
 * Request, so Execute still returns 0 for it. The log, the switch list and later state changes
 * share one mutex.
 */
#include "platform/sim/RegistryService.h"

#include <cstring>

#include "platform/sim/Adapter.h"
#include "platform/sim/KvEncrypt.h"
#include "platform/sim/LocalRpc.h"
#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"
#include "platform/sim/Process.h"
#include "platform/sim/Registry.h"
#include "platform/win32/registry.h"

namespace sim {

namespace {

constexpr size_t kRequestSize = 1024;
constexpr unsigned kExecuteProcedure = 9;
const char kNetClass[] = "{4D36E972-E325-11CE-BFC1-08002BE10318}";

// How an argument's bytes are checked while parsing: kString must end in its single zero, kU32
// must be four bytes, and kBlob takes any content, an empty one included.
enum Kind { kString, kU32, kBlob };

// Argument kinds of each opcode, in order.
std::vector<Kind> Schema(int opcode) {
  // Every listed opcode starts with a kString, so the code after parsing can take arguments[0] as
  // the key path. An empty list marks an unknown opcode, which Carry refuses.
  switch (opcode) {
    case 1: return {kString, kString, kU32, kBlob, kU32, kU32};
    case 2: return {kString, kU32};
    case 3: case 4: case 5: return {kString, kString};
    case 6: return {kString, kU32};
    default: return {};
  }
}

// Reads little-endian, so the bytes 01 02 00 00 give 0x201, or 513. A string shorter than four
// bytes reads as if padded with zeros.
uint32_t U32(const std::string& bytes) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < bytes.size(); ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
  return v;
}

// Keeps empty parts instead of skipping them: "A\\B" with a doubled separator gives A, an empty
// part and B, and an empty path gives one empty part. The path checks depend on this to turn down
// malformed paths.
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

// Compares whole components, so a key whose name merely begins like a prefix component does not
// match. The size test comes first because the loop indexes parts by the prefix's length.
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
  // The same rule serves writes and deletions: the caller passes strictlyBelow for key deletions,
  // and isValue with a name when a value is meant. An empty component anywhere refuses the path.
  std::vector<std::string> p = Components(path);
  for (const std::string& c : p)
    if (c.empty()) return false;
  const std::vector<std::string> classKey = {"SYSTEM", "CurrentControlSet", "Control", "Class", kNetClass};
  // Adapter instances are four-digit subkeys such as 0007. The class key itself and subkeys with
  // other names fall through and end as refused. With strictlyBelow the instance key has six
  // components, so a target needs at least seven.
  if (StartsWith(p, classKey) && p.size() > classKey.size() && IsInstanceNumber(p[classKey.size()]))
    return !strictlyBelow || p.size() > classKey.size() + 1;
  const std::vector<std::string> tcpip = {"SYSTEM", "CurrentControlSet", "Services", "Tcpip", "Parameters"};
  if (StartsWith(p, tcpip)) return !strictlyBelow || p.size() > tcpip.size();
  const std::vector<std::string> winlogon = {"SOFTWARE", "Microsoft", "Windows NT", "CurrentVersion", "Winlogon"};
  if (StartsWith(p, winlogon)) {
    // Winlogon belongs to the system, so on the key itself only the GinaDLL value may be written
    // or deleted. Creating the key passes isValue as false and is refused here.
    if (p.size() == winlogon.size()) return isValue && EqualNoCase(valueName, "GinaDLL");
    // Below Winlogon only the Korvel branch is open. With strictlyBelow the Korvel key itself is
    // held back and only its descendants pass.
    if (!EqualNoCase(p[winlogon.size()], "Korvel")) return false;
    return !strictlyBelow || p.size() > winlogon.size() + 1;
  }
  return false;
}

// The logon library of the suite: the one value a standard user may give
// Winlogon's GinaDLL, since a library named there is loaded by logon itself.
const char kSuiteGina[] = "KorvelGina.DLL";
const char* const kTcpWindowValues[] = {"TCPWindowSize", "SackOpts", "TcpMaxDupAcks", "Tcp1323Opts"};

// Takes off every trailing zero, so REG_SZ data written with or without its terminator compares
// alike: "1" followed by two zeros becomes "1". Zeros in the middle stay.
std::string TextOf(std::string data) {
  while (!data.empty() && data.back() == '\0') data.pop_back();
  return data;
}

// The keys a standard user's settings pages write: the adapter's class key
// and its Default and ApDefault subkeys, the Tcpip parameters (for the named
// window values only), the single-sign-on key and what is below it (the
// suite's own, read by its own logon library), and Winlogon (for GinaDLL).
enum class UserKey { kNone, kAdapter, kTcpip, kSso, kBelowSso, kWinlogon };

// Sorts a path under HKLM into the group whose rules StandardUserMay applies. It is narrower than
// MachinePathAllowed: a path that one accepts, such as a subkey of the Tcpip parameters, can still
// be kNone here and so closed to a standard user.
UserKey ClassifyForUser(const std::string& path) {
  std::vector<std::string> p = Components(path);
  for (const std::string& c : p)
    if (c.empty()) return UserKey::kNone;
  const std::vector<std::string> classKey = {"SYSTEM", "CurrentControlSet", "Control", "Class", kNetClass};
  if (StartsWith(p, classKey) && p.size() > classKey.size() && IsInstanceNumber(p[classKey.size()])) {
    if (p.size() == classKey.size() + 1) return UserKey::kAdapter;
    const std::string& sub = p[classKey.size() + 1];
    // Only these two direct subkeys count as adapter settings. Deeper keys, and other subkeys such
    // as Profile, are kNone.
    if (p.size() == classKey.size() + 2 && (EqualNoCase(sub, "Default") || EqualNoCase(sub, "ApDefault")))
      return UserKey::kAdapter;
    return UserKey::kNone;
  }
  const std::vector<std::string> tcpip = {"SYSTEM", "CurrentControlSet", "Services", "Tcpip", "Parameters"};
  // The sizes must be equal, so keys below Parameters are not included.
  if (p.size() == tcpip.size() && StartsWith(p, tcpip)) return UserKey::kTcpip;
  const std::vector<std::string> winlogon = {"SOFTWARE", "Microsoft", "Windows NT", "CurrentVersion", "Winlogon"};
  if (StartsWith(p, winlogon)) {
    if (p.size() == winlogon.size()) return UserKey::kWinlogon;
    if (!EqualNoCase(p[winlogon.size()], "Korvel")) return UserKey::kNone;
    return p.size() == winlogon.size() + 1 ? UserKey::kSso : UserKey::kBelowSso;
  }
  return UserKey::kNone;
}

// The WAPI settings a connect writes for the IHV extension (its Cert and
// X509Cert0 rows): a standard user connects too. The rest of the class's
// key, its InprocServer32 above all, names code a service loads.
bool IsWapiAuthRows(const std::string& path) {
  std::vector<std::string> p = Components(path);
  const std::vector<std::string> wapi = {"CLSID", "{73407EDC-77F8-4183-9F20-D35867E6FEF2}", "Wapi_auth"};
  // Exactly one component may follow Wapi_auth, so neither Wapi_auth itself nor anything below the
  // two rows matches.
  return p.size() == wapi.size() + 1 && StartsWith(p, wapi) &&
         (EqualNoCase(p.back(), "Cert") || EqualNoCase(p.back(), "X509Cert0"));
}

bool IsTcpWindowValue(const std::string& name) {
  for (const char* v : kTcpWindowValues)
    if (EqualNoCase(name, v)) return true;
  return false;
}

// The HKEY_CLASSES_ROOT counterpart of MachinePathAllowed: one class key and what lies below it.
// Administrators' requests reach the whole branch, while standard users are first held to
// IsWapiAuthRows.
bool ClassesPathAllowed(const std::string& path, bool strictlyBelow) {
  std::vector<std::string> p = Components(path);
  for (const std::string& c : p)
    if (c.empty()) return false;
  const std::vector<std::string> ihv = {"CLSID", "{73407EDC-77F8-4183-9F20-D35867E6FEF2}"};
  return StartsWith(p, ihv) && (!strictlyBelow || p.size() > ihv.size());
}

// Values the driver's installation writes into an adapter's instance key,
// which no settings page changes: a standard user may only write one back
// unchanged (the station copies its saved configuration back whole).
const char* const kInstallValues[] = {
    "NetCfgInstanceId", "DriverDesc",    "ProviderName",     "DriverVersion",  "DriverDate",
    "DriverDateData",   "InfPath",       "InfSection",       "InfSectionExt",  "MatchingDeviceId",
    "ComponentId",      "Characteristics", "BusType",        "NetworkAddress", "NetLuidIndex",
    "IfType",           "MediaType",     "PhysicalMediaType", "DeviceInstanceID", "LowerRange",
    "UpperRange",       "Service"};

bool IsInstallValue(const std::string& name) {
  for (const char* v : kInstallValues)
    if (EqualNoCase(name, v)) return true;
  return false;
}

// The values the single-sign-on page keeps for itself; every other value
// under Winlogon\Korvel is its copy of the chosen profile. SSOInstall is
// the installer's.
const char* const kSsoPageValues[] = {"SSOEnable", "SavedPassword", "CurProfile", "DeviceRegistryPath",
                                      "SSOProfilePath", "ProfileName", "CardName"};

bool IsSsoPageValue(const std::string& name) {
  for (const char* v : kSsoPageValues)
    if (EqualNoCase(name, v)) return true;
  return false;
}

const char kSsoKeyPath[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Korvel";

}  // namespace

const RPC_IF_ID RegistryService::kInterface = {
    {0x008a0575, 0x4d92, 0xdc82, {0xef, 0xca, 0x85, 0xbb, 0xa3, 0x49, 0x09, 0x4d}}, 1, 0};

void RegistryService::Configure(const Description& d) {
  if (const Section* s = d.First("registry_service")) {
    std::string state = s->Get("state", "listening");
    // A word other than these two leaves state_ as it was. The endpoint is registered below in
    // each case, whatever the state.
    if (EqualNoCase(state, "stopped")) state_ = State::Stopped;
    if (EqualNoCase(state, "absent")) state_ = State::Absent;
  }
  machine_.Get<LocalRpc>().Serve(kEndpoint, this);
}

bool RegistryService::Serves(const RPC_IF_ID& iface) {
  // Both version numbers must match exactly; a different minor version is not served either.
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

// Empties the switch list together with the request log, so the two records start again from the
// same moment.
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
  // Carry must run before the lock is taken: for an adapter switch it locks mutex_ itself, and a
  // std::mutex cannot be locked twice by one thread. Refused requests are logged as well as the
  // ones carried out.
  Request r = Carry(data, size);
  std::lock_guard<std::mutex> lock(mutex_);
  log_.push_back(r);
  return 0;
}

// Looks only at the sixth component, so the caller must first have classified the path as an
// adapter key. For a path ending in Class\{class}\0007 it compares {class}\0007 with each
// adapter's DriverKeyName.
bool RegistryService::IsSuiteAdapterKey(const std::string& path) {
  std::vector<std::string> p = Components(path);
  const size_t at = 5;  // SYSTEM\CurrentControlSet\Control\Class\{class}
  if (p.size() <= at) return false;
  const std::string instance = std::string(kNetClass) + "\\" + p[at];
  for (const auto& a : machine_.Get<Adapters>().All())
    if (EqualNoCase(a->DriverKeyName(), instance)) return true;
  return false;
}

bool RegistryService::UnchangedValue(const std::string& path, const std::string& name, uint32_t type,
                                     const std::string& data) {
  auto v = machine_.Get<Registry>().GetValue("HKLM\\" + path, name);
  // A missing value counts as changed, so a standard user cannot add an installation value that is
  // not there. A different type is a change too, even with the same bytes.
  if (!v || v->type != type) return false;
  const std::string stored(v->data.begin(), v->data.end());
  // Text ignores trailing zeros, since a copy may have gained or lost its terminator; other types
  // must match byte for byte.
  return type == REG_SZ ? TextOf(stored) == TextOf(data) : stored == data;
}

// Settles the page's own names one by one, then treats any other name as a copied profile value.
// Those copies are checked against the profile that SSOProfilePath already names in the registry,
// so that value must be written before them.
bool RegistryService::StandardUserMaySso(const std::string& name, uint32_t type, const std::string& data) {
  // Logon reads these for every user: a standard user sets the page's own
  // choices and a copy of a profile the adapter's settings hold, nothing of
  // their own making.
  Registry& reg = machine_.Get<Registry>();
  const std::string text = TextOf(data);
  if (EqualNoCase(name, "SSOInstall")) return false;  // the installer's
  // The checks below read the data as text, so the page's own values are accepted as REG_SZ only.
  if (type != REG_SZ && IsSsoPageValue(name)) return false;
  if (EqualNoCase(name, "SSOEnable")) return text == "0" || text == "1";
  if (EqualNoCase(name, "SavedPassword")) return text == "0" || text == "1" || text == "2";
  if (EqualNoCase(name, "ProfileName") || EqualNoCase(name, "CardName")) return true;  // shown only
  auto profileKey = [&](const std::string& classKey, const std::string& profile) {
    return classKey + "\\Profile\\Station\\" + profile;
  };
  auto isAdapterPath = [&](const std::string& classKey) {
    // Six components mean the instance key itself; its Default and ApDefault subkeys are kAdapter
    // too but have seven. The classification comes first because IsSuiteAdapterKey does not check
    // the leading components.
    return ClassifyForUser(classKey) == UserKey::kAdapter && Components(classKey).size() == 6 &&
           IsSuiteAdapterKey(classKey);
  };
  if (EqualNoCase(name, "DeviceRegistryPath")) return isAdapterPath(text);
  auto stored = [&](const char* value) {
    auto v = reg.GetValue(std::string("HKLM\\") + kSsoKeyPath, value);
    return v ? TextOf(std::string(v->data.begin(), v->data.end())) : std::string();
  };
  if (EqualNoCase(name, "CurProfile")) {
    // An empty name is allowed and means that no profile is chosen. It must be handled before the
    // existence test, which would otherwise be made on the bare Station path.
    if (text.empty()) return true;
    // A profile name is a single component. One holding a backslash would make the existence test
    // below look at a deeper key.
    if (Components(text).size() != 1) return false;
    for (const auto& a : machine_.Get<Adapters>().All()) {
      const std::string classKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\" + a->DriverKeyName();
      if (reg.KeyExists("HKLM\\" + profileKey(classKey, text))) return true;
    }
    return false;
  }
  if (EqualNoCase(name, "SSOProfilePath")) {
    const size_t cut = text.find("\\Profile\\Station\\");
    if (cut == std::string::npos) return false;
    const std::string device = text.substr(0, cut);
    // 17 is the length of \Profile\Station\, counting its three backslashes. For a device path
    // followed by \Profile\Station\Home, device is what stands before the cut and profile is Home.
    const std::string profile = text.substr(cut + 17);
    // The empty test is needed beside the component count, because Components returns one part for
    // an empty string.
    return isAdapterPath(device) && Components(profile).size() == 1 && !profile.empty() &&
           reg.KeyExists("HKLM\\" + profileKey(device, profile));
  }
  // A copied profile value: the same as the profile named by SSOProfilePath
  // holds (secrets compared as the transform reads them).
  const std::string source = stored("SSOProfilePath");
  // The stored path is checked again at each use, since its profile may have been deleted or the
  // value set by another account. The recursion is one level deep: the SSOProfilePath branch
  // returns without coming back here.
  if (source.empty() || !StandardUserMaySso("SSOProfilePath", REG_SZ, source + std::string(1, '\0'))) return false;
  auto v = reg.GetValue("HKLM\\" + source, name);
  if (!v || v->type != type) return false;
  const std::string original = TextOf(std::string(v->data.begin(), v->data.end()));
  const KvEncrypt& transform = machine_.Get<KvEncrypt>();
  // Plain values match on the first comparison. The second accepts two differing stored forms when
  // the transform gives the same text for both.
  return original == text || transform.Decrypt(original) == transform.Decrypt(text);
}

// Only narrows: a true result lets Carry go on to its own path, permission and existence checks.
// It expects a fully parsed request, since it indexes the arguments by opcode.
bool RegistryService::StandardUserMay(const Request& r) {
  const std::string& path = r.arguments[0];
  const UserKey key = ClassifyForUser(path);
  // Only the suite's own adapter: not another card's instance, nor a new one.
  if (key == UserKey::kAdapter && !IsSuiteAdapterKey(path)) return false;
  // Installation values are guarded on the instance key only; in Default and ApDefault the same
  // names are ordinary settings.
  const bool instanceKey = key == UserKey::kAdapter && Components(path).size() == 6;
  switch (r.opcode) {
    case 1: {
      // The last argument chooses the hive: 1 is HKEY_CLASSES_ROOT, 0 is HKEY_LOCAL_MACHINE. Any
      // other number is refused.
      if (U32(r.arguments[5]) == 1) return IsWapiAuthRows(path);
      if (U32(r.arguments[5]) != 0) return false;
      const std::string& name = r.arguments[1];
      const uint32_t type = U32(r.arguments[2]);
      // Judges just the bytes that would be stored. substr stops at the end of the data, and a
      // length beyond it is refused later in Carry.
      const std::string data = r.arguments[3].substr(0, U32(r.arguments[4]));
      switch (key) {
        // A NetworkAddress on the instance key, for example, passes only when it equals the stored
        // one, while a name outside kInstallValues may take any data.
        case UserKey::kAdapter: return !instanceKey || !IsInstallValue(name) || UnchangedValue(path, name, type, data);
        case UserKey::kSso: return StandardUserMaySso(name, type, data);
        case UserKey::kTcpip: return IsTcpWindowValue(name);
        case UserKey::kWinlogon: {
          const uint32_t length = U32(r.arguments[4]);
          const std::string data = r.arguments[3].substr(0, length);
          return EqualNoCase(name, "GinaDLL") && U32(r.arguments[2]) == REG_SZ && EqualNoCase(TextOf(data), kSuiteGina);
        }
        default: return false;
      }
    }
    case 2:
      if (U32(r.arguments[1]) == 1) return IsWapiAuthRows(path);
      // Tcpip, Winlogon and keys below the single-sign-on key are left out, so a standard user's
      // bare key creation is limited to the adapter's keys and the single-sign-on key.
      return U32(r.arguments[1]) == 0 && (key == UserKey::kAdapter || key == UserKey::kSso);
    case 3:
    case 5: {
      // Builds the target the same way as Carry does for deletion. The two must stay alike, or the
      // key judged here would not be the key deleted there.
      const std::string target = r.arguments[1].empty() ? path : path + "\\" + r.arguments[1];
      // The single-sign-on key itself is kSso, not kBelowSso, so a standard user can delete its
      // subkeys but not the key.
      return ClassifyForUser(target) == UserKey::kBelowSso;
    }
    case 4: {
      const std::string& name = r.arguments[1];
      switch (key) {
        // There is no unchanged case for a deletion, so installation values on the instance key
        // cannot be removed by a standard user at all.
        case UserKey::kAdapter: return !instanceKey || !IsInstallValue(name);
        case UserKey::kSso: return !EqualNoCase(name, "SSOInstall");
        case UserKey::kTcpip: return IsTcpWindowValue(name);
        case UserKey::kWinlogon: {
          if (!EqualNoCase(name, "GinaDLL")) return false;
          // Removal is allowed only while the value names the suite's own library; if another
          // product's logon library is registered, it stays. A missing value is refused too.
          auto v = machine_.Get<Registry>().GetValue("HKLM\\" + path, name);
          return v && EqualNoCase(TextOf(std::string(v->data.begin(), v->data.end())), kSuiteGina);
        }
        default: return false;
      }
    }
    default: return false;  // switching adapters is no settings page's work
  }
}

// Works in a fixed order: caller, message layout, account, then the operation. Each early return
// carries a verdict and leaves done unset. The layout is one byte of opcode, one byte of argument
// count, then for each argument a four-byte length and its bytes.
RegistryService::Request RegistryService::Carry(const uint8_t* data, size_t size) {
  Request r;
  if (Process* p = CurrentProcess()) {
    r.caller = p->name;
    const Identity who = machine_.Get<Os>().Current();
    r.user = who.user;
    // The order matters: an unauthenticated call is anonymous whatever account the thread has, and
    // a guest stays a guest even if enabled is set.
    r.account = !LocalRpc::CallerAuthenticated() ? "anonymous"
                : who.guest                      ? "guest"
                : who.enabled                    ? "administrator"
                                                 : "standard";
  } else {
    r.account = "anonymous";
  }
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
  // The count sent must agree with the schema, which alone drives the loop below; bytes left over
  // after the last argument are ignored.
  if (data[1] != schema.size()) {
    r.verdict = "refused: wrong argument count";
    return r;
  }
  // Arguments start after the opcode and count bytes. A first text "A" has its length, 2, at
  // offsets 2 to 5 and its bytes at 6 and 7, so the next length starts at 8.
  size_t at = 2;
  for (Kind kind : schema) {
    if (at + 4 > size) {
      r.verdict = "refused: arguments overrun the request";
      return r;
    }
    uint32_t length = U32(std::string(reinterpret_cast<const char*>(data + at), 4));
    at += 4;
    // Written as a subtraction so that a huge length cannot wrap the sum. The check above
    // guarantees at is no more than size, so the difference cannot go below zero.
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
      // The length test must come first, as back() needs a non-empty string. The first zero must
      // also be the last byte: "ab" with its zero has length 3 and its first zero at index 2.
      if (length == 0 || bytes.back() != '\0' || bytes.find('\0') != length - 1) {
        r.verdict = "refused: a text is not zero-terminated";
        return r;
      }
      bytes.pop_back();
    }
    r.arguments.push_back(bytes);
  }

  Registry& reg = machine_.Get<Registry>();
  // A reference into r.arguments, valid because nothing is added to that vector after parsing.
  const std::string& keyPath = r.arguments[0];
  auto refuse = [&](const char* why) {
    r.verdict = why;
    return r;
  };
  // The service's own rights are no more than a key's permissions give.
  static const char kDenied[] = "refused: the key's permissions deny the change";
  // The service acts with its own rights, so it acts only for whom the
  // change is meant: the caller's account comes from the call itself, never
  // from the request.
  if (r.account == "anonymous") return refuse("refused: an anonymous caller");
  if (r.account == "guest") return refuse("refused: a guest");
  if (r.account == "standard" && !StandardUserMay(r)) return refuse("refused: not a change a standard user may make");
  switch (r.opcode) {
    case 1: {
      uint32_t hive = U32(r.arguments[5]);
      uint32_t type = U32(r.arguments[2]);
      uint32_t length = U32(r.arguments[4]);
      const std::string& name = r.arguments[1];
      // Keeps SetValue from reading past the blob. A shorter length is allowed and stores only the
      // leading bytes.
      if (length > r.arguments[3].size()) return refuse("refused: data length beyond the data");
      std::string root;
      // root doubles as the verdict of the path checks: it stays empty when the path is not
      // allowed or the hive is neither 0 nor 1.
      if (hive == 0 && MachinePathAllowed(keyPath, false, name, true)) root = "HKLM\\";
      if (hive == 1 && ClassesPathAllowed(keyPath, false)) root = "HKCR\\";
      if (root.empty()) return refuse("refused: not a key of the product");
      // Asked before CreateKey, so a denied request leaves no new key behind. For a key not yet
      // there, the answer comes from its nearest existing ancestor.
      if (reg.WriteDenied(root + keyPath)) return refuse(kDenied);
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
      if (reg.WriteDenied(root + keyPath)) return refuse(kDenied);
      reg.CreateKey(root + keyPath);
      break;
    }
    case 3:
    case 5: {
      const std::string target = r.arguments[1].empty() ? keyPath : keyPath + "\\" + r.arguments[1];
      // strictlyBelow is set, so the product's top keys survive even an administrator's request;
      // only what lies under them can be deleted.
      if (!MachinePathAllowed(target, true, "", false)) return refuse("refused: not a key of the product");
      if (!reg.KeyExists("HKLM\\" + target)) return refuse("refused: no such key");
      if (reg.WriteDenied("HKLM\\" + target)) return refuse(kDenied);
      // A whole-tree deletion must also look below the target, as one key that denies changes
      // blocks it. Opcode 3 needs no such look because it refuses a key that has subkeys.
      if (r.opcode == 5 && reg.TreeDenied("HKLM\\" + target)) return refuse(kDenied);
      if (r.opcode == 3 && !reg.SubKeys("HKLM\\" + target).empty()) return refuse("refused: the key has subkeys");
      // Serves both opcodes: for 3 the checks above have left a key without subkeys, so only that
      // key goes.
      reg.DeleteTree("HKLM\\" + target);
      break;
    }
    case 4:
      // The value name is passed along because, on the Winlogon key, it decides whether the path
      // is allowed.
      if (!MachinePathAllowed(keyPath, false, r.arguments[1], true)) return refuse("refused: not a key of the product");
      if (reg.WriteDenied("HKLM\\" + keyPath)) return refuse(kDenied);
      if (!reg.DeleteValue("HKLM\\" + keyPath, r.arguments[1])) return refuse("refused: no such value");
      break;
    case 6: {
      std::vector<std::string> p = Components(keyPath);
      // Unlike the other opcodes, the path here is only {class}\0007, the form DriverKeyName is
      // compared in, and not a path from the hive.
      if (p.size() != 2 || !EqualNoCase(p[0], kNetClass) || !IsInstanceNumber(p[1]))
        return refuse("refused: not a network adapter's instance");
      std::shared_ptr<Adapter> adapter;
      for (const auto& a : machine_.Get<Adapters>().All())
        if (EqualNoCase(a->DriverKeyName(), keyPath)) adapter = a;
      if (!adapter) return refuse("refused: no such adapter");
      adapter->SetEnabled(U32(r.arguments[1]) != 0);
      // Taken only for the list, after SetEnabled has returned. It is released before Execute
      // locks the same mutex to add the log entry.
      std::lock_guard<std::mutex> lock(mutex_);
      // Records the number as sent, so switching off instance 0007 gives "0 {class}\0007", and any
      // nonzero number counts as on.
      switches_.push_back(std::to_string(U32(r.arguments[1])) + " " + keyPath);
      break;
    }
  }
  // Reached only when the operation went through, since each refusal above has already returned.
  r.done = true;
  r.verdict = "ok";
  return r;
}

}  // namespace sim
