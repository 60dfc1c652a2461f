// The adapter chooser on a machine with several matching adapters: the
// station utility starts, discovery shows the chooser with the real device
// set, and the user's choice (or Escape) decides which adapter it binds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/UserInput.h"
#include "station/device/AdapterDiscovery.h"
#include "station/shell/SelCardDlg.h"
#include "tests/station/shell/ShellMachine.h"

using shelltest::ShellMachine;

namespace {

// Every test looks the chooser up by this title; a null result from FindWindow is how they tell
// that it is not on screen.
constexpr const char* kChooserTitle = "Select a Wireless LAN card";

// Two cards of the same family; the second has no friendly name, so the
// list names it by its device description.
const char kTwoCards[] =
    "[adapter]\n"
    "family=Elvast\n"
    "hardware_id=PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B&REV_00\n"
    "instance={6E4F1A20-0000-4C8B-9D3E-5A7B00000001}\n"
    "friendly_name=Korvel Card in the Desk\n"
    "description=Korvel 802.11n PCI Adapter\n"
    "manufacturer=Korvel\n"
    "location=PCI bus 2, device 0, function 0\n"
    "mac=00:0C:43:12:34:01\n"
    "[adapter]\n"
    "family=Elvast\n"
    "hardware_id=PCI\\VEN_1A2B&DEV_0601&SUBSYS_00021A2B&REV_00\n"
    "instance={6E4F1A20-0000-4C8B-9D3E-5A7B00000002}\n"
    "friendly_name=\n"
    "description=Korvel 802.11n Travel Adapter\n"
    "manufacturer=Korvel Mobile\n"
    "location=PCI bus 5, device 1, function 0\n"
    "mac=00:0C:43:12:34:02\n";

// A copy of what the chooser shows at one moment, held in plain strings so that it stays usable
// after the dialog has closed. A selection of -1 means none, the same value CB_GETCURSEL gives.
struct ChooserView {
  std::vector<std::string> names;
  int selected = -1;
  std::string description, hardwareId, location, manufacturer;
};

// The constructor only sets up the machine with two cards; the utility starts in StartToChooser,
// which every test here calls first. A test then picks, clicks or presses a key in the chooser,
// takes a View while it is still open, and asks for the bound adapter once it has closed.
class AdapterChooserAtStart : public ::testing::Test {
 protected:
  AdapterChooserAtStart() : m_(kTwoCards) {}

  // Starts the utility; it stops in the chooser, which the user sees.
  void StartToChooser() {
    // Start comes back while the chooser is still waiting for an answer, so the window can be
    // looked up right after it. The method returns void because ASSERT_NE needs that.
    process_ = m_.Start("-s");
    chooser_ = m_.host().FindWindow(kChooserTitle);
    ASSERT_NE(chooser_, nullptr) << m_.host().DescribeWindows();
  }

  ChooserView View() {
    // A local copy lets the lambda capture the handle by value instead of going through the
    // fixture.
    HWND dlg = chooser_;
    return m_.Read(process_, [dlg] {
      ChooserView v;
      HWND combo = ::GetDlgItem(dlg, corvina::CSelCardDlg::IDC_CARD_LIST);
      // A failed count is CB_ERR, which is -1, so the loop below then runs zero times and the name
      // list stays empty.
      const int n = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        // CB_GETLBTEXT is not told the size of the buffer, so it has to be larger than the longest
        // card name.
        char text[256] = {};
        ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        v.names.push_back(text);
      }
      v.selected = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
      auto item = [dlg](int id) {
        char text[256] = {};
        ::GetDlgItemTextA(dlg, id, text, sizeof(text));
        return std::string(text);
      };
      v.description = item(corvina::CSelCardDlg::IDC_DEVICE_DESC);
      v.hardwareId = item(corvina::CSelCardDlg::IDC_HARDWARE_ID);
      v.location = item(corvina::CSelCardDlg::IDC_LOCATION);
      v.manufacturer = item(corvina::CSelCardDlg::IDC_MANUFACTURER);
      return v;
    });
  }

  // The adapter the utility bound after the chooser closed.
  std::string BoundInstance() {
    // The utility binds its adapter only after the chooser has closed, so that work has to finish
    // before the name is read. BoundName does not wait by itself; a test calls it after this
    // method.
    m_.host().RunUntilIdle();
    return m_.Read(process_, [] { return std::string(corvina::g_AdapterInstanceId); });
  }
  std::string BoundName() {
    return m_.Read(process_, [] { return std::string(corvina::g_AdapterName); });
  }

  ShellMachine m_;
  kvtest::ProcessRef process_;
  HWND chooser_ = nullptr;
};

}  // namespace

TEST_F(AdapterChooserAtStart, ListsEveryCardAndStartsOnTheFirst) {
  StartToChooser();
  const ChooserView v = View();
  // The second card has an empty friendly name, so its device description stands in for it.
  EXPECT_EQ(v.names, (std::vector<std::string>{"Korvel Card in the Desk", "Korvel 802.11n Travel Adapter"}));
  EXPECT_EQ(v.selected, 0);
  EXPECT_EQ(v.description, "Korvel 802.11n PCI Adapter");
  // The two hardware IDs differ only in SUBSYS, 0001 against 0002, so this line tells which card's
  // details are shown.
  EXPECT_EQ(v.hardwareId, "PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B&REV_00");
  EXPECT_EQ(v.location, "PCI bus 2, device 0, function 0");
  EXPECT_EQ(v.manufacturer, "Korvel");
  // Until the user answers, the utility has bound nothing.
  EXPECT_EQ(m_.Read(process_, [] { return corvina::g_pHideDlg && corvina::g_pHideDlg->m_bAdapterPresent; }), false);
}

