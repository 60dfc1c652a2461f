// What the register pages of both utilities share: the 12-byte register
// request, the texts their edits hold and the dump files.
#pragma once

#include <functional>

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

// An edit's hexadecimal or decimal text as a number (0 without digits).
DWORD HexValue(const CString& text);
DWORD DecValue(const CString& text);

// Reads one register into *value (left as it was when the driver refuses).
using RegisterQuery = std::function<void(DWORD kind, DWORD offset, DWORD* value)>;

// Writes `file` in the current folder, one line per register from `first`
// to `last` stepping by `step`, each `format` of the offset and the value;
// the file is replaced whole at the end, or left as it was. A file that cannot be created shows the message
// box "The dump file cannot be created." and writes nothing; a line that
// cannot be written (a full disk) shows "The dump file cannot be written."
// and ends the dump. FALSE in both cases.
BOOL WriteRegisterDump(const char* file, DWORD kind, DWORD first, DWORD last, DWORD step, const char* format,
                       const RegisterQuery& query);

}  // namespace corvina
