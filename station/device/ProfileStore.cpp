#include "station/device/ProfileStore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/device/OsHelpers.h"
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
constexpr size_t kBlobTextLimit = 8000;  // characters of blob text a profile may carry

bool IsEncryptedKey(const char* key) {
  for (const char* name : EncryptedProfileKeyNames)
    if (std::strcmp(name, key) == 0) return true;
  return false;
}

bool ReadWholeFile(const char* path, std::string* text) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  text->clear();
  char chunk[4096];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(h, chunk, sizeof chunk, &got, nullptr) != FALSE) && got > 0) text->append(chunk, got);
  CloseHandle(h);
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

CString Transform(const char* text, const char* exportName) {
  char path[MAX_PATH];
  if (!PathBesideExecutable("KvEncrypt.dll", path, sizeof path)) return CString(text);
  HMODULE lib = LoadLibraryA(path);
  if (!lib) return CString(text);
  auto proc = reinterpret_cast<KvTransformProc>(reinterpret_cast<void*>(GetProcAddress(lib, exportName)));
  CString result(text);
  if (proc) {
    char in[256] = {};
    char out[256] = {};
    size_t length = strnlen(text, sizeof in - 1);
    std::memcpy(in, text, length);
    proc(in, out, static_cast<int>(length));
    out[sizeof out - 1] = 0;  // the library's text is read only up to the buffer's end
    result = out;
  }
  FreeLibrary(lib);
  return result;
}

// The decimal byte count of a blob as stored, or 0 when it is empty, not a
// number or larger than a profile's blob may be.
size_t BlobTextLength(const char* lengthText) {
  char* end = nullptr;
  long n = std::strtol(lengthText, &end, 10);
  if (end == lengthText || n <= 0 || static_cast<size_t>(n) * 2 >= kBlobTextLimit) return 0;
  return static_cast<size_t>(n) * 2;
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
    CString stored = EncryptProfileSecret(value);
    return WritePrivateProfileStringA(section, key, stored.GetString(), path);
  }
  return WritePrivateProfileStringA(section, key, value, path);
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

CString EncryptProfileSecret(const char* text) {
  if (!text || !*text) return CString(text ? text : "");
  if (!g_bProfileSecretsEncrypted) return CString(text);
  return Transform(text, "KV_Encrypt");
}

CString DecryptProfileSecret(const char* text) {
  if (!text || !*text) return CString(text ? text : "");
  return Transform(text, "KV_Decrypt");
}

std::vector<CString> ListSectionNames(const char* path) {
  // A fixed buffer would drop the profiles listed past its end; grow it
  // until the list fits.
  std::vector<CString> names;
  std::vector<char> buffer(1000);
  for (;;) {
    DWORD got = GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), path);
    if (got + 2 < buffer.size() || buffer.size() >= (1u << 24)) break;
    buffer.assign(buffer.size() * 4, 0);
  }
  for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1) names.emplace_back(p);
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

BOOL ClearProfileKeys(const char* baseName, const char* name, int clearActiveTime) {
  BOOL ok = TRUE;
  for (const char* key : ProfileKeyNames) {
    if (std::strcmp(key, "EapConfigBlob") == 0 || std::strcmp(key, "EapConfigBlobLen") == 0) continue;
    if (std::strcmp(key, "ActiveTime") == 0 && clearActiveTime != 1) continue;
    if (!ProfileSetString(baseName, ROLE_PROF, name, key, "")) ok = FALSE;
  }
  return ok;
}

