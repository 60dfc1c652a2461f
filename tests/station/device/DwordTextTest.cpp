// Numbers typed or stored as text read into a DWORD as Windows' C runtime
// reads them into its 32-bit unsigned long: a value past 32 bits saturates,
// never wraps round to a small one.
#include <gtest/gtest.h>

#include "station/device/DwordText.h"

using namespace corvina;

namespace {

TEST(DwordText, ReadsAsWindowsStrtoulReadsIntoThirtyTwoBits) {
  struct Case {
    const char* text;
    int base;
    DWORD value;
    bool overflow;
  };
  const Case cases[] = {
      {"100", 10, 100, false},
      {"  \t42abc", 10, 42, false},
      {"+7", 10, 7, false},
      {"", 10, 0, false},
      {"abc", 10, 0, false},
      {"4294967295", 10, 0xFFFFFFFFu, false},
      {"4294967296", 10, 0xFFFFFFFFu, true},
      {"4294967396", 10, 0xFFFFFFFFu, true},  // 2^32 + 100: not 100
      {"99999999999999999999999999", 10, 0xFFFFFFFFu, true},
      {"-1", 10, 0xFFFFFFFFu, false},
      {"-4294967396", 10, 0xFFFFFFFFu, true},
      {"1f", 16, 0x1F, false},
      {"0x1F", 16, 0x1F, false},
      {"0x", 16, 0, false},
      {"FFFFFFFF", 16, 0xFFFFFFFFu, false},
      {"100000064", 16, 0xFFFFFFFFu, true},
      {"12345678", 10, 12345678, false},
  };
  for (const Case& c : cases) {
    bool overflow = !c.overflow;
    EXPECT_EQ(DwordFromText(c.text, c.base, &overflow), c.value) << c.text;
    EXPECT_EQ(overflow, c.overflow) << c.text;
  }
  EXPECT_EQ(DwordFromText(nullptr), 0u);
}

}  // namespace
