#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Disk.h"
#include "tests/platform/SysFixture.h"

namespace {

const char* kFile = "C:\\Korvel\\test.ini";

const char* kSample =
    "; top comment\r\n"
    "[Config]\r\n"
    "SSID = 4142 \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"abc\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "  Indented=yes\r\n"
    "; not a key=1\r\n"
    "\r\n"
    "[config]\r\n"
    "Dup=second\r\n"
    "[ Spaced Name ]\r\n"
    "k=v\r\n"
    "[Other]\r\n"
    "Long=abcdefghij\r\n"
    "Num= -42x\r\n"
    "Word=abc\r\n";

class Ini : public ::testing::Test {
 protected:
  void Put(const std::optional<std::string>& text) {
    disk().MakeDirectories("C:\\Korvel");
    disk().Remove(kFile);
    if (text) disk().WriteFile(kFile, *text);
  }
  std::optional<std::string> Text() { return disk().ReadFile(kFile); }
  sim::Disk& disk() { return (*machine_).Get<sim::Disk>(); }
  systest::Machine machine_;
};

TEST_F(Ini, ReadsFollowWindowsRules) {
  Put(kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    std::string expect;
  } cases[] = {
      {"Config", "ssid", "", 64, "4142"},                // names without case, value trimmed
      {"CONFIG", "Quoted", "", 64, "  spaced  "},        // quotes removed, blanks inside kept
      {"Config", "Single", "", 64, "x"},
      {"Config", "Half", "", 64, "\"abc"},               // an unmatched quote stays
      {"Config", "Empty", "d", 64, ""},                  // present but empty is not the default
      {"Config", "NoEquals", "d", 64, "d"},              // a line without '=' is no value
      {"Config", "Indented", "", 64, "yes"},
      {"Config", "; not a key", "d", 64, "d"},           // comments are never keys
      {"Config", "Dup", "none", 64, "none"},             // only the first [config] is read
      {" spaced name ", " K ", "", 64, "v"},             // blanks around names ignored
      {"Other", "Long", "", 5, "abcd"},                  // size-1 characters and a zero
      {"Other", "Long", "", 1, ""},
      {"Missing", "x", "def  ", 64, "def"},              // trailing blanks of the default dropped
      {"Missing", "x", "  'q' ", 64, "  'q'"},            // only a whole-value pair of quotes goes
      {"Missing", "x", "\"q\"", 64, "q"},
      {"Missing", "x", nullptr, 64, ""},
      {"Config", "", "d", 64, "d"},                      // an empty key name gives the default
      {"Missing", "x", "abcdef", 4, "abc"},
  };
  for (const auto& c : cases) {
    char buf[64];
    std::memset(buf, 'Z', sizeof buf);
    DWORD n = GetPrivateProfileStringA(c.section, c.key, c.def, buf, c.size, kFile);
    EXPECT_EQ(std::string(buf), c.expect) << c.section << "/" << c.key;
    EXPECT_EQ(n, c.expect.size()) << c.section << "/" << c.key;
  }
}

TEST_F(Ini, IntegersAreDecimalPrefixes) {
  Put(kSample);
  EXPECT_EQ(GetPrivateProfileIntA("Other", "Num", 7, kFile), static_cast<UINT>(-42));
  EXPECT_EQ(GetPrivateProfileIntA("Other", "Word", 7, kFile), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("Config", "Empty", 7, kFile), 7u);
  EXPECT_EQ(GetPrivateProfileIntA("Config", "Missing", 7, kFile), 7u);
  EXPECT_EQ(GetPrivateProfileIntA("Config", "SSID", 7, kFile), 4142u);
}

std::string Zeros(const char* buf, DWORD size) { return std::string(buf, size); }

// A literal with its inner zeros.
#define BYTES(s) std::string(s, sizeof(s) - 1)

TEST_F(Ini, ListsAndTheirTruncation) {
  Put(kSample);
  char buf[128];
  struct Case {
    DWORD size;
    DWORD ret;
    std::string bytes;  // the first `size` bytes of the buffer
  } names[] = {
      {128, 32, BYTES("Config\0config\0Spaced Name\0Other\0\0")},
      {10, 8, BYTES("Config\0c\0\0")},
      {8, 6, BYTES("Config\0\0")},
      {2, 0, BYTES("\0\0")},
  };
  for (const auto& c : names) {
    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(GetPrivateProfileSectionNamesA(buf, c.size, kFile), c.ret) << c.size;
    EXPECT_EQ(Zeros(buf, std::min<DWORD>(c.size, 33)), c.bytes.substr(0, std::min<DWORD>(c.size, 33))) << c.size;
  }
  // A null section lists the sections too.
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "d", buf, sizeof buf, kFile), 32u);

  std::memset(buf, 'Z', sizeof buf);
  DWORD n = GetPrivateProfileStringA("Config", nullptr, "", buf, sizeof buf, kFile);
  std::string keys = BYTES("SSID\0Quoted\0Single\0Half\0Empty\0Indented\0\0");
  EXPECT_EQ(n, keys.size() - 1);
  EXPECT_EQ(Zeros(buf, static_cast<DWORD>(keys.size())), keys);
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_EQ(GetPrivateProfileStringA("Config", nullptr, "", buf, 9, kFile), 7u);
  EXPECT_EQ(Zeros(buf, 9), BYTES("SSID\0Qu\0\0"));  // the last name cut, two zeros

  std::memset(buf, 'Z', sizeof buf);
  n = GetPrivateProfileSectionA("config", buf, sizeof buf, kFile);
  std::string lines = BYTES("SSID=4142\0Quoted=\"  spaced  \"\0Single='x'\0Half=\"abc\0Empty=\0NoEquals\0Indented=yes\0\0");
  EXPECT_EQ(n, lines.size() - 1);
  EXPECT_EQ(Zeros(buf, static_cast<DWORD>(lines.size())), lines);
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_EQ(GetPrivateProfileSectionA("Config", buf, 12, kFile), 10u);
  EXPECT_EQ(Zeros(buf, 11), BYTES("SSID=4142\0\0"));
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_EQ(GetPrivateProfileSectionA("Nothing", buf, sizeof buf, kFile), 0u);
  EXPECT_EQ(Zeros(buf, 2), BYTES("\0\0"));
}