BOOL CopyProfile(const char* baseName, const char* name) {
  BOOL ok = TRUE;
  for (const char* key : ProfileKeyNames) {
    if (std::strcmp(key, "EapConfigBlob") == 0) {
      char length[kKeyBufferSize] = {};
      ProfileGetString(baseName, ROLE_PROF, name, "EapConfigBlobLen", length, sizeof length);
      size_t textLength = BlobTextLength(length);
      if (textLength == 0) continue;
      std::string blob = ReadBlobText(GetProfileFileName(baseName, ROLE_PROF_BLOB).c_str(), name, textLength);
      if (!ProfileSetString(baseName, ROLE_STA_BLOB, "Config", "EapConfigBlob", blob.c_str())) ok = FALSE;
      continue;
    }
    char value[kKeyBufferSize] = {};
    ProfileGetString(baseName, ROLE_PROF, name, key, value, sizeof value);
    if (!ProfileSetString(baseName, ROLE_STA, "Config", key, value)) ok = FALSE;
  }
  return ok;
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

int DeleteStoredProfile(const char* baseName, const char* name) {
  std::string path = GetProfileFileName(baseName, ROLE_PROF);
  std::string text;
  // A file that is there but cannot be read is not rewritten from nothing.
  if (!ReadWholeFile(path.c_str(), &text) && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return 0;
  std::string kept;
  std::string storedName = name ? name : "";
  for (const std::string& block : SplitIniSections(text)) {
    std::string blockName = BlockName(block);
    if (CString(blockName.c_str()).CompareNoCase(name ? name : "") == 0) {
      storedName = blockName;
      continue;
    }
    kept += block;
  }
  if (!RecreateFile(path.c_str(), kept)) return 0;
  // The blob block carries the name as the profile was stored, which may
  // differ in case from the name the caller gave.
  RemoveConfigBlobBlock(baseName, storedName.c_str());
  return 1;
}

BOOL CopyProfileSection(const char* baseName, const char* name, const char* path) {
  BOOL ok = TRUE;
  for (const char* key : ProfileKeyNames) {
    if (std::strcmp(key, "ActiveTime") == 0) continue;
    if (std::strcmp(key, "EapConfigBlob") == 0) {
      // The block goes in at its key's turn; the keys after it land on the
      // lines that follow, still in the profile's section, and the block
      // is found by its name wherever it stands.
      char length[kKeyBufferSize] = {};
      ProfileGetString(baseName, ROLE_PROF, name, "EapConfigBlobLen", length, sizeof length);
      size_t textLength = BlobTextLength(length);
      std::string blob;
      if (textLength != 0)
        blob = ReadBlobText(GetProfileFileName(baseName, ROLE_PROF_BLOB).c_str(), name, textLength);
      if (!blob.empty() && !AppendToFile(path, std::string("<") + name + "_ConfigBlob>" + blob + "}", false))
        ok = FALSE;
      continue;
    }
    char value[kKeyBufferSize] = {};
    ProfileGetString(baseName, ROLE_PROF, name, key, value, sizeof value);
    if (!WriteProfileKey(path, name, key, value, baseName, ROLE_PROF)) ok = FALSE;
    if (std::strcmp(key, "AuthMode") == 0 && !WriteProfileKey(path, name, "AuthenType", value, baseName, ROLE_PROF))
      ok = FALSE;
    if (std::strcmp(key, "CipherMode") == 0 && !WriteProfileKey(path, name, "Encryption", value, baseName, ROLE_PROF))
      ok = FALSE;
  }
  return ok;
}

namespace {

// An import whose write failed: what it stored of the profile goes again (as
// far as the disk lets it), and the caller learns that nothing was imported.
int AbandonImport(const char* baseName, const char* name) {
  if (ProfileExists(baseName, name)) DeleteStoredProfile(baseName, name);
  return kImportNotStored;
}

}  // namespace

int ImportProfileFile(const char* baseName, const char* path) {
  std::vector<CString> sections = ListSectionNames(path);
  if (sections.empty()) return 2;
  if (sections.size() > 1) return 1;
  const CString name = sections[0];
  if (ProfileExists(baseName, name)) return 3;
  for (const char* key : ProfileKeyNames) {
    if (std::strcmp(key, "EapConfigBlob") == 0) {
      char length[kKeyBufferSize] = {};
      GetPrivateProfileStringA(name, "EapConfigBlobLen", "", length, sizeof length, path);
      // A length beyond what a profile's blob may hold is not read: the
      // block is left out rather than read past its buffer.
      size_t textLength = BlobTextLength(length);
      if (textLength == 0) continue;
      std::string blockName = name.str() + "_ConfigBlob";
      std::string blob = ReadBlobText(path, blockName.c_str(), textLength);
      if (!blob.empty() && !ProfileSetString(baseName, ROLE_PROF_BLOB, name, "EapConfigBlob", blob.c_str()))
        return AbandonImport(baseName, name);
      continue;
    }
    char value[kKeyBufferSize] = {};
    ReadProfileKey(path, name, key, value, sizeof value);
    if (!ProfileSetString(baseName, ROLE_PROF, name, key, value)) return AbandonImport(baseName, name);
  }
  return 0;
}

}  // namespace corvina
