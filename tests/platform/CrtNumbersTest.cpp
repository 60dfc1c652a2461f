// The C runtime's text-to-number functions read as Windows' C runtime does,
// whose `long` is 32 bits: past the range a value saturates, never wraps.
#include <cerrno>
#include <climits>

#include <gtest/gtest.h>

#include "platform/Win32.h"

namespace {

// Each row checks three results of one strtol call: the value, whether errno reports ERANGE, and
// how far the end pointer moved.
TEST(CrtNumbers, StrtolAndAtoiStopAtThirtyTwoBitsAsWindowsDoes) {
  struct Case {
    const char* text;
    int base;
    long value;
    bool range;   // errno ERANGE
    int used;     // characters read
  };
  // The count of characters read includes leading blanks and the sign: "  -42xyz" gives 2 + 1 + 2
  // = 5. With no digits, the end pointer returns to the start, so "  +" gives 0.
  const Case cases[] = {
      {"100", 10, 100, false, 3},
      {"  -42xyz", 10, -42, false, 5},
      {"2147483647", 10, 2147483647L, false, 10},
      {"2147483648", 10, 2147483647L, true, 10},
      {"4294967396", 10, 2147483647L, true, 10},  // 2^32 + 100: not 100
      {"-2147483648", 10, -2147483647L - 1, false, 11},
      {"-2147483649", 10, -2147483647L - 1, true, 11},
      {"-99999999999999999999", 10, -2147483647L - 1, true, 21},
      {"0x1f", 16, 31, false, 4},
      {"0x1f", 0, 31, false, 4},
      {"017", 0, 15, false, 3},
      {"0xg", 16, 0, false, 1},  // the "0" is the number
      {"", 10, 0, false, 0},
      {"  +", 10, 0, false, 0},  // no digits: nothing read
  };
  for (const Case& c : cases) {
    // A successful conversion leaves errno alone, so an ERANGE from the previous row would
    // otherwise carry over.
    errno = 0;
    char* end = nullptr;
    EXPECT_EQ(kvcrt::strtol(c.text, &end, c.base), c.value) << c.text;
    EXPECT_EQ(errno == ERANGE, c.range) << c.text;
    EXPECT_EQ(end - c.text, c.used) << c.text;
    // atoi and atol take no base and read decimal, so the base 16 and base 0 rows don't apply to
    // them.
    if (c.base == 10) {
      EXPECT_EQ(kvcrt::atoi(c.text), static_cast<int>(c.value)) << c.text;
      EXPECT_EQ(kvcrt::atol(c.text), c.value) << c.text;
    }
  }
  EXPECT_EQ(kvcrt::atoi("4294967396"), INT_MAX);
}

TEST(CrtNumbers, StrtoulSaturatesAndNegatesModuloThirtyTwoBits) {
  struct Case {
    const char* text;
    unsigned long value;
    bool range;
  };
  // The range check applies to the digits before the minus sign: 4294967295 fits, so its negation
  // is 2^32 - 4294967295 = 1, while 4294967396 doesn't fit and saturates despite the sign.
  const Case cases[] = {
      {"4294967295", 0xFFFFFFFFul, false},
      {"4294967296", 0xFFFFFFFFul, true},
      {"4294967396", 0xFFFFFFFFul, true},
      {"-1", 0xFFFFFFFFul, false},
      {"-4294967295", 1, false},
      {"-4294967396", 0xFFFFFFFFul, true},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(kvcrt::strtoul(c.text, nullptr, 10), c.value) << c.text;
    EXPECT_EQ(errno == ERANGE, c.range) << c.text;
  }
}

}  // namespace
