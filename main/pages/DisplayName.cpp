/*
 * Falls through from a private title to the keepsake kind to fileTitle(), and a title that is set
 * but empty is still returned as it is.
 */
#include "main/pages/DisplayName.h"

namespace qv {

std::string displayName(const Photo& photo) {
    if (photo.localTitle) return *photo.localTitle;
    if (photo.kind) switch (*photo.kind) {
            case Keepsake::lantern:
                return "Garden";
            case Keepsake::pagoda:
                return "Kyoto";
            case Keepsake::gundam:
                return "Vaveduze";
        }
    return fileTitle(photo.url);
}

std::string fileTitle(const files::FileURL& url) {
    const std::string_view name = url.lastComponent();
    const std::string_view extension = url.pathExtension();
    // The extra 1 removes the dot: "rose.jpg" keeps 8 - 3 - 1 = 4 characters, "rose".
    return std::string(extension.empty() ? name
                                         : name.substr(0, name.size() - extension.size() - 1));
}

}  // namespace qv
