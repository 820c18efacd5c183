#include "main/shell/stage/Log.h"

namespace qv {

// Warnings are on; the expected fallbacks log at debug level, off unless asked for.
Q_LOGGING_CATEGORY(qvStage, "qv.stage", QtInfoMsg)

}  // namespace qv