TEST_F(Ini, WritesEditTheFileInPlace) {
  const std::string base = "[a]\r\nx=1\r\n; c\r\n\r\n[b]\r\ny = 2\n";
  struct Case {
    std::optional<std::string> before;
    const char* section;
    const char* key;
    const char* value;
    std::optional<std::string> after;
  } cases[] = {
      // A key keeps its place and its name's spelling.
      {base, "A", "X", "5", "[a]\r\nx=5\r\n; c\r\n\r\n[b]\r\ny = 2\n"},
      // A new key follows the last non-blank line of its section.
      {base, "a", "z", "9", "[a]\r\nx=1\r\n; c\r\nz=9\r\n\r\n[b]\r\ny = 2\n"},
      {base, "b", "new", "v", "[a]\r\nx=1\r\n; c\r\n\r\n[b]\r\ny = 2\nnew=v\r\n"},
      // A new section goes at the end; a last line without its end gets one.
      {std::string("[a]\nx=1"), "c", "k", "v", "[a]\nx=1\r\n[c]\r\nk=v\r\n"},
      // A missing file is created.
      {std::nullopt, "s", "k", "v", "[s]\r\nk=v\r\n"},
      // Null value deletes the key; null key deletes the section with its lines.
      {base, "B", "Y", nullptr, "[a]\r\nx=1\r\n; c\r\n\r\n[b]\r\n"},
      {base, "a", nullptr, nullptr, "[b]\r\ny = 2\n"},
      {std::string("[a]\r\nx=1\r\n[b]\r\n[A]\r\ny=2\r\n"), "a", nullptr, nullptr, "[b]\r\n"},
      // Deleting what is not there changes nothing and creates nothing.
      {base, "a", "none", nullptr, base},
      {base, "none", nullptr, nullptr, base},
      {std::nullopt, "s", "k", nullptr, std::nullopt},
      // Leading blanks of names and value dropped, trailing ones of the value kept.
      {base, " a ", " x ", "  7 ", "[a]\r\nx=7 \r\n; c\r\n\r\n[b]\r\ny = 2\n"},
      // The same value again leaves the line as it stands.
      {base, "b", "y", "2", base},
      // A line without '=' that names the key receives the value.
      {std::string("[a]\r\nflag\r\n"), "a", "FLAG", "1", "[a]\r\nflag=1\r\n"},
      // An empty value is a value.
      {base, "a", "x", "", "[a]\r\nx=\r\n; c\r\n\r\n[b]\r\ny = 2\n"},
  };
  int i = 0;
  for (const auto& c : cases) {
    Put(c.before);
    EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, kFile)) << i;
    EXPECT_EQ(Text(), c.after) << "case " << i;
    ++i;
  }
}

