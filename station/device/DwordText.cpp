#include "station/device/DwordText.h"

namespace corvina {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

DWORD DwordFromText(const char* text, int base, bool* overflow) {
  if (overflow) *overflow = false;
  if (text == nullptr || base < 2 || base > 36) return 0;
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) p += 2;
  // Kept in 64 bits and held at the first value past the 32-bit range, so
  // that a long run of digits cannot wrap round to a small number.
  unsigned long long value = 0;
  bool saturated = false;
  for (int d; (d = DigitValue(*p)) < base; ++p) {
    if (saturated) continue;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (value > 0xFFFFFFFFull) saturated = true;
  }
  if (overflow) *overflow = saturated;
  if (saturated) return 0xFFFFFFFFu;
  const DWORD result = static_cast<DWORD>(value);
  return negative ? static_cast<DWORD>(0u - result) : result;
}

}  // namespace corvina
