#include "platform/imageio/Log.h"

namespace qv {

// Warnings are on; the expected fallbacks log at debug level, off unless asked for.
Q_LOGGING_CATEGORY(qvImageio, "qv.imageio", QtInfoMsg)

}  // namespace qv
