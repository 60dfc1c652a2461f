/*
 * Parses machine descriptions held in memory and checks their look-ups: repeated sections, keys in
 * another case, hexadecimal numbers, and defaults for unusable or missing values.
 */
#include <gtest/gtest.h>

#include "platform/sim/Description.h"

TEST(Description, RepeatedSectionsKeepTheirOrderAndKeysIgnoreCase) {
  auto d = sim::Description::Parse(
      "; a machine\n[os]\nversion = 6.0\n[network]\nssid=Home\n[network]\nSSID=Office\nchannel=0x0b\n");
  auto nets = d.All("NETWORK");
  ASSERT_EQ(nets.size(), 2u);
  EXPECT_EQ(nets[0]->Get("ssid"), "Home");
  EXPECT_EQ(nets[1]->Get("ssid"), "Office");
  EXPECT_EQ(nets[1]->GetInt("channel"), 11);
  EXPECT_EQ(d.First("os")->Get("Version"), "6.0");
  EXPECT_EQ(d.First("absent"), nullptr);
}

TEST(Description, BadNumbersFallBackToTheDefault) {
  auto d = sim::Description::Parse("[a]\nn=12x\nb=maybe\n");
  // Trailing characters spoil the whole number: 12x is not read as 12, so the default 7 comes
  // back.
  EXPECT_EQ(d.First("a")->GetInt("n", 7), 7);
  EXPECT_TRUE(d.First("a")->GetBool("b", true));
  EXPECT_FALSE(d.First("a")->GetBool("missing"));
}
