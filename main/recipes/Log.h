#pragma once

#include <QLoggingCategory>

namespace qv {

// Recipes: what it swallows or falls back from.
// QT_LOGGING_RULES="qv.recipes.debug=true" shows the debug lines.
Q_DECLARE_LOGGING_CATEGORY(qvRecipes)

}  // namespace qv
