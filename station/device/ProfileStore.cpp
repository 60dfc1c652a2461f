#include "station/device/ProfileStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "station/device/AdapterDiscovery.h"
#include "station/device/OsHelpers.h"
#include "station/device/StoreChange.h"
#include "station/device/WholeFile.h"

namespace corvina {

const char* const ProfileFilePrefixes[11] = {"AldanePCI_", "AldaneUSB_", "BrennicPCI_", "BrennicUSB_",
                                             "Bricor_",    "Cedrix_",    "Elvast_",     "Firnel_",
                                             "Hazmor_",    "Junaro_",    "Lartho_"};

const char* const ProfileKeyNames[63] = {
    "ACPowerCam",   "AuthenProtocol",   "AuthMode",        "Channel",         "ClientCertData",   "ClientCertLen",
    "CipherMode",   "FragThresh",       "ID",              "IntermediateCert", "LeapEnabled",     "LeapEncryType",
    "LeapPassword", "LeapUserName",     "LeapDomainName",  "NameRule",        "NetworkType",      "Password",
    "PasswordMode", "PreambleType",     "ProvisioningTunnel", "ProvisionMode", "PSMode",          "ProfilePSMode",
    "RtsThresh",    "ServerCertData",   "ServerCertLen",   "ServerName",      "SessionResumption", "SSID",
    "TunnelID",     "TunnelPassword",   "TunnelProtocol",  "DomainName",      "TXPower",          "Use8021X",
    "UseClientCert", "UseFrag",         "UsePAC",          "UseRts",          "UseServerCert",    "WEPKey1",
    "WEPKey1Type",  "WEPKey2",          "WEPKey2Type",     "WEPKey3",         "WEPKey3Type",      "WEPKey4",
    "WEPKey4Type",  "WEPKeyUse",        "WPAPSK",          "ActiveTime",      "PACFilePath",      "SSID_inHex",
    "UseSmartCard", "UserCertPath",     "ASCertPath",      "WAPIPSK_KEYTYPE", "EapConfigBlob",    "EapConfigBlobLen",
    "SSOInfoInProf", "UseDiagnostic",   "DiagnosticSSID"};

const char* const EncryptedProfileKeyNames[11] = {"ID",      "LeapPassword", "LeapUserName", "Password",
                                                  "TunnelID", "TunnelPassword", "WEPKey1",    "WEPKey2",
                                                  "WEPKey3", "WEPKey4",      "WPAPSK"};

namespace {

struct RoleSuffix {
  int role;
  const char* suffix;
};
const RoleSuffix ProfileFileRoles[6] = {{0, "_sta"},           {1, "_ap"},
                                        {2, "_prof"},          {3, "_wsc"},
                                        {4, "_STAconfigBlob"}, {5, "_PROFconfigBlob"}};

constexpr DWORD kKeyBufferSize = 256;

bool IsEncryptedKey(const char* key) {
  // Asked for every key read and written: names of another length are told
  // apart without a compare.
  const std::string_view k(key);
  for (const char* name : EncryptedProfileKeyNames)
    if (k == name) return true;
  return false;
}

// Names that differ in length differ (neither holds a zero byte): most pairs
// a section's writes compare are told apart without the compare.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// As the INI functions compare names: without regard to ASCII case.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

std::string TrimBlanks(const std::string& s) {
  const char* blanks = " \t\r\n\v\f";
  const size_t b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(blanks) + 1 - b);
}

bool IsIniBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A value as it goes into an INI line so that the INI read gives it back as
// given: that read drops the blanks at its ends and one pair of matching
// quotes around it, so a value that has either is put in double quotes.
// Every other value is stored as it is, as stored files always held it.
std::string IniStoredForm(std::string value) {
  const bool blankEnds = !value.empty() && (IsIniBlank(value.front()) || IsIniBlank(value.back()));
  const bool quoted =
      value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
  if (blankEnds || quoted) value = "\"" + value + "\"";
  return value;
}

// The file's first byte, or nothing for an empty file; false when the file
// cannot be read.
bool ReadFirstByte(const char* path, std::string* first) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char c = 0;
  DWORD got = 0;
  const bool ok = ReadFile(h, &c, 1, &got, nullptr) != FALSE;
  CloseHandle(h);
  first->assign(got == 1 ? 1 : 0, c);
  return ok;
}

// Replaces the file whole or not at all, so a write that fails (a full
// disk) leaves the old file with every other profile and blob in it.
bool RecreateFile(const char* path, const std::string& text) { return ReplaceFileWhole(path, text); }

// Adds `text` at the end of the file (created when missing), or replaces the
// file by it; whole or not at all.
bool AppendToFile(const char* path, const std::string& text, bool truncate) {
  std::string old;
  if (!truncate && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES && !ReadWholeFile(path, &old)) return false;
  return RecreateFile(path, old + text);
}

// The text of the "_PROFconfigBlob" file without the block `name`.
std::string WithoutBlock(std::string text, const char* name) {
  std::string tag = std::string("<") + (name ? name : "") + ">";
  size_t at = text.find(tag);
  if (at != std::string::npos) {
    size_t close = text.find('}', at + tag.size());
    text.erase(at, close == std::string::npos ? std::string::npos : close + 1 - at);
  }
  return text;
}

