#include "platform/files/Log.h"

namespace qv {

// Warnings are on; the expected fallbacks log at debug level, off unless asked for.
Q_LOGGING_CATEGORY(qvFiles, "qv.files", QtInfoMsg)

}  // namespace qv
