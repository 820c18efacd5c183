#include "main/collection/Log.h"

namespace qv {

// Warnings are on; the expected fallbacks log at debug level, off unless asked for.
Q_LOGGING_CATEGORY(qvCollection, "qv.collection", QtInfoMsg)

}  // namespace qv
