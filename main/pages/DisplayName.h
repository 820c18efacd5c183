#pragma once

#include <string>

#include "main/collection/Photo.h"

namespace qv {

// The name a photo goes by on its print, page titles and the shelf: its private title, else the
// built-in keepsake's place ("Garden", "Kyoto", "Vaveduze"), else the file name without its
// extension.
std::string displayName(const Photo& photo);
// A photo file's name without its extension.
std::string fileTitle(const files::FileURL& url);

}  // namespace qv
