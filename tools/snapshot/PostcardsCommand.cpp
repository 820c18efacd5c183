#include <QImage>
#include <QPainter>
#include <string>
#include <variant>

#include "main/pages/PostcardArt.h"
#include "main/pages/PostcardBack.h"
#include "platform/graphics/GuiApplication.h"
#include "tools/common/Subcommands.h"
#include "tools/snapshot/Commands.h"
#include "tools/snapshot/CutoutRoad.h"

namespace qv::snapshot {
namespace {

// One front on paper with its postmark, as the book's gift pages lay it out.
void paperFront(QPainter& painter, QPointF at, const PostcardFront& front) {
    const QRectF content(at, QSizeF(330, 150));
    PostcardPaper::draw(painter, PostcardPaper::around(content));
    front.draw(painter, content);
    const QRectF card = PostcardFront::fitted(content);
    painter.save();
    const QPointF centre(card.right() - 7 - 28, card.top() + 7 + 28);
    painter.translate(centre);
    painter.rotate(12);
    Postmark::draw(painter, QRectF(-28, -28, 56, 56));
    painter.restore();
}

// `snapshot postcards COFFEE OUT.png`: the four postcard fronts (travel, linen, desk, and the
// photo wash under the lantern's snapshot), each on paper with its postmark; the message side of
// a card to Ana from Ben; and the exported-cutout panel of the photo's cut-out.
int postcards(const tools::Arguments& arguments) {
    gfx::ensureGuiApplication();
    const auto lantern = giftSnapshot(GiftItem(Keepsake::lantern));
    if (const auto* failure = std::get_if<std::string>(&lantern)) return tools::fail(*failure);
    const auto subject = cutOut(arguments.positional[0]);
    if (const auto* failure = std::get_if<std::string>(&subject)) return tools::fail(*failure);
    const auto& pixels = std::get<CutoutSubject>(subject).pixels;
    const Postcard card{.item = GiftItem(pixels),
                        .to = "Ana",
                        .from = "Ben",
                        .note = "See you soon",
                        .title = std::nullopt,
                        .signOff = std::nullopt,
                        .theme = std::nullopt};
    const auto cutout = ExportedCutout::of(card, true);
    if (!cutout) return tools::fail("the cut-out's pixels make no image");

    constexpr double scale = 2;
    QImage sheet(int(2 * 24 + 4 * 330 + 3 * 36) * int(scale), int(24 + 150 + 48 + 233 + 24) * 2,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(srgb(246, 241, 230));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const CardTheme themes[] = {CardTheme::travel, CardTheme::linen, CardTheme::desk,
                                CardTheme::photo};
    for (int i = 0; i < 4; ++i)
        paperFront(painter, {24 + i * (330 + 36.0), 24},
                   PostcardFront{.image = std::get<QImage>(lantern),
                                 .theme = themes[i],
                                 .showsFigure = themes[i] == CardTheme::photo});
    MessageSide::draw(painter, {24, 24 + 150 + 48}, card);
    cutout->draw(painter, {24 + 410 + 48, 24 + 150 + 48});
    painter.end();
    return writePNG(sheet, arguments.positional[1]) ? 0 : 1;
}

const tools::Registration registration{{
    .name = "postcards",
    .usage = "PHOTO OUT.png",
    .positional = 2,
    .run = postcards,
}};

}  // namespace
}  // namespace qv::snapshot
