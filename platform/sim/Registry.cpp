/*
 * Keeps the simulated registry as a tree of keys in memory, with one root for the machine and one
 * for the users, and stores it as text in the machine's folder. Path-based calls go through
 * ResolveDirect, which turns a root name into a starting key and lets Walk follow or create the
 * rest. Handles hold shared ownership of their key, so a key removed from the tree lives on,
 * marked deleted, while a handle refers to it. Configure loads the saved text or seeds a new tree,
 * and the destructor saves it. The mutex is recursive because locked methods call one another.
 */
#include "platform/sim/Registry.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"

namespace sim {

namespace {

const char* kFileName = "registry.txt";
// Follows a key's header line when its permissions deny every change.
const char kDenyWritesLine[] = "!deny-writes";

// Writes a value name so that it fits on one line and UnquoteName can restore it. Bytes outside
// printable ASCII become \x and exactly two digits, such as \xe9. The loop variable is unsigned
// because a negative char would print as more than two digits.
std::string QuoteName(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      r += '\\';
      r += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      r += buf;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r + "\"";
}

// Key paths on their own line: '%', line ends and other control bytes are
// written as %XX so that any key name survives a reload.
std::string EscapePath(const std::string& s) {
  // The percent sign is escaped too, so "50%" is stored as "50%25" and can't be mistaken for an
  // escape on reading. Bytes from 0x80 up pass through unchanged, unlike in QuoteName.
  std::string r;
  for (unsigned char c : s) {
    if (c == '%' || c < 0x20 || c == 0x7f) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      r += buf;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

int HexDigit(char c);

// Reverses EscapePath. A percent sign without two hex digits after it is kept as an ordinary
// character, so "100%" reads back as "100%".
std::string UnescapePath(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      r += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      r += s[i];
    }
  }
  return r;
}

// Returns -1 for anything that isn't a hex digit; callers test the sign before using the result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted name at s[*pos]; false on a malformed one.
bool UnquoteName(const std::string& s, size_t* pos, std::string* out) {
  // Works on a copy of the position, so *pos moves past the closing quote only on success. After a
  // failure *out may hold part of the name.
  size_t i = *pos;
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  out->clear();
  while (i < s.size() && s[i] != '"') {
    if (s[i] == '\\') {
      if (i + 1 >= s.size()) return false;
      // Only \x introduces a byte code; a backslash before another character yields that
      // character. A name holding a real backslash and x is stored with the backslash doubled, so
      // it doesn't reach this branch.
      if (s[i + 1] == 'x') {
        if (i + 3 >= s.size()) return false;
        int a = HexDigit(s[i + 2]), b = HexDigit(s[i + 3]);
        if (a < 0 || b < 0) return false;
        out->push_back(static_cast<char>(a * 16 + b));
        i += 4;
      } else {
        out->push_back(s[i + 1]);
        i += 2;
      }
    } else {
      out->push_back(s[i++]);
    }
  }
  if (i >= s.size()) return false;
  *pos = i + 1;
  return true;
}

// Collects digits in pairs, with hi holding the first one or -1 when none is pending. Separators
// are skipped even inside a pair, so "1,2" is the single byte 0x12. An odd number of digits fails,
// and empty text succeeds with no bytes, which lets an empty value survive a reload.
bool ParseHex(const std::string& s, std::vector<uint8_t>* out) {
  out->clear();
  int hi = -1;
  for (char c : s) {
    if (c == ' ' || c == ',' || c == '\t' || c == '\r') continue;
    int d = HexDigit(c);
    if (d < 0) return false;
    if (hi < 0) {
      hi = d;
    } else {
      out->push_back(static_cast<uint8_t>(hi * 16 + d));
      hi = -1;
    }
  }
  return hi < 0;
}

// Stores the lowest byte first: 0x12345678 becomes 78 56 34 12. GetDword reads the same order.
void AppendDword(std::vector<uint8_t>* v, DWORD x) {
  for (int i = 0; i < 4; ++i) v->push_back(static_cast<uint8_t>(x >> (8 * i)));
}

}  // namespace

std::shared_ptr<RegKey> RegKey::Find(const std::string& sub) const {
  for (const auto& k : subkeys)
    if (EqualNoCase(k->name, sub)) return k;
  return nullptr;
}

// The pointer refers into values, so adding or erasing a value may invalidate it. Use it under the
// registry's lock and don't keep it.
RegValue* RegKey::FindValue(const std::string& n) {
  for (auto& v : values)
    if (EqualNoCase(v.first, n)) return &v.second;
  return nullptr;
}

// The two roots differ in isMachine, which NewKey passes down to every key it makes below them.
Registry::Registry(Machine& m) : machine_(m) {
  hklm_ = std::make_shared<RegKey>();
  hklm_->name = hklm_->path = "HKEY_LOCAL_MACHINE";
  hklm_->isMachine = true;
  hku_ = std::make_shared<RegKey>();
  hku_->name = hku_->path = "HKEY_USERS";
}

// Saving needs machine_ to be still able to write its state file. An exception leaving a
// destructor would end the process, hence the catch-all.
Registry::~Registry() {
  try {
    Save();
  } catch (...) {
    // A machine going away must not throw; the folder may be gone already.
  }
}

std::vector<std::string> Registry::SplitPath(const std::string& path) {
  std::vector<std::string> r;
  std::string cur;
  for (char c : path) {
    if (c == '\\') {
      if (!cur.empty()) r.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) r.push_back(cur);
  return r;
}

// Doesn't look for an existing key of that name; Walk calls it only after Find came back empty. A
// key directly under the users root is owned by the user it is named after, and deeper keys
// inherit that owner.
std::shared_ptr<RegKey> Registry::NewKey(const std::shared_ptr<RegKey>& parent, const std::string& name) {
  auto k = std::make_shared<RegKey>();
  k->name = name;
  k->path = parent->path + "\\" + name;
  k->isMachine = parent->isMachine;
  k->owner = parent == hku_ ? name : parent->owner;
  k->parent = parent;
  // Inserting at the sorted position keeps subkeys in order without regard to case, which is the
  // order SubKeys and Save produce.
  auto pos = std::lower_bound(parent->subkeys.begin(), parent->subkeys.end(), k,
                              [](const auto& a, const auto& b) { return LessNoCase(a->name, b->name); });
  parent->subkeys.insert(pos, k);
  return k;
}

// Follows the components one at a time and, when create is set, makes the missing ones. *created
// becomes true if at least one key was made. With no components the starting key itself is
// returned.
std::shared_ptr<RegKey> Registry::Walk(std::shared_ptr<RegKey> from, const std::vector<std::string>& components,
                                       bool create, bool isVolatile, bool* created) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (created) *created = false;
  auto cur = std::move(from);
  for (const auto& c : components) {
    // A key reached through an old handle may have been deleted meanwhile; nothing may be found or
    // created below it.
    if (!cur || cur->deleted) return nullptr;
    auto next = cur->Find(c);
    if (!next) {
      if (!create) return nullptr;
      next = NewKey(cur, c);
      // Volatility is inherited, so a key made under a volatile one is never written by Save.
      next->isVolatile = isVolatile || cur->isVolatile;
      if (created) *created = true;
    }
    cur = next;
  }
  return cur;
}

std::shared_ptr<RegKey> Registry::UserRoot(const std::string& user) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return Walk(hku_, {user}, true);
}

