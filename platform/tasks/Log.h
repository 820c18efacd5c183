#pragma once

#include <QLoggingCategory>

namespace qv {

// Main-thread tasks: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.tasks.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvTasks)

}  // namespace qv
