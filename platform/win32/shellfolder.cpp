/*
 * Plays the folder browser dialog from a script. SHBrowseForFolderA takes the planned walk and
 * answer from sim::FolderChooser, drives the caller's callback through it, and records the visit.
 * Item lists are heap objects registered in g_items, which is how CoTaskMemFree tells them from
 * other pointers.
 */
#include "platform/win32/shellfolder.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/sim/FolderChooser.h"
#include "platform/sim/Machine.h"
#include "platform/win32/user.h"

struct _ITEMIDLIST {
  std::string path;
};

namespace {

// Guards the set, not the items: SHGetPathFromIDListA reads a path without it, so an item must not
// be freed during that call.
std::mutex g_itemsMu;
std::set<_ITEMIDLIST*> g_items;

LPITEMIDLIST NewItem(const std::string& path) {
  auto* item = new _ITEMIDLIST{path};
  std::lock_guard<std::mutex> g(g_itemsMu);
  g_items.insert(item);
  return item;
}

void FreeItem(void* p) {
  auto* item = static_cast<_ITEMIDLIST*>(p);
  {
    std::lock_guard<std::mutex> g(g_itemsMu);
    // The pointer is only compared until it is found, so a foreign or already released one is
    // ignored without being read.
    if (g_items.erase(item) == 0) return;
  }
  delete item;
}

// Needs size of at least 1, as size - 1 would wrap at zero.
void CopyCut(char* out, size_t size, const std::string& text) {
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

constexpr const char* kBrowserClass = "SHBrowseForFolder";

LRESULT CALLBACK BrowserProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BFFM_SETSTATUSTEXTA) {
    if (sim::Machine* m = sim::Machine::Current())
      m->Get<sim::FolderChooser>().AddStatus(lParam ? reinterpret_cast<const char*>(lParam) : "");
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info) {
  sim::Machine* machine = sim::Machine::Current();
  if (!info || !machine) return nullptr;
  sim::FolderChooser& chooser = machine->Get<sim::FolderChooser>();
  std::vector<std::string> walk;
  bool ok = false;
  chooser.TakePlan(&walk, &ok);

  WNDCLASSA wc = {};
  wc.lpfnWndProc = &BrowserProc;
  wc.lpszClassName = kBrowserClass;
  RegisterClassA(&wc);  // already registered is fine
  HWND browser = CreateWindowExA(0, kBrowserClass, "Browse For Folder", WS_POPUP, 0, 0, 320, 400, info->hwndOwner,
                                 nullptr, nullptr, nullptr);
  // Discards leftover texts, so the visit records only those set from here on.
  chooser.TakePendingStatus();
  if (info->lpfn && browser) info->lpfn(browser, BFFM_INITIALIZED, 0, info->lParam);
  for (const std::string& path : walk) {
    LPITEMIDLIST item = NewItem(path);
    if (info->lpfn && browser) info->lpfn(browser, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(item), info->lParam);
    // The item dies once the callback returns; a callback must copy the path, not keep the
    // pointer.
    FreeItem(item);
  }
  sim::FolderChooser::Visit visit;
  visit.title = info->lpszTitle ? info->lpszTitle : "";
  visit.statusTexts = chooser.TakePendingStatus();
  // An empty walk counts as cancelled, which also keeps walk.back() below valid.
  visit.ok = ok && !walk.empty();
  chooser.Record(visit);
  if (browser) DestroyWindow(browser);
  if (!visit.ok) return nullptr;

  const std::string& chosen = walk.back();
  if (info->pszDisplayName) {
    const size_t slash = chosen.find_last_of('\\');
    std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    // "C:\Data\Maps" gives "Maps"; "C:\" has nothing after the slash, so the whole path is used.
    if (name.empty()) name = chosen;
    CopyCut(info->pszDisplayName, MAX_PATH, name);
  }
  return NewItem(chosen);
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST item, LPSTR path) {
  if (!item || !path) return FALSE;
  CopyCut(path, MAX_PATH, item->path);
  return TRUE;
}

void CoTaskMemFree(void* p) {
  if (p) FreeItem(p);
}
