#include "platform/win32/profile.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/Disk.h"
#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_iniMutex;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// One line of the file with what it means; `text` and `eol` are kept as read
// so that untouched lines are written back byte for byte.
struct Line {
  enum Kind { kBlank, kComment, kSection, kKey };
  std::string text;
  std::string eol;
  Kind kind = kBlank;
  std::string name;        // section or key name, trimmed
  bool hasValue = false;   // a key line with '='
  std::string value;       // trimmed
};

Line ParseLine(std::string text, std::string eol) {
  Line l;
  l.text = std::move(text);
  l.eol = std::move(eol);
  std::string t = Trim(l.text);
  if (t.empty()) {
    l.kind = Line::kBlank;
  } else if (t[0] == ';') {
    l.kind = Line::kComment;
  } else if (t[0] == '[' && t.find(']') != std::string::npos) {
    l.kind = Line::kSection;
    l.name = Trim(t.substr(1, t.rfind(']') - 1));
  } else {
    l.kind = Line::kKey;
    size_t eq = t.find('=');
    if (eq == std::string::npos) {
      l.name = t;
    } else {
      l.name = Trim(t.substr(0, eq));
      l.hasValue = true;
      l.value = Trim(t.substr(eq + 1));
    }
  }
  return l;
}

struct SectionRange {
  std::string name;
  int header;    // line index of "[name]", -1 for the lines before the first section
  size_t begin;  // first line after the header
  size_t end;    // one past its last line
};

class IniText {
 public:
  void Parse(const std::string& raw) {
    size_t i = 0;
    if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      bom_ = raw.substr(0, 3);
      i = 3;
    }
    while (i < raw.size()) {
      size_t j = i;
      while (j < raw.size() && raw[j] != '\n' && raw[j] != '\r') ++j;
      std::string eol;
      if (j < raw.size()) {
        if (raw[j] == '\r' && j + 1 < raw.size() && raw[j + 1] == '\n')
          eol = "\r\n";
        else
          eol = raw.substr(j, 1);
      }
      lines.push_back(ParseLine(raw.substr(i, j - i), eol));
      i = j + eol.size();
    }
  }

  std::string Text() const {
    std::string r = bom_;
    for (const auto& l : lines) r += l.text + l.eol;
    return r;
  }

  std::vector<SectionRange> Sections() const {
    std::vector<SectionRange> r;
    r.push_back(SectionRange{"", -1, 0, 0});
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind == Line::kSection) {
        r.back().end = i;
        r.push_back(SectionRange{lines[i].name, static_cast<int>(i), i + 1, 0});
      }
    }
    r.back().end = lines.size();
    return r;
  }

  // Matching sections in file order (the leading unnamed one only matches "").
  std::vector<SectionRange> Find(const std::string& name) const {
    std::vector<SectionRange> r;
    for (const auto& s : Sections())
      if (sim::EqualNoCase(s.name, name)) r.push_back(s);
    return r;
  }

  std::optional<SectionRange> First(const std::string& name) const {
    auto all = Find(name);
    if (all.empty()) return std::nullopt;
    return all.front();
  }

  int FindKey(const SectionRange& s, const std::string& key) const {
    for (size_t i = s.begin; i < s.end; ++i)
      if (lines[i].kind == Line::kKey && sim::EqualNoCase(lines[i].name, key)) return static_cast<int>(i);
    return -1;
  }

  // Where a new key of the section goes: after its last non-blank line.
  size_t InsertionPoint(const SectionRange& s) const {
    size_t at = s.begin;
    for (size_t i = s.begin; i < s.end; ++i)
      if (lines[i].kind != Line::kBlank) at = i + 1;
    return at;
  }

  void Insert(size_t at, const std::string& text) {
    // The line before a new one must end.
    if (at > 0 && lines[at - 1].eol.empty()) lines[at - 1].eol = "\r\n";
    lines.insert(lines.begin() + static_cast<long>(at), ParseLine(text, "\r\n"));
  }

  void Append(const std::string& text) { Insert(lines.size(), text); }

  std::vector<Line> lines;

 private:
  std::string bom_;
};

std::string IniPath(LPCSTR file) {
  std::string name = file ? file : "win.ini";
  if (name.find_first_of("\\/") == std::string::npos)
    return sim::TheMachine().Get<sim::Os>().WindowsFolder() + "\\" + name;
  return name;
}

