/*
 * Rebuilds a page's font from the language table, deleting the old font object first so that a
 * CFont can be reused.
 */
#include "station/survey/LanguageFont.h"

#include <cstring>

#include "station/shell/LangStrings.h"

namespace corvina {

void CreateLanguageFont(CFont& font, int height) {
  LOGFONTA lf = {};
  lf.lfHeight = height;
  lf.lfCharSet = static_cast<BYTE>(g_LangStrings.m_CharSet);
  // Copies one byte less than the field holds, so the zeroed last byte still ends a long name.
  std::strncpy(lf.lfFaceName, g_LangStrings.m_FaceName, sizeof(lf.lfFaceName) - 1);
  font.DeleteObject();
  font.CreateFontIndirect(&lf);
}

}  // namespace corvina
