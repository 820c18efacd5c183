#pragma once

#include <QLoggingCategory>

namespace qv {

// The collection's files: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.collection.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvCollection)

}  // namespace qv
