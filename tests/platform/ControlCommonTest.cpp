// The common controls as a user and an owner see them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Afx.h"
#include "platform/sim/Paint.h"
#include "platform/sim/UserInput.h"
#include "platform/testing/Host.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

enum : WORD { kProbeDlg = 9101 };
enum : int { kOwnerList = 2001, kList = 2002, kSlider = 2003, kProgress = 2004, kTab = 2005, kIp = 2006, kCombo = 2007 };

// The two lists differ in LVS_OWNERDATA: the first keeps no texts and asks the dialog for them,
// the second stores its own. The slider has no WS_VISIBLE, so its test must show it before sending
// a key.
const DLGITEMTEMPLATEDATA kProbeItems[] = {
    {kOwnerList, "SysListView32", "", LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | WS_BORDER, 0, 5, 5, 200, 120},
    {kList, "SysListView32", "", LVS_REPORT | WS_BORDER, 0, 210, 5, 120, 100},
    {kSlider, "msctls_trackbar32", "", TBS_HORZ, 0, 5, 130, 100, 15},
    {kProgress, "msctls_progress32", "", 0, 0, 110, 130, 100, 10},
    {kTab, "SysTabControl32", "", 0, 0, 5, 150, 150, 40},
    {kIp, "SysIPAddress32", "", WS_VISIBLE | WS_TABSTOP, 0, 160, 150, 80, 12},
    {kCombo, "ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP, 0, 250, 150, 60, 60},
};
const DLGTEMPLATEDATA kProbe = {WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 340, 200, "Probe", "MS Shell Dlg", 8,
                                kProbeItems, static_cast<int>(std::size(kProbeItems))};

// The owner of the controls: answers the owner-data list and records what
// the controls tell it.
class CProbeDlg : public CDialog {
 public:
  CProbeDlg() : CDialog(static_cast<UINT>(kProbeDlg)) {}
  std::vector<std::pair<int, int>> asked;  // (item, subitem) of every LVN_GETDISPINFO
  std::vector<std::string> events;
  // The text is far longer than the buffer a list usually offers. As a member it outlives the
  // handler, so a pointer to it stays valid while the list reads it.
  std::string longText = std::string(700, 'x');
  bool refuseTabChange = false;

 protected:
  // An owner can answer in two ways, and both are used here: point pszText at its own text, or
  // copy into the buffer that the list supplies. The request is recorded before the mask is
  // checked, so requests without a text are counted too.
  void OnGetDispInfo(NMHDR* hdr, LRESULT*) {
    auto* di = reinterpret_cast<NMLVDISPINFOA*>(hdr);
    asked.emplace_back(di->item.iItem, di->item.iSubItem);
    if (di->item.mask & LVIF_TEXT) {
      if (di->item.iItem == 4 && di->item.iSubItem == 1) {
        // The list reads this pointer after the handler has returned, so it must not point at a
        // local such as the CString in the other branch.
        di->item.pszText = const_cast<char*>(longText.c_str());  // the owner's own buffer
      } else {
        CString s;
        s.Format("r%dc%d", di->item.iItem, di->item.iSubItem);
        // At most cchTextMax characters are written, the terminating zero included, so a long text
        // is cut and not written past the list's buffer.
        lstrcpynA(di->item.pszText, s, di->item.cchTextMax);
      }
    }
  }
  // The states are logged in hex as sums of bits: 1 is the focus, 2 the selection and 3 both.
  // "0->3" thus means that a row gained both at once.
  void OnItemChanged(NMHDR* hdr, LRESULT*) {
    auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
    CString s;
    s.Format("changed %d %x->%x", nm->iItem, nm->uOldState, nm->uNewState);
    events.emplace_back(s.GetString());
  }
  void OnClick(NMHDR* hdr, LRESULT*) {
    auto* nm = reinterpret_cast<NMITEMACTIVATE*>(hdr);
    events.push_back("click " + std::to_string(nm->iItem) + "," + std::to_string(nm->iSubItem));
  }
  void OnDblClk(NMHDR* hdr, LRESULT*) {
    events.push_back("dblclk " + std::to_string(reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem));
  }
  // A nonzero result keeps the tab control on its present tab.
  void OnTabChanging(NMHDR*, LRESULT* result) {
    events.emplace_back("tab changing");
    *result = refuseTabChange;
  }
  void OnTabChange(NMHDR*, LRESULT*) { events.emplace_back("tab change"); }
  // The code is logged as a number: 1 is a step to the right, 4 the final thumb position, 5 a
  // thumb being dragged and 8 the end of scrolling.
  void OnHScroll(UINT code, UINT pos, CScrollBar*) {
    events.push_back("scroll " + std::to_string(code) + " " + std::to_string(pos));
  }
  void OnComboDrop() { events.emplace_back("dropdown"); }
  void OnComboOk() { events.emplace_back("selendok"); }
  void OnComboClose() { events.emplace_back("closeup"); }
  void OnComboChange() { events.emplace_back("selchange"); }
  DECLARE_MESSAGE_MAP()
};

// Each entry joins a notification code to one control id, so the second list's notifications are
// not recorded and can't disturb the event checks.
BEGIN_MESSAGE_MAP(CProbeDlg, CDialog)
  ON_NOTIFY(LVN_GETDISPINFO, kOwnerList, &CProbeDlg::OnGetDispInfo)
  ON_NOTIFY(LVN_ITEMCHANGED, kOwnerList, &CProbeDlg::OnItemChanged)
  ON_NOTIFY(NM_CLICK, kOwnerList, &CProbeDlg::OnClick)
  ON_NOTIFY(NM_DBLCLK, kOwnerList, &CProbeDlg::OnDblClk)
  ON_NOTIFY(TCN_SELCHANGING, kTab, &CProbeDlg::OnTabChanging)
  ON_NOTIFY(TCN_SELCHANGE, kTab, &CProbeDlg::OnTabChange)
  ON_WM_HSCROLL()
  ON_CBN_DROPDOWN(kCombo, &CProbeDlg::OnComboDrop)
  ON_CBN_SELENDOK(kCombo, &CProbeDlg::OnComboOk)
  ON_CBN_CLOSEUP(kCombo, &CProbeDlg::OnComboClose)
  ON_CBN_SELCHANGE(kCombo, &CProbeDlg::OnComboChange)
END_MESSAGE_MAP()

class ControlCommonTest : public ::testing::Test {
 protected:
  // The template must be registered before Create looks it up. The columns and the count of five
  // rows come last, because the list asks for cells within these bounds.
  void SetUp() override {
    RegisterDialogTemplate(nullptr, kProbeDlg, &kProbe);
    host.AttachAs("ControlTest");
    ASSERT_TRUE(dlg.Create(kProbeDlg));
    ownerList = static_cast<CListCtrl*>(dlg.GetDlgItem(kOwnerList));
    ownerList->InsertColumn(0, "SSID", LVCFMT_LEFT, 80);
    ownerList->InsertColumn(1, "Channel", LVCFMT_RIGHT, 50);
    ownerList->InsertColumn(2, "Signal", LVCFMT_LEFT, 50);
    ownerList->SetItemCount(5);
  }
  // The host is declared first and so destroyed last, after the dialog that lives on it.
  kvtest::Host host;
  CProbeDlg dlg;
  CListCtrl* ownerList = nullptr;
};

// A cell's text that may be cut keeps its whole cell, so a picture cuts it
// only when the face really draws it wider than the cell.
TEST_F(ControlCommonTest, ListCellTextsKeepTheirWholeCellWidth) {
  ownerList->Invalidate();
  // Painting happens inside this call, so the drawing operations can be read straight away without
  // pumping messages.
  ownerList->UpdateWindow();
  std::vector<LONG> widths;
  for (const auto& op : sim::Painting(ownerList->m_hWnd))
    if (op.kind == sim::PaintOp::kText && (op.text == "r0c0" || op.text == "r0c1"))
      widths.push_back(op.rect.right - op.rect.left);
  EXPECT_THAT(widths, ElementsAre(68, 38));  // the columns' 80 and 50 less a margin of 6 on each side
}

TEST_F(ControlCommonTest, OwnerDataListAsksItsOwnerForEveryCellItShows) {
  ownerList->Invalidate();
  ownerList->UpdateWindow();
  // The count is exact, so a list that asked twice for a cell while painting once would fail here.
  EXPECT_EQ(dlg.asked.size(), 15u);  // five rows of three columns
  EXPECT_THAT(dlg.asked, Contains(Pair(4, 2)));
  std::vector<std::string> texts;
  for (const auto& op : sim::Painting(ownerList->m_hWnd))
    if (op.kind == sim::PaintOp::kText) texts.push_back(op.text);
  // The column titles belong to the list and are painted by it; the owner isn't asked for them.
  EXPECT_THAT(texts, Contains("Channel"));
  EXPECT_THAT(texts, Contains("r3c2"));
  dlg.asked.clear();
  EXPECT_STREQ(ownerList->GetItemText(1, 2), "r1c2");
  EXPECT_THAT(dlg.asked, ElementsAre(Pair(1, 2)));
  // The owner may answer with a pointer to its own, longer text.
  EXPECT_EQ(ownerList->GetItemText(4, 1).GetLength(), 700);
  // Rows past the count are never asked for.
  dlg.asked.clear();
  // Five rows have the indexes 0 to 4, so 5 is the first one out of range.
  EXPECT_STREQ(ownerList->GetItemText(5, 0), "");
  EXPECT_TRUE(dlg.asked.empty());
}

TEST_F(ControlCommonTest, ClicksSelectOneRowAndTellTheOwner) {
  ASSERT_TRUE(sim::ClickListItem(ownerList->m_hWnd, 2, 1));
  host.PumpFor(0);
  // The change of state is reported before the click, so a click handler already finds the new row
  // selected.
  EXPECT_THAT(dlg.events, ElementsAre("changed 2 0->3", "click 2,1"));
  dlg.events.clear();
  sim::ClickListItem(ownerList->m_hWnd, 4, 0, true);
  host.PumpFor(0);
  // The old row loses its state in two steps, first the selection (3 to 1) and then the focus (1
  // to 0), before the new row gains both. The final true asks for a double click, which reports a
  // plain click first.
  EXPECT_THAT(dlg.events, ElementsAre("changed 2 3->1", "changed 2 1->0", "changed 4 0->3", "click 4,0", "dblclk 4"));
  EXPECT_EQ(ownerList->GetNextItem(-1, LVNI_SELECTED), 4);
  EXPECT_EQ(ownerList->GetSelectedCount(), 1);
  // The position is passed by reference and moved on by GetNextSelectedItem. It becomes null after
  // the last selected row, which is how a loop over the selection would end.
  POSITION pos = ownerList->GetFirstSelectedItemPosition();
  EXPECT_EQ(ownerList->GetNextSelectedItem(pos), 4);
  EXPECT_EQ(pos, nullptr);
  // A program's change of state is announced too.
  dlg.events.clear();
  ownerList->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_THAT(dlg.events, ElementsAre("changed 4 3->1", "changed 0 0->2"));  // single selection; 4 keeps the focus
  // Shrinking the list drops the states of rows that are gone.
  ownerList->SetItemCount(0);
  EXPECT_EQ(ownerList->GetSelectedCount(), 0);
}

TEST_F(ControlCommonTest, ListKeepsItemsSubitemsAndDataWhenNotOwnerData) {
  auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(kList));
  list->InsertColumn(0, "Name", LVCFMT_LEFT, 60);
  list->InsertColumn(1, "Value", LVCFMT_LEFT, 60);
  EXPECT_EQ(list->InsertItem(0, "b"), 0);
  // Inserting at 0 pushes "b" down to 1. With "c" appended, the order is a, b, c.
  EXPECT_EQ(list->InsertItem(0, "a"), 0);
  EXPECT_EQ(list->InsertItem(99, "c"), 2);  // past the end: appended
  list->SetItemText(2, 1, "third");
  // The data values are out of order on purpose: a has 10, b has 30 and c has 20, so sorting by
  // them has to swap the last two rows.
  list->SetItemData(0, 10);
  list->SetItemData(1, 30);
  list->SetItemData(2, 20);
  EXPECT_STREQ(list->GetItemText(2, 1), "third");
  // Reading a column that doesn't exist gives an empty text, while writing to a row that doesn't
  // exist is refused.
  EXPECT_STREQ(list->GetItemText(2, 5), "");
  EXPECT_FALSE(list->SetItemText(7, 0, "nowhere"));
  LVFINDINFOA fi{};
  fi.flags = LVFI_PARAM;
  fi.lParam = 20;
  EXPECT_EQ(list->FindItem(&fi), 2);
  // The comparison receives the items' data, not their indexes or texts. Ascending order gives a,
  // c, b, and the subitem "third" has to move along with its row.
  list->SortItems([](LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : (a > b ? 1 : 0); }, 0);
  EXPECT_STREQ(list->GetItemText(1, 0), "c");
  EXPECT_STREQ(list->GetItemText(1, 1), "third");
  EXPECT_TRUE(list->DeleteItem(0));
  EXPECT_EQ(list->GetItemCount(), 2);
  // Two rows are left, so index 2 is now one past the end.
  EXPECT_FALSE(list->DeleteItem(2));
}

