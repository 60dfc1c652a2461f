// The INI profile files of the station utility in the settings folder, one
// set per adapter: file naming, single-key access with the hex SSID, the
// transformed secrets and the raw EAP configuration blocks, and the
// operations of the profile pages (list, clear, activate, delete, export to
// and import from a `.prof` file).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

enum ProfileRole { ROLE_STA = 0, ROLE_AP = 1, ROLE_PROF = 2, ROLE_WSC = 3, ROLE_STA_BLOB = 4, ROLE_PROF_BLOB = 5 };

extern const char* const ProfileFilePrefixes[11];
extern const char* const ProfileKeyNames[63];
extern const char* const EncryptedProfileKeyNames[11];

// Where the application keeps its settings folder (with its trailing
// backslash); the application installs it before the first read.
typedef CString (*SettingsFolderProc)();
// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct ProfileStoreGlobals {
  static constexpr char kProgram[] = "Corvina";
  // 1 while stored secrets go through the transform on the way in (the program
  // ini's [AuthEncry] EncryptedPassword is "1"); reads always undo it.
  int g_bProfileSecretsEncrypted_ = 1;
  SettingsFolderProc g_pfnGetSettingsFolder_ = nullptr;
};
AFX_PROCESS_GLOBAL(ProfileStoreGlobals, g_bProfileSecretsEncrypted)
AFX_PROCESS_GLOBAL(ProfileStoreGlobals, g_pfnGetSettingsFolder)
#define g_bProfileSecretsEncrypted g_bProfileSecretsEncrypted_()
#define g_pfnGetSettingsFolder g_pfnGetSettingsFolder_()

// The largest EAP configuration blob a profile carries, in bytes: its hex
// text and the terminating zero fill the 8000-character buffers that read
// it back. A larger one is refused where it would be stored, and a stored
// length beyond it (a file edited by hand) is refused by the activation,
// the export and the import rather than kept without its block.
constexpr int kEapConfigBlobMax = 3999;

// Settings folder + chip-family prefix + base name + role suffix.
std::string GetProfileFileName(const char* baseName, int role);

// Reads [section] key of a file: the SSIDs decoded from hex, secrets
// decrypted, and for "EapConfigBlob" exactly `size` characters of the raw
// block named `section` (buffer untouched when the block is missing or
// shorter). Missing keys read as empty. Returns the length of the text.
DWORD ReadProfileKey(const char* path, const char* section, const char* key, char* out, DWORD size);

// One section of a file read whole (GetPrivateProfileSectionA) for callers
// that read a profile key after key: each Read answers as ReadProfileKey
// would on the file as it stood when the reader was made, where reading the
// file once per key would read it twice a key. A key line with a zero byte
// in it reads as far as the zero, as the section read lists it.
class CProfileReader {
 public:
  CProfileReader(const char* path, const char* section);
  CProfileReader(const char* baseName, int role, const char* section);

  // As ReadProfileKey (path, section, key, out, size).
  DWORD Read(const char* key, char* out, DWORD size) const;
  // As GetPrivateProfileStringA (section, key, "", out, size, path).
  DWORD ReadRaw(const char* key, char* out, DWORD size) const;

  // A reader for each section of the file, in the order ListSectionNames
  // lists them, from one read of the file: a page that shows every stored
  // profile reads the store once, not once a profile. Given `keys`, the
  // readers hold only those (and "SSID_inHex"); other keys read as missing.
  // A file that is not plain text (UTF-16) is read a section at a time.
  static std::vector<std::pair<CString, CProfileReader>> ReadAll(const char* path,
                                                                 const std::vector<std::string>& keys = {});

