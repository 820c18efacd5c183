#pragma once

#include <QLoggingCategory>

namespace qv {

// Photo sources: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.sources.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvSources)

}  // namespace qv
