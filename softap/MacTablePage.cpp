#include "softap/MacTablePage.h"

#include "softap/resources/BelvaneResources.h"

namespace belvane {

CMacTablePage::CMacTablePage() : CPropertyPage(IDD_PAGE_MAC_TABLE) {}

}  // namespace belvane
