#pragma once

#include <string_view>

namespace qv::pageTexts {

// The pages' texts that name this computer or its desktop, in the words of a Linux desktop.

}  // namespace qv::pageTexts
