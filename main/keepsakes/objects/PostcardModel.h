#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "main/core/LabelScores.h"
#include "main/core/SubjectPixels.h"
#include "main/survey/SceneSurvey.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Node.h"

// Picture postcards: the tests that tell a whole photo is a scenic street or skyline view, and
// the keepsake of such a photo, the card in a walnut stand with a drawn back.
namespace qv::PostcardModel {

// The horizon of a scenic street, skyline or landscape photo as a fraction of its height from
// the top, read from its survey: outdoors under a sky, without people, animals or interiors,
// either a city of windowed facades (the median roof line) or a landscape with a clear sky above
// a level horizon (and a road in perspective when the labels name one). Nothing otherwise.
std::optional<double> scenicHorizon(const SceneSurvey& survey);

// Whether the scores show an outside view: "dashboard" below the limit, no interior label at
// 0.1 or more and no vehicle label at 0.4 or more.
bool exterior(const LabelScores& scores, float dashboardLimit);

// The photo in a card 2.2 long on its longer side with a cream margin, its back drawn as a
// postcard's, leaning back in a grooved walnut stand with a brass plaque: a node "Postcard".
// Nothing for a grid failing its shape test or when no back can be drawn (which needs a
// QGuiApplication).
std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture);

// The back of a card width × height (model units) drawn 1536 pixels on its longer side: the
// title, the divider and address lines, a stamp in the accent colour (0xRRGGBB) and a postmark.
// Nothing without a bitmap of that size or without a QGuiApplication.
std::optional<gfx::Image> reverse(double width, double height, std::uint32_t accent);

}  // namespace qv::PostcardModel
