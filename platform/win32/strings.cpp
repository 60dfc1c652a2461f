#include "platform/win32/strings.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/afx/StringFormat.h"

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
bool HighLower(unsigned char c) { return HighLetter(c) && !HighUpper(c); }
}  // namespace

int lstrlenA(LPCSTR s) { return s ? static_cast<int>(strlen(s)) : 0; }

LPSTR lstrcpyA(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  const char* s = src ? src : "";
  memmove(dst, s, strlen(s) + 1);
  return dst;
}

LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int max) {
  if (!dst || max <= 0) return dst;
  const char* s = src ? src : "";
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
    unsigned char c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(s));
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(toupper(c)));
  }
  for (char* p = s; *p; ++p) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  return s;
}

LPSTR CharLowerA(LPSTR s) {
  if (reinterpret_cast<uintptr_t>(s) < 0x10000) {
    unsigned char c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(s));
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(tolower(c)));
  }
  for (char* p = s; *p; ++p) *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
  return s;
}

LPSTR CharNextA(LPCSTR s) {
  if (!s) return nullptr;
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
