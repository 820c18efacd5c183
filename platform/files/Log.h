#pragma once

#include <QLoggingCategory>

namespace qv {

// Files and folders: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.files.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvFiles)

}  // namespace qv
