#pragma once

#include <QLoggingCategory>

namespace qv {

// Scene charms: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.charms.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvCharms)

}  // namespace qv
