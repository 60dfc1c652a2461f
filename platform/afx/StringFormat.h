// printf-style formatting with the Windows data model, shared by CString,
// CStringW and any Win32-shaped sprintf of the platform.
//
// Guarantees: "%ld"/"%lu"/"%lx" read 32-bit values (LONG, DWORD) as on
// Windows; "%I64d", "%lld" and "%I64x" read 64-bit values; "%Iu"/"%zu" read
// pointer-sized values. In a narrow format "%s"/"%hs" take a char string and
// "%ls"/"%ws"/"%S" a WCHAR string (converted to UTF-8); in a wide format the
// roles of "%s" and "%S" swap. A null string prints "(null)"; "%n" writes
// nothing; a missing or mismatched argument prints as 0 or an empty text
// instead of reading past the caller's arguments.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/win32/types.h"

class CString;
class CStringW;

namespace kvfmt {

// One argument of a typed format call (CString::Format and friends).
struct Arg {
  enum Kind { kNone, kSigned, kUnsigned, kDouble, kStr, kWStr, kPtr };
  Kind kind = kNone;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  const char* s = nullptr;
  const WCHAR* ws = nullptr;
  const void* p = nullptr;

  Arg() = default;
  Arg(bool v) : kind(kSigned), i(v) {}
  Arg(char v) : kind(kSigned), i(v) {}
  Arg(signed char v) : kind(kSigned), i(v) {}
  Arg(unsigned char v) : kind(kUnsigned), u(v) {}
  Arg(short v) : kind(kSigned), i(v) {}
  Arg(unsigned short v) : kind(kUnsigned), u(v) {}
  Arg(char16_t v) : kind(kUnsigned), u(v) {}
  Arg(wchar_t v) : kind(kUnsigned), u(static_cast<uint32_t>(v)) {}
  Arg(int v) : kind(kSigned), i(v) {}
  Arg(unsigned v) : kind(kUnsigned), u(v) {}
  Arg(long v) : kind(kSigned), i(v) {}
  Arg(unsigned long v) : kind(kUnsigned), u(v) {}
  Arg(long long v) : kind(kSigned), i(v) {}
  Arg(unsigned long long v) : kind(kUnsigned), u(v) {}
  Arg(float v) : kind(kDouble), d(v) {}
  Arg(double v) : kind(kDouble), d(v) {}
  Arg(long double v) : kind(kDouble), d(static_cast<double>(v)) {}
  Arg(const char* v) : kind(kStr), s(v) {}
  Arg(char* v) : kind(kStr), s(v) {}
  Arg(const unsigned char* v) : kind(kStr), s(reinterpret_cast<const char*>(v)) {}
  Arg(unsigned char* v) : kind(kStr), s(reinterpret_cast<const char*>(v)) {}
  Arg(const WCHAR* v) : kind(kWStr), ws(v) {}
  Arg(WCHAR* v) : kind(kWStr), ws(v) {}
  Arg(std::nullptr_t) : kind(kPtr), p(nullptr) {}
  Arg(const std::string& v) : kind(kStr), s(v.c_str()) {}
  Arg(const CString& v);
  Arg(const CStringW& v);
  template <class T>
  Arg(T* v) : kind(kPtr), p(reinterpret_cast<const void*>(v)) {}
  template <class T>
  Arg(const T* v) : kind(kPtr), p(reinterpret_cast<const void*>(v)) {}
  template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
  Arg(E v) : kind(kSigned), i(static_cast<int64_t>(v)) {}
};

// Appends the formatted text to `out`. `wide` selects the wide-format roles
// of %s and %S.
void FormatTyped(std::string& out, const char* format, const Arg* args, size_t count, bool wide = false);
void FormatVa(std::string& out, const char* format, va_list args, bool wide = false);

// UTF-16 <-> narrow text. Narrow text is taken as UTF-8; a byte that does not
// start a valid UTF-8 sequence stands for the character of the same code
// (Latin-1), so any ANSI text converts without an error.
std::u16string Widen(const char* s, size_t n);
std::string Narrow(const WCHAR* s, size_t n);
size_t WideLength(const WCHAR* s);

}  // namespace kvfmt
