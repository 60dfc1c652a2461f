/*
 * Fills a table of window texts from a language file and finds texts by key name. One list of
 * names is expanded here into kKeys and in the header into the members, so a key in the file and
 * its member always share a name, and Load and Find just walk the table.
 */
#include "softap/UiStr.h"

#include <cstring>

#include "station/shell/LangStrings.h"

namespace belvane {

namespace {

// Holds a pointer to a member, not to a text, so one constant table serves whichever CUISTR it is
// applied to.
struct KeyEntry {
  const char* name;
  CString CUISTR::*member;
};

const KeyEntry kKeys[] = {
#define UI_KEY(name) {#name, &CUISTR::name},
#include "softap/UiStrKeys.inc"
#undef UI_KEY
};
// Stops the build when the key list changes and this count is not changed with it.
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 343);

}  // namespace

CUISTR::CUISTR() = default;
CUISTR::~CUISTR() = default;
CUISTR::CUISTR(const CUISTR&) = default;
CUISTR& CUISTR::operator=(const CUISTR&) = default;

CUISTR& g_UiStr_() { return ::AfxProcessLocal<UiStrGlobals>().g_UiStr_; }

// The file test, the 512-byte profile read and the character-set names are
// the station table's own.
BOOL CUISTR::FileExists(LPCSTR path) { return corvina::CLangStrings::FileExists(path); }

BOOL FindFileExists(LPCSTR path) { return corvina::CLangStrings::FileExists(path); }

CString& CUISTR::ReadString(CString& out, LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR path) {
  out = corvina::CLangStrings::ReadValue(section, key, defaultValue, path);
  return out;
}

BYTE CUISTR::ReadCharSet(LPCSTR path) {
  CString name;
  ReadString(name, "Font", "CharSet", "DEFAULT_CHARSET", path);
  return static_cast<BYTE>(corvina::CLangStrings::CharSetFromName(name));
}

CString& CUISTR::ReadFaceName(CString& out, LPCSTR path) { return ReadString(out, "Font", "FaceName", "Trebuchet MS", path); }

BOOL CUISTR::Load() {
  char langId[9] = {};
  // Yields four hexadecimal digits, so US English gives 0409 and the file APStr0409.ini.
  GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_ILANGUAGE, langId, 8);

  char exe[257] = {};
  DWORD n = GetModuleFileNameA(nullptr, exe, 256);
  if (n == 0 || n >= 256) exe[0] = '\0';
  // Keeps the folder with its backslash: C:\App\Belvane.exe becomes C:\App\.
  if (char* slash = std::strrchr(exe, '\\')) slash[1] = '\0';

  CString file;
  file.Format("%sLanguages\\APStr%s.ini", exe, langId);
  if (!FileExists(file)) {
    // The English file of the same Languages folder, not tested again.
    CString folder = file.Left(file.ReverseFind('\\') + 1);
    file.Format("%sAPStr0409.ini", static_cast<LPCSTR>(folder));
  }
  CharSet = ReadCharSet(file);
  ReadFaceName(FaceName, file);
  for (const KeyEntry& k : kKeys) ReadString(this->*(k.member), "Strings", k.name, "", file);
  return TRUE;
}

// The match is case-sensitive, and the pointer leads into this table, so it is good only while the
// table lives.
const CString* CUISTR::Find(const char* key) const {
  for (const KeyEntry& k : kKeys)
    if (std::strcmp(k.name, key) == 0) return &(this->*(k.member));
  return nullptr;
}

int CUISTR::KeyCount() { return static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0])); }

}  // namespace belvane
