#include "main/sources/Log.h"

namespace qv {

// Warnings are on; the expected fallbacks log at debug level, off unless asked for.
Q_LOGGING_CATEGORY(qvSources, "qv.sources", QtInfoMsg)

}  // namespace qv
