/*
 * Gives a page's controls their language font and texts, passing over a null page, an absent
 * control or an entry without a text.
 */
#include "station/profiles/PageText.h"

#include "station/survey/LanguageFont.h"

namespace corvina {

void CreatePageFont(CFont& font, LONG height) { CreateLanguageFont(font, static_cast<int>(height)); }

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
