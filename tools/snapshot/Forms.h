#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "main/cutout/SubjectPixels.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Node.h"

namespace qv::snapshot {

// The builder `snapshot form FORM IMAGE OUT.png` calls for one form: the grid (its form already
// set) and the photo's texture; null when the builder gives no model. Each builder family
// registers its forms from a file of its own:
//
//     static const FormRegistration bottles{"bottles", [](const SubjectPixels& p,
//                                                         const std::optional<gfx::Image>& t) {…}};
using FormBuilder = std::function<std::shared_ptr<scene::Node>(
    const SubjectPixels& pixels, const std::optional<gfx::Image>& texture)>;

struct FormRegistration {
    FormRegistration(std::string form, FormBuilder build);
};

// The builder registered for a form's raw value, if any.
const FormBuilder* formBuilder(const std::string& form);

}  // namespace qv::snapshot