// Handles may still hold keys of this subtree, so each one is marked deleted before the top key is
// unhooked from its parent. Walk checks that mark. The two roots can't be removed.
void Registry::Remove(const std::shared_ptr<RegKey>& key) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!key || key == hklm_ || key == hku_) return;
  std::vector<std::shared_ptr<RegKey>> stack{key};
  while (!stack.empty()) {
    auto k = stack.back();
    stack.pop_back();
    k->deleted = true;
    for (auto& s : k->subkeys) stack.push_back(s);
  }
  if (auto p = key->parent.lock()) {
    auto& v = p->subkeys;
    v.erase(std::remove(v.begin(), v.end(), key), v.end());
  }
}

// Maps short and long root names, without regard to case, to a starting key. HKCU depends on the
// user of the current process, so the same path can lead to different keys. The bases of HKCU,
// HKCR and HKCC are created even when create is false; only the rest of the path obeys it. An
// unknown root gives null. A caller that goes on to use the key should hold mutex_, since Walk's
// own lock ends when it returns.
std::shared_ptr<RegKey> Registry::ResolveDirect(const std::string& path, bool create) {
  auto parts = SplitPath(path);
  if (parts.empty()) return nullptr;
  std::string root = Upper(parts[0]);
  parts.erase(parts.begin());
  std::shared_ptr<RegKey> base;
  if (root == "HKLM" || root == "HKEY_LOCAL_MACHINE") {
    base = hklm_;
  } else if (root == "HKU" || root == "HKEY_USERS") {
    base = hku_;
  } else if (root == "HKCU" || root == "HKEY_CURRENT_USER") {
    base = UserRoot(machine_.Get<Os>().Current().user);
  } else if (root == "HKCR" || root == "HKEY_CLASSES_ROOT") {
    base = Walk(hklm_, {"SOFTWARE", "Classes"}, true);
  } else if (root == "HKCC" || root == "HKEY_CURRENT_CONFIG") {
    base = Walk(hklm_, {"SYSTEM", "CurrentControlSet", "Hardware Profiles", "Current"}, true);
  } else {
    return nullptr;
  }
  return Walk(base, parts, create);
}

