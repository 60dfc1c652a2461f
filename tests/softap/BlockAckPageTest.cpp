// The 11n Setting page: the HT settings it sends and stores, the agreement
// lists and the add and delete dialogs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "softap/KvPropSheet.h"
#include "station/settings/HtSettingFormat.h"
#include "tests/softap/ApMachine.h"

using aptest::ApMachine;
using aptest::IniWith11n;
using aptest::kStation;
using aptest::U32At;

namespace {


// Drives the 11n Setting page in a simulated machine and checks the bytes of the driver requests,
// the stored BACapability value and the texts of the lists and dialogs. The constructor starts the
// utility, lets the sheet add the page and clicks its tab; page stays null when that click fails.
// Tests click controls by number, then run the host for a few milliseconds so the click is handled
// before anything is read. After the driver's agreement table changes, they allow 1100 ms before
// reading the lists.
struct BlockAckBench {
  ApMachine m;
  kvtest::ProcessRef p;
  HWND page = nullptr;
  explicit BlockAckBench(const std::string& overlay = kStation) : m(overlay, IniWith11n()) {
    p = m.Start("");
    m.host().RunFor(2000);  // the sheet's refresh adds the page
    if (aptest::ClickSheetTab(m, "11n Setting")) page = aptest::SheetPage(m, "11n Setting");
  }
  std::string Row(int list, int row) { return aptest::ListRow(GetDlgItem(page, list), row); }
};

}  // namespace

TEST(BlockAckPage, TheFirstShowingSendsTheStoredOrDefaultSettings) {
  BlockAckBench b;
  ASSERT_NE(b.page, nullptr);
  // The bytes follow the field order of _HT_SETTING. The last one is 1 while Auto is chosen and
  // becomes 0 once Manual is applied below. No BACapability is stored at this point, so these are
  // the defaults.
  EXPECT_THAT(b.m.LastSet(0x0DF10137), ::testing::ElementsAre(32, 32, 1, 0, 1, 0, 3, 1));
  // With Auto, aggregation's buttons are off; Manual turns them on.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(b.page, 1136)));
  b.m.host().Click(b.page, 1242);
  b.m.host().RunFor(10);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(b.page, 1136)));
  // APPLY keeps the choice in the driver and in BACapability.
  b.m.host().Click(b.page, 1259);
  b.m.host().RunFor(10);
  EXPECT_EQ(b.m.host().DescribeMessageBoxes(), "no message boxes\n");
  EXPECT_THAT(b.m.LastSet(0x0DF10137), ::testing::ElementsAre(32, 32, 1, 0, 1, 0, 3, 0));
  auto stored = b.m.registry().GetValue(b.m.classKey(), "BACapability");
  // The optional is dereferenced on the next line, so a missing value has to end the test here.
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->type, static_cast<DWORD>(REG_DWORD));
  DWORD word = 0;
  std::memcpy(&word, stored->data.data(), 4);
  corvina::_HT_SETTING expected = {32, 32, 1, 0, 1, 0, 3, 0};
  // This ties the stored word to the packer; the bit positions themselves are checked in
  // BaCapabilityPacksTheEightBytes.
  EXPECT_EQ(word, corvina::PackBaCapability(expected));
}

TEST(BlockAckPage, ApplyWithAClassKeyThatCannotBeWrittenSaysSoAndTheDriverStillHasIt) {
  // Mended: a BACapability that could not be stored went unsaid, and the
  // next start sent the old settings.
  BlockAckBench b;
  ASSERT_NE(b.page, nullptr);
  b.m.host().Click(b.page, 1242);
  b.m.host().RunFor(10);
  // Writes are denied only after the start and the first showing have run, so APPLY alone meets
  // the refusal.
  b.m.registry().DenyWrites(b.m.classKey());
  // The answer is queued before the click because the box opens while the click is being handled
  // and needs an answer to close.
  b.m.host().AnswerNextMessageBoxes({IDOK});
  b.m.host().Click(b.page, 1259);
  b.m.host().RunFor(10);
  EXPECT_THAT(b.m.host().DescribeMessageBoxes(), ::testing::HasSubstr("The settings could not be stored"));
  EXPECT_THAT(b.m.LastSet(0x0DF10137), ::testing::ElementsAre(32, 32, 1, 0, 1, 0, 3, 0));
  // The missing value also shows that the start had stored none, so a refused write leaves no
  // trace.
  EXPECT_FALSE(b.m.registry().GetValue(b.m.classKey(), "BACapability").has_value());
}

