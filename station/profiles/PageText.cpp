#include "station/profiles/PageText.h"

#include <cstring>

#include "station/shell/LangStrings.h"

namespace corvina {

void CreatePageFont(CFont& font, LONG height) {
  LOGFONTA lf = {};
  lf.lfHeight = height;
  lf.lfCharSet = static_cast<BYTE>(g_LangStrings.m_CharSet);
  std::strncpy(lf.lfFaceName, g_LangStrings.m_FaceName, sizeof(lf.lfFaceName) - 1);
  font.DeleteObject();
  font.CreateFontIndirect(&lf);
}

void SetPageTexts(CWnd* page, std::initializer_list<PageText> texts, CFont* font) {
  if (!page) return;
  for (const PageText& t : texts) {
    CWnd* c = page->GetDlgItem(t.id);
    if (!c || !t.text) continue;
    c->SetWindowText(*t.text);
    if (font) c->SetFont(font, FALSE);
  }
}

}  // namespace corvina
