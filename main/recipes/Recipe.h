#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "main/recipes/RecipeError.h"
#include "main/recipes/Silhouette.h"
#include "platform/scene/Node.h"

namespace qv {

// The scene recipe language: plain text, one instruction per line, that describes a small
// model with named paints, nested groups that place copies of what follows them, and shapes.
// A recipe may measure its photo ("crop") to tint its paints and fit its widths to the subject.
class Recipe {
public:
    // Measures the subject of a photo for "crop": the photo and [size, x, y, width, height].
    using Measure =
        std::function<Silhouette(const std::filesystem::path& photo, const std::array<double, 5>&)>;

    // Interprets recipe text into a new node tree. `name` appears only in messages and in the
    // line "fit" prints; `photo` is used only by "crop". Throws RecipeError, or whatever
    // measuring the photo throws, unchanged.
    static std::shared_ptr<scene::Node> compile(std::string_view text, std::string_view name,
                                                const std::optional<std::filesystem::path>& photo);
    // The same with the photo measured by `measure` instead of the vision layer.
    static std::shared_ptr<scene::Node> compile(std::string_view text, std::string_view name,
                                                const std::optional<std::filesystem::path>& photo,
                                                const Measure& measure);

    // Reads the recipe file as UTF-8 text (files::FileError when it can't be read or decoded) and
    // compiles it under the file's name with its photo.
    static std::shared_ptr<scene::Node> build(const std::filesystem::path& recipe,
                                              const std::filesystem::path& photo);
    static std::shared_ptr<scene::Node> build(const std::filesystem::path& recipe,
                                              const std::filesystem::path& photo,
                                              const Measure& measure);

    // The whole file as text, checked to be UTF-8; files::FileError otherwise.
    static std::string readText(const std::filesystem::path& path);
};

}  // namespace qv
