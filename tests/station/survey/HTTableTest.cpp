// The 802.11n rate table: the rates of the HT PHY by width, guard interval
// and MCS, and the keys it refuses.
#include <gtest/gtest.h>

#include "station/survey/HTTable.h"

using corvina::CHTTable;

namespace {

// Builds the 802.11n rate table and looks rates up by width flag, guard interval flag and MCS. A
// Rate row holds both the key and the expected value; GetDataRate tells by its return value
// whether the key is known and hands the rate back through a pointer. A lookup needs BuildTables
// first, and building twice must leave the same table. GetLegacyRate reads its rows by number
// instead of by key.
struct Rate {
  int is40;
  int shortGi;
  int mcs;
  double mbps;
};

TEST(HTTable, RatesOfTheHtPhy) {
  CHTTable t;
  t.BuildTables();
  // MCS 0 to 31 at 20 MHz and 0 to 33 at 40 MHz, with two guard intervals: (32 + 34) * 2 = 132.
  EXPECT_EQ(t.HtCount(), 132u);
  for (const Rate& r : {Rate{0, 0, 0, 6.5}, Rate{0, 0, 7, 65.0}, Rate{0, 0, 15, 130.0}, Rate{0, 0, 31, 260.0},
                        Rate{0, 1, 0, 7.2}, Rate{0, 1, 7, 72.2}, Rate{0, 1, 8, 14.444}, Rate{0, 1, 15, 144.444},
                        Rate{0, 1, 22, 195.0}, Rate{0, 1, 23, 216.7}, Rate{0, 1, 31, 288.9}, Rate{1, 0, 0, 13.5},
                        Rate{1, 0, 7, 135.0}, Rate{1, 0, 15, 270.0}, Rate{1, 0, 31, 540.0}, Rate{1, 0, 32, 6.0},
                        Rate{1, 1, 0, 15.0}, Rate{1, 1, 7, 150.0}, Rate{1, 1, 15, 300.0}, Rate{1, 1, 31, 600.0},
                        Rate{1, 1, 32, 6.7}, Rate{1, 0, 33, 81.0}, Rate{1, 1, 33, 90.0},
                        // A short guard interval flag other than 1 counts as long.
                        Rate{0, 2, 7, 65.0}, Rate{5, 0, 0, 13.5}}) {
    double rate = -1;
    EXPECT_TRUE(t.GetDataRate(r.is40, r.shortGi, r.mcs, &rate)) << r.is40 << "," << r.shortGi << "," << r.mcs;
    EXPECT_DOUBLE_EQ(rate, r.mbps) << r.is40 << "," << r.shortGi << "," << r.mcs;
  }
}

TEST(HTTable, UnknownKeysLeaveTheRateAlone) {
  CHTTable t;
  t.BuildTables();
  // MCS 32 and 33 are known at 40 MHz but not at 20 MHz; 34 is past the end at 40 MHz too.
  for (const Rate& r : {Rate{0, 0, 32, 0}, Rate{0, 1, 32, 0}, Rate{0, 2, 32, 0}, Rate{0, 0, 33, 0},
                        Rate{1, 0, 34, 0}, Rate{1, 1, -1, 0}, Rate{0, 0, 100, 0}}) {
    // Stands for the caller's old value: a refused lookup must not write over it.
    double rate = 42.0;
    EXPECT_FALSE(t.GetDataRate(r.is40, r.shortGi, r.mcs, &rate)) << r.is40 << "," << r.shortGi << "," << r.mcs;
    EXPECT_EQ(rate, 42.0);
  }
  CHTTable empty;  // nothing before BuildTables
  double rate = 1.0;
  EXPECT_FALSE(empty.GetDataRate(0, 0, 0, &rate));
}

TEST(HTTable, SecondBuildChangesNothingAndTheLegacyRowsRead) {
  CHTTable t;
  t.BuildTables();
  t.BuildTables();
  // Rows added a second time would make this 264.
  EXPECT_EQ(t.HtCount(), 132u);
  double rate = 0;
  int width = 0;
  ASSERT_TRUE(t.GetLegacyRate(3, &rate, &width));
  EXPECT_DOUBLE_EQ(rate, 121.5);  // "121.5.0,20": the reading stops at the second point
  EXPECT_EQ(width, 20);
  ASSERT_TRUE(t.GetLegacyRate(14, &rate, &width));
  EXPECT_DOUBLE_EQ(rate, 270.0);
  EXPECT_EQ(width, 40);
  EXPECT_FALSE(t.GetLegacyRate(15, &rate, &width));
}

}  // namespace
