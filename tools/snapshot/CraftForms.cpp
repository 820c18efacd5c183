#include "main/builders/CraftSculpture.h"
#include "main/builders/StatueSculpture.h"
#include "tools/snapshot/Forms.h"

namespace qv::snapshot {
namespace {

// The craft forms build with the photo's texture, or with the grid's own pixels without one.
std::shared_ptr<scene::Node> craft(const SubjectPixels& pixels,
                                   const std::optional<gfx::Image>& texture) {
    if (texture) return CraftSculpture::make(pixels, *texture);
    auto own = rgbaImage(pixels.rgba, pixels.width, pixels.height);
    return own ? CraftSculpture::make(pixels, *own) : nullptr;
}

const FormRegistration teacup{"teacup", craft};
const FormRegistration signboard{"signboard", craft};
const FormRegistration glassPanel{"glassPanel", craft};
const FormRegistration steamer{"steamer", craft};
const FormRegistration griddle{"griddle", craft};
// A statue is built from the grid alone.
const FormRegistration statue{"statue",
                              [](const SubjectPixels& pixels, const std::optional<gfx::Image>&) {
                                  return StatueSculpture::make(pixels);
                              }};

}  // namespace
}  // namespace qv::snapshot
