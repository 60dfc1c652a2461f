/*
 * Registers describers through which the kernel's text view shows list views and progress bars.
 * Each describer hops to the window's owning thread through OnOwner, queries the control there
 * with ordinary messages and returns the text; when the hop fails, the text stays empty. The
 * describers keep a pointer to the kernel, so it must outlive them.
 */
#include "platform/testing/ControlTextViews.h"

#include <cstring>
#include <sstream>
#include <string>

#include "platform/win32/controls.h"
#include "platform/win32/user.h"

namespace kvtest {

namespace {

// At most this many rows are written out; a longer list says how many more.
constexpr int kRowsShown = 64;

// Runs fn on the thread that owns the window; false when that thread cannot
// take the call any more.
template <class F>
bool OnOwner(sim::Kernel& kernel, HWND hwnd, F fn) {
  auto w = kernel.FindWindow(hwnd);
  if (!w) return false;
  try {
    kernel.RunOnThread(w->threadId, fn);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::string ListViewRows(HWND h) {
  std::ostringstream out;
  const int count = static_cast<int>(SendMessageA(h, LVM_GETITEMCOUNT, 0, 0));
  int columns = 0;
  // Columns are counted by probing until LVM_GETCOLUMNA fails, 64 at most. A list without columns
  // can still have item text, hence the fallback to one.
  for (; columns < 64; ++columns) {
    LVCOLUMNA col{};
    col.mask = LVCF_WIDTH;
    if (!SendMessageA(h, LVM_GETCOLUMNA, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(&col))) break;
  }
  if (columns == 0) columns = 1;
  out << "rows=" << count;
  for (int i = 0; i < count && i < kRowsShown; ++i) {
    const bool selected = (SendMessageA(h, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED) != 0;
    out << "\n      " << (selected ? "*" : " ") << "|";
    for (int c = 0; c < columns; ++c) {
      char text[260] = {};
      LVITEMA item{};
      item.mask = LVIF_TEXT | LVIF_IMAGE;
      item.iItem = i;
      item.iSubItem = c;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      // Preset to -1 so that a cell for which the control fills in no image differs from one
      // showing image 0.
      item.iImage = -1;
      SendMessageA(h, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
      const std::string cell(text, strnlen(text, sizeof text));
      out << " ";
      if (!cell.empty())
        out << cell;
      else if (item.iImage >= 0)
        out << "#" << item.iImage;
      out << " |";
    }
  }
  if (count > kRowsShown) out << "\n       (" << (count - kRowsShown) << " more rows)";
  return out.str();
}

}  // namespace

void RegisterControlTextViews(sim::Kernel& kernel) {
  sim::Kernel* k = &kernel;
  kernel.SetClassDescriber(WC_LISTVIEWA, [k](HWND h) {
    std::string text;
    OnOwner(*k, h, [&] { text = ListViewRows(h); });
    return text;
  });
  kernel.SetClassDescriber(PROGRESS_CLASSA, [k](HWND h) {
    std::string text;
    // The lambda writes to this frame's text, so the call must have finished before OnOwner
    // returns.
    OnOwner(*k, h, [&] {
      const int pos = static_cast<int>(SendMessageA(h, PBM_GETPOS, 0, 0));
      // FALSE asks for the upper limit; TRUE would give the lower one.
      const int high = static_cast<int>(SendMessageA(h, PBM_GETRANGE, FALSE, 0));
      text = "pos=" + std::to_string(pos) + "/" + std::to_string(high);
    });
    return text;
  });
}

}  // namespace kvtest