std::string ToHex(const char* value) {
  std::string hex;
  char two[3];
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
    std::snprintf(two, sizeof two, "%02x", *p);
    hex += two;
  }
  return hex;
}

constexpr size_t kTransformBuffer = 256;

// Runs one export of the transform library on the text; false when the
// library or the export is missing.
bool Transform(const char* text, const char* exportName, CString* result) {
  char path[MAX_PATH];
  if (!PathBesideExecutable("KvEncrypt.dll", path, sizeof path)) return false;
  HMODULE lib = LoadLibraryA(path);
  if (!lib) return false;
  auto proc = ExportAs<KvTransformProc>(lib, exportName);
  if (proc) {
    char in[kTransformBuffer] = {};
    char out[kTransformBuffer] = {};
    size_t length = strnlen(text, sizeof in - 1);
    std::memcpy(in, text, length);
    proc(in, out, static_cast<int>(length));
    out[sizeof out - 1] = 0;  // the library's text is read only up to the buffer's end
    *result = out;
  }
  FreeLibrary(lib);
  return proc != nullptr;
}

// The decimal byte count of a blob as stored, or 0 when it is empty, not a
// number or larger than a profile's blob may be.
size_t BlobTextLength(const char* lengthText) {
  char* end = nullptr;
  long n = strtol(lengthText, &end, 10);
  if (end == lengthText || n <= 0 || n > kEapConfigBlobMax) return 0;
  return static_cast<size_t>(n) * 2;
}

// A stored length that names a blob no profile may carry: the blob is not
// read, and the length must not be passed on without it.
bool BlobTooLarge(const char* lengthText) {
  char* end = nullptr;
  const long n = strtol(lengthText, &end, 10);
  return end != lengthText && n > kEapConfigBlobMax;
}

// Reads the raw block `block` of a file as exactly `textLength` characters
// (an empty string when it is missing or too short).
std::string ReadBlobText(const char* path, const char* block, size_t textLength) {
  std::vector<char> buffer(textLength + 1, 0);
  ReadProfileKey(path, block, "EapConfigBlob", buffer.data(), static_cast<DWORD>(textLength));
  return std::string(buffer.data());
}

}  // namespace

std::string GetProfileFileName(const char* baseName, int role) {
  std::string name = g_pfnGetSettingsFolder ? g_pfnGetSettingsFolder().str() : std::string();
  if (g_ChipKind >= 0 && g_ChipKind < 11) name += ProfileFilePrefixes[g_ChipKind];
  name += baseName ? baseName : "";
  for (const RoleSuffix& r : ProfileFileRoles)
    if (r.role == role) name += r.suffix;
  return name;
}

