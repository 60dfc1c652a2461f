/*
 * Fills the table of UI texts from a language ini and looks texts up by key name. Two lists of
 * keys are expanded by macro into arrays that pair each name with a pointer to its CString member;
 * Load walks both to fill the members, and Find and the name functions search or index the same
 * arrays. Load chooses the file by the system locale, then takes character set, font face and
 * texts from it. Until it has run, the texts are empty.
 */
#include "station/shell/LangStrings.h"

#include <cstdio>
#include <cstring>

namespace corvina {

namespace {

struct KeyEntry {
  const char* name;
  CString CLangStrings::*member;
};

// Key text and member come from one name in the list, so they cannot differ in spelling. The
// header expands the same list into the members, which keeps the two in step.
const KeyEntry kKeys[] = {
#define LANG_KEY(name) {#name, &CLangStrings::name},
#include "station/shell/LangKeys.inc"
#undef LANG_KEY
};
// Stops the build when the shipped list gains or loses a key; additions belong in the own list,
// which has no fixed count.
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 601);

const KeyEntry kOwnKeys[] = {
#define LANG_KEY(name) {#name, &CLangStrings::name},
#include "station/shell/LangOwnKeys.inc"
#undef LANG_KEY
};

struct CharSetName {
  const char* name;
  int value;
};
const CharSetName kCharSets[] = {
    {"ANSI_CHARSET", 0},         {"BALTIC_CHARSET", 186},  {"CHINESEBIG5_CHARSET", 136}, {"DEFAULT_CHARSET", 1},
    {"EASTEUROPE_CHARSET", 238}, {"GB2312_CHARSET", 134},  {"GREEK_CHARSET", 161},       {"HANGUL_CHARSET", 129},
    {"HANGEUL_CHARSET", 129},    {"MAC_CHARSET", 77},      {"OEM_CHARSET", 255},         {"RUSSIAN_CHARSET", 204},
    {"SHIFTJIS_CHARSET", 128},   {"SYMBOL_CHARSET", 2},    {"TURKISH_CHARSET", 162},     {"VIETNAMESE_CHARSET", 163},
    {"JOHAB_CHARSET", 130},      {"ARABIC_CHARSET", 178},  {"HEBREW_CHARSET", 177},      {"THAI_CHARSET", 222},
};

}  // namespace

CLangStrings::CLangStrings() = default;
CLangStrings::~CLangStrings() = default;
CLangStrings::CLangStrings(const CLangStrings&) = default;
CLangStrings& CLangStrings::operator=(const CLangStrings&) = default;

CLangStrings& g_LangStrings_() { return ::AfxProcessLocal<LangStringsGlobals>().g_LangStrings_; }

CString CLangStrings::ReadValue(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR file) {
  char buffer[512] = {};
  GetPrivateProfileStringA(section, key, defaultValue, buffer, sizeof(buffer), file);
  return CString(buffer);
}

int CLangStrings::CharSetFromName(const char* name) {
  // HANGUL and HANGEUL are two spellings of one set, both 129. The comparison is case-sensitive,
  // so "ansi_charset" ends at the default, 1.
  for (const CharSetName& c : kCharSets)
    if (std::strcmp(c.name, name) == 0) return c.value;
  return 1;
}

int CLangStrings::ReadCharSet(LPCSTR file) {
  return CharSetFromName(ReadValue("Font", "CharSet", "DEFAULT_CHARSET", file));
}

CString CLangStrings::ReadFaceName(LPCSTR file) { return ReadValue("Font", "FaceName", "Trebuchet MS", file); }

BOOL CLangStrings::FileExists(LPCSTR path) {
  WIN32_FIND_DATAA data = {};
  HANDLE find = FindFirstFileA(path, &data);
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  FindClose(find);
  return TRUE;
}

void CLangStrings::Load() {
  // Receives four hex digits, such as 0409 for US English, which become part of the file name.
  char langId[8] = {};
  GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_ILANGUAGE, langId, sizeof(langId));

  char exe[256] = {};
  DWORD n = GetModuleFileNameA(nullptr, exe, sizeof(exe));
  // A path that fills the buffer may be cut short, so it is dropped. Otherwise the cut after the
  // last backslash turns C:\App\x.exe into C:\App\.
  if (n == 0 || n >= sizeof(exe)) exe[0] = '\0';
  if (char* slash = std::strrchr(exe, '\\')) slash[1] = '\0';

  CString file;
  file.Format("%sLanguages\\Lang%s.ini", exe, langId);
  if (!FileExists(file)) {
    // The English file of the same Languages folder; not checked again: a
    // missing file leaves every text empty.
    CString folder = file.Left(file.ReverseFind('\\') + 1);
    file.Format("%sLang0409.ini", static_cast<LPCSTR>(folder));
  }
  m_File = file;
  m_CharSet = ReadCharSet(file);
  m_FaceName = ReadFaceName(file);
  // A key absent from the file gives an empty text, which also overwrites whatever the member held
  // before.
  for (const KeyEntry& k : kKeys) this->*(k.member) = ReadValue("Strings", k.name, "", file);
  for (const KeyEntry& k : kOwnKeys) this->*(k.member) = ReadValue("Strings", k.name, "", file);
}

const CString* CLangStrings::Find(const char* key) const {
  // The shipped keys are searched first. The pointer returned leads into this object, so it is
  // valid only as long as the object lives.
  for (const KeyEntry& k : kKeys)
    if (std::strcmp(k.name, key) == 0) return &(this->*(k.member));
  for (const KeyEntry& k : kOwnKeys)
    if (std::strcmp(k.name, key) == 0) return &(this->*(k.member));
  return nullptr;
}

int CLangStrings::KeyCount() { return static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0])); }

const char* CLangStrings::KeyName(int index) {
  return index >= 0 && index < KeyCount() ? kKeys[index].name : nullptr;
}

int CLangStrings::OwnKeyCount() { return static_cast<int>(sizeof(kOwnKeys) / sizeof(kOwnKeys[0])); }

const char* CLangStrings::OwnKeyName(int index) {
  return index >= 0 && index < OwnKeyCount() ? kOwnKeys[index].name : nullptr;
}

}  // namespace corvina
