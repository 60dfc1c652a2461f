// The UI text table of the station utility, filled once at start from the
// language file of the system's default locale (English as the fallback).
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

class CLangStrings {
 public:
  // Out of line: the table has hundreds of texts, and an inline constructor
  // would be built again in every file that includes this header.
  CLangStrings();
  ~CLangStrings();
  CLangStrings(const CLangStrings&);
  CLangStrings& operator=(const CLangStrings&);

  void Load();

  // Reads [section] key of `file`, cut to 511 characters.
  static CString ReadValue(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR file);
  static int ReadCharSet(LPCSTR file);
  static CString ReadFaceName(LPCSTR file);
  static BOOL FileExists(LPCSTR path);
  // The GDI character-set number of a [Font] CharSet name (exact case); 1
  // (the default character set) for any other text.
  static int CharSetFromName(const char* name);

  // The text of a key by name (for tables of keys); null for an unknown key.
  const CString* Find(const char* key) const;
  // The shipped key list, in member order.
  static int KeyCount();
  static const char* KeyName(int index);
  // The keys this utility adds after them (LangOwnKeys.inc).
  static int OwnKeyCount();
  static const char* OwnKeyName(int index);

  // The file Load read from (empty before Load).
  CString m_File;

  int m_CharSet = 0;
  CString m_FaceName;
#define LANG_KEY(name) CString name;
#include "station/shell/LangKeys.inc"
#include "station/shell/LangOwnKeys.inc"
#undef LANG_KEY
};

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct LangStringsGlobals {
  static constexpr char kProgram[] = "Corvina";
  CLangStrings g_LangStrings_;
};
// Defined in LangStrings.cpp, so that the record is made in one file only.
CLangStrings& g_LangStrings_();
#define g_LangStrings g_LangStrings_()

}  // namespace corvina
