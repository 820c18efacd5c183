#pragma once

#include <filesystem>

namespace qv::demo {

// Runs the vision layer's foreground request on a photo, as a recipe's "crop" of the whole
// photo at 1024 pixels would, and prints what it found: the number of instances and the
// subject's box in unit coordinates. With `subjectOut` it also writes the masked subject.
// False when nothing was found.
bool checkPhoto(const std::filesystem::path& photo, const std::filesystem::path* subjectOut);

}  // namespace qv::demo