TEST_F(ControlCommonTest, SliderDragReportsEachPositionThenTheRelease) {
  auto* slider = static_cast<CSliderCtrl*>(dlg.GetDlgItem(kSlider));
  slider->SetRange(0, 50);
  slider->SetPos(80);
  EXPECT_EQ(slider->GetPos(), 50);  // clamped to the range
  slider->SetPos(0);
  sim::DragSlider(slider->m_hWnd, {10, 20, 30});
  host.PumpFor(0);
  // Every position of the drag arrives with code 5, the release repeats the last one with code 4,
  // and code 8 ends the sequence. The closing message carries 0 and not the position, so a handler
  // mustn't take its number for the slider's place.
  EXPECT_THAT(dlg.events, ElementsAre("scroll 5 10", "scroll 5 20", "scroll 5 30", "scroll 4 30", "scroll 8 0"));
  dlg.events.clear();
  // The drag left the slider at 30, so one step of 3 has to end at 33.
  slider->SetLineSize(3);
  // A key reaches only a slider the user sees.
  dlg.ShowWindow(SW_SHOW);
  slider->ShowWindow(SW_SHOW);
  ASSERT_TRUE(host.Key(slider->m_hWnd, VK_RIGHT));
  host.PumpFor(0);
  EXPECT_EQ(slider->GetPos(), 33);
  // A key step carries no position in its message; an owner that needs it has to ask the slider
  // with GetPos.
  EXPECT_THAT(dlg.events, ElementsAre("scroll 1 0", "scroll 8 0"));
}

