// The station utility running on a simulated machine with its main window
// open, and the handles a survey test needs: the pages and panels, a user's
// clicks on list rows, the windows text view of one page.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "platform/sim/Adapter.h"
#include "platform/sim/Air.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/ShellGlobals.h"
#include "station/survey/PageSiteSurveyDlg.h"
#include "tests/station/shell/ShellMachine.h"
#include "tests/station/shell/StripScroll.h"

namespace surveytest {

class SurveyMachine {
 public:
  // The machine keeps the shipped English language file.
  // `prepare` sets up the machine before the utility starts.
  explicit SurveyMachine(const std::string& overlay, const std::string& ini = kvtest::DefaultCorvinaIni(),
                         const std::function<void(kvtest::Host&)>& prepare = nullptr)
      : host_(overlay) {
    if (prepare) prepare(host_);
    kvtest::RegisterCorvina(&corvina::CorvinaMain);
    kvtest::InstallCorvinaFiles(host_, ini, "");
    p_ = host_.Start("Corvina", "", shelltest::ShellMachine::WithExeFolder());
    host_.RunFor(100);
  }

  kvtest::Host& host() { return host_; }
  const kvtest::ProcessRef& process() const { return p_; }
  sim::Air& air() { return host_.machine().Get<sim::Air>(); }
  std::shared_ptr<sim::Adapter> adapter() { return host_.machine().Get<sim::Adapters>().First(); }

  // Reads something of the running utility on its own UI thread.
  template <class F>
  auto Read(F f) {
    decltype(f()) result{};
    host_.RunOn(p_, [&] { result = f(); });
    return result;
  }
  void Do(std::function<void()> fn) { host_.RunOn(p_, std::move(fn)); }

  corvina::CCorvinaDlg* Main() {
    return Read([] { return corvina::g_pHideDlg ? corvina::g_pHideDlg->m_pMainDlg : nullptr; });
  }
  corvina::CPageSiteSurveyDlg* Survey() { return Main()->m_pSiteSurveyPage; }
  HWND SurveyHwnd() { return Survey()->m_hWnd; }
  HWND ListHwnd() { return Read([this] { return Survey()->m_List.m_hWnd; }); }
  HWND PanelHwnd(int panel) { return Read([this, panel] { return Main()->Panel(panel)->m_hWnd; }); }

  // A user's click on a tab of the main window's strip, scrolled into sight
  // first when it is out of it.
  void ClickTab(int id) {
    HWND strip = Read([this] { return Main()->m_pTabDlg->m_hWnd; });
    shelltest::ScrollStripTo(host(), strip, id, [this] { host().RunFor(10); });
    host().Click(strip, id);
    host().RunFor(10);
  }
  // A user's click (or double click) on row `row` of a list.
  void ClickRow(HWND list, int row, bool twice = false) {
    host().ClickRow(list, row, 0, twice);
    host().RunFor(10);
  }

  // The station's own message box (dialog 249) when one is open: its text,
  // and a click on its OK.
  HWND StationMessageBox() {
    for (HWND h : host().kernel().TopLevelWindows()) {
      const std::string view = View(h);
      if (view.find("\n  [3216] Static") != std::string::npos && view.find("\n  [1] Button") != std::string::npos &&
          view.find(" visible") < view.find("\n"))
        return h;
    }
    return nullptr;
  }
  std::string StationMessage() {
    HWND box = StationMessageBox();
    if (!box) return "<no message box>";
    const std::string line = Control(box, 3216);
    const size_t open = line.find('"'), close = line.find('"', open + 1);
    return line.substr(open + 1, close - open - 1);
  }
  void AnswerStationMessage() {
    if (HWND box = StationMessageBox()) host().Click(box, IDOK);
    host().RunFor(100);
  }

  // The text view of one window and its children.
  std::string View(HWND hwnd) { return host().kernel().DescribeWindow(hwnd, 0); }
  // The line of the text view that describes control `id` (with what follows
  // on the lines of its rows).
  std::string Control(HWND parent, int id) {
    const std::string view = View(parent);
    const std::string key = "[" + std::to_string(id) + "] ";
    size_t at = view.find(key);
    if (at == std::string::npos) return "<no control " + std::to_string(id) + ">";
    size_t end = view.find("\n", at);
    // A list's rows follow on lines of their own that start with "|" or "*|".
    while (end != std::string::npos) {
      const size_t text = view.find_first_not_of(' ', end + 1);
      if (text == std::string::npos || (view[text] != '|' && view.compare(text, 2, "*|") != 0)) break;
      end = view.find("\n", end + 1);
    }
    return view.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }

 private:
  kvtest::Host host_;
  kvtest::ProcessRef p_;
};

}  // namespace surveytest
