#include "main/keepsakes/charms/Log.h"

namespace qv {

// Warnings are on; the expected fallbacks log at debug level, off unless asked for.
Q_LOGGING_CATEGORY(qvCharms, "qv.charms", QtInfoMsg)

}  // namespace qv