namespace {

// The value of `key` as ReadProfileKey gives it, from the text the INI read
// put in `out` (`length` characters) and the section's "SSID_inHex".
DWORD DecodeProfileValue(const char* key, const char* inHex, char* out, DWORD size, DWORD length) {
  if ((std::strcmp(key, "SSID") == 0 && std::strcmp(inHex, "1") == 0) || std::strcmp(key, "DiagnosticSSID") == 0) {
    BYTE bytes[33] = {};
    int n = length > 64 ? 32 : static_cast<int>(length / 2);
    HexToBytes(out, bytes, n);
    bytes[n] = 0;
    length = static_cast<DWORD>(strnlen(reinterpret_cast<char*>(bytes), static_cast<size_t>(n)));
    if (length >= size) length = size - 1;
    std::memcpy(out, bytes, length);
    out[length] = 0;
  }
  if (IsEncryptedKey(key)) {
    CString plain = DecryptProfileSecret(out);
    length = static_cast<DWORD>(plain.GetLength());
    if (length >= size) length = size - 1;
    if (length > kKeyBufferSize - 1) length = kKeyBufferSize - 1;
    std::memcpy(out, plain.GetString(), length);
    out[length] = 0;
  }
  return length;
}

// The section's key lines as GetPrivateProfileSectionA lists them ("key=value",
// or the key alone for a line without '='); a list that fills the buffer may
// have been cut, so the buffer grows until it holds all of it.
// `listed`: the length of the list.
std::vector<std::string> ReadSectionLines(const std::string& path, const std::string& section, DWORD* listed = nullptr) {
  std::vector<char> buffer(8192);
  DWORD got = 0;
  for (;;) {
    got = GetPrivateProfileSectionA(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
    if (got + 2 < buffer.size() || buffer.size() >= (1u << 24)) break;
    buffer.assign(buffer.size() * 4, 0);
  }
  std::vector<std::string> lines;
  for (const char* p = buffer.data(); p < buffer.data() + got && *p; p += std::strlen(p) + 1) lines.emplace_back(p);
  if (listed) *listed = got;
  return lines;
}

}  // namespace

DWORD ReadProfileKey(const char* path, const char* section, const char* key, char* out, DWORD size) {
  if (!out || size == 0 || !section || !key) return 0;
  if (std::strcmp(key, "EapConfigBlob") == 0) {
    std::string text;
    if (!ReadWholeFile(path, &text)) return 0;
    std::string tag = std::string("<") + section + ">";
    size_t at = text.find(tag);
    if (at == std::string::npos) return 0;
    // Only the block's own text counts: a stored length larger than the block
    // must not pull in the next block's bytes.
    size_t start = at + tag.size();
    size_t close = text.find('}', start);
    size_t available = (close == std::string::npos ? text.size() : close) - start;
    if (available < size) return 0;
    std::memcpy(out, text.data() + start, size);
    return size;
  }
  DWORD length = GetPrivateProfileStringA(section, key, "", out, size, path);
  char inHex[kKeyBufferSize] = {};
  GetPrivateProfileStringA(section, "SSID_inHex", "", inHex, sizeof inHex, path);
  return DecodeProfileValue(key, inHex, out, size, length);
}

CProfileReader::CProfileReader(const char* path, const char* section)
    : m_path(std::make_shared<const std::string>(path ? path : "")),
      m_section(section ? section : ""),
      m_noSection(!section) {
  if (m_noSection) return;
  for (const std::string& line : ReadSectionLines(*m_path, m_section)) {
    Item item;
    const size_t eq = line.find('=');
    item.name = line.substr(0, eq);
    if (eq != std::string::npos) {
      item.hasValue = true;
      item.value = line.substr(eq + 1);
    }
    m_items.push_back(std::move(item));
  }
}

std::vector<std::pair<CString, CProfileReader>> CProfileReader::ReadAll(const char* path,
                                                                        const std::vector<std::string>& keys) {
  std::vector<std::pair<CString, CProfileReader>> all;
  std::string text;
  if (!path || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES || !ReadWholeFile(path, &text)) return all;
  const bool utf16 =
      text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'));
  if (utf16) {
    for (const CString& name : ListSectionNames(path)) all.emplace_back(name, CProfileReader(path, name));
    return all;
  }
  // The file's lines as the INI functions read them: a line ends at CR, LF
  // or CR LF; names and values lose the blanks at their ends; ';' starts a
  // comment; "[" with a "]" after it starts a section, whose name ends at
  // its last "]". Only the first section of a name is read, and lists cut
  // names and values at a zero byte.
  auto upper = [](std::string s) {
    for (char& c : s) c = FoldCase(c);
    return s;
  };
  const char* const data = text.data();
  const size_t size = text.size();
  // Names and values are cut at a zero byte, which a file seldom holds.
  const bool zeros = std::memchr(data, '\0', size) != nullptr;
  auto cut = [zeros](std::string_view s) { return zeros ? s.substr(0, s.find('\0')) : s; };
  auto trim = [](std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsIniBlank(s[b])) ++b;
    while (e > b && IsIniBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
  };
  // A page reads about six keys of each of a thousand sections of sixty:
  // a key line is told apart by its name's length before its letters are
  // compared, and only the lines kept are copied.
  std::vector<std::string_view> wanted;
  if (!keys.empty()) {
    wanted.assign(keys.begin(), keys.end());
    wanted.emplace_back("SSID_inHex");
  }
  uint64_t lengths = 0;  // bit n: a wanted key is n characters long (bit 63: longer)
  for (std::string_view k : wanted) lengths |= uint64_t{1} << std::min<size_t>(k.size(), 63);
  auto kept = [&](std::string_view key) {
    if (wanted.empty()) return true;
    if (!((lengths >> std::min<size_t>(key.size(), 63)) & 1)) return false;
    for (std::string_view k : wanted)
      if (k.size() == key.size() && SameKey(key, k)) return true;
    return false;
  };
  struct Read {
    std::string name;
    std::string upper;
    std::vector<Item> items;
  };
  std::vector<Read> sections;                     // lines before any: none
  std::unordered_map<std::string, size_t> first;  // upper-case name -> its first section
  std::vector<Item>* items = nullptr;             // the first section of its name, or null
  // Where no CR stands alone (an old Mac line end), a line ends at its LF,
  // less the CR before it. Where no wanted key is shorter than two letters
  // and no name holds a zero byte, a key line that does not start with a
  // wanted key's name is passed over unread: most lines are told apart by
  // their first two letters.
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  size_t lone = size > 0 && bytes[size - 1] == '\r';
  for (size_t k = 0; k + 1 < size;) {
    // Counted a byte wide, a block at a time, which the compiler does
    // sixteen bytes at once.
    const size_t stop = std::min(k + 255, size - 1);
    uint8_t block = 0;
    for (; k < stop; ++k) block += (bytes[k] == '\r') & (bytes[k + 1] != '\n');
    lone += block;
  }
  const bool lfEnds = lone == 0;
  std::vector<bool> starts;  // by the first two letters folded to upper case
  if (!wanted.empty() && !zeros &&
      std::all_of(wanted.begin(), wanted.end(), [](std::string_view k) { return k.size() >= 2; })) {
    starts.assign(1u << 16, false);
    for (std::string_view k : wanted)
      starts[static_cast<unsigned char>(FoldCase(k[0])) << 8 | static_cast<unsigned char>(FoldCase(k[1]))] = true;
  }
  size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (i < size) {
    // The line's end: its LF, or a CR before it (an old Mac line end).
    const char* from = data + i;
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', size - i));
    const char* end = lf ? lf : data + size;
    if (lfEnds) {
      if (end > from && end[-1] == '\r') --end;
    } else if (const char* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)))) {
      end = cr;
    }
    const size_t j = static_cast<size_t>(end - data);
    std::string_view line(from, j - i);
    i = j < size && data[j] == '\r' && j + 1 < size && data[j + 1] == '\n' ? j + 2 : j + 1;
    if (!starts.empty() && line.size() >= 2 && !IsIniBlank(line[0]) && line[0] != '[' &&
        (!starts[static_cast<unsigned char>(FoldCase(line[0])) << 8 | static_cast<unsigned char>(FoldCase(line[1]))] ||
         std::none_of(wanted.begin(), wanted.end(), [line](std::string_view k) {
           // The line starts with the key, and its name ends there.
           return line.size() >= k.size() && SameKey(line.substr(0, k.size()), k) &&
                  (line.size() == k.size() || line[k.size()] == '=' || IsIniBlank(line[k.size()]));
         })))
      continue;
    // Most lines start with their name: their blanks at the end go with
    // the name's and the value's own.
    if (!line.empty() && IsIniBlank(line[0])) line = trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const std::string_view header = trim(line);
      if (header.find(']') != std::string_view::npos) {
        Read section;
        section.items.reserve(wanted.size());
        section.name = trim(header.substr(1, header.rfind(']') - 1));
        section.upper = upper(section.name);
        const bool isFirst = first.emplace(section.upper, sections.size()).second;
        sections.push_back(std::move(section));
        items = isFirst ? &sections.back().items : nullptr;
        continue;
      }
    }
    if (!items) continue;
    const size_t eq = line.find('=');
    const std::string_view key = cut(trim(line.substr(0, eq)));
    if (!kept(key)) continue;
    Item item;
    item.name = key;
    if (eq != std::string_view::npos) {
      item.hasValue = true;
      item.value = cut(trim(line.substr(eq + 1)));
    }
    items->push_back(std::move(item));
  }
  // `items` pointed into `sections`, which no longer grows. A section is
  // read by its listed name: the first section of that name (which a name
  // cut at a zero byte may make another one). The last reader of a
  // section's lines takes them; the others copy them.
  std::vector<size_t> readFrom(sections.size(), SIZE_MAX), readers(sections.size(), 0);
  std::vector<std::string> listed(sections.size());
  for (size_t k = 0; k < sections.size(); ++k) {
    listed[k] = trim(cut(sections[k].name));
    if (listed[k].empty()) continue;
    const std::string& key = listed[k] == sections[k].name ? sections[k].upper : upper(listed[k]);
    if (const auto found = first.find(key); found != first.end()) {
      readFrom[k] = found->second;
      ++readers[found->second];
    }
  }
  all.reserve(sections.size());
  const auto shared = std::make_shared<const std::string>(path);
  for (size_t k = 0; k < sections.size(); ++k) {
    if (listed[k].empty()) continue;
    CProfileReader reader;
    reader.m_path = shared;
    reader.m_section = listed[k];
    if (const size_t from = readFrom[k]; from != SIZE_MAX) {
      if (--readers[from] == 0)
        reader.m_items = std::move(sections[from].items);
      else
        reader.m_items = sections[from].items;
    }
    all.emplace_back(CString(listed[k].c_str()), std::move(reader));
  }
  return all;
}

