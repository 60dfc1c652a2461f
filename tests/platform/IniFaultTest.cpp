// The INI functions and the file functions on a disk that fails writes (full,
// full after N bytes, a read-only file), on UTF-16 files, and with the file
// changed by another program between reads.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/Win32.h"
#include "platform/sim/Disk.h"
#include "tests/platform/SysFixture.h"

namespace {

const char* kFile = "C:\\Korvel\\fault.ini";

// Several tests count on this layout. It is 74 bytes long, [Office] comes last so that a key added
// there lands at the end of the file, and the one-digit AuthMode value sits three bytes before the
// end.
const std::string kStored =
    "; kept\r\n"
    "[Advance]\r\n"
    "OpenFile=1\r\n"
    "\r\n"
    "[Office]\r\n"
    "SSID=4f6666696365\r\n"
    "AuthMode=7\r\n";

class IniFault : public ::testing::Test {
 protected:
  // The description goes to the machine before the body runs, so a free-space limit given there is
  // already in force when the fixture writes its file.
  explicit IniFault(const std::string& description = "") : machine_(description) {
    disk().MakeDirectories("C:\\Korvel");
    disk().WriteFile(kFile, kStored);
  }
  sim::Disk& disk() { return (*machine_).Get<sim::Disk>(); }
  // The fallback text lets a lost file fail a comparison instead of dereferencing an empty
  // optional.
  std::string Text() { return disk().ReadFile(kFile).value_or("<missing>"); }
  std::string Get(const char* section, const char* key, const char* file = kFile) {
    char out[256] = {};
    GetPrivateProfileStringA(section, key, "<none>", out, sizeof out, file);
    return out;
  }
  systest::Machine machine_;
};

struct WriteCase {
  const char* what;
  // No value means no limit, which is also how the test makes room again.
  std::optional<uint64_t> free;  // the disk's free bytes
  bool readOnly;
  DWORD error;
};

class IniFailedWrite : public IniFault, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniFailedWrite, ReportsTheFailureAndKeepsTheWholeFile) {
  const WriteCase& c = GetParam();
  if (c.readOnly) {
    ASSERT_TRUE(disk().SetReadOnly(kFile, true));
  }
  disk().SetFreeSpace(c.free);
  // Cleared first so that an error code left by an earlier call cannot pass for this one's.
  SetLastError(0);
  // A new key, a changed one, a removed one, a removed section, a section.
  EXPECT_FALSE(WritePrivateProfileStringA("Office", "Channel", "6", kFile));
  EXPECT_EQ(GetLastError(), c.error);
  // With 84 bytes free this 74-byte result would fit by itself, so the failure expected here
  // relies on the larger write above having used up the room. Keep the Channel write first.
  EXPECT_FALSE(WritePrivateProfileStringA("Office", "AuthMode", "4", kFile));
  EXPECT_FALSE(WritePrivateProfileStringA("Office", "AuthMode", nullptr, kFile));
  EXPECT_FALSE(WritePrivateProfileStringA("Advance", nullptr, nullptr, kFile));
  // The written \0 plus the literal's own zero make the double zero that ends a section list.
  EXPECT_FALSE(WritePrivateProfileSectionA("Office", "A=1\0", kFile));
  EXPECT_EQ(Text(), kStored);
  // Asked through the profile functions as well as the bytes, since a failed change must not show
  // up in later reads either.
  EXPECT_EQ(Get("Office", "AuthMode"), "7");
  EXPECT_EQ(Get("Office", "Channel"), "<none>");
  // Nothing beside the file is left behind.
  EXPECT_EQ(disk().List("C:\\Korvel"), std::vector<std::string>{"fault.ini"});
  // Once there is room again the same write goes through.
  disk().SetFreeSpace(std::nullopt);
  if (c.readOnly) disk().SetReadOnly(kFile, false);
  EXPECT_TRUE(WritePrivateProfileStringA("Office", "Channel", "6", kFile));
  EXPECT_EQ(Get("Office", "Channel"), "6");
  EXPECT_EQ(Text(), kStored + "Channel=6\r\n");
}

