#include "softap/ConfigPage.h"

#include "softap/resources/BelvaneResources.h"

namespace belvane {

CConfigPage::CConfigPage() : CPropertyPage(IDD_PAGE_CONFIG) {}

}  // namespace belvane
