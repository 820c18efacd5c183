#pragma once

#include <QLoggingCategory>

namespace qv {

// The desktop reveal: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.reveal.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvReveal)

}  // namespace qv
