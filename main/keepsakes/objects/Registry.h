#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "main/core/LabelScores.h"
#include "main/core/SubjectPixels.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Node.h"

namespace qv {

// What the routing knows of a gridded cut-out when it asks the builders in turn.
struct CutoutCues {
    using Labels = std::set<std::string, std::less<>>;
    const SubjectPixels& pixels;     // a grid that passes validShape()
    const Labels& subject;           // the cut-out's labels (with the photo's "skyscraper")
    const Labels& labels;            // the subject's and the scene's
    const LabelScores& scores;       // the cut-out's classification
    const LabelScores& photoScores;  // the photo's
};

// What a builder saw in a cut-out: the form to build (none: the turned object of a profile, or
// the carving) and whatever its test measured, handed to the make step so it is not measured
// again.
struct Recognition {
    std::optional<SubjectPixels::Form> form;
    std::any fit;
};

// One row of the registry: a builder, the forms it makes and how the routing finds it.
struct ObjectBuilder {
    struct Made {
        SubjectPixels::Form form;
        // Whether the routing reads the photo for its texture; grid-only forms are painted from
        // the grid's own pixels.
        bool photoTexture;
    };
    using Make = std::shared_ptr<scene::Node> (*)(const SubjectPixels& pixels,
                                                  const gfx::Image& texture, const std::any& fit);

    const char* name;
    std::vector<Made> forms;
    // Null for a builder whose form is chosen elsewhere (by another row's test, the dish path or
    // the scenic postcard). A row without forms only reads: the turned profile, or the dish.
    std::optional<Recognition> (*recognizes)(const CutoutCues& cues) = nullptr;
    // The routing hands a recognition of this row to the dish path, which makes the dish itself
    // and goes on down the table when it can't.
    bool dishPath = false;
    Make make = nullptr;
    // Whether a declined build becomes the plain carving instead of nothing.
    bool orCarving = false;
};

// Every builder, in the order the routing tries them.
const std::vector<ObjectBuilder>& objectBuilders();

// The row that makes `form`; every form has exactly one (null only for a value outside the enum).
const ObjectBuilder* builderOf(SubjectPixels::Form form);

// Whether a cut-out of `form` is painted with the photo's texture (true without a form: the
// turned object and the carving).
bool usesPhotoTexture(std::optional<SubjectPixels::Form> form);

}  // namespace qv