TEST_F(ControlCommonTest, ProgressKeepsItsPositionInsideTheRange) {
  auto* bar = static_cast<CProgressCtrl*>(dlg.GetDlgItem(kProgress));
  bar->SetRange(0, 10);
  // SetPos returns the position before the call, here 0, and not the clamped new one.
  EXPECT_EQ(bar->SetPos(25), 0);
  EXPECT_EQ(bar->GetPos(), 10);
  bar->SetPos(8);
  bar->SetStep(4);
  // From 8 a step of 4 leads to 12. That is 2 beyond the top, and these 2 are counted again from
  // the bottom of the range.
  bar->StepIt();
  EXPECT_EQ(bar->GetPos(), 2);  // past the top it starts again from the bottom
  int lo = 0, hi = 0;
  bar->GetRange(lo, hi);
  EXPECT_EQ(hi, 10);
}

TEST_F(ControlCommonTest, TabChangesAskTheOwnerFirst) {
  auto* tab = static_cast<CTabCtrl*>(dlg.GetDlgItem(kTab));
  tab->InsertItem(0, "Config");
  tab->InsertItem(1, "Access");
  tab->InsertItem(2, "About");
  // Nothing was selected by the test: the first tab inserted becomes the current one.
  EXPECT_EQ(tab->GetCurSel(), 0);
  sim::PickTab(tab->m_hWnd, 2);
  host.PumpFor(0);
  EXPECT_EQ(tab->GetCurSel(), 2);
  EXPECT_THAT(dlg.events, ElementsAre("tab changing", "tab change"));
  dlg.events.clear();
  dlg.refuseTabChange = true;
  sim::PickTab(tab->m_hWnd, 1);
  host.PumpFor(0);
  EXPECT_EQ(tab->GetCurSel(), 2);
  // A refused change ends after the question; the owner gets no "tab change" for it.
  EXPECT_THAT(dlg.events, ElementsAre("tab changing"));
  // An index without a tab gives -1. TabChanges asserts nothing about events for it, as the call
  // comes from the program and not from the user.
  EXPECT_EQ(tab->SetCurSel(7), -1);
  char text[8] = {};
  TCITEMA it{};
  it.mask = TCIF_TEXT;
  it.pszText = text;
  it.cchTextMax = sizeof text;
  ASSERT_TRUE(tab->GetItem(0, &it));
  EXPECT_STREQ(text, "Config");
}

