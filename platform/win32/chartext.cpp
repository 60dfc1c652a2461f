/*
 * Compares two byte strings after folding a-z to A-Z, so 'b' (98) counts as 'B' (66).
 */
#include "platform/win32/chartext.h"

namespace {

unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

}  // namespace

int _mbsicmp(const unsigned char* a, const unsigned char* b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (;; ++a, ++b) {
    // Bytes above 127 are unsigned and unfolded, so they sort after ASCII.
    const int x = FoldAscii(*a);
    const int y = FoldAscii(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}
