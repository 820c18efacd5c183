#pragma once

#include <QLoggingCategory>

namespace qv {

// Object keepsakes: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.objects.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvObjects)

}  // namespace qv