bool Registry::KeyExists(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return ResolveDirect(path, false) != nullptr;
}

void Registry::CreateKey(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ResolveDirect(path, true);
}

// Creates the key if needed and records the flag. SetValue, DeleteValue and DeleteTree don't
// consult it; WriteDenied and TreeDenied report it to whoever has to enforce it.
void Registry::DenyWrites(const std::string& path, bool deny) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (auto k = ResolveDirect(path, true)) k->writeDenied = deny;
}

bool Registry::TreeHoldsDenied(const RegKey& key) {
  if (key.writeDenied) return true;
  for (const auto& sub : key.subkeys)
    if (TreeHoldsDenied(*sub)) return true;
  return false;
}

// Tells whether the key or any key below it is marked, the question to ask before deleting a whole
// tree. A missing path counts as not denied.
bool Registry::TreeDenied(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto k = ResolveDirect(path, false);
  return k && TreeHoldsDenied(*k);
}

// The deepest existing key on the path decides. For HKLM\A\B\C with only A present, C and B are
// dropped in turn and A's flag is returned. A flag further up has no effect once a nearer key
// exists.
bool Registry::WriteDenied(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::string> parts = SplitPath(path);
  while (!parts.empty()) {
    std::string prefix;
    for (const std::string& part : parts) prefix += (prefix.empty() ? "" : "\\") + part;
    if (auto k = ResolveDirect(prefix, false)) return k->writeDenied;
    parts.pop_back();
  }
  return false;
}

bool Registry::DeleteTree(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto k = ResolveDirect(path, false);
  // Remove ignores the roots silently, so they are refused here to report false instead of a
  // deletion that didn't happen.
  if (!k || k == hklm_ || k == hku_) return false;
  Remove(k);
  return true;
}

// Creates the key on the way and copies the bytes. A value of the same name in another case is
// replaced in place, keeping its position and its first spelling. An unknown root makes the call
// do nothing.
void Registry::SetValue(const std::string& path, const std::string& name, DWORD type, const void* data,
                        size_t size) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto k = ResolveDirect(path, true);
  if (!k) return;
  RegValue v;
  v.type = type;
  // With a size of 0 the data pointer isn't touched, so it may be null.
  if (size) v.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  if (RegValue* old = k->FindValue(name))
    *old = std::move(v);
  else
    k->values.emplace_back(name, std::move(v));
}

// The terminating zero counts as data: "ab" is stored as 3 bytes, or as 2 when withZero is false.
// GetString reads both forms.
void Registry::SetString(const std::string& path, const std::string& name, const std::string& text, bool withZero) {
  SetValue(path, name, 1 /* REG_SZ */, text.c_str(), text.size() + (withZero ? 1 : 0));
}

void Registry::SetDword(const std::string& path, const std::string& name, DWORD value) {
  std::vector<uint8_t> b;
  AppendDword(&b, value);
  SetValue(path, name, 4 /* REG_DWORD */, b.data(), b.size());
}

bool Registry::DeleteValue(const std::string& path, const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto k = ResolveDirect(path, false);
  if (!k) return false;
  for (auto it = k->values.begin(); it != k->values.end(); ++it)
    if (EqualNoCase(it->first, name)) {
      k->values.erase(it);
      return true;
    }
  return false;
}

// Returns a copy, so the caller can use it after the lock is gone and the value has changed.
std::optional<RegValue> Registry::GetValue(const std::string& path, const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto k = ResolveDirect(path, false);
  if (!k) return std::nullopt;
  if (RegValue* v = k->FindValue(name)) return *v;
  return std::nullopt;
}

// Ignores the type and stops at the first zero byte, so a multi-string value yields its first
// item. Data without a zero is returned whole.
std::optional<std::string> Registry::GetString(const std::string& path, const std::string& name) {
  auto v = GetValue(path, name);
  if (!v) return std::nullopt;
  std::string s(v->data.begin(), v->data.end());
  size_t z = s.find('\0');
  if (z != std::string::npos) s.resize(z);
  return s;
}