CProfileReader::CProfileReader(const char* baseName, int role, const char* section)
    : CProfileReader(GetProfileFileName(baseName, role).c_str(), section) {}

DWORD CProfileReader::ReadRaw(const char* key, char* out, DWORD size) const {
  if (!out || size == 0) return 0;
  out[0] = 0;
  std::string_view name = key ? std::string_view(key) : std::string_view();
  while (!name.empty() && IsIniBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsIniBlank(name.back())) name.remove_suffix(1);
  if (name.empty()) return 0;
  // The first key line of that name decides, as for the key's own read,
  // even when it holds no value.
  for (const Item& item : m_items) {
    if (!SameKey(item.name, name)) continue;
    if (!item.hasValue) return 0;
    std::string_view value = item.value;
    // One pair of matching quotes around it goes, as the key's read drops them.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    const size_t n = std::min<size_t>(value.size(), size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = 0;
    return static_cast<DWORD>(n);
  }
  return 0;
}

DWORD CProfileReader::Read(const char* key, char* out, DWORD size) const {
  if (!out || size == 0 || !key || m_noSection) return 0;
  if (std::strcmp(key, "EapConfigBlob") == 0)
    return m_path ? ReadProfileKey(m_path->c_str(), m_section.c_str(), key, out, size) : 0;
  const DWORD length = ReadRaw(key, out, size);
  char inHex[kKeyBufferSize] = {};
  ReadRaw("SSID_inHex", inHex, sizeof inHex);
  return DecodeProfileValue(key, inHex, out, size, length);
}

