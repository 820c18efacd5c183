#pragma once

#include <QLoggingCategory>

namespace qv {

// The renderer: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.render.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvRender)

}  // namespace qv
