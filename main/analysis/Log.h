#pragma once

#include <QLoggingCategory>

namespace qv {

// Photo analysis: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.analysis.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvAnalysis)

}  // namespace qv
