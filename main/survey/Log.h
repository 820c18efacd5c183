#pragma once

#include <QLoggingCategory>

namespace qv {

// The scene survey: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.survey.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvSurvey)

}  // namespace qv
