// The soft-AP utility's text table: every text a Belvane window shows,
// filled once at start from "Languages\APStr<LANGID>.ini" beside the
// executable, with the English file (0409) as the fallback. Windows read its
// members; nothing writes them after Load.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CUISTR {
 public:
  // Out of line: the table has hundreds of texts, and an inline constructor
  // would be built again in every file that includes this header.
  CUISTR();
  virtual ~CUISTR();
  CUISTR(const CUISTR&);
  CUISTR& operator=(const CUISTR&);

  // 1 when a file of that name can be found.
  virtual BOOL FileExists(LPCSTR path);
  // [section] key of the file, or the default; cut to 511 characters.
  virtual CString& ReadString(CString& out, LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR path);
  // Fills the whole table; TRUE.
  virtual BOOL Load();
  virtual BYTE ReadCharSet(LPCSTR path);
  virtual CString& ReadFaceName(CString& out, LPCSTR path);

  // The text of a key by name; null for an unknown key.
  const CString* Find(const char* key) const;
  static int KeyCount();

  BYTE CharSet = 1;
  CString FaceName = "Trebuchet MS";
#define UI_KEY(name) CString name;
#include "softap/UiStrKeys.inc"
#undef UI_KEY
};

// 1 when the search finds something under that path (the search is closed
// at once), else 0: the help button's test.
BOOL FindFileExists(LPCSTR path);

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct UiStrGlobals {
  static constexpr char kProgram[] = "Belvane";
  CUISTR g_UiStr_;
};
// Defined in UiStr.cpp, so that the record is made in one file only.
CUISTR& g_UiStr_();
#define g_UiStr g_UiStr_()

}  // namespace belvane
