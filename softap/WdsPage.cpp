#include "softap/WdsPage.h"

#include "softap/resources/BelvaneResources.h"

namespace belvane {

CWdsPage::CWdsPage() : CPropertyPage(IDD_PAGE_WDS) {}

}  // namespace belvane
