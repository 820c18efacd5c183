#pragma once

#include <memory>
#include <optional>
#include <string>

#include "main/core/SubjectPixels.h"
#include "main/core/TurnedProfile.h"
#include "platform/scene/Node.h"

namespace qv {

// The profile of an upright, mirror-symmetric cut-out without form or of form `bottles`: one
// unbroken, centred opaque run on each of the 33 scanned rows, a base wider than half the
// picture and a neck narrower than two thirds of it. Nothing for any other cut-out.
std::optional<TurnedProfile> turnedProfile(const SubjectPixels& pixels);

// A closed solid of revolution of 32 coloured bands, twice the pixel size; nothing when the
// profile is not valid.
std::shared_ptr<scene::Node> turnedModel(const TurnedProfile& profile);

// The recipe text the model is compiled from (64 lines: a paint and a "turn" per band).
std::string turnedRecipe(const TurnedProfile& profile);

}  // namespace qv
