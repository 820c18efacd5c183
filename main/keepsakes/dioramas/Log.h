#pragma once

#include <QLoggingCategory>

namespace qv {

// Dioramas: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.dioramas.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvDioramas)

}  // namespace qv