TEST_F(Ini, AWrittenValueReadsBack) {
  Put(std::nullopt);
  const char* values[] = {"plain", "with = sign", "\"quoted\"", "; not a comment", "trailing   "};
  for (const char* v : values) {
    ASSERT_TRUE(WritePrivateProfileStringA("Round", "Key", v, kFile));
    char buf[64];
    GetPrivateProfileStringA("Round", "Key", "", buf, sizeof buf, kFile);
    std::string expect = v;
    if (expect == "\"quoted\"") expect = "quoted";
    if (expect == "trailing   ") expect = "trailing";
    EXPECT_EQ(std::string(buf), expect) << v;
  }
}

TEST_F(Ini, SectionWritesReplaceTheLines) {
  Put(std::string("[a]\r\nx=1\r\n; c\r\n[b]\r\ny=2\r\n"));
  ASSERT_TRUE(WritePrivateProfileSectionA("A", "p=1\0q= 2\0junk\0", kFile));
  EXPECT_EQ(Text(), "[a]\r\np=1\r\nq=2\r\n[b]\r\ny=2\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionA("new", "k=v\0", kFile));
  EXPECT_EQ(Text(), "[a]\r\np=1\r\nq=2\r\n[b]\r\ny=2\r\n[new]\r\nk=v\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionA("b", nullptr, kFile));
  EXPECT_EQ(Text(), "[a]\r\np=1\r\nq=2\r\n[new]\r\nk=v\r\n");
}

// What every section of a file reads as: its name and its lines.
std::string EveryRead(const char* file) {
  std::vector<char> names(1 << 16);
  const DWORD n = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), file);
  std::string out;
  for (const char* p = names.data(); p < names.data() + n && *p; p += std::strlen(p) + 1) {
    std::vector<char> lines(1 << 16);
    const DWORD got = GetPrivateProfileSectionA(p, lines.data(), static_cast<DWORD>(lines.size()), file);
    out += std::string("[") + p + "]" + std::string(lines.data(), got) + "|";
  }
  return out;
}

