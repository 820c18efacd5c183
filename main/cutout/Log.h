#pragma once

#include <QLoggingCategory>

namespace qv {

// Subject cut-out: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.cutout.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvCutout)

}  // namespace qv