BOOL WriteProfileKey(const char* path, const char* section, const char* key, const char* value, const char* /*baseName*/,
                     int role) {
  if (!section || !key) return FALSE;
  if (!value) value = "";
  if (std::strcmp(key, "SSID") == 0 || std::strcmp(key, "DiagnosticSSID") == 0) {
    std::string hex = ToHex(value);
    BOOL ok = WritePrivateProfileStringA(section, key, hex.c_str(), path);
    return WritePrivateProfileStringA(section, "SSID_inHex", "1", path) && ok;
  }
  if (std::strcmp(key, "EapConfigBlob") == 0) {
    const std::string block = std::string("<") + section + ">" + value + "}";
    if (role != ROLE_PROF_BLOB) return AppendToFile(path, block, true) ? TRUE : FALSE;
    // The profile's old block goes and the new one is added in one
    // replacement of the file, so a failed write keeps the old block.
    std::string text;
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES && !ReadWholeFile(path, &text)) return FALSE;
    return RecreateFile(path, WithoutBlock(text, section) + block) ? TRUE : FALSE;
  }
  if (IsEncryptedKey(key)) {
    CString stored;
    if (!EncryptProfileSecret(value, &stored)) return FALSE;
    return WritePrivateProfileStringA(section, key, IniStoredForm(stored.str()).c_str(), path);
  }
  return WritePrivateProfileStringA(section, key, IniStoredForm(value).c_str(), path);
}

DWORD ProfileGetString(const char* baseName, int role, const char* section, const char* key, char* out,
                       DWORD outSize) {
  std::string file = GetProfileFileName(baseName, role);
  return ReadProfileKey(file.c_str(), section, key, out, outSize);
}

BOOL ProfileSetString(const char* baseName, int role, const char* section, const char* key, const char* value) {
  std::string file = GetProfileFileName(baseName, role);
  return WriteProfileKey(file.c_str(), section, key, value, baseName, role);
}

BOOL EncryptStoredSecret(const char* text, BOOL encrypt, CString* out) {
  if (!text || !*text || !encrypt) {
    *out = text ? text : "";
    return TRUE;
  }
  // Each of these would store the secret in the clear, or a longer one cut
  // to some other secret, while the setting promises it is encrypted.
  if (std::strlen(text) > kTransformBuffer - 1) return FALSE;
  CString stored;
  if (!Transform(text, "KV_Encrypt", &stored) || stored == text) return FALSE;
  *out = stored;
  return TRUE;
}

CString DecryptStoredSecret(const char* text) {
  if (!text || !*text) return CString(text ? text : "");
  CString plain;
  if (!Transform(text, "KV_Decrypt", &plain)) return CString(text);
  return plain;
}

BOOL EncryptProfileSecret(const char* text, CString* out) {
  return EncryptStoredSecret(text, g_bProfileSecretsEncrypted ? TRUE : FALSE, out);
}

CString DecryptProfileSecret(const char* text) { return DecryptStoredSecret(text); }

bool ProfileValueStorable(const char* key, const char* value) {
  CString stored;
  return !key || !IsEncryptedKey(key) || EncryptProfileSecret(value, &stored);
}

namespace {

bool SecretsExportable(const CProfileReader& profile) {
  for (const char* key : EncryptedProfileKeyNames) {
    char value[kKeyBufferSize] = {};
    profile.Read(key, value, sizeof value);
    if (!ProfileValueStorable(key, value)) return false;
  }
  return true;
}

}  // namespace

bool ProfileSecretsExportable(const char* baseName, const char* name) {
  return SecretsExportable(CProfileReader(baseName, ROLE_PROF, name));
}

std::vector<CString> ListSectionNames(const char* path) {
  // A fixed buffer would drop the profiles listed past its end; grow it
  // until the list fits (one call for a store of a few hundred profiles, two
  // for a few thousand).
  std::vector<CString> names;
  char first[4096];
  std::vector<char> more;
  char* list = first;
  DWORD size = sizeof first;
  for (;;) {
    const DWORD got = GetPrivateProfileSectionNamesA(list, size, path);
    if (got + 2 < size || size >= (1u << 24)) break;
    more.assign(size < (1u << 16) ? (1u << 16) : size * 4, 0);
    list = more.data();
    size = static_cast<DWORD>(more.size());
  }
  for (const char* p = list; *p; p += std::strlen(p) + 1) names.emplace_back(p);
  return names;
}

void ListProfileNames(const char* baseName, std::vector<CString>* names) {
  if (!names) return;
  names->clear();
  *names = ListSectionNames(GetProfileFileName(baseName, ROLE_PROF).c_str());
}

bool ProfileExists(const char* baseName, const char* name) {
  std::vector<CString> names;
  ListProfileNames(baseName, &names);
  for (const CString& n : names)
    if (n.CompareNoCase(name) == 0) return true;
  return false;
}

namespace {

std::string BlobBlock(const std::string& name, const std::string& hex) { return "<" + name + ">" + hex + "}"; }

// Stages the profiles' blob file with `edit` applied to its text (a missing
// file reads as empty). A text that stays as it was is not staged: a change
// that leaves the blob file alone is not refused because another program
// holds it. False when the file cannot be read or its new text not written.
bool StageBlobEdit(CStoreChange* change, const char* baseName, const std::function<std::string(std::string)>& edit) {
  const std::string path = GetProfileFileName(baseName, ROLE_PROF_BLOB);
  std::string text;
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES && !ReadWholeFile(path.c_str(), &text)) return false;
  std::string after = edit(text);
  return after == text || change->Replace(path, after);
}

}  // namespace

