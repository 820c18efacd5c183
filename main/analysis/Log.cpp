#include "main/analysis/Log.h"

namespace qv {

// Warnings are on; the expected fallbacks log at debug level, off unless asked for.
Q_LOGGING_CATEGORY(qvAnalysis, "qv.analysis", QtInfoMsg)

}  // namespace qv
