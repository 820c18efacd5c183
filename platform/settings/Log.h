#pragma once

#include <QLoggingCategory>

namespace qv {

// The settings file: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.settings.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvSettings)

}  // namespace qv