TEST_F(Ini, AFileKeptBetweenWritesReadsAsTheSameFileReadAfresh) {
  // Writes of every kind, each followed by reads of the kept file that must
  // match a copy of its bytes read for the first time.
  Put(std::string("; lead\r\n[s0]\r\na=1\r\n\r\n[s1]\r\nb=2\r\n[S1]\r\nc=3\r\n[s2]\r\n"));
  const char* kCopy = "C:\\Korvel\\copy.ini";
  unsigned seed = 7;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  ASSERT_TRUE(disk().WriteFile(kCopy, *Text()));
  for (int step = 0; step < 300; ++step) {
    const std::string section = "s" + std::to_string(next(6));
    const std::string key = "k" + std::to_string(next(4));
    const unsigned kind = next(6);
    std::string list;
    if (kind == 0) {
      for (unsigned i = 0, count = next(4); i < count; ++i) list += "k" + std::to_string(i) + "=" + std::to_string(step) + '\0';
      list += '\0';
    }
    // The same write to the kept file and to the copy read afresh: their
    // bytes must agree too.
    for (const char* file : {kFile, kCopy}) {
      switch (kind) {
        case 0:
          WritePrivateProfileSectionA(section.c_str(), list.data(), file);
          break;
        case 1:
          WritePrivateProfileSectionA(section.c_str(), nullptr, file);
          break;
        case 2:
          WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file);
          break;
        case 3:
          WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file);
          break;
        default:
          WritePrivateProfileStringA(section.c_str(), key.c_str(), std::to_string(step).c_str(), file);
          break;
      }
    }
    ASSERT_EQ(Text(), disk().ReadFile(kCopy)) << "step " << step;
    const std::string kept = EveryRead(kFile);
    ASSERT_TRUE(disk().WriteFile(kCopy, *Text()));
    ASSERT_EQ(kept, EveryRead(kCopy)) << "step " << step << "\n" << *Text();
  }
}

TEST_F(Ini, WhereTheFileIs) {
  systest::RunAs corvina("User", true);  // current directory C:\Program Files\Korvel
  // A bare name is in the Windows folder; ".\" is the current directory.
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "win", "korvel.ini"));
  EXPECT_EQ(disk().ReadFile("C:\\Windows\\korvel.ini"), "[s]\r\nk=win\r\n");
  disk().WriteFile("C:\\Program Files\\Korvel\\setting", "[config]\r\ntype=2\r\ndir=D:\\x\r\n");
  EXPECT_EQ(GetPrivateProfileIntA("config", "type", 3, ".\\setting"), 2u);
  char buf[16];
  EXPECT_EQ(GetPrivateProfileStringA("config", "dir", "", buf, sizeof buf, ".\\SETTING"), 4u);
  EXPECT_EQ(GetPrivateProfileIntA("config", "type", 3, ".\\absent"), 3u);

  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", "C:\\NoFolder\\x.ini"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "dflt", buf, sizeof buf, "C:\\NoFolder\\x.ini"), 4u);
  EXPECT_STREQ(buf, "dflt");

  disk().WriteFile("C:\\ro.ini", "[s]\r\nk=1\r\n");
  SetFileAttributesA("C:\\ro.ini", FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "2", "C:\\ro.ini"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(disk().ReadFile("C:\\ro.ini"), "[s]\r\nk=1\r\n");
}

TEST_F(Ini, AWriterKeptOutByAnOpenFileFailsWithoutDamage) {
  Put(std::string("[s]\r\nk=1\r\n"));
  HANDLE h = CreateFileA(kFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "2", kFile));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(h);
  EXPECT_EQ(Text(), "[s]\r\nk=1\r\n");
  EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "2", kFile));
  EXPECT_EQ(Text(), "[s]\r\nk=2\r\n");
}

TEST_F(Ini, OddBytesSurviveARewrite) {
  // A byte-order mark, lone CR and LF line ends and a binary tail stay as they are.
  std::string before = std::string("\xEF\xBB\xBF[a]\rx=1\n") + BYTES("\x01\x02 junk\r\n");
  Put(before);
  char buf[8];
  EXPECT_EQ(GetPrivateProfileStringA("a", "x", "", buf, sizeof buf, kFile), 1u);
  ASSERT_TRUE(WritePrivateProfileStringA("a", "y", "2", kFile));
  EXPECT_EQ(Text(), std::string("\xEF\xBB\xBF[a]\rx=1\n") + BYTES("\x01\x02 junk\r\n") + "y=2\r\n");
}

}  // namespace
