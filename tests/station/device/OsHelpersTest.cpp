/*
 * Checks plain conversion helpers with tables of inputs and results: signal strength to percent,
 * hex text to bytes, and Windows version numbers to the utility's own kind. They need no simulated
 * machine, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "station/device/OsHelpers.h"

using namespace corvina;

// The values fit 24 + (dBm + 80) * 2.6 down to -80 and (dBm + 90) * 2.6 below it, cut to whole
// numbers and held within 0 to 100. So -79 gives 26.6, stored as 26, and -81 gives 23.4, stored as
// 23.
TEST(RssiToPercent, ScaleAtEveryBoundary) {
  struct {
    int dBm, percent;
  } cases[] = {{0, 100},   {-50, 100}, {-51, 99}, {-65, 63}, {-79, 26}, {-80, 24},
               {-81, 23},  {-85, 13},  {-89, 2},  {-90, 0},  {-91, 0},  {-200, 0}};
  for (auto c : cases) EXPECT_EQ(RssiToPercent(c.dBm), c.percent) << c.dBm << " dBm";
}

TEST(HexToBytes, DecodesBothCasesAndCountsBadDigitsAs255) {
  BYTE out[2];
  HexToBytes("0aFF", out, 2);
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0xFF);

  EXPECT_EQ(HexDigitValue('G'), 255);
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(HexDigitValue('9'), 9);
  HexToBytes("G1", out, 1);
  // A bad digit is not reported; it counts as 255 and the sum is cut to a byte. 255 * 16 + 1 is
  // 4081, or 0xFF1, which leaves 0xF1.
  EXPECT_EQ(out[0], static_cast<BYTE>(255 * 16 + 1));
}

TEST(HexToBytes, ShortTextIsNotReadPastItsEnd) {
  // A heap copy exactly as long as the text lets the sanitizer catch an overrun.
  char* text = new char[3];
  std::memcpy(text, "1f", 3);
  BYTE out[4] = {};
  HexToBytes(text, out, 4);
  EXPECT_EQ(out[0], 0x1F);
  // Positions past the end of the text count as two bad digits: 255 * 16 + 255 is 4335, which
  // leaves 0xEF.
  EXPECT_EQ(out[1], static_cast<BYTE>(255 * 16 + 255));
  delete[] text;
}

TEST(ClassifyOsVersion, Table) {
  struct {
    DWORD platform, major, minor, build;
    BYTE product;
    int kind;
  } cases[] = {
      {1, 4, 0, 950, 0, 2},           {1, 4, 10, 1998, 0, 3},          {1, 4, 10, 0x040A08AE, 0, 4},
      {1, 4, 90, 3000, 0, 5},         {2, 4, 0, 1381, 1, 6},           {2, 3, 51, 1057, 1, 6},
      {2, 5, 0, 2195, 1, 7},          {2, 5, 1, 2600, 1, 8},           {2, 5, 2, 3790, 3, 9},
      {2, 5, 2, 3790, 0, 9},  // basic structure: no product type
      {2, 5, 2, 3790, 1, 10},         {2, 6, 0, 6000, 1, 11},          {2, 6, 1, 7600, 3, 11},
      {2, 10, 0, 19045, 1, 12},       {2, 10, 0, 20348, 3, 13},        {2, 5, 3, 0, 1, 12},
  };
  // The last argument is the kind kept for an unknown version. With -1 there, a row that is not
  // recognised cannot match by chance.
  for (auto c : cases)
    EXPECT_EQ(ClassifyOsVersion(c.platform, c.major, c.minor, c.build, c.product, -1), c.kind)
        << c.platform << " " << c.major << "." << c.minor << " build " << c.build;
  // Versions it does not know leave the kind as it was.
  EXPECT_EQ(ClassifyOsVersion(1, 4, 50, 0, 0, 7), 7);
  EXPECT_EQ(ClassifyOsVersion(1, 3, 0, 0, 0, 0), 0);
  EXPECT_EQ(ClassifyOsVersion(0, 3, 11, 0, 0, 8), 8);
}
