// ReadIniString: the program's own ini beside the executable, read into
// the caller's buffer without ever writing past it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "station/shell/IniReader.h"
#include "tests/station/shell/ShellMachine.h"

using shelltest::ShellMachine;

namespace {

class IniReader : public ::testing::Test {
 protected:
  void SetUp() override { m_.host().AttachAs("Corvina"); }
  void WriteIni(const std::string& text) { m_.disk().WriteFile(kvtest::kCorvinaIni, text); }
  ShellMachine m_;
};

}  // namespace

TEST_F(IniReader, ReadsValuesAndDefaults) {
  WriteIni("[Account]\r\nWarningMessageForGenUser=0\r\n[Page]\r\n11n Setting = 1 \r\n");
  char out[64];
  EXPECT_STREQ(corvina::ReadIniString("Account", "WarningMessageForGenUser", "1", out), "0");
  EXPECT_STREQ(corvina::ReadIniString("Page", "11n Setting", "0", out), "1");
  EXPECT_STREQ(corvina::ReadIniString("AuthEncry", "ShowPassword", "0", out), "0");
  EXPECT_STREQ(corvina::ReadIniString("AuthEncry", "EncryptedPassword", "1", out), "1");
  // The device-family reader's extension names the same file.
  EXPECT_STREQ(corvina::ReadIniString("Page", "11n Setting", "0", out, sizeof(out), "INI"), "1");
}

TEST_F(IniReader, LongValuesAreCutToTheCallersBuffer) {
  const std::string value(300, 'x');
  WriteIni("[Settings]\r\nLong=" + value + "\r\n");
  struct {
    char out[64];
    char guard[16];
  } small;
  std::memset(small.guard, 'G', sizeof(small.guard));
  corvina::ReadIniString("Settings", "Long", "", small.out);
  EXPECT_EQ(std::string(small.out), std::string(63, 'x'));
  EXPECT_EQ(std::string(small.guard, sizeof(small.guard)), std::string(16, 'G'));

  // Values are read up to 255 characters.
  char big[512];
  corvina::ReadIniString("Settings", "Long", "", big);
  EXPECT_EQ(std::string(big), std::string(255, 'x'));

  // A default longer than the buffer is cut the same way.
  char tiny[4];
  corvina::ReadIniString("Settings", "Missing", "abcdef", tiny);
  EXPECT_STREQ(tiny, "abc");
}

TEST_F(IniReader, MissingIniGivesTheDefaults) {
  m_.disk().Remove(kvtest::kCorvinaIni);
  char out[16];
  EXPECT_STREQ(corvina::ReadIniString("Account", "WarningMessageForGenUser", "1", out), "1");
  EXPECT_TRUE(corvina::IniFlagIs("Account", "WarningMessageForGenUser", "1", "1"));
  EXPECT_FALSE(corvina::IniFlagIs("AuthEncry", "SupportWAPI", "0", "1"));
}