std::optional<DWORD> Registry::GetDword(const std::string& path, const std::string& name) {
  auto v = GetValue(path, name);
  if (!v || v->data.size() < 4) return std::nullopt;
  // The bytes promote to int, so the top one is cast to DWORD first; shifting 0x80 by 24 as an int
  // would run into the sign bit. Data beyond four bytes is ignored.
  return static_cast<DWORD>(v->data[0] | (v->data[1] << 8) | (v->data[2] << 16) |
                            (static_cast<DWORD>(v->data[3]) << 24));
}

// A missing key and a key without subkeys both give an empty list; KeyExists tells them apart.
std::vector<std::string> Registry::SubKeys(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::string> r;
  if (auto k = ResolveDirect(path, false))
    for (const auto& s : k->subkeys) r.push_back(s->name);
  return r;
}

std::vector<std::string> Registry::ValueNames(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::string> r;
  if (auto k = ResolveDirect(path, false))
    for (const auto& v : k->values) r.push_back(v.first);
  return r;
}

// The counter only moves forward here, so a closed handle's number isn't handed out again and its
// later use fails in FindHandle instead of reaching another key.
HKEY Registry::AddHandle(std::shared_ptr<RegKey> key, REGSAM access) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  nextHandle_ += 4;
  handles_[nextHandle_] = OpenKey{std::move(key), access};
  return reinterpret_cast<HKEY>(nextHandle_);
}

// Copies the entry, so *out shares ownership of the key and stays usable even if the handle is
// closed right after.
bool Registry::FindHandle(HKEY h, OpenKey* out) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = handles_.find(reinterpret_cast<uintptr_t>(h));
  if (it == handles_.end()) return false;
  *out = it->second;
  return true;
}

bool Registry::CloseHandle(HKEY h) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return handles_.erase(reinterpret_cast<uintptr_t>(h)) == 1;
}

size_t Registry::OpenHandleCount() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return handles_.size();
}

// ---- Persistence

void Registry::Save() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::ostringstream out;
  out << "; registry of the simulated machine: [key path], then \"name\"=type:hex data "
         "(!deny-writes: no account may change the key)\n";
  // The last entry is taken first, so the machine tree is written before the users tree.
  std::vector<std::shared_ptr<RegKey>> stack{hku_, hklm_};
  while (!stack.empty()) {
    auto k = stack.back();
    stack.pop_back();
    // Skipping before the subkeys are pushed leaves out everything below a volatile key as well.
    if (k->isVolatile) continue;
    out << '[' << EscapePath(k->path) << "]\n";
    if (k->writeDenied) out << kDenyWritesLine << '\n';
    for (const auto& [name, v] : k->values) {
      // The type is decimal and the data is hex, so a DWORD of 1 named Count becomes
      // "Count"=4:01000000.
      out << QuoteName(name) << '=' << v.type << ':';
      char buf[4];
      for (uint8_t b : v.data) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out << buf;
      }
      out << '\n';
    }
    // Pushed in reverse so that they come off the stack in sorted order, each parent ahead of its
    // subkeys.
    for (auto it = k->subkeys.rbegin(); it != k->subkeys.rend(); ++it) stack.push_back(*it);
  }
  machine_.ReplaceStateFile(kFileName, out.str());
}

// Adds the keys and values of the text to the tree, with a later line for the same value replacing
// an earlier one. Lines that can't be read are skipped, so one damaged line doesn't cost the rest.
void Registry::Load(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::shared_ptr<RegKey> cur;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    // Only the first and last characters are tested, so a key name may itself contain brackets.
    if (line[0] == '[' && line.back() == ']') {
      cur = ResolveDirect(UnescapePath(line.substr(1, line.size() - 2)), true);
      continue;
    }
    // True before the first header and after one with an unknown root; the lines below such a
    // header are dropped rather than added to the previous key.
    if (!cur) continue;
    if (line == kDenyWritesLine) {
      cur->writeDenied = true;
      continue;
    }
    size_t pos = 0;
    std::string name;
    if (!UnquoteName(line, &pos, &name) || pos >= line.size() || line[pos] != '=') continue;
    // The search starts behind the quoted name, so a colon within the name isn't taken for the
    // separator.
    size_t colon = line.find(':', pos + 1);
    if (colon == std::string::npos) continue;
    RegValue v;
    char* end = nullptr;
    std::string typeText = line.substr(pos + 1, colon - pos - 1);
    unsigned long t = std::strtoul(typeText.c_str(), &end, 10);
    // Rejects a missing type as well as one with trailing characters, such as "4x".
    if (typeText.empty() || *end) continue;
    v.type = static_cast<DWORD>(t);
    if (!ParseHex(line.substr(colon + 1), &v.data)) continue;
    if (RegValue* old = cur->FindValue(name))
      *old = std::move(v);
    else
      cur->values.emplace_back(name, std::move(v));
  }
}