TEST_F(AdapterChooserAtStart, TheUserSeesTheListTheDetailsAndOk) {
  StartToChooser();
  // The whole view is compared as one text, so the order of the controls, their ids, the read-only
  // marks and the exact spelling of the labels all count.
  EXPECT_EQ(m_.host().TextView(chooser_),
            "\"Select a Wireless LAN card\"\n"
            "  static \"Select wireless lan card\"\n"
            "  static \"Friendly Name : \"\n"
            "  [1094] combo \"Korvel Card in the Desk\" (2 items)\n"
            "  static \"Device Description : \"\n"
            "  [1095] edit \"Korvel 802.11n PCI Adapter\" read-only\n"
            "  static \"Hardware ID : \"\n"
            "  [1097] edit \"PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B&REV_00\" read-only\n"
            "  static \"Location Infoamation : \"\n"
            "  [1098] edit \"PCI bus 2, device 0, function 0\" read-only\n"
            "  static \"Manufactory : \"\n"
            "  [1099] edit \"Korvel\" read-only\n"
            "  [1] button \"OK\" default\n");
  // The list is the kit's image combo with one column of 200 pixels.
  HWND dlg = chooser_;
  EXPECT_EQ(m_.Read(process_,
                    [dlg] {
                      // FromHandlePermanent finds only a window object that already exists and
                      // never makes a temporary one, which is what the cast relies on. Without one
                      // the result is -1.
                      auto* d = static_cast<corvina::CSelCardDlg*>(CWnd::FromHandlePermanent(dlg));
                      // Packs two numbers into one result: 1 column * 1000 + 200 pixels gives
                      // 1200, while two such columns would give 2200.
                      return d ? d->m_CardList.GetColumnCount() * 1000 + d->m_CardList.GetColumnWidth(0) : -1;
                    }),
            1200);
}

TEST_F(AdapterChooserAtStart, PickingTheSecondCardShowsItsDetailsAndOkBindsIt) {
  StartToChooser();
  ASSERT_TRUE(m_.host().Pick(::GetDlgItem(chooser_, corvina::CSelCardDlg::IDC_CARD_LIST), 1));
  // Lets the chooser handle the new selection, so that the detail fields have changed before they
  // are read.
  m_.host().RunUntilIdle();
  const ChooserView v = View();
  EXPECT_EQ(v.selected, 1);
  EXPECT_EQ(v.description, "Korvel 802.11n Travel Adapter");
  EXPECT_EQ(v.hardwareId, "PCI\\VEN_1A2B&DEV_0601&SUBSYS_00021A2B&REV_00");
  EXPECT_EQ(v.location, "PCI bus 5, device 1, function 0");
  EXPECT_EQ(v.manufacturer, "Korvel Mobile");
  const std::string view = m_.host().TextView(chooser_);
  EXPECT_NE(view.find("[1094] combo \"Korvel 802.11n Travel Adapter\" (2 items)\n"), std::string::npos) << view;
  EXPECT_NE(view.find("[1099] edit \"Korvel Mobile\" read-only\n"), std::string::npos) << view;

  ASSERT_TRUE(m_.host().Click(chooser_, IDOK));
  EXPECT_EQ(BoundInstance(), "{6E4F1A20-0000-4C8B-9D3E-5A7B00000002}");
  // The fallback from an empty friendly name to the description holds for the bound adapter too,
  // not just for the list.
  EXPECT_EQ(BoundName(), "Korvel 802.11n Travel Adapter");
  EXPECT_EQ(m_.host().FindWindow(kChooserTitle), nullptr);
  EXPECT_EQ(m_.Read(process_, [] { return corvina::g_pHideDlg->m_bAdapterPresent; }), 1);
}

// No selection change ever reaches the chooser here, so its starting choice alone has to be enough
// for OK.
TEST_F(AdapterChooserAtStart, OkWithoutTouchingTheListBindsTheFirstCard) {
  StartToChooser();
  ASSERT_TRUE(m_.host().Click(chooser_, IDOK));
  EXPECT_EQ(BoundInstance(), "{6E4F1A20-0000-4C8B-9D3E-5A7B00000001}");
  EXPECT_EQ(BoundName(), "Korvel Card in the Desk");
}

TEST_F(AdapterChooserAtStart, EscapeBindsTheFirstCardEvenAfterAnotherWasShown) {
  StartToChooser();
  // The user looks at the second card, goes back to the first and leaves
  // with Escape: the chooser reports the card it started on.
  ASSERT_TRUE(m_.host().Pick(::GetDlgItem(chooser_, corvina::CSelCardDlg::IDC_CARD_LIST), 1));
  m_.host().RunUntilIdle();
  // The second card is still selected when Escape arrives. OK would bind the instance ending in
  // 02, as the test of the second card shows; Escape gives the one ending in 01, so it does not
  // follow the current selection.
  ASSERT_TRUE(m_.host().Key(chooser_, VK_ESCAPE));
  EXPECT_EQ(BoundInstance(), "{6E4F1A20-0000-4C8B-9D3E-5A7B00000001}");
  EXPECT_EQ(m_.host().FindWindow(kChooserTitle), nullptr);
}

// Stands outside the fixture because that one always sets up two cards. The machine made without a
// description has a single adapter, whose instance ends in 00.
TEST(AdapterChooserOneCard, OneMatchingCardNeedsNoChooser) {
  ShellMachine m;
  auto p = m.Start("-s");
  EXPECT_EQ(m.host().FindWindow(kChooserTitle), nullptr);
  // Read without running the machine any further: with no chooser to wait for, the adapter is
  // already bound when Start returns.
  EXPECT_EQ(m.Read(p, [] { return std::string(corvina::g_AdapterInstanceId); }),
            "{6E4F1A20-0000-4C8B-9D3E-5A7B00000000}");
}