 private:
  struct Item {
    std::string name;
    bool hasValue = false;
    std::string value;
  };
  CProfileReader() = default;
  // Shared by every reader of one whole-store read.
  std::shared_ptr<const std::string> m_path;
  std::string m_section;
  bool m_noSection = false;   // made without a section: every read gives 0
  std::vector<Item> m_items;  // the section's key lines in file order
};
// Writes [section] key: SSIDs as hex with SSID_inHex=1, secrets through the
// transform, "EapConfigBlob" as a raw block (role 5 replaces the section's
// block, any other role replaces the whole file). FALSE when the file could
// not be written, or (writing nothing) when a secret cannot be encrypted.
BOOL WriteProfileKey(const char* path, const char* section, const char* key, const char* value, const char* baseName,
                     int role);
DWORD ProfileGetString(const char* baseName, int role, const char* section, const char* key, char* out,
                       DWORD outSize);
BOOL ProfileSetString(const char* baseName, int role, const char* section, const char* key, const char* value);

// The exports KV_Encrypt and KV_Decrypt of KvEncrypt.dll: (zeroed 256-byte
// input holding the text, zeroed 256-byte output, text length).
typedef int (*KvTransformProc)(char* in, char* out, int length);

// Stored secrets of both utilities pass through the outside transform
// KvEncrypt.dll beside the program. While encryption is on a secret is never
// stored in the clear: when the library or its export is missing, the text
// is longer than the transform's 255 characters, or the transform gives it
// back unchanged, EncryptStoredSecret refuses (FALSE, *out untouched). With
// encryption off the text is stored as given. An empty text stays empty.
BOOL EncryptStoredSecret(const char* text, BOOL encrypt, CString* out);
// KV_Decrypt's text, or the stored text unchanged without the library, so a
// value stored in the clear (encryption off) reads back as it is.
CString DecryptStoredSecret(const char* text);
// The station's secrets, encrypted while g_bProfileSecretsEncrypted is 1.
BOOL EncryptProfileSecret(const char* text, CString* out);
CString DecryptProfileSecret(const char* text);
// Whether the store takes `value` under `key`: false only for a secret key
// whose value EncryptProfileSecret refuses.
bool ProfileValueStorable(const char* key, const char* value);
// Whether every secret of a stored profile can be written to a `.prof` file.
bool ProfileSecretsExportable(const char* baseName, const char* name);

// The section names of a file in file order, however many there are.
std::vector<CString> ListSectionNames(const char* path);
// The stored profiles' names (the "_prof" file's sections); cleared first.
void ListProfileNames(const char* baseName, std::vector<CString>* names);
// Whether a profile of that name exists; INI section names ignore case, so
// "OFFICE" and "Office" are the same profile.
bool ProfileExists(const char* baseName, const char* name);
// Keys with their values as callers mean them (SSIDs as text, secrets in
// the clear), in the order they are written.
using ProfileValues = std::vector<std::pair<std::string, std::string>>;

// A batch of key writes to one section that reaches the file in one
// replacement of it: a profile written key by key would leave half of it
// stored when the disk fills part-way, and would rewrite the whole file
// once a key. Each Set acts as WriteProfileKey would on the section as it
// stands (a key rewritten where it stands, a new one after the section's
// last; SSIDs as hex with SSID_inHex, secrets through the transform);
// lines of the section that are not keys are not kept. "EapConfigBlob" is
// not a key of the section and is refused.
class CProfileSection {
 public:
  // The section as the file holds it now.
  CProfileSection(std::string path, std::string section);
  CProfileSection(const char* baseName, int role, const char* section);

  // False for the blob key, and for a secret EncryptProfileSecret refuses,
  // which also keeps the whole section from being committed.
  bool Set(const char* key, const char* value);
  void Set(const ProfileValues& values);
  // The section's lines as they would be written ("key=value", CR LF).
  std::string Body() const;
  // Writes the section, whole or not at all; TRUE (and nothing written)
  // when no key changed. FALSE when the file could not be read or written,
  // or a secret was refused.
  BOOL Commit();

 private:
  void Put(const std::string& key, std::string stored);

