/*
 * These tests pin down how the framework's narrow and wide strings format, cut, search, edit and
 * convert text. Formatting runs through a table of small functions, each building one string to
 * compare with its expected text; the other tests call the string methods directly, often with
 * arguments outside the valid range. Narrow text is taken as UTF-8 and wide text as UTF-16, so
 * lengths differ between the two. No state passes between tests except the string that one of them
 * registers under a number.
 */
#include <gtest/gtest.h>

#include "platform/Afx.h"

namespace {

// The make member is a plain function pointer, so the lambdas in the table can't capture anything.
struct FormatCase {
  const char* name;
  CString (*make)();
  const char* expected;
};

CString F(const char* fmt, auto... a) {
  CString s;
  s.Format(fmt, a...);
  return s;
}

TEST(AfxString, FormatFollowsTheWindowsDataModel) {
  const WCHAR wide[] = u"Wi\u00e9";
  // Some results need arithmetic. The low 32 bits of 0x100000005 are 5, which is what %d shows.
  // -61.25 lies exactly half way between two one-digit results, and the even digit wins, giving
  // -61.2. A conversion without an argument adds nothing, so "%d-%s" with 5 ends after the dash.
  const FormatCase cases[] = {
      {"decimal", [] { return F("%d", -42); }, "-42"},
      {"unsigned of negative", [] { return F("%u", -1); }, "4294967295"},
      {"hex upper padded", [] { return F("%02X:%02X", 0x0A, 0xFF); }, "0A:FF"},
      {"hex lower", [] { return F("%x", 0xBEEFu); }, "beef"},
      {"long is 32 bits", [] { return F("%ld", static_cast<LONG>(-7)); }, "-7"},
      {"long hex of DWORD", [] { return F("%08lx", static_cast<DWORD>(0xFF710181u)); }, "ff710181"},
      {"64-bit", [] { return F("%I64d", 1LL << 40); }, "1099511627776"},
      {"ll", [] { return F("%llu", 18446744073709551615ULL); }, "18446744073709551615"},
      {"narrow hs", [] { return F("'%hs'", "key"); }, "'key'"},
      {"CString arg", [] { return F("[%s]", CString("abc")); }, "[abc]"},
      {"null string", [] { return F("%s", static_cast<const char*>(nullptr)); }, "(null)"},
      {"width and left", [] { return F("%-5s|%5s", "ab", "cd"); }, "ab   |   cd"},
      {"precision of string", [] { return F("%.2s", "abcdef"); }, "ab"},
      {"char", [] { return F("%c%c", 'o', 'k'); }, "ok"},
      {"percent", [] { return F("100%%"); }, "100%"},
      {"float", [] { return F("%.1f dBm", -61.25); }, "-61.2 dBm"},
      {"star width", [] { return F("%*d", 4, 7); }, "   7"},
      {"missing argument", [] { return F("%d-%s", 5); }, "5-"},
      {"n writes nothing", [] { return F("a%nb", static_cast<int*>(nullptr)); }, "ab"},
      {"truncates 64-bit to %d", [] { return F("%d", 0x100000005LL); }, "5"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.make(), c.expected) << c.name;
  CString w;
  // In a narrow format both %ls and %S take a wide string. The one wide character U+00E9 comes out
  // as the two UTF-8 bytes C3 A9.
  w.Format("%ls/%S", wide, wide);
  EXPECT_STREQ(w, "Wi\xc3\xa9/Wi\xc3\xa9");
}

TEST(AfxString, WideFormatSwapsTheStringRoles) {
  CStringW w;
  w.Format(u"%s=%hs %d", CStringW(u"ssid"), "Home", 3);
  EXPECT_EQ(w.str(), u"ssid=Home 3");
}

TEST(AfxString, SubstringsClampOutOfRangeArguments) {
  CString s("Corvina");
  EXPECT_STREQ(s.Mid(3), "vina");
  EXPECT_STREQ(s.Mid(3, 2), "vi");
  EXPECT_STREQ(s.Mid(10), "");
  // A negative start is moved to 0 and the count stays 3, so the result is "Cor" and not the
  // single letter that a shortened count would give.
  EXPECT_STREQ(s.Mid(-2, 3), "Cor");
  EXPECT_STREQ(s.Left(100), "Corvina");
  EXPECT_STREQ(s.Right(4), "vina");
  EXPECT_STREQ(s.Right(-1), "");
  EXPECT_EQ(s.GetAt(99), '\0');
}

TEST(AfxString, SearchAndEdit) {
  CString s("C:\\Program Files\\Korvel\\Corvina.exe");
  // The first backslash is at 2 and the second at 16. The name starts at 17 and has six letters,
  // which puts the last backslash at 23. A search from 18 starts past the name's first letter and
  // finds nothing.
  EXPECT_EQ(s.ReverseFind('\\'), 23);
  EXPECT_EQ(s.Find("Korvel"), 17);
  EXPECT_EQ(s.Find("Korvel", 18), -1);
  EXPECT_EQ(s.Find('x', 200), -1);
  // Adding 1 keeps the backslash. Without a backslash, ReverseFind gives -1, the count becomes 0
  // and the folder is empty.
  CString folder = s.Left(s.ReverseFind('\\') + 1);
  EXPECT_STREQ(folder, "C:\\Program Files\\Korvel\\");

  CString t("a;b;;c");
  EXPECT_EQ(t.Replace(";", ", "), 3);
  EXPECT_STREQ(t, "a, b, , c");
  EXPECT_EQ(t.Remove(' '), 3);
  EXPECT_STREQ(t, "a,b,,c");
  CString u("  \tpad me \r\n");
  EXPECT_STREQ(u.Trim(), "pad me");
  CString v("xxhixx");
  EXPECT_STREQ(v.TrimLeft('x'), "hixx");
  // The result has no leading x, which shows that TrimLeft changed v itself and not a copy.
  EXPECT_STREQ(v.MakeUpper(), "HIXX");
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
  EXPECT_TRUE(CString("x") + "y" + CString('z', 2) == "xyzz");
  EXPECT_TRUE("q" == CString("q"));
}

TEST(AfxString, GetBufferAndReleaseBuffer) {
  CString s;
  char* p = s.GetBuffer(16);
  strcpy(p, "hello");
  // Without an argument the length is found from the terminating zero that strcpy wrote, so the
  // text must be terminated before this call.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 5);
  p = s.GetBuffer(3);
  p[1] = 'a';
  // The buffer still held "hello", the write made it "hallo", and a length of 2 cuts it to "ha".
  s.ReleaseBuffer(2);
  EXPECT_STREQ(s, "ha");
  s.ReleaseBuffer(50);  // longer than the buffer: clamped
  EXPECT_STREQ(s, "ha");
}

TEST(AfxString, TokenizeWalksEveryToken) {
  CString s("WPA2;AES;;TKIP");
  int pos = 0;
  std::vector<std::string> parts;
  // Tokenize moves pos past each token and sets it to -1 when none is left. pos must be tested
  // after the call and before the push: after "TKIP" it isn't yet -1, so that token is kept. The
  // empty token between the two semicolons is skipped.
  for (CString t = s.Tokenize(";", pos); pos != -1; t = s.Tokenize(";", pos)) parts.push_back(t.GetString());
  EXPECT_EQ(parts, (std::vector<std::string>{"WPA2", "AES", "TKIP"}));
}

TEST(AfxString, NullAndResourceIdPointers) {
  AfxRegisterString(61234, "From table");
  CString a(static_cast<LPCSTR>(nullptr));
  EXPECT_TRUE(a.IsEmpty());
  // A pointer whose value fits in 16 bits is taken as a string's number, not as an address, so
  // nothing is read from address 61234.
  CString b(reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(61234)));
  EXPECT_STREQ(b, "From table");
  CString c;
  EXPECT_FALSE(c.LoadString(61235));
}

TEST(AfxString, WideAndNarrowConvert) {
  CString n("Caf\xc3\xa9");
  CStringW w(n);
  // Five bytes make four characters, because C3 A9 is a single one.
  EXPECT_EQ(w.GetLength(), 4);
  EXPECT_EQ(w[3], u'\u00e9');
  EXPECT_STREQ(CString(w), "Caf\xc3\xa9");
  // A byte that is not UTF-8 still converts to a character.
  CStringW l("\xe9t\xe9");
  EXPECT_EQ(l.GetLength(), 3);
}

}  // namespace
