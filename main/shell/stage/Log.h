#pragma once

#include <QLoggingCategory>

namespace qv {

// The stage: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.stage.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvStage)

}  // namespace qv
