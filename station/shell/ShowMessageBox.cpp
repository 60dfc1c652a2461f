#include "station/shell/ShowMessageBox.h"

#include "station/settings/MessageBoxDlg.h"

namespace corvina {

int ShowMessageBox(const CString& text) {
  CMessageBoxDlg box(nullptr);
  box.m_Text = text;
  return static_cast<int>(box.DoModal());
}

}  // namespace corvina
