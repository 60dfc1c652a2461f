/*
 * Runs the open and save dialogs without a window. Both entry points share one routine that takes
 * the planned answer from the current machine's FileChooser, completes and checks the path,
 * records the request with its result, and then fills the caller's buffers. A cancel and a
 * rejected path both become an empty path, so each is recorded before the call returns FALSE.
 */
#include "platform/win32/commdlg.h"

#include <cstring>
#include <string>

#include "platform/sim/FileChooser.h"
#include "platform/sim/Machine.h"
#include "platform/win32/files.h"

namespace {

// The filter as the caller's pairs, joined with '|' for the record.
std::string FilterText(LPCSTR filter) {
  std::string out;
  if (!filter) return out;
  // Each step jumps over one text and its zero, so "Text\0*.txt\0\0" becomes "Text|*.txt"; the
  // empty text ends the walk.
  for (const char* p = filter; *p; p += std::strlen(p) + 1) {
    if (!out.empty()) out += '|';
    out += p;
  }
  return out;
}

BOOL RunFileDialog(LPOPENFILENAMEA ofn, bool save) {
  sim::Machine* machine = sim::Machine::Current();
  if (!ofn || !machine || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  sim::FileChooser& chooser = machine->Get<sim::FileChooser>();
  std::string path = chooser.TakeAnswer();
  if (!path.empty()) {
    const size_t slash = path.find_last_of("\\/");
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    // The search starts at the file name, so the dot of a folder in "a.b\c" does not pass for an
    // extension.
    if (path.find('.', name) == std::string::npos && ofn->lpstrDefExt && *ofn->lpstrDefExt)
      path += std::string(".") + ofn->lpstrDefExt;
    if ((ofn->Flags & OFN_FILEMUSTEXIST) && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
      path.clear();
  }
  sim::FileChooser::Shown shown;
  shown.save = save;
  shown.filter = FilterText(ofn->lpstrFilter);
  shown.defaultExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
  shown.flags = ofn->Flags;
  shown.answer = path;
  chooser.Record(shown);
  if (path.empty()) return FALSE;

  // One byte stays free for the zero: nMaxFile 5 cuts "abcdef" to "abcd".
  const size_t n = path.size() < ofn->nMaxFile - 1 ? path.size() : ofn->nMaxFile - 1;
  std::memcpy(ofn->lpstrFile, path.data(), n);
  ofn->lpstrFile[n] = '\0';
  // The offsets are computed from the cut text, so they cannot point past what the caller
  // received.
  const std::string kept(ofn->lpstrFile);
  const size_t slash = kept.find_last_of("\\/");
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = kept.find_last_of('.');
  ofn->nFileOffset = static_cast<WORD>(name);
  ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos || dot < name ? kept.size() : dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    std::string title = kept.substr(name);
    const size_t t = title.size() < ofn->nMaxFileTitle - 1 ? title.size() : ofn->nMaxFileTitle - 1;
    std::memcpy(ofn->lpstrFileTitle, title.data(), t);
    ofn->lpstrFileTitle[t] = '\0';
  }
  return TRUE;
}

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return RunFileDialog(ofn, true); }
DWORD CommDlgExtendedError() { return 0; }