CProfileSection::CProfileSection(std::string path, std::string section)
    : m_path(std::move(path)), m_section(std::move(section)) {
  DWORD listed = 0;
  const std::vector<std::string> lines = ReadSectionLines(m_path, m_section, &listed);
  // A file that is there but cannot be read is not written from nothing.
  if (listed == 0 && GetFileAttributesA(m_path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    std::string first;
    m_readable = ReadFirstByte(m_path.c_str(), &first);
  }
  for (const std::string& line : lines) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;  // not a key: the section write drops it
    m_lines.emplace_back(TrimBlanks(line.substr(0, eq)), line.substr(eq + 1));
  }
}

CProfileSection::CProfileSection(const char* baseName, int role, const char* section)
    : CProfileSection(GetProfileFileName(baseName, role), section ? section : "") {}

void CProfileSection::Put(const std::string& key, std::string stored) {
  stored = IniStoredForm(std::move(stored));
  for (auto& line : m_lines) {
    if (!SameKey(line.first, key)) continue;
    if (line.second == stored) return;
    line.second = std::move(stored);
    m_changed = true;
    return;
  }
  m_lines.emplace_back(key, std::move(stored));
  m_changed = true;
}

bool CProfileSection::Set(const char* key, const char* value) {
  if (!key || std::strcmp(key, "EapConfigBlob") == 0) return false;
  if (!value) value = "";
  if (std::strcmp(key, "SSID") == 0 || std::strcmp(key, "DiagnosticSSID") == 0) {
    Put(key, ToHex(value));
    Put("SSID_inHex", "1");
  } else if (IsEncryptedKey(key)) {
    // A secret the transform refuses is not written at all, and the rest
    // of the section waits with it.
    CString stored;
    if (!EncryptProfileSecret(value, &stored)) {
      m_secretRefused = true;
      return false;
    }
    Put(key, stored.str());
  } else {
    Put(key, value);
  }
  return true;
}

void CProfileSection::Set(const ProfileValues& values) {
  for (const auto& [key, value] : values) Set(key.c_str(), value.c_str());
}

std::string CProfileSection::Body() const {
  std::string body;
  for (const auto& [key, value] : m_lines) body += key + "=" + value + "\r\n";
  return body;
}

BOOL CProfileSection::Commit() {
  if (!m_readable || m_secretRefused) return FALSE;
  if (!m_changed) return TRUE;
  std::string list;
  for (const auto& [key, value] : m_lines) {
    list += key + "=" + value;
    list += '\0';
  }
  list += '\0';
  if (!WritePrivateProfileSectionA(m_section.c_str(), list.data(), m_path.c_str())) return FALSE;
  m_changed = false;
  return TRUE;
}

void ClearProfileKeys(CProfileSection* section, int clearActiveTime) {
  for (const char* key : ProfileKeyNames) {
    if (std::strcmp(key, "EapConfigBlob") == 0 || std::strcmp(key, "EapConfigBlobLen") == 0) continue;
    if (std::strcmp(key, "ActiveTime") == 0 && clearActiveTime != 1) continue;
    section->Set(key, "");
  }
}

BOOL ClearProfileKeys(const char* baseName, const char* name, int clearActiveTime) {
  CProfileSection section(baseName, ROLE_PROF, name);
  ClearProfileKeys(&section, clearActiveTime);
  return section.Commit();
}

BOOL CopyProfile(const char* baseName, const char* name, const ProfileValues& first,
                 const std::function<bool()>& andThen, bool* putBack) {
  if (putBack) *putBack = true;
  // "Config" names the blob's length: the configuration and its blob file
  // change together, with the caller's own write last.
  CStoreChange change;
  const std::string staged = change.Edit(GetProfileFileName(baseName, ROLE_STA));
  if (staged.empty()) return FALSE;
  CProfileSection config(staged, "Config");
  config.Set(first);
  const CProfileReader profile(baseName, ROLE_PROF, name);
  for (const char* key : ProfileKeyNames) {
    if (std::strcmp(key, "EapConfigBlob") == 0) {
      char length[kKeyBufferSize] = {};
      profile.Read("EapConfigBlobLen", length, sizeof length);
      if (BlobTooLarge(length)) return FALSE;
      const size_t textLength = BlobTextLength(length);
      // A length names a block: the one the profile's file holds, or an
      // empty one when it holds none, never the block the previous profile
      // left in the active configuration's blob file.
      if (textLength != 0 &&
          !change.Replace(GetProfileFileName(baseName, ROLE_STA_BLOB),
                          BlobBlock("Config", ReadBlobText(GetProfileFileName(baseName, ROLE_PROF_BLOB).c_str(),
                                                           name, textLength))))
        return FALSE;
      continue;
    }
    char value[kKeyBufferSize] = {};
    profile.Read(key, value, sizeof value);
    config.Set(key, value);
  }
  if (!config.Commit()) return FALSE;
  return change.Commit(andThen, putBack) ? TRUE : FALSE;
}

BOOL WriteActiveConfig(const char* baseName, const ProfileValues& values) {
  CStoreChange change;
  const std::string staged = change.Edit(GetProfileFileName(baseName, ROLE_STA));
  if (staged.empty()) return FALSE;
  CProfileSection config(staged, "Config");
  config.Set(values);
  return config.Commit() && change.Commit() ? TRUE : FALSE;
}

