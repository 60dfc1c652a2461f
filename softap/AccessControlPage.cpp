#include "softap/AccessControlPage.h"

#include "softap/resources/BelvaneResources.h"

namespace belvane {

CAccessControlPage::CAccessControlPage() : CPropertyPage(IDD_PAGE_ACCESS_CONTROL) {}

}  // namespace belvane
