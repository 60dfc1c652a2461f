/*
 * Converts text through the system code page with explicit lengths, so the Win32 calls neither
 * need nor count a terminator. The fixed-buffer forms zero the whole buffer first and leave its
 * last place unused, which is what terminates their result.
 */
#include "station/device/AnsiText.h"

#include <cstring>

namespace corvina {

std::u16string AnsiToUtf16(const char* text, size_t length) {
  std::u16string w;
  if (text == nullptr || length == 0) return w;
  w.resize(length);
  const int n = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), w.data(), static_cast<int>(length));
  // Double-byte text gives fewer characters than bytes, so the string shrinks to what was written;
  // a failed conversion leaves it empty.
  w.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return w;
}

std::u16string AnsiToUtf16(const std::string& text) { return AnsiToUtf16(text.data(), text.size()); }

void AnsiToWide(const char* text, WCHAR* out, size_t chars) {
  if (out == nullptr || chars == 0) return;
  std::memset(out, 0, chars * sizeof(WCHAR));
  if (text == nullptr) return;
  const std::u16string w = AnsiToUtf16(text, strnlen(text, chars - 1));
  std::memcpy(out, w.data(), w.size() * sizeof(WCHAR));
}

void WideToAnsi(const WCHAR* text, size_t capacity, char* out, size_t outSize) {
  if (out == nullptr || outSize == 0) return;
  std::memset(out, 0, outSize);
  if (text == nullptr) return;
  size_t n = 0;
  while (n < capacity && n + 1 < outSize && text[n]) ++n;
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(n), out, static_cast<int>(n), nullptr, nullptr);
}

}  // namespace corvina
