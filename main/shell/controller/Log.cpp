#include "main/shell/controller/Log.h"

namespace qv {

// Warnings are on; the expected fallbacks log at debug level, off unless asked for.
Q_LOGGING_CATEGORY(qvShell, "qv.shell", QtInfoMsg)

}  // namespace qv
