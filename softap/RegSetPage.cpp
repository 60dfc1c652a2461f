#include "softap/RegSetPage.h"

#include "softap/resources/BelvaneResources.h"

namespace belvane {

CRegSetPage::CRegSetPage() : CPropertyPage(IDD_PAGE_REGSET) {}

}  // namespace belvane
