// The language table: which file is read, the character set and face name,
// and the bound on each text.
#include <gtest/gtest.h>

#include <string>

#include "station/shell/LangStrings.h"
#include "tests/station/shell/ShellMachine.h"

using corvina::CLangStrings;
using shelltest::ShellMachine;

namespace {

// Ends in a backslash so a file name can be appended directly.
const char kLanguages[] = "C:\\Program Files\\Korvel\\Languages\\";

struct CharSetCase {
  const char* name;
  int value;
};

}  // namespace

TEST(LangCharSet, NamesMapExactly) {
  // The match is on the whole name and is case-sensitive: "HANGEUL_CHARSET" gives 129, but
  // "hangeul_charset", the empty name and a name with a trailing space all give 1, the same value
  // as DEFAULT_CHARSET.
  const CharSetCase cases[] = {
      {"ANSI_CHARSET", 0},       {"DEFAULT_CHARSET", 1},  {"HANGUL_CHARSET", 129},   {"HANGEUL_CHARSET", 129},
      {"CHINESEBIG5_CHARSET", 136}, {"GB2312_CHARSET", 134}, {"THAI_CHARSET", 222},   {"OEM_CHARSET", 255},
      {"hangeul_charset", 1},    {"", 1},                 {"SHIFTJIS_CHARSET ", 1}, {"RUSSIAN_CHARSET", 204},
  };
  for (const auto& c : cases) EXPECT_EQ(CLangStrings::CharSetFromName(c.name), c.value) << "\"" << c.name << "\"";
}

TEST(LangStrings, KeyTableHasEveryKeyOnce) {
  // With 601 keys the valid indexes run from 0 to 600, so 601 is the first one that must return
  // null.
  ASSERT_EQ(CLangStrings::KeyCount(), 601);
  EXPECT_STREQ(CLangStrings::KeyName(0), "IDS_WHITE_KORVEL_LOST");
  EXPECT_STREQ(CLangStrings::KeyName(63), "IDS_KORVEL_LOST");
  EXPECT_STREQ(CLangStrings::KeyName(600), "IDS_SWITCH_AP_USER_MORE_THAN_ONE");
  EXPECT_EQ(CLangStrings::KeyName(601), nullptr);
}

class LangLoad : public ::testing::Test {
 protected:
  // The default argument lets TEST_F build the fixture without parameters, while a derived fixture
  // can pass an overlay that changes the machine.
  explicit LangLoad(const std::string& overlay = "") : m_(overlay) {}
  // Loading is a separate step so that a test can first change the files on the disk.
  void Load() {
    m_.host().AttachAs("Corvina");
    table_.Load();
  }
  ShellMachine m_;
  CLangStrings table_;
};

TEST_F(LangLoad, NoLanguagesFolderLeavesEveryTextEmpty) {
  m_.disk().Remove("C:\\Program Files\\Korvel\\Languages");
  Load();
  EXPECT_EQ(table_.m_CharSet, 1);
  EXPECT_EQ(table_.m_FaceName.str(), "Trebuchet MS");
  for (int i = 0; i < CLangStrings::KeyCount(); ++i)
    ASSERT_TRUE(table_.Find(CLangStrings::KeyName(i))->IsEmpty()) << CLangStrings::KeyName(i);
}

TEST_F(LangLoad, ReadsFontAndTextsAndCutsLongOnes) {
  // The lower-case character set name matches nothing and falls back to 1. The 600-character text
  // must come back as 511, and the last key, index 600, must still be read after it.
  m_.disk().WriteFile(std::string(kLanguages) + "Lang0409.ini",
                      "[Font]\r\nCharSet=hangeul_charset\r\nFaceName=Tahoma\r\n[Strings]\r\nIDS_OK=Fine\r\n"
                      "IDS_TRAY_EXIT=" + std::string(600, 'e') + "\r\nIDS_SWITCH_AP_USER_MORE_THAN_ONE=Last\r\n");
  Load();
  EXPECT_EQ(table_.m_CharSet, 1);
  EXPECT_EQ(table_.m_FaceName.str(), "Tahoma");
  EXPECT_EQ(table_.IDS_OK.str(), "Fine");
  EXPECT_EQ(table_.IDS_TRAY_EXIT.str(), std::string(511, 'e'));
  EXPECT_EQ(table_.IDS_SWITCH_AP_USER_MORE_THAN_ONE.str(), "Last");
  // A key that the file lacks stays empty.
  EXPECT_TRUE(table_.IDS_CANCEL.IsEmpty());
}

class LangLoadTraditionalChinese : public LangLoad {
 protected:
  LangLoadTraditionalChinese() : LangLoad("[os]\nlangid=0x0404\n") {}
};

TEST_F(LangLoadTraditionalChinese, OwnFileWinsAndEnglishIsTheFallback) {
  Load();  // no Lang0404.ini: the English file
  EXPECT_EQ(table_.IDS_OK.str(), "OK");
  EXPECT_EQ(table_.m_File.str(), std::string(kLanguages) + "Lang0409.ini");

  m_.disk().WriteFile(std::string(kLanguages) + "Lang0404.ini",
                      "[Font]\r\nCharSet=CHINESEBIG5_CHARSET\r\n[Strings]\r\nIDS_OK=Queding\r\n");
  // Loads the table directly, because the thread is already attached; the second load must replace
  // the English texts.
  table_.Load();
  EXPECT_EQ(table_.m_CharSet, 136);
  EXPECT_EQ(table_.IDS_OK.str(), "Queding");
}
