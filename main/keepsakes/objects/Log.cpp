#include "main/keepsakes/objects/Log.h"

namespace qv {

// Warnings are on; the expected fallbacks log at debug level, off unless asked for.
Q_LOGGING_CATEGORY(qvObjects, "qv.objects", QtInfoMsg)

}  // namespace qv