// Reads the file; a missing one reads as empty.
bool Load(LPCSTR file, IniText* ini, std::string* host, DWORD* error) {
  sim::Disk& disk = sim::TheMachine().Get<sim::Disk>();
  sim::Disk::Path p;
  if (DWORD e = disk.Resolve(IniPath(file), &p)) {
    *error = e;
    return false;
  }
  *host = p.host;
  std::error_code ec;
  if (fs::is_directory(p.host, ec)) {
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  std::ifstream f(p.host, std::ios::binary);
  if (f) {
    std::stringstream ss;
    ss << f.rdbuf();
    ini->Parse(ss.str());
  }
  return true;
}

// Load for a call that reports why the file could not be read.
bool LoadOrSetError(LPCSTR file, IniText* ini, std::string* host) {
  DWORD error = 0;
  if (Load(file, ini, host, &error)) return true;
  SetLastError(error);
  return false;
}

bool Store(const std::string& host, const IniText& ini) {
  std::error_code ec;
  if (!fs::is_directory(fs::path(host).parent_path(), ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  struct stat st;
  if (::stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  auto shares = sim::TheMachine().Get<sim::Disk>().Shares();
  uint64_t id = 0;
  if (DWORD e = shares->Share(host, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &id)) {
    SetLastError(e);
    return false;
  }
  std::ofstream f(host, std::ios::binary | std::ios::trunc);
  f << ini.Text();
  bool ok = static_cast<bool>(f);
  f.close();
  shares->Unshare(host, id);
  if (!ok) SetLastError(ERROR_ACCESS_DENIED);
  return ok;
}

// Copies `value` into the caller's buffer, one pair of matching quotes
// around it removed, cut to size-1 characters; returns the length copied.
DWORD CopyValue(std::string value, LPSTR buffer, DWORD size) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(std::strlen(buffer));
}

// Lists names (or "key=value" lines) as zero-separated items with a final
// zero, cut the way Windows cuts them when the buffer is too small.
DWORD CopyList(const std::vector<std::pair<std::string, const std::string*>>& items, LPSTR buffer, DWORD size) {
  if (size == 0) return 0;
  if (size < 3) {
    std::memset(buffer, 0, size);
    return 0;
  }
  DWORD len = size;
  char* out = buffer;
  for (const auto& [name, value] : items) {
    if (len <= 2) break;
    size_t n = std::min<size_t>(name.size(), len - 2);
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
    n = std::strlen(out);
    len -= static_cast<DWORD>(n + 1);
    out += n + 1;
    if (len < 2) break;
    if (value) {
      out[-1] = '=';
      size_t m = std::min<size_t>(value->size(), len - 2);
      std::memcpy(out, value->data(), m);
      out[m] = '\0';
      m = std::strlen(out);
      len -= static_cast<DWORD>(m + 1);
      out += m + 1;
    }
  }
  *out = '\0';
  if (len <= 1) {
    out[-1] = '\0';
    return size - 2;
  }
  return size - len;
}

DWORD SectionNames(const IniText& ini, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  DWORD room = size - 1;
  char* out = buffer;
  for (const auto& s : ini.Sections()) {
    if (s.header < 0 || s.name.empty()) continue;
    DWORD need = static_cast<DWORD>(s.name.size() + 1);
    if (need >= room) {
      if (room > 0) {
        std::memcpy(out, s.name.data(), room - 1);
        out += room - 1;
        *out++ = '\0';
      }
      *out = '\0';
      return size - 2;
    }
    std::memcpy(out, s.name.c_str(), need);
    out += need;
    room -= need;
  }
  *out = '\0';
  return static_cast<DWORD>(out - buffer);
}

std::string StripDefault(LPCSTR def) {
  std::string d = def ? def : "";
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return d;
}

bool SetString(IniText& ini, const std::string& sectionIn, LPCSTR key, LPCSTR value, bool* changed) {
  std::string section = Trim(sectionIn);
  if (!key) {
    auto found = ini.Find(section);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      size_t from = it->header < 0 ? 0 : static_cast<size_t>(it->header);
      ini.lines.erase(ini.lines.begin() + static_cast<long>(from), ini.lines.begin() + static_cast<long>(it->end));
      *changed = true;
    }
    return true;
  }
  std::string name = Trim(key);
  if (!value) {
    for (const auto& s : ini.Find(section)) {
      int at = ini.FindKey(s, name);
      if (at >= 0) {
        ini.lines.erase(ini.lines.begin() + at);
        *changed = true;
        return true;
      }
    }
    return true;
  }
  std::string v = value;
  size_t b = 0;
  while (b < v.size() && IsBlank(v[b])) ++b;
  v = v.substr(b);
  auto s = ini.First(section);
  if (s) {
    int at = ini.FindKey(*s, name);
    if (at >= 0) {
      const Line& l = ini.lines[static_cast<size_t>(at)];
      if (l.hasValue && l.value == v) return true;  // the key already says so
      ini.lines[static_cast<size_t>(at)] = ParseLine(l.name + "=" + v, l.eol);
      *changed = true;
      return true;
    }
    ini.Insert(ini.InsertionPoint(*s), name + "=" + v);
    *changed = true;
    return true;
  }
  ini.Append("[" + section + "]");
  ini.Append(name + "=" + v);
  *changed = true;
  return true;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  std::lock_guard<std::mutex> lock(g_iniMutex);
  std::string def = StripDefault(lpDefault);
  IniText ini;
  std::string host;
  if (!LoadOrSetError(lpFileName, &ini, &host)) return CopyValue(def, lpReturnedString, nSize);
  if (!lpAppName) return SectionNames(ini, lpReturnedString, nSize);
  auto s = ini.First(Trim(lpAppName));
  if (!lpKeyName) {
    DWORD r = 0;
    if (s) {
      std::vector<std::pair<std::string, const std::string*>> items;
      for (size_t i = s->begin; i < s->end; ++i)
        if (ini.lines[i].kind == Line::kKey && ini.lines[i].hasValue) items.emplace_back(ini.lines[i].name, nullptr);
      r = CopyList(items, lpReturnedString, nSize);
    }
    if (!s || !lpReturnedString[0]) {
      if (nSize >= 2) lpReturnedString[1] = '\0';
      r = CopyValue(def, lpReturnedString, nSize);
    }
    return r;
  }
  std::string key = Trim(lpKeyName);
  if (key.empty() || !s) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyValue(def, lpReturnedString, nSize);
  }
  int at = ini.FindKey(*s, key);
  if (at < 0 || !ini.lines[static_cast<size_t>(at)].hasValue) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyValue(def, lpReturnedString, nSize);
  }
  SetLastError(ERROR_SUCCESS);
  return CopyValue(ini.lines[static_cast<size_t>(at)].value, lpReturnedString, nSize);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  char buffer[30];
  if (GetPrivateProfileStringA(lpAppName, lpKeyName, "", buffer, sizeof buffer, lpFileName) == 0)
    return static_cast<UINT>(nDefault);
  const char* p = buffer;
  while (*p && static_cast<unsigned char>(*p) <= ' ') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint32_t v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint32_t>(*p++ - '0');
  return negative ? static_cast<UINT>(0u - v) : v;
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    if (!lpKeyName && !lpString) return TRUE;  // a request to flush: nothing is cached
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_iniMutex);
  IniText ini;
  std::string host;
  if (!LoadOrSetError(lpFileName, &ini, &host)) return FALSE;
  bool changed = false;
  SetString(ini, lpAppName, lpKeyName, lpString, &changed);
  if (!changed) return TRUE;
  return Store(host, ini) ? TRUE : FALSE;
}

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  if (!lpszReturnBuffer || nSize == 0) return 0;
  std::lock_guard<std::mutex> lock(g_iniMutex);
  IniText ini;
  std::string host;
  if (!LoadOrSetError(lpFileName, &ini, &host)) {
    lpszReturnBuffer[0] = '\0';
    if (nSize > 1) lpszReturnBuffer[1] = '\0';
    return 0;
  }
  return SectionNames(ini, lpszReturnBuffer, nSize);
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  if (!lpAppName || !lpReturnedString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (nSize == 0) return 0;
  std::lock_guard<std::mutex> lock(g_iniMutex);
  IniText ini;
  std::string host;
  DWORD error = 0;
  std::optional<SectionRange> s;
  if (Load(lpFileName, &ini, &host, &error)) s = ini.First(Trim(lpAppName));
  if (!s) {
    std::memset(lpReturnedString, 0, nSize < 2 ? nSize : 2);
    return 0;
  }
  std::vector<std::pair<std::string, const std::string*>> items;
  for (size_t i = s->begin; i < s->end; ++i) {
    const Line& l = ini.lines[i];
    if (l.kind != Line::kKey) continue;
    items.emplace_back(l.name, l.hasValue ? &l.value : nullptr);
  }
  return CopyList(items, lpReturnedString, nSize);
}

BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_iniMutex);
  IniText ini;
  std::string host;
  if (!LoadOrSetError(lpFileName, &ini, &host)) return FALSE;
  bool changed = false;
  std::string section = Trim(lpAppName);
  if (!lpString) {
    SetString(ini, section, nullptr, nullptr, &changed);
  } else {
    // Empty every section of that name, then refill the first one.
    auto found = ini.Find(section);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      if (it->end > it->begin) changed = true;
      ini.lines.erase(ini.lines.begin() + static_cast<long>(it->begin), ini.lines.begin() + static_cast<long>(it->end));
    }
    std::vector<std::string> entries;
    for (const char* p = lpString; *p; p += std::strlen(p) + 1) {
      std::string e = p;
      size_t eq = e.find('=');
      if (eq == std::string::npos) continue;
      std::string v = e.substr(eq + 1);
      size_t b = 0;
      while (b < v.size() && IsBlank(v[b])) ++b;
      entries.push_back(Trim(e.substr(0, eq)) + "=" + v.substr(b));
    }
    auto s = ini.First(section);
    if (!s) {
      ini.Append("[" + section + "]");
      changed = true;
      s = ini.First(section);
    }
    size_t at = s->begin;
    for (const auto& e : entries) {
      ini.Insert(at++, e);
      changed = true;
    }
  }
  if (!changed) return TRUE;
  return Store(host, ini) ? TRUE : FALSE;
}

DWORD GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize) {
  return GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, "win.ini");
}

BOOL WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
  return WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, "win.ini");
}