int RemoveConfigBlobBlock(const char* baseName, const char* name) {
  std::string path = GetProfileFileName(baseName, ROLE_PROF_BLOB);
  std::string text;
  if (!ReadWholeFile(path.c_str(), &text)) return 0;
  return RecreateFile(path.c_str(), WithoutBlock(text, name)) ? 1 : 0;
}

namespace {

// The file's blocks, each a section line with the lines up to the next one;
// lines before the first section are dropped. The last line is kept whether
// or not it ends with a line break.
std::vector<std::string> SplitIniSections(const std::string& text) {
  std::vector<std::string> blocks;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line[0] == '[')
      blocks.push_back(line);
    else if (!blocks.empty())
      blocks.back() += line;
    start = end;
  }
  return blocks;
}

std::string BlockName(const std::string& block) {
  size_t close = block.find(']');
  size_t lineEnd = block.find_first_of("\r\n");
  if (close == std::string::npos || (lineEnd != std::string::npos && close > lineEnd)) close = lineEnd;
  return block.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

}  // namespace


int DeleteStoredProfile(const char* baseName, const char* name, const ProfileValues& configAfter) {
  if (!name) name = "";
  const std::string path = GetProfileFileName(baseName, ROLE_PROF);
  const bool exists = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  std::string first;
  // A file that is there but cannot be read is not rewritten from nothing.
  if (exists && !ReadFirstByte(path.c_str(), &first)) return 0;
  // Lines before the first section go with a delete. A file that has none
  // (every file the store writes) loses the section through the INI
  // functions, which keep what they read of the file for the reads that
  // follow; a 1,000-profile store is not read again after each delete.
  const bool leadingLines = !first.empty() && first[0] != '[';
  std::string kept;
  std::string storedName = name;
  if (leadingLines) {
    std::string text;
    if (!ReadWholeFile(path.c_str(), &text)) return 0;
    for (const std::string& block : SplitIniSections(text)) {
      std::string blockName = BlockName(block);
      if (CString(blockName.c_str()).CompareNoCase(name) == 0) {
        storedName = blockName;
        continue;
      }
      kept += block;
    }
  } else {
    for (const CString& n : ListSectionNames(path.c_str()))
      if (n.CompareNoCase(name) == 0) {
        storedName = n.str();
        break;
      }
  }
  // The blob block carries the name as the profile was stored, which may
  // differ in case from the name the caller gave. It goes with the profile,
  // and the active configuration becomes `configAfter` with them.
  CStoreChange change;
  if (!StageBlobEdit(&change, baseName,
                     [&](std::string text) { return WithoutBlock(std::move(text), storedName.c_str()); }))
    return 0;
  if (!configAfter.empty()) {
    const std::string staged = change.Edit(GetProfileFileName(baseName, ROLE_STA));
    if (staged.empty()) return 0;
    CProfileSection config(staged, "Config");
    config.Set(configAfter);
    if (!config.Commit()) return 0;
  }
  if (leadingLines) return change.Replace(path, kept) && change.Commit() ? 1 : 0;
  const bool deleted =
      change.Commit([&] { return !exists || WritePrivateProfileStringA(name, nullptr, nullptr, path.c_str()); });
  return deleted ? 1 : 0;
}

BOOL CopyProfileSection(const char* baseName, const char* name, const char* path) {
  if (!name) return FALSE;
  const CProfileReader profile(baseName, ROLE_PROF, name);
  // A secret the transform refuses would leave an export without it: none
  // is written at all.
  if (!SecretsExportable(profile)) return FALSE;
  // A stored blob length beyond the limit would export the length without
  // its block: nothing is written either.
  {
    char length[kKeyBufferSize] = {};
    profile.Read("EapConfigBlobLen", length, sizeof length);
    if (BlobTooLarge(length)) return FALSE;
  }
  // The keys go into the export's section in one write up to the blob's
  // turn; the keys after a blob's block follow it key by key, so that they
  // land on the lines after it, still in the profile's section.
  CProfileSection section(path, name);
  bool blockWritten = false;
  BOOL ok = TRUE;
  auto put = [&](const char* key, const char* value) {
    const bool stored = blockWritten ? WriteProfileKey(path, name, key, value, baseName, ROLE_PROF) != FALSE
                                     : section.Set(key, value);
    if (!stored) ok = FALSE;
  };
  for (const char* key : ProfileKeyNames) {
    if (std::strcmp(key, "ActiveTime") == 0) continue;
    if (std::strcmp(key, "EapConfigBlob") == 0) {
      // The block goes in at its key's turn, and is found by its name
      // wherever it stands.
      char length[kKeyBufferSize] = {};
      profile.Read("EapConfigBlobLen", length, sizeof length);
      size_t textLength = BlobTextLength(length);
      std::string blob;
      if (textLength != 0)
        blob = ReadBlobText(GetProfileFileName(baseName, ROLE_PROF_BLOB).c_str(), name, textLength);
      if (blob.empty()) continue;
      if (!section.Commit()) ok = FALSE;
      blockWritten = true;
      if (!AppendToFile(path, std::string("<") + name + "_ConfigBlob>" + blob + "}", false)) ok = FALSE;
      continue;
    }
    char value[kKeyBufferSize] = {};
    profile.Read(key, value, sizeof value);
    put(key, value);
    if (std::strcmp(key, "AuthMode") == 0) put("AuthenType", value);
    if (std::strcmp(key, "CipherMode") == 0) put("Encryption", value);
  }
  if (!blockWritten && !section.Commit()) ok = FALSE;
  return ok;
}

