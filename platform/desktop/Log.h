#pragma once

#include <QLoggingCategory>

namespace qv {

// The desktop services: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.desktop.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvDesktop)

}  // namespace qv
