#pragma once

#include <QImage>
#include <optional>

#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"

namespace qv::snapshot {

// The model from the front, three-quarter left, three-quarter right and from above, each view
// framed on the model's bounds, two by two on a transparent sheet. The model is lit by the
// shelf stage's four lights, so what shows here is what the shelf shows. Nothing when a view
// cannot be rendered.
std::optional<QImage> contactSheet(const std::shared_ptr<scene::Node>& model,
                                   render::Renderer& renderer, int tileSize);

}  // namespace qv::snapshot
