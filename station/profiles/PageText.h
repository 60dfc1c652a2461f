// What every profile page does in its initialisation: its font from the
// language table and its labels' texts.
#pragma once

#include <initializer_list>

#include "platform/Afx.h"

namespace corvina {

// A font of the language table's character set and face name, `height`
// pixels high, everything else zero.
void CreatePageFont(CFont& font, LONG height = 16);

struct PageText {
  int id;
  const CString* text;
};
// Sets each control's text (and the font, when given); a control the page
// lacks is passed over.
void SetPageTexts(CWnd* page, std::initializer_list<PageText> texts, CFont* font = nullptr);

}  // namespace corvina