TEST_F(ControlCommonTest, IpAddressFieldsStayInTheirRange) {
  auto* ip = static_cast<CIPAddressCtrl*>(dlg.GetDlgItem(kIp));
  EXPECT_TRUE(ip->IsBlank());
  ip->SetAddress(192, 168, 1, 20);
  CString text;
  ip->GetWindowText(text);
  EXPECT_STREQ(text, "192.168.1.20");
  ip->ClearAddress();
  // The dot moves on to the next field. 300 is more than a field can hold and becomes 255, so the
  // fields read 255 and 1 and the other two stay blank.
  host.Type(dlg.m_hWnd, kIp, "300.1");
  host.PumpFor(0);
  BYTE a = 0, b = 0, c = 0, d = 0;
  // The return value counts the fields that are filled, which is how a caller tells a partial
  // address from a full one.
  EXPECT_EQ(ip->GetAddress(a, b, c, d), 2);  // two fields filled
  EXPECT_EQ(a, 255);
  EXPECT_EQ(b, 1);
}

TEST_F(ControlCommonTest, ComboChoiceWithTheMouseNotifiesInOrder) {
  auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(kCombo));
  // The combo box has no CBS_SORT style, so the strings keep the order they were added in and
  // index 1 is "a".
  combo->AddString("b");
  combo->AddString("a");
  sim::PickComboItem(combo->m_hWnd, 1);
  host.PumpFor(0);
  // The list closes before the change is announced, so an owner that reacts to "selchange" acts
  // when the drop-down is already gone.
  EXPECT_THAT(dlg.events, ElementsAre("dropdown", "selendok", "closeup", "selchange"));
  CString s;
  combo->GetLBText(combo->GetCurSel(), s);
  EXPECT_STREQ(s, "a");
  EXPECT_EQ(combo->GetLBTextLen(9), CB_ERR);
  // A failed selection also clears the present one, so the combo box has no current item
  // afterwards.
  EXPECT_EQ(combo->SetCurSel(9), CB_ERR);
  EXPECT_EQ(combo->GetCurSel(), -1);
}

}  // namespace