TEST(BlockAckPage, TheAgreementListsShowEachTidsWindow) {
  BlockAckBench b;
  // An entry takes 48 bytes, so 3072 bytes hold 64 of them and four bytes follow.
  std::vector<uint8_t> table(3076, 0);
  // The first originator entry has no TID; the second TIDs 0 and 5.
  const uint8_t mac[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  std::memcpy(&table[48], mac, 6);
  // Bit n of this byte stands for TID n: 0x21 is bits 0 and 5. The window of TID n is at offset 8
  // + n of the entry, hence the 64 at +8 and the 32 at +13.
  table[48 + 6] = 0x21;
  table[48 + 8] = 64;
  table[48 + 8 + 5] = 32;
  table[3072] = 1;
  b.m.adapter()->SetValue(0x0D710138, table);
  b.m.host().RunFor(1100);
  // The columns are the station and then TIDs 0 to 7, with a dash where there is no agreement. The
  // first entry is skipped, so the second one lands in row 0.
  EXPECT_EQ(b.Row(1257, 0), "00-1B-2C-3D-4E-5F|64|-|-|-|-|32|-|-");
  EXPECT_EQ(SendDlgItemMessageA(b.page, 1256, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST(BlockAckPage, AWindowSizeTheRequestCannotHoldIsRefused) {
  // Mended: 300 used to reach the driver as 44.
  BlockAckBench b;
  b.m.host().Click(b.page, 1242);  // Manual
  b.m.host().RunFor(10);
  b.m.host().Click(b.page, 1136);
  b.m.host().RunFor(10);
  HWND dlg = b.m.host().FindWindow("Add MPDU Aggregation");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(SendDlgItemMessageA(dlg, 6242, LVM_GETITEMCOUNT, 0, 0), 1) << "the associated station";
  // The request holds the window in one byte, and 300 is 256 + 44, so it cannot be sent as typed.
  aptest::Retype(b.m, dlg, 6243, "300");
  b.m.host().AnswerNextMessageBoxes({IDOK});
  b.m.host().Click(dlg, IDOK);
  b.m.host().RunFor(10);
  ASSERT_FALSE(b.m.host().MessageBoxes().empty());
  EXPECT_EQ(b.m.host().MessageBoxes().back().text, "The originator window size is 0 to 255");
  ASSERT_NE(b.m.host().FindWindow("Add MPDU Aggregation"), nullptr) << "the dialog stays";
  // The same dialog is corrected and confirmed again, which shows that the refusal left it usable.
  aptest::Retype(b.m, dlg, 6243, "64");
  aptest::Choose(b.m, dlg, 6259, 3);
  b.m.host().Click(dlg, IDOK);
  b.m.host().RunFor(10);
  EXPECT_EQ(b.m.host().FindWindow("Add MPDU Aggregation"), nullptr);
  // After a leading 0 come the six address bytes, the TID (3), the window (64) and five zero
  // bytes, 14 in all.
  EXPECT_THAT(b.m.LastSet(0x0DF10138),
              ::testing::ElementsAre(0, 0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 3, 64, 0, 0, 0, 0, 0));
}

TEST(BlockAckFormat, BaCapabilityPacksTheEightBytes) {
  const corvina::_HT_SETTING s = {32, 64, 2, 5, 1, 1, 3, 1};
  const DWORD word = corvina::PackBaCapability(s);
  // The two sizes take a byte each, the 2 sits at bits 17 and 18, the 5 at bits 19 to 21, and the
  // 3 starts at bit 24. Single bits fill 16, 22 and 23.
  EXPECT_EQ(word, 0x20U | (64U << 8) | (1U << 16) | (2U << 17) | (5U << 19) | (1U << 22) | (1U << 23) | (3U << 24));
  const corvina::_HT_SETTING back = corvina::UnpackBaCapability(word);
  EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
  BYTE mac[6];
  // Mixed upper and lower case digits must give the same bytes.
  corvina::MacTextToBytes("00-1b-2C-3d-4E-5f", mac);
  EXPECT_EQ(mac[1], 0x1B);
  EXPECT_EQ(mac[5], 0x5F);
}

TEST(BlockAckPage, AnAgreementIsAddedListedAndDeletedAsTheUserSeesIt) {
  BlockAckBench b;
  ASSERT_NE(b.page, nullptr);
  b.m.host().Click(b.page, 1242);  // Manual
  b.m.host().RunFor(10);
  // A failed ASSERT inside this lambda leaves the lambda only; the test itself goes on to its next
  // step.
  auto add = [&](int tid, const char* window) {
    ASSERT_TRUE(b.m.host().Click(b.page, 1136));
    b.m.host().RunFor(10);
    HWND dlg = b.m.host().FindWindow("Add MPDU Aggregation");
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(aptest::ListRow(GetDlgItem(dlg, 6242), 0, 1), "00-1B-2C-3D-4E-5F") << "the associated station";
    ASSERT_TRUE(b.m.host().Pick(GetDlgItem(dlg, 6259), tid));
    aptest::Retype(b.m, dlg, 6243, window);
    ASSERT_TRUE(b.m.host().Click(dlg, IDOK));
    b.m.host().RunFor(10);
    ASSERT_EQ(b.m.host().FindWindow("Add MPDU Aggregation"), nullptr);
  };
  auto remove = [&](int tid) {
    ASSERT_TRUE(b.m.host().Click(b.page, 1137));
    b.m.host().RunFor(10);
    HWND dlg = b.m.host().FindWindow("Delete MPDU Aggregation");
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(SendDlgItemMessageA(dlg, 6242, LVM_GETITEMCOUNT, 0, 0), 1) << "the originator's station";
    EXPECT_EQ(aptest::ListRow(GetDlgItem(dlg, 6242), 0, 1), "00-1B-2C-3D-4E-5F");
    ASSERT_TRUE(IsWindowVisible(GetDlgItem(dlg, 6259))) << "DELETE chooses a TID";
    ASSERT_TRUE(b.m.host().Pick(GetDlgItem(dlg, 6259), tid));
    // The chosen TID has to be taken in by the dialog before OK reads it.
    b.m.host().RunUntilIdle();
    ASSERT_TRUE(b.m.host().Click(dlg, IDOK));
    b.m.host().RunFor(10);
    ASSERT_EQ(b.m.host().FindWindow("Delete MPDU Aggregation"), nullptr);
  };
  auto originators = [&] {
    const int rows = static_cast<int>(SendDlgItemMessageA(b.page, 1257, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) out.push_back(b.Row(1257, r));
    return out;
  };

  add(0, "64");
  // A second TID for the same station must join the existing row and not open a new one.
  add(5, "32");
  b.m.host().RunFor(1100);
  EXPECT_THAT(originators(), ::testing::ElementsAre("00-1B-2C-3D-4E-5F|64|-|-|-|-|32|-|-"));
  EXPECT_EQ(SendDlgItemMessageA(b.page, 1256, LVM_GETITEMCOUNT, 0, 0), 0) << "no recipient agreement";
  EXPECT_THAT(b.m.LastSet(0x0DF10138),
              ::testing::ElementsAre(0, 0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 5, 32, 0, 0, 0, 0, 0));

  remove(5);
  b.m.host().RunFor(1100);
  EXPECT_THAT(originators(), ::testing::ElementsAre("00-1B-2C-3D-4E-5F|64|-|-|-|-|-|-|-"));
  // The delete request has the layout of the add request, with 0 where the window size stood.
  EXPECT_THAT(b.m.LastSet(0x0DF1013A),
              ::testing::ElementsAre(0, 0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 5, 0, 0, 0, 0, 0, 0));
  // With its last TID gone the station has no agreement left, so the whole row must disappear.
  remove(0);
  b.m.host().RunFor(1100);
  EXPECT_TRUE(originators().empty());
}

TEST(BlockAckPage, TheAgreementListsShowNoHorizontalBarThoughTheirColumnsAreWiderThanThey) {
  // Mended: the lists' WM_NCCALCSIZE never ran (the machine never asked a
  // window for its frame), so both showed the bar their class exists to
  // keep away.
  BlockAckBench b;
  ASSERT_NE(b.page, nullptr);
  for (int id : {1257, 1256}) {
    HWND list = GetDlgItem(b.page, id);
    RECT client{};
    GetClientRect(list, &client);
    int width = 0;
    for (int c = 0; c < 9; ++c) width += static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    // If the columns fitted, no bar would be needed and the checks below would prove nothing.
    ASSERT_GT(width, client.right) << id << ": the columns are wider than the list";
    const std::string view = b.m.host().TextView(b.page);
    const size_t at = view.find("[" + std::to_string(id) + "]");
    ASSERT_NE(at, std::string::npos) << view;
    // Just the list's own line of the view is searched, so a bar on another control cannot fail
    // this check.
    EXPECT_THAT(view.substr(at, view.find('\n', at) - at), ::testing::Not(::testing::HasSubstr("scrolls sideways")))
        << id;
    EXPECT_EQ(GetWindowLongA(list, GWL_STYLE) & WS_HSCROLL, 0) << id;
  }
}
