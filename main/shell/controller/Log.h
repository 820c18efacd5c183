#pragma once

#include <QLoggingCategory>

namespace qv {

// The shell: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.shell.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvShell)

}  // namespace qv