BOOL StoreProfileBlob(const char* baseName, const char* name, const std::string& hex) {
  const size_t bytes = hex.size() / 2;
  if (!name || hex.size() % 2 != 0 || bytes > static_cast<size_t>(kEapConfigBlobMax)) return FALSE;
  CStoreChange change;
  if (!StageBlobEdit(&change, baseName,
                     [&](std::string text) { return WithoutBlock(std::move(text), name) + BlobBlock(name, hex); }))
    return FALSE;
  CProfileSection section(baseName, ROLE_PROF, name);
  section.Set("EapConfigBlobLen", std::to_string(bytes).c_str());
  return change.Commit([&] { return section.Commit() != FALSE; }) ? TRUE : FALSE;
}

bool ProfileNameStorable(const char* name) { return name && std::strpbrk(name, "<>}") == nullptr; }

int ImportProfileFile(const char* baseName, const char* path) {
  std::vector<CString> sections = ListSectionNames(path);
  if (sections.empty()) return 2;
  if (sections.size() > 1) return 1;
  const CString name = sections[0];
  // Its blob block would carry the marks that end block names and blocks,
  // and other profiles would read it as theirs.
  if (!ProfileNameStorable(name)) return kImportNameRefused;
  if (ProfileExists(baseName, name)) return 3;
  CProfileSection section(baseName, ROLE_PROF, name);
  const CProfileReader file(path, name);
  std::string blob;
  bool hasBlob = false;
  for (const char* key : ProfileKeyNames) {
    if (std::strcmp(key, "EapConfigBlob") == 0) {
      char length[kKeyBufferSize] = {};
      file.ReadRaw("EapConfigBlobLen", length, sizeof length);
      // A length beyond what a profile's blob may hold is refused: the
      // profile would be stored with a length and without its block.
      if (BlobTooLarge(length)) return kImportNotStored;
      const size_t textLength = BlobTextLength(length);
      if (textLength == 0) continue;
      const std::string blockName = name.str() + "_ConfigBlob";
      blob = ReadBlobText(path, blockName.c_str(), textLength);
      hasBlob = !blob.empty();
      continue;
    }
    char value[kKeyBufferSize] = {};
    file.Read(key, value, sizeof value);
    section.Set(key, value);
  }
  // The profile and its blob are stored together or not at all.
  CStoreChange change;
  if (hasBlob && !StageBlobEdit(&change, baseName, [&](std::string text) {
        return WithoutBlock(std::move(text), name) + BlobBlock(name.str(), blob);
      }))
    return kImportNotStored;
  return change.Commit([&] { return section.Commit() != FALSE; }) ? 0 : kImportNotStored;
}

namespace {

// The "_prof" file with the section stored as `storedName` named `newName`
// (the two differ only in case) and holding `body`, and the profile's blob
// block renamed with it, staged as one change.
bool StageRename(CStoreChange* change, const char* baseName, const std::string& storedName, const char* newName,
                 const std::string& body) {
  const std::string path = GetProfileFileName(baseName, ROLE_PROF);
  std::string text;
  if (!ReadWholeFile(path.c_str(), &text)) return false;
  std::string renamed;
  bool done = false;
  for (const std::string& block : SplitIniSections(text)) {
    if (!done && TrimBlanks(BlockName(block)) == storedName) {
      renamed += "[" + std::string(newName) + "]\r\n" + body;
      done = true;
      continue;
    }
    renamed += block;
  }
  if (!done) return false;
  return StageBlobEdit(change, baseName,
                       [&](std::string blob) {
                         const std::string oldTag = "<" + storedName + ">";
                         const size_t at = blob.find(oldTag);
                         if (at != std::string::npos) blob.replace(at, oldTag.size(), "<" + std::string(newName) + ">");
                         return blob;
                       }) &&
         change->Replace(path, renamed);
}

}  // namespace

BOOL SaveProfile(const char* baseName, const char* name, int clearActiveTime, const ProfileValues& values) {
  if (!ProfileNameStorable(name)) return FALSE;
  CProfileSection section(baseName, ROLE_PROF, name);
  ClearProfileKeys(&section, clearActiveTime);
  section.Set(values);
  // INI section names ignore case: a stored profile whose name differs
  // from this one only in case is this profile, and takes the name as
  // given.
  std::string storedName;
  for (const CString& n : ListSectionNames(GetProfileFileName(baseName, ROLE_PROF).c_str()))
    if (n.CompareNoCase(name) == 0) {
      storedName = n.str();
      break;
    }
  CStoreChange change;
  if (storedName.empty() || storedName == name) return change.Commit([&] { return section.Commit() != FALSE; });
  return StageRename(&change, baseName, storedName, name, section.Body()) && change.Commit() ? TRUE : FALSE;
}

}  // namespace corvina