void Registry::Seed(const Description& d) {
  for (const Section* s : d.All("registry")) {
    std::string path = s->Get("key");
    if (path.empty()) continue;
    CreateKey(path);
    for (const auto& [rawName, spec] : s->entries) {
      if (EqualNoCase(rawName, "key")) continue;
      // An at sign stands for the key's default value, whose name is empty.
      std::string name = rawName == "@" ? "" : rawName;
      size_t colon = spec.find(':');
      std::string kind = colon == std::string::npos ? "sz" : Upper(spec.substr(0, colon));
      // Only the first colon separates kind from body, so sz:C:\Temp yields C:\Temp.
      std::string body = colon == std::string::npos ? spec : spec.substr(colon + 1);
      std::vector<uint8_t> data;
      if (kind == "SZ" || kind == "EXPAND" || kind == "SZNZ") {
        data.assign(body.begin(), body.end());
        // SZNZ is for strings stored deliberately without their terminating zero.
        if (kind != "SZNZ") data.push_back(0);
        SetValue(path, name, kind == "EXPAND" ? 2 : 1, data.data(), data.size());
      } else if (kind == "DWORD") {
        AppendDword(&data, static_cast<DWORD>(std::strtoul(body.c_str(), nullptr, 0)));
        SetValue(path, name, 4, data.data(), data.size());
      } else if (kind == "MULTI") {
        std::string item;
        // The extra bar closes the last item. "a|b" becomes a, zero, b, zero, and the zero added
        // after the loop ends the list.
        for (char c : body + "|") {
          if (c == '|') {
            data.insert(data.end(), item.begin(), item.end());
            data.push_back(0);
            item.clear();
          } else {
            item += c;
          }
        }
        data.push_back(0);
        SetValue(path, name, 7, data.data(), data.size());
      } else if (kind == "HEX") {
        if (ParseHex(body, &data)) SetValue(path, name, 3, data.data(), data.size());
      } else {
        std::fprintf(stderr, "registry: unknown value kind '%s' for %s\\%s ignored\n", kind.c_str(), path.c_str(),
                     rawName.c_str());
      }
    }
  }
}

void Registry::Configure(const Description& d) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  namespace fs = std::filesystem;
  fs::path file = fs::path(machine_.folder()) / kFileName;
  std::ifstream f(file, std::ios::binary);
  // A saved file takes precedence: the standard keys and the description's registry sections are
  // applied only when there is none. Changes made in an earlier run are therefore not overwritten
  // by the seed.
  if (f) {
    std::stringstream ss;
    ss << f.rdbuf();
    Load(ss.str());
  } else {
    Walk(hklm_, {"SOFTWARE", "Classes"}, true);
    Walk(hklm_, {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion"}, true);
    Walk(hklm_, {"SYSTEM", "CurrentControlSet", "Control", "Class"}, true);
    Walk(hklm_, {"SYSTEM", "CurrentControlSet", "Services"}, true);
    Walk(hklm_, {"SYSTEM", "CurrentControlSet", "Hardware Profiles", "Current"}, true);
    Walk(hku_, {".DEFAULT", "Software"}, true);
    Seed(d);
  }
  // The logon session's own key is rebuilt at every boot.
  Os& os = machine_.Get<Os>();
  for (const auto& u : os.Users()) {
    auto root = UserRoot(u.name);
    Walk(root, {"Software"}, true);
    auto ve = Walk(root, {"Volatile Environment"}, true, true);
    // Walk marks only keys it creates, so a key that was already there, for instance from the
    // seed, has to be marked here to stay out of the saved file.
    ve->isVolatile = true;
    auto& vals = ve->values;
    // Old entries go first, so a user without the folder ends up with no such value and any other
    // user with exactly one.
    vals.erase(std::remove_if(vals.begin(), vals.end(),
                              [](const auto& v) { return EqualNoCase(v.first, "LOCALAPPDATA"); }),
               vals.end());
    if (u.hasLocalAppData) {
      RegValue v;
      v.type = 1;
      v.data.assign(u.localAppData.begin(), u.localAppData.end());
      v.data.push_back(0);
      vals.emplace_back("LOCALAPPDATA", std::move(v));
    }
  }
}

}  // namespace sim
