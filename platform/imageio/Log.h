#pragma once

#include <QLoggingCategory>

namespace qv {

// Image reading: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.imageio.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvImageio)

}  // namespace qv
