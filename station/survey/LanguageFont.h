// The pages' font: a LOGFONT that is zero except its height and the language
// table's character set and face name.
#pragma once

#include "platform/Afx.h"

namespace corvina {

void CreateLanguageFont(CFont& font, int height);

}  // namespace corvina
