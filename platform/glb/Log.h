#pragma once

#include <QLoggingCategory>

namespace qv {

// The GLB reader: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.glb.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvGlb)

}  // namespace qv
