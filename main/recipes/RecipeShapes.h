#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "main/modelkit/Model.h"

namespace qv {

// The seven shape words of the recipe language: "box", "oval", "turn", "plate", "arch",
// "roof" and "spray". Each builds one shape into a fresh model with a paint colour; the
// operands are the line's numbers after the paint name, already finite and within ±10000.
class RecipeShapes {
public:
    static bool isShapeWord(std::string_view word);

    // Whether the operands suit the shape (count and conditions); a line whose operands don't
    // fails as a whole.
    static bool accepts(std::string_view word, std::span<const double> operands);

    // Builds the shape into `model`; false, with nothing built, when the operands don't suit it.
    static bool build(std::string_view word, Model& model, std::int64_t color,
                      std::span<const double> operands);
};

}  // namespace qv
