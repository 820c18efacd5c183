#include "main/shell/reveal/Log.h"

namespace qv {

// Warnings are on; the expected fallbacks log at debug level, off unless asked for.
Q_LOGGING_CATEGORY(qvReveal, "qv.reveal", QtInfoMsg)

}  // namespace qv