// Adding "Channel=6\r\n" makes 74 + 11 = 85 bytes, so the limits 0, 10 and 84 stop the write at
// its start, part way and at its last byte.
INSTANTIATE_TEST_SUITE_P(
    Disk, IniFailedWrite,
    ::testing::Values(WriteCase{"full", 0, false, ERROR_DISK_FULL},
                      WriteCase{"fills after 10 bytes", 10, false, ERROR_DISK_FULL},
                      WriteCase{"fills one byte short", kStored.size() + 11 - 1, false, ERROR_DISK_FULL},
                      WriteCase{"read-only file", std::nullopt, true, ERROR_ACCESS_DENIED}),
    [](const ::testing::TestParamInfo<WriteCase>& i) {
      std::string n;
      // Test names may hold letters, digits and underscores, so "read-only file" becomes
      // "read_only_file". The cast keeps a negative char from reaching isalnum, where it is
      // undefined.
      for (const char* p = i.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

TEST_F(IniFault, AWriteThatJustFitsUsesTheRoom) {
  disk().SetFreeSpace(kStored.size() + 11);  // the file with "Channel=6\r\n"
  EXPECT_TRUE(WritePrivateProfileStringA("Office", "Channel", "6", kFile));
  // The whole 85 bytes are charged and the 74 of the old text are not given back, so the next
  // write fails although its result is no longer than the file.
  EXPECT_EQ(*disk().FreeSpace(), 0u);
  EXPECT_FALSE(WritePrivateProfileStringA("Office", "Channel", "7", kFile));
  EXPECT_EQ(Get("Office", "Channel"), "6");
}

class IniFaultDescribed : public IniFault {
 protected:
  // The doubled backslashes in text= pass \r\n on as escapes for the description's reader, while a
  // plain \n ends each description line.
  IniFaultDescribed()
      : IniFault("[disk]\nfree=5\n[file]\npath=C:\\Korvel\\locked.ini\ntext=[A]\\r\\nk=v\\r\\n\nreadonly=1\n") {}
};

TEST_F(IniFaultDescribed, TheMachineDescriptionSetsFreeSpaceAndReadOnlyFiles) {
  // Still 5 after the base constructor stored its 74-byte file: the disk's own WriteFile does not
  // draw on the limit.
  EXPECT_EQ(disk().FreeSpace(), std::optional<uint64_t>(5));
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "w", "C:\\Korvel\\locked.ini"));
  // The new text needs 10 bytes and 5 are free, yet the read-only error is the one reported.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetFileAttributesA("C:\\Korvel\\locked.ini") & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Get("A", "k", "C:\\Korvel\\locked.ini"), "v");
}

TEST_F(IniFault, FileWritesTakeWhatFitsThenFail) {
  disk().SetFreeSpace(4);
  HANDLE h = CreateFileA("C:\\Korvel\\data.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A starting value that neither call should leave behind, so a count that was never stored shows
  // up.
  DWORD written = 99;
  EXPECT_FALSE(WriteFile(h, "abcdef", 6, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(written, 4u);
  EXPECT_FALSE(WriteFile(h, "g", 1, &written, nullptr));
  EXPECT_EQ(written, 0u);
  CloseHandle(h);
  EXPECT_EQ(disk().ReadFile("C:\\Korvel\\data.bin"), std::optional<std::string>("abcd"));
  // The four bytes went to data.bin, so nothing is left for the copy.
  EXPECT_FALSE(CopyFileA(kFile, "C:\\Korvel\\copy.ini", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
}

TEST_F(IniFault, AReadSeesAWriteByAnotherProgram) {
  // This first read gives the functions a chance to keep the file's contents, which the later
  // reads must not serve stale.
  EXPECT_EQ(Get("Office", "AuthMode"), "7");
  // The same size, in place, through the file functions.
  HANDLE h = CreateFileA(kFile, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // 74 - 3 = 71 is the offset of the 7 in "AuthMode=7\r\n".
  SetFilePointer(h, static_cast<LONG>(kStored.size() - 3), nullptr, FILE_BEGIN);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "4", 1, &written, nullptr));
  // Read while the handle is still open, which its share flags permit; the change must show before
  // the close, and the file's size gives no hint of it.
  EXPECT_EQ(Get("Office", "AuthMode"), "4");
  CloseHandle(h);
  // Replaced whole by the machine's own access, then removed.
  disk().WriteFile(kFile, "[Office]\r\nAuthMode=6\r\n");
  EXPECT_EQ(Get("Office", "AuthMode"), "6");
  ASSERT_TRUE(DeleteFileA(kFile));
  EXPECT_EQ(Get("Office", "AuthMode"), "<none>");
  // A file moved into its place.
  disk().WriteFile("C:\\Korvel\\other.ini", "[Office]\r\nAuthMode=3\r\n");
  ASSERT_TRUE(MoveFileExA("C:\\Korvel\\other.ini", kFile, MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Get("Office", "AuthMode"), "3");
}

// Puts the byte-order mark first, then two bytes for each code unit: U+65E5 becomes E5 65 in
// little-endian order and 65 E5 in big-endian.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string r = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : text) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    r += bigEndian ? hi : lo;
    r += bigEndian ? lo : hi;
  }
  return r;
}

class IniUtf16 : public IniFault, public ::testing::WithParamInterface<bool> {};

TEST_P(IniUtf16, ReadsAndWritesUtf16AsWindowsDoes) {
  const bool bigEndian = GetParam();
  const std::u16string stored = u"; \u65E5\u672C\r\n[Office]\r\nSSID=caf\u00E9\r\nName=\u65E5\u672C\r\n[Other]\r\nx=1\r\n";
  disk().WriteFile(kFile, Utf16(stored, bigEndian));
  EXPECT_EQ(Get("Office", "SSID"), "caf\xE9");       // Latin-1 letters reach the A functions in code page 1252
  EXPECT_EQ(Get("Office", "Name"), "??");            // what 1252 cannot say
  char names[64] = {};
  // "Office" and "Other" with a zero each make 7 + 6 = 13; the zero that closes the list is not
  // counted.
  EXPECT_EQ(GetPrivateProfileSectionNamesA(names, sizeof names, kFile), 13u);
  EXPECT_EQ(std::string(names, 13), std::string("Office\0Other\0", 13));

  // Byte 80 is the euro sign in code page 1252, so it must be stored as U+20AC and read back as
  // the same byte.
  ASSERT_TRUE(WritePrivateProfileStringA("Office", "SSID", "\x80uro", kFile));
  ASSERT_TRUE(WritePrivateProfileStringA("New", "k", "v", kFile));
  // Untouched lines, the comment in characters 1252 lacks included, stay as
  // they were; the file stays UTF-16 of the same byte order.
  EXPECT_EQ(Text(), Utf16(u"; \u65E5\u672C\r\n[Office]\r\nSSID=\u20ACuro\r\nName=\u65E5\u672C\r\n[Other]\r\nx=1\r\n"
                          u"[New]\r\nk=v\r\n",
                          bigEndian));
  EXPECT_EQ(Get("Office", "SSID"), "\x80uro");
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, IniUtf16, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "LittleEndian"; });

TEST_F(IniFault, AFileOfOnlyAByteOrderMarkGetsUtf16Lines) {
  // The two-byte mark alone has to settle the encoding, and it must still stand once, at the
  // front, after the write.
  disk().WriteFile(kFile, "\xFF\xFE");
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "v", kFile));
  EXPECT_EQ(Text(), Utf16(u"[A]\r\nk=v\r\n", false));
  EXPECT_EQ(Get("A", "k"), "v");
}

}  // namespace
