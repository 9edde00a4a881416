#pragma once

#include "Shared/WritingAids/WritingAidCategory.h"

#include <QString>

namespace WritingAidCategories {

// The one-line explanation the settings show under a category's switch. The two length
// categories share one switch, so they share one text.
QString detail(WritingAidCategory category);

} // namespace WritingAidCategories
