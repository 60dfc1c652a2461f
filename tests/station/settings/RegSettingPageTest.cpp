// The register engineering page, built by the test (no window of the
// utility builds it): single registers read and written, the dump files
// byte for byte, and the checks that stop a request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/sim/Disk.h"
#include "station/settings/PageRegSettingDlg.h"
#include "tests/station/settings/SettingsMachine.h"

using namespace corvina;
using ::testing::HasSubstr;
using ::testing::Not;
using settingstest::SettingsMachine;

namespace {

// Owns a page object that exists only after Open(), so Set(), Press(), Line() and the page handle
// are of use only from then on. Tests type into fields, press a button and then read back a field,
// the last message box or the dump file on the simulated disk.
class RegMachine : public SettingsMachine {
 public:
  explicit RegMachine(const std::string& overlay = "") : SettingsMachine(overlay) {}
  ~RegMachine() {
    // This runs before the base class is destroyed, so Do() still works when the page is deleted.
    // The pointer is null if a test never called Open().
    if (object_) Do([this] { delete object_; });
  }
  void Open() {
    // Call this once per machine, since a second call would overwrite the only pointer to the
    // first page. Anything the page should find in the driver at its start must be set up earlier.
    page = Read([this] {
      object_ = new CPageRegSettingDlg(Main());
      object_->Create(CPageRegSettingDlg::IDD, Main());
      object_->ShowWindow(SW_SHOW);
      // No window of the utility shows this page: the test shows it above
      // the main window's own pages, where a user would see it.
      ::SetWindowPos(object_->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      return object_->m_hWnd;
    });
    host().RunFor(10);
  }
  void Set(int id, const std::string& text) {
    // Empty text is sent as a backspace, which clears the field. Typing no characters would give
    // the control nothing to act on.
    host().TypeOver(::GetDlgItem(page, id), text.empty() ? std::string("\b") : text);
    host().RunFor(10);
  }
  void Press(int id) {
    // A button may bring up a message box, so its answer must be queued with
    // AnswerNextMessageBoxes() before this call.
    host().Click(page, id);
    host().RunFor(600);
  }
  std::string File(const char* name) {
    return host().machine().Get<sim::Disk>().ReadFile(std::string("C:\\Program Files\\Korvel\\") + name).value_or(
        "<none>");
  }
  std::string Line(int id) {
    const std::string view = host().TextView(page);
    const size_t at = view.find("[" + std::to_string(id) + "] ");
    return at == std::string::npos ? std::string() : view.substr(at, view.find('\n', at) - at);
  }
  std::string LastBox() {
    const auto boxes = host().MessageBoxes();
    return boxes.empty() ? "<none>" : boxes.back().text;
  }
  HWND page = nullptr;

 private:
  CPageRegSettingDlg* object_ = nullptr;
};

}  // namespace

TEST(RegSettingPage, AMacRegisterIsWrittenReadAndDumpedByteForByte) {
  RegMachine m;
  m.Open();
  m.Set(IDC_REG_MAC_OFFSET1, "1004");
  m.Set(IDC_REG_MAC_VALUE, "deadbeef");
  m.Press(IDC_REG_MAC_SET);
  // Overwrites the field so that DEADBEEF can only come back from the driver and not from what was
  // typed before.
  m.Set(IDC_REG_MAC_VALUE, "0");
  m.Press(IDC_REG_MAC_QUERY);
  EXPECT_EQ(m.Text(m.page, IDC_REG_MAC_VALUE), "DEADBEEF");

  // The offsets are hexadecimal and the start is moved to a multiple of 4: 1001 goes back to 1000,
  // while 1003 below goes up to 1004. The end is inclusive, so the last line is 1010, as 1014 lies
  // past 1013.
  m.Set(IDC_REG_MAC_OFFSET1, "1001");
  m.Set(IDC_REG_MAC_OFFSET2, "1013");
  m.Press(IDC_REG_MAC_DUMP);
  EXPECT_EQ(m.File("MacDump.txt"),
            "00001000 = 00000000\r\n00001004 = DEADBEEF\r\n00001008 = 00000000\r\n0000100c = 00000000\r\n"
            "00001010 = 00000000\r\n");
  m.Set(IDC_REG_MAC_OFFSET1, "1003");
  m.Press(IDC_REG_MAC_DUMP);
  EXPECT_EQ(m.File("MacDump.txt").substr(0, 8), "00001004");
  m.Set(IDC_REG_MAC_OFFSET2, "1003");
  m.Press(IDC_REG_MAC_DUMP);
  // The start 1003 moves up to 1004, which is past the end 1003. No line is left to write, but the
  // file is still replaced by an empty one.
  EXPECT_EQ(m.File("MacDump.txt"), "");
}

TEST(RegSettingPage, DumpRangesOfEachKind) {
  RegMachine m;
  m.Open();
  m.Set(IDC_REG_MAC_OFFSET1, "5000");
  // An empty second field does not mean the same for each kind. MAC and RF then dump register 0
  // alone, whatever the first field holds, while BBP dumps the one register named in the first
  // field.
  m.Set(IDC_REG_MAC_OFFSET2, "");
  m.Press(IDC_REG_MAC_DUMP);
  EXPECT_EQ(m.File("MacDump.txt"), "00000000 = 00000000\r\n");

  m.Set(IDC_REG_BBP_ID1, "7");
  m.Set(IDC_REG_BBP_VALUE, "a5");
  m.Press(IDC_REG_BBP_SET);
  m.Set(IDC_REG_BBP_ID2, "");
  m.Press(IDC_REG_BBP_DUMP);
  EXPECT_EQ(m.File("BaseBandDump.txt"), "007 = A5\r\n");
  // BBP and RF ids are decimal, although their values are hexadecimal. The range stops at 255, so
  // 250 to 300 gives six lines.
  m.Set(IDC_REG_BBP_ID1, "250");
  m.Set(IDC_REG_BBP_ID2, "300");
  m.Press(IDC_REG_BBP_DUMP);
  EXPECT_EQ(m.File("BaseBandDump.txt"), "250 = 00\r\n251 = 00\r\n252 = 00\r\n253 = 00\r\n254 = 00\r\n255 = 00\r\n");

  m.Set(IDC_REG_RF_ID1, "9");
  m.Set(IDC_REG_RF_VALUE, "3c");
  m.Press(IDC_REG_RF_SET);
  m.Set(IDC_REG_RF_VALUE, "");
  m.Press(IDC_REG_RF_QUERY);
  EXPECT_EQ(m.Text(m.page, IDC_REG_RF_VALUE), "3c");
  m.Set(IDC_REG_RF_ID2, "");
  m.Press(IDC_REG_RF_DUMP);
  EXPECT_EQ(m.File("RFDump.txt"), "000 = 00\r\n");
  m.Set(IDC_REG_RF_ID1, "8");
  m.Set(IDC_REG_RF_ID2, "10");
  m.Press(IDC_REG_RF_DUMP);
  EXPECT_EQ(m.File("RFDump.txt"), "008 = 00\r\n009 = 3C\r\n010 = 00\r\n");

  // The EEPROM holds the chip id and the MAC address from the start.
  m.Set(IDC_REG_EEPROM_OFFSET1, "0");
  m.Set(IDC_REG_EEPROM_OFFSET2, "4");
  m.Press(IDC_REG_EEPROM_DUMP);
  // EEPROM entries are 16-bit words, so the offset goes up by 2 and the range 0 to 4, end
  // included, gives three lines.
  EXPECT_EQ(m.File("EEPROMDump.txt"), "00000000 = 2860\r\n00000002 = 0c00\r\n00000004 = 5634\r\n");

  m.host().AnswerNextMessageBoxes({IDOK});
  // The second offset still holds 4, so the range now runs backwards. The page refuses it before
  // it touches the file, and the earlier dump stays as it was.
  m.Set(IDC_REG_EEPROM_OFFSET1, "10");
  m.Press(IDC_REG_EEPROM_DUMP);
  EXPECT_EQ(m.LastBox(), "Offset 2 can't be less than Offset 1");
  EXPECT_EQ(m.File("EEPROMDump.txt"), "00000000 = 2860\r\n00000002 = 0c00\r\n00000004 = 5634\r\n");
}

TEST(RegSettingPage, AnEepromQueryShowsTheLowSixteenBits) {
  RegMachine m;
  m.Open();
  // The reply is three 32-bit numbers, low byte first, and the last is the register's value. Here
  // that is 0x12345678, of which the field shows 5678.
  m.adapter()->SetValue(0xFF0C0008, {3, 0, 0, 0, 0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12});
  m.Press(IDC_REG_EEPROM_QUERY);
  EXPECT_EQ(m.Text(m.page, IDC_REG_EEPROM_VALUE), "5678");
}

TEST(RegSettingPage, ByteRegisterDumpsShowTheLowByteAndNoIdPast255) {
  // A driver that answers wider than a byte: the dump shows what the
  // query shows, the low byte.
  RegMachine m;
  m.Open();
  // This fixes the driver's reply whatever register is asked for. The value is 0x1234, so the BBP
  // query, the BBP dump and the RF dumps below all show 34.
  m.adapter()->SetValue(0xFF0C0008, {1, 0, 0, 0, 7, 0, 0, 0, 0x34, 0x12, 0, 0});
  m.Set(IDC_REG_BBP_ID1, "7");
  m.Set(IDC_REG_BBP_ID2, "");
  m.Press(IDC_REG_BBP_QUERY);
  EXPECT_EQ(m.Text(m.page, IDC_REG_BBP_VALUE), "34");
  m.Press(IDC_REG_BBP_DUMP);
  EXPECT_EQ(m.File("BaseBandDump.txt"), "007 = 34\r\n");
  m.Set(IDC_REG_RF_ID1, "254");
  m.Set(IDC_REG_RF_ID2, "300");
  m.Press(IDC_REG_RF_DUMP);
  EXPECT_EQ(m.File("RFDump.txt"), "254 = 34\r\n255 = 34\r\n");
  // Both ids lie past 255, so the dump leaves an empty file. A single BBP set with 300 is refused
  // with a message instead, as the next test shows.
  m.Set(IDC_REG_RF_ID1, "300");
  m.Set(IDC_REG_RF_ID2, "400");
  m.Press(IDC_REG_RF_DUMP);
  EXPECT_EQ(m.File("RFDump.txt"), "");
}

TEST(RegSettingPage, AValueTheChecksRefuseIsNotSent) {
  struct Case {
    const char* name;
    int edit;
    const char* text;
    int button;
    const char* message;
  } cases[] = {
      {"id out of range", IDC_REG_BBP_ID1, "300", IDC_REG_BBP_SET, "Please enter an integer between 0 and 255."},
      {"id no number", IDC_REG_BBP_ID1, "x", IDC_REG_BBP_QUERY, "Please enter a positive integer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new machine for each case, so neither text nor requests carry over from the one before.
    RegMachine m;
    m.Open();
    m.Set(c.edit, c.text);
    m.Mark();
    m.host().AnswerNextMessageBoxes({IDOK});
    m.Press(c.button);
    EXPECT_EQ(m.LastBox(), c.message);
    // Neither the read request nor the write request may reach the driver.
    EXPECT_TRUE(m.Requests({0xFF0C0008, 0xFF8C0008}).empty());
  }
  // A value longer than the check allows cannot be typed: the field takes
  // its first 8 characters only.
  RegMachine m;
  m.Open();
  m.Set(IDC_REG_MAC_VALUE, "123456789");
  char typed[32] = {};
  ::GetDlgItemTextA(m.page, IDC_REG_MAC_VALUE, typed, sizeof typed);
  EXPECT_STREQ(typed, "12345678");
}

TEST(RegSettingPage, TheAdapterDecidesWhatCanBeChanged) {
  // A write-protected EEPROM (bit 31 of MAC register 0x580) on a PCI card.
  RegMachine m;
  // The numbers are 0 for a MAC register, its offset, and its value with only bit 31 set. It is
  // sent before Open() so that the page finds the protection in place when it sets up its
  // controls.
  DWORD request[3] = {0, 0x580, 0x80000000u}, returned = 0;
  m.adapter()->Request(0xFF8C0008, request, sizeof request, &returned);
  m.Open();
  EXPECT_THAT(m.Line(IDC_REG_EEPROM_SET), HasSubstr("disabled"));
  EXPECT_THAT(m.Line(IDC_REG_EEPROM_QUERY), Not(HasSubstr("disabled")));
  for (int id : {IDC_REG_RF_R1, IDC_REG_RF_TUNING, IDC_REG_RF_TUNING_SET})
    EXPECT_THAT(m.Line(id), HasSubstr("disabled")) << id;
  // Only the tuning controls are closed on this card. Plain RF registers can still be queried and
  // dumped.
  for (int id : {IDC_REG_RF_ID1, IDC_REG_RF_QUERY, IDC_REG_RF_DUMP})
    EXPECT_THAT(m.Line(id), Not(HasSubstr("disabled"))) << id;
}

TEST(RegSettingPage, ADumpTheDiskCannotHoldIsReportedAndEnds) {
  RegMachine m;
  m.Open();
  // A MAC line takes 21 bytes: 8 for the offset, 3 for " = ", 8 for the value and 2 for the line
  // end. One line fits in 30 bytes, but two would need 42.
  m.host().machine().Get<sim::Disk>().SetFreeSpace(30);  // one line and a bit
  m.Set(IDC_REG_MAC_OFFSET1, "0");
  m.Set(IDC_REG_MAC_OFFSET2, "10");
  m.host().AnswerNextMessageBoxes({IDOK});
  m.Mark();
  m.Press(IDC_REG_MAC_DUMP);
  EXPECT_EQ(m.LastBox(), "The dump file cannot be written.");
  // The dump stopped at the line that did not fit.
  EXPECT_EQ(m.Requests({0xFF0C0008}).size(), 2u);
}

TEST(RegSettingPage, ADumpThatFailsLeavesTheEarlierDumpWhole) {
  RegMachine m;
  m.Open();
  m.Set(IDC_REG_MAC_OFFSET1, "0");
  m.Set(IDC_REG_MAC_OFFSET2, "10");
  m.Press(IDC_REG_MAC_DUMP);
  const std::string earlier = m.File("MacDump.txt");
  ASSERT_EQ(std::count(earlier.begin(), earlier.end(), '\n'), 5) << earlier;  // 0 to 0x10
  // The limit comes after the first dump, whose five lines need 105 bytes.
  m.host().machine().Get<sim::Disk>().SetFreeSpace(30);
  m.host().AnswerNextMessageBoxes({IDOK});
  m.Press(IDC_REG_MAC_DUMP);
  EXPECT_EQ(m.LastBox(), "The dump file cannot be written.");
  EXPECT_EQ(m.File("MacDump.txt"), earlier);
  // The failed dump must not leave its partly written file beside the earlier one.
  EXPECT_EQ(m.File("MacDump.txt.new"), "<none>");
}
