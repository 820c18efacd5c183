#include "main/keepsakes/dioramas/Log.h"

namespace qv {

// Warnings are on; the expected fallbacks log at debug level, off unless asked for.
Q_LOGGING_CATEGORY(qvDioramas, "qv.dioramas", QtInfoMsg)

}  // namespace qv
