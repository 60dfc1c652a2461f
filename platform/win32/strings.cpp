/*
 * Implements the Windows string helpers for a code page fixed at 1252. The lstr functions accept
 * null pointers, the formatting pair shares one length limit, and the character tests use the C
 * library below 0x80 and the HighLetter family above it. The two conversion functions share one
 * table for 0x80-0x9F, read forwards by AnsiCharToWide and searched backwards by WideCharToAnsi.
 * As each byte matches one wide unit, lengths are equal in both directions.
 */
#include "platform/win32/strings.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/afx/StringFormat.h"
#include "platform/win32/errors.h"

namespace {
// Letters of Windows-1252 above ASCII: the accented Latin letters and a few
// others; 0xD7 and 0xF7 (multiplication and division signs) are not letters.
bool HighLetter(unsigned char c) {
  if (c >= 0xC0 && c != 0xD7 && c != 0xF7) return true;
  return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F || c == 0xAA ||
         c == 0xB5 || c == 0xBA;
}
bool HighUpper(unsigned char c) {
  return (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F;
}
// Defined as the remainder, so letters with no capital in the code page, such as 0xDF, 0xAA and
// 0xBA, count as lower case.
bool HighLower(unsigned char c) { return HighLetter(c) && !HighUpper(c); }
}  // namespace

int lstrlenA(LPCSTR s) { return s ? static_cast<int>(strlen(s)) : 0; }

LPSTR lstrcpyA(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  const char* s = src ? src : "";
  // memmove allows source and destination to overlap. A null source stores an empty string.
  memmove(dst, s, strlen(s) + 1);
  return dst;
}

LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int max) {
  if (!dst || max <= 0) return dst;
  const char* s = src ? src : "";
  // max includes the terminator: with 4, "abcdef" becomes "abc". At most max - 1 source bytes are
  // examined, so the source need not be terminated within that range.
  size_t n = strnlen(s, static_cast<size_t>(max - 1));
  memmove(dst, s, n);
  dst[n] = 0;
  return dst;
}

LPSTR lstrcatA(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  if (src) memmove(dst + strlen(dst), src, strlen(src) + 1);
  return dst;
}

int lstrcmpA(LPCSTR a, LPCSTR b) {
  int r = strcmp(a ? a : "", b ? b : "");
  // strcmp promises only a sign, so the result is narrowed to -1, 0 or 1. Null compares equal to
  // an empty string.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int lstrcmpiA(LPCSTR a, LPCSTR b) {
  int r = strcasecmp(a ? a : "", b ? b : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int wvsprintfA(LPSTR out, LPCSTR format, va_list args) {
  if (!out) return 0;
  std::string s;
  kvfmt::FormatVa(s, format, args);
  // Longer text is cut to 1023 characters, so with the terminator at most 1024 bytes are written.
  // The buffer's real size is unknown here; the caller must provide enough room.
  if (s.size() > 1023) s.resize(1023);
  memcpy(out, s.c_str(), s.size() + 1);
  return static_cast<int>(s.size());
}

int wsprintfA(LPSTR out, LPCSTR format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = wvsprintfA(out, format, ap);
  va_end(ap);
  return n;
}

LPSTR CharUpperA(LPSTR s) {
  // A value below 0x10000 is one character passed in the pointer itself.
  if (reinterpret_cast<uintptr_t>(s) < 0x10000) {
    // Passing 0x61 ('a') returns 0x41 ('A') as a pointer value. Null also lands here and comes
    // back as null, so the loop below never sees it.
    unsigned char c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(s));
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(toupper(c)));
  }
  // The cast to unsigned char matters: toupper is undefined for negative values, which bytes from
  // 0x80 up would be where char is signed.
  for (char* p = s; *p; ++p) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  return s;
}

LPSTR CharLowerA(LPSTR s) {
  // Same split between a character and a string as in CharUpperA.
  if (reinterpret_cast<uintptr_t>(s) < 0x10000) {
    unsigned char c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(s));
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(tolower(c)));
  }
  for (char* p = s; *p; ++p) *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
  return s;
}

LPSTR CharNextA(LPCSTR s) {
  if (!s) return nullptr;
  // Steps one byte, but stays on the terminator, so repeated calls cannot walk past the end.
  return const_cast<LPSTR>(*s ? s + 1 : s);
}

BOOL IsCharAlphaA(CHAR ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  return c < 0x80 ? isalpha(c) != 0 : HighLetter(c);
}

BOOL IsCharAlphaNumericA(CHAR ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  return c < 0x80 ? isalnum(c) != 0 : HighLetter(c);
}

BOOL IsCharUpperA(CHAR ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  return c < 0x80 ? isupper(c) != 0 : HighUpper(c);
}

BOOL IsCharLowerA(CHAR ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  return c < 0x80 ? islower(c) != 0 : HighLower(c);
}

namespace {

// Windows-1252 in 0x80-0x9F; every other byte is its own code point.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t AnsiCharToWide(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b); }

// The byte of the code page for `c`; false when it holds no such character.
bool WideCharToAnsi(char16_t c, char* out) {
  // In these two ranges the byte and the code point are the same number. 0x80-0x9F is left out
  // because the table gives most of those bytes other code points.
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
    *out = static_cast<char>(c);
    return true;
  }
  // The position in the table gives the byte: 0x20AC is found at index 0 and becomes 0x80, 0x0178
  // at index 31 becomes 0x9F.
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c) {
      *out = static_cast<char>(0x80 + i);
      return true;
    }
  return false;
}

bool IsAnsiCodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == 1252; }

}  // namespace

UINT GetACP() { return 1252; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR out, int chars) {
  // Zero is the failure result, so an empty input length is refused rather than answered with 0.
  if (!IsAnsiCodePage(codePage) || flags != 0 || text == nullptr || bytes == 0 || bytes < -1 || chars < 0 ||
      (chars > 0 && out == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is counted and converted: "abc" gives 4. With an explicit 3 the result
  // is 3 and no terminator is written.
  const size_t count = bytes == -1 ? std::strlen(text) + 1 : static_cast<size_t>(bytes);
  // A size query: no output is touched, and out may be null.
  if (chars == 0) return static_cast<int>(count);
  // Checked before the loop, so a short buffer is left untouched instead of partly filled.
  if (count > static_cast<size_t>(chars)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (size_t i = 0; i < count; ++i) out[i] = AnsiCharToWide(static_cast<unsigned char>(text[i]));
  return static_cast<int>(count);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int chars, LPSTR out, int bytes,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (!IsAnsiCodePage(codePage) || flags != 0 || text == nullptr || chars == 0 || chars < -1 || bytes < 0 ||
      (bytes > 0 && out == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t count = 0;
  if (chars == -1) {
    while (text[count]) ++count;
    ++count;
  } else {
    count = static_cast<size_t>(chars);
  }
  // Cleared before the size query and the buffer check, so it also has a value when those return
  // early; a size query does not look for unmappable characters.
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  if (bytes == 0) return static_cast<int>(count);
  if (count > static_cast<size_t>(bytes)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!WideCharToAnsi(text[i], &out[i])) {
      // Replacement goes unit by unit, so a surrogate pair becomes two default characters. Only
      // the first byte of defaultChar is used.
      out[i] = defaultChar ? *defaultChar : '?';
      if (usedDefaultChar) *usedDefaultChar = TRUE;
    }
  }
  return static_cast<int>(count);
}