  std::string m_path;
  std::string m_section;
  std::vector<std::pair<std::string, std::string>> m_lines;  // key, value as stored
  bool m_readable = true;
  bool m_changed = false;
  bool m_secretRefused = false;
};

// Empties every key of the profile except the blob keys, and "ActiveTime"
// unless clearActiveTime is 1. FALSE when the write failed.
BOOL ClearProfileKeys(const char* baseName, const char* name, int clearActiveTime);
void ClearProfileKeys(CProfileSection* section, int clearActiveTime);
// The profile editor's save: every key of the profile emptied as
// ClearProfileKeys does, then `values` written, in one replacement of the
// "_prof" file; a name that is not ProfileNameStorable is refused. A
// stored profile whose name differs from `name` only in case (INI names
// ignore case, so it is this profile) takes `name`, its blob block too. FALSE when it failed: the store holds what it held.
BOOL SaveProfile(const char* baseName, const char* name, int clearActiveTime, const ProfileValues& values);
// Every change of the store below (a save, a new profile, a rename, an
// import, a delete, an activation, a blob, the active configuration and the
// WPS credentials) is one CStoreChange (StoreChange.h): all of its files
// change, or none does.
//
// Makes the profile the active configuration ("Config" of the "_sta" file):
// `first` and then the profile's keys go into "Config"; when the profile
// has a blob length, the "_STAconfigBlob" file becomes the one block
// "Config" holding its blob (empty when the profile's block is missing).
// `andThen`, the caller's own write that belongs to the activation, is the
// change's last step. FALSE when a step failed or the profile's blob length
// is beyond kEapConfigBlobMax: the active configuration and its blob are as
// they were, unless putting them back failed too, which `*putBack` (when
// given) tells by false.
BOOL CopyProfile(const char* baseName, const char* name, const ProfileValues& first = {},
                 const std::function<bool()>& andThen = {}, bool* putBack = nullptr);
// Writes `values` into "Config" of the "_sta" file; FALSE (nothing written)
// when the write failed.
BOOL WriteActiveConfig(const char* baseName, const ProfileValues& values);
// Cuts the profile's raw block out of the "_PROFconfigBlob" file; 0 when the
// file cannot be read or written back.
int RemoveConfigBlobBlock(const char* baseName, const char* name);
// Removes the profile (its name compared without case) and its blob, and
// writes `configAfter` (when given) into the active configuration with them;
// 1 when done, else 0 with every file as it was.
int DeleteStoredProfile(const char* baseName, const char* name, const ProfileValues& configAfter = {});
// Stores a profile's EAP configuration blob (bytes as hex text) and its
// length together. FALSE, with nothing stored, for a blob
// over kEapConfigBlobMax bytes or when a write failed.
BOOL StoreProfileBlob(const char* baseName, const char* name, const std::string& hex);
// Exports the profile into a `.prof` file (the export page gives a new one;
// in a file that holds the section already, its key lines are kept and
// rewritten as CProfileSection does). FALSE when a write failed or the
// profile's blob length is beyond kEapConfigBlobMax, or (writing nothing)
// when a secret of it cannot be encrypted.
BOOL CopyProfileSection(const char* baseName, const char* name, const char* path);
// Whether the blob files can hold a block of this name: a name with the
// marks that open and close a block ("<", ">", "}") would let another
// profile's name be found inside it. Such a name is refused by the save and
// the import.
bool ProfileNameStorable(const char* name);
// 0 imported, 1 the file holds more than one section, 2 none, 3 a profile
// of that name exists already, kImportNotStored: a write failed (the disk is
// full or the file read-only) or the file's blob length is beyond
// kEapConfigBlobMax, and the store keeps what it held before;
// kImportNameRefused: the profile's name is not ProfileNameStorable.
constexpr int kImportNotStored = 4;
constexpr int kImportNameRefused = 5;
int ImportProfileFile(const char* baseName, const char* path);

}  // namespace corvina
