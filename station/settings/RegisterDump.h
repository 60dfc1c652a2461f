// What the register pages of both utilities share: the 12-byte register
// request, the texts their edits hold and the dump files.
#pragma once

#include <functional>
#include <utility>

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

// The request of the driver's register access: a query carries kind and
// offset in and the value out; a set carries all three.
struct _REGISTER_ACCESS {
  DWORD Kind;    // 0 MAC register, 1 baseband (BBP), 2 RF, 3 EEPROM word
  DWORD Offset;  // offset (MAC, EEPROM) or register id (BBP, RF)
  DWORD Value;
};
static_assert(sizeof(_REGISTER_ACCESS) == 12);

enum RegisterKind : DWORD { REGISTER_MAC = 0, REGISTER_BBP = 1, REGISTER_RF = 2, REGISTER_EEPROM = 3 };

// An edit's hexadecimal or decimal text as a DWORD (DwordFromText: 0 without
// digits, 0xFFFFFFFF for a number past 32 bits).
DWORD HexValue(const CString& text);
DWORD DecValue(const CString& text);

// Reads one register into *value (left as it was when the driver refuses).
using RegisterQuery = std::function<void(DWORD kind, DWORD offset, DWORD* value)>;

// Writes `file` in the current folder, one line per register from `first`
// to `last` stepping by `step`, each `format` of the offset and the value
// masked by `valueMask` (nothing when `first` is past `last`);
// the file is replaced whole at the end, or left as it was. A file that cannot be created shows the message
// box "The dump file cannot be created." and writes nothing; a line that
// cannot be written (a full disk) shows "The dump file cannot be written."
// and ends the dump. FALSE in both cases.
BOOL WriteRegisterDump(const char* file, DWORD kind, DWORD first, DWORD last, DWORD step, const char* format,
                       const RegisterQuery& query, DWORD valueMask = 0xFFFFFFFF);

// The query, set and dump handlers both register pages share; each page
// brings its own driver requests.
class CRegisterRequests {
 public:
  // Reads one register into *value; false when the value is not to be
  // shown (the driver refused it).
  using Query = std::function<bool(DWORD kind, DWORD offset, DWORD* value)>;
  using Set = std::function<void(DWORD kind, DWORD offset, DWORD value)>;
  // `settleMs`: how long a query from a value edit waits before it shows
  // the value (dumps do not wait).
  CRegisterRequests(Query query, Set set, DWORD settleMs = 0)
      : m_Query(std::move(query)), m_Set(std::move(set)), m_SettleMs(settleMs) {}

  // The register's value as its value edit shows it: MAC eight upper-case
  // hexadecimal digits, BBP two upper-case, RF two lower-case, EEPROM four
  // lower-case. False, with `text` left alone, when the query failed.
  bool QueryText(DWORD kind, DWORD offset, CString& text) const;
  // Sets the register to the hexadecimal value of `valueText`.
  void SetText(DWORD kind, DWORD offset, const CString& valueText) const;
  // Dumps registers `first` to `last` into the kind's file in its line
  // form: the MAC dump covers the whole four-byte registers inside the
  // range, the BBP and RF dumps show low bytes and end at id 255 (a range
  // that starts past it writes no line), the EEPROM dump steps by
  // word.
  BOOL Dump(DWORD kind, DWORD first, DWORD last) const;

 private:
  Query m_Query;
  Set m_Set;
  DWORD m_SettleMs = 0;
};

// The range of a dump from its two edits read by `parse`: 0 to 0 when the
// second edit is empty. FALSE after showing `message` when the second is
// below the first.
BOOL RegisterDumpRange(const CString& firstText, const CString& secondText, DWORD (*parse)(const CString&),
                       const char* message, DWORD* first, DWORD* last);

}  // namespace corvina
