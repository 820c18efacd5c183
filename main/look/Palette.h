#pragma once

#include <QColor>
#include <cstdint>

namespace qv {

// An sRGB colour from a 0xRRGGBB value and an alpha.
QColor rgbColor(std::uint32_t rgb, double alpha);

// The shared palette, made once: dark ink (33, 40, 56) and sea blue (26, 143, 208), opaque.
const QColor& ink();
const QColor& sea();

// `colour` with its alpha scaled by `alpha` (0 ... 1).
QColor withAlpha(QColor colour, double alpha);
// `colour` with an alpha out of 255, the precision some surfaces were drawn with.
inline QColor withAlphaByte(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// The colours the application draws its own surfaces with, opaque sRGB out of 255, named by
// what they paint. Translucent uses take them through withAlpha or withAlphaByte.
namespace palette {

// Shadows and scrims.
inline constexpr QColor shadow{0, 0, 0};
inline constexpr QColor scrim{0, 0, 0};
inline constexpr QColor highlight{255, 255, 255};
// The shelf's, the prints' and the trail's shadows on the stage.
inline constexpr QColor stageShadow{12, 13, 37};

// The album card.
inline constexpr QColor cardPaper{254, 253, 251};
inline constexpr QColor cardShadow{18, 14, 39};
inline constexpr QColor cardMuted{98, 104, 121};
inline constexpr QColor cardProgress{102, 104, 120};
inline constexpr QColor cardBandTop{227, 231, 245};
inline constexpr QColor cardBandBottom{241, 229, 236};
inline constexpr QColor cardSeal{205, 80, 68};
inline constexpr QColor cardNamePill{239, 241, 246};
inline constexpr QColor cardLink{8, 105, 173};
inline constexpr QColor cardBookButton{231, 241, 237};
inline constexpr QColor cardBookButtonText{33, 93, 86};
inline constexpr QColor cardPlay{8, 119, 191};
inline constexpr QColor cardPlayHovered{8, 94, 159};
inline constexpr QColor cardDivider{231, 230, 229};

// The shelf board, its plaque, the landing shadows and the sender badges.
inline constexpr QColor boardGrainDark{120, 55, 21};
inline constexpr QColor boardGrainLight{255, 237, 210};
inline constexpr QColor boardFace{151, 86, 46};
inline constexpr QColor boardFrontTop{210, 135, 73};
inline constexpr QColor boardFrontMiddle{188, 115, 60};
inline constexpr QColor boardFrontBottom{140, 73, 43};
inline constexpr QColor boardTopBack{197, 129, 73};
inline constexpr QColor boardTopMiddle{240, 180, 115};
inline constexpr QColor boardTopFront{255, 218, 153};
inline constexpr QColor boardEdgeLight{255, 229, 189};
inline constexpr QColor plaqueBase{146, 85, 42};
inline constexpr QColor plaqueLeft{216, 157, 96};
inline constexpr QColor plaqueMiddle{255, 227, 163};
inline constexpr QColor plaqueRight{217, 162, 104};
inline constexpr QColor plaqueText{85, 51, 25};
inline constexpr QColor landingShadowCore{42, 18, 27};
inline constexpr QColor landingShadowEdge{38, 14, 22};
inline constexpr QColor badgePaper{255, 246, 223};
inline constexpr QColor badgeText{142, 57, 39};
// The shelf's capsule controls and the panel's capsule buttons.
inline constexpr QColor capsule{69, 40, 27};
inline constexpr QColor capsulePressed{37, 23, 16};

// The lifted photo.
inline constexpr QColor liftTrail{255, 255, 255};
inline constexpr QColor liftShadow{21, 19, 42};
inline constexpr QColor liftOutline{255, 255, 255};

// The collection book.
inline constexpr QColor bookInk{52, 46, 40};
inline constexpr QColor bookBrown{134, 101, 73};
inline constexpr QColor bookTeal{54, 99, 94};
inline constexpr QColor bookRed{163, 64, 48};
inline constexpr QColor bookPaper{255, 249, 235};
inline constexpr QColor bookFooterText{131, 105, 72};
inline constexpr QColor bookQuietText{108, 94, 76};
inline constexpr QColor bookCounterText{118, 98, 73};
inline constexpr QColor bookSubtitle{156, 68, 49};
inline constexpr QColor bookProblemText{156, 68, 49};
inline constexpr QColor bookCutoutNote{138, 90, 31};
inline constexpr QColor deskLight{223, 210, 185};
inline constexpr QColor deskDark{201, 187, 163};
inline constexpr QColor bookCover{36, 73, 69};
inline constexpr QColor bookCoverLip{50, 92, 89};
inline constexpr QColor bookPagesBack{243, 233, 206};
inline constexpr QColor bookPagesShade{201, 183, 159};
inline constexpr QColor bookPagesFront{248, 241, 222};
inline constexpr QColor gutterShade{123, 87, 60};
inline constexpr QColor gutterCrease{134, 105, 71};
inline constexpr QColor gutterLight{255, 250, 232};
inline constexpr QColor gutterWarm{128, 73, 24};
inline constexpr QColor leftPageEdge{245, 237, 217};
inline constexpr QColor leftPagePaper{255, 251, 237};
inline constexpr QColor leftPageGutter{247, 239, 221};
inline constexpr QColor pickerWell{61, 45, 9};
inline constexpr QColor pickerEdge{51, 51, 51};
inline constexpr QColor pickerSegment{255, 253, 245};
inline constexpr QColor footerRule{172, 145, 109};
inline constexpr QColor tileBorder{230, 216, 193};
inline constexpr QColor tileBorderSelected{180, 73, 52};
inline constexpr QColor tileContactShadow{56, 23, 7};
inline constexpr QColor tileFill{241, 230, 203};
inline constexpr QColor tileFillSelected{249, 229, 216};
inline constexpr QColor tileInkSelected{148, 56, 36};
inline constexpr QColor tilePinBadge{173, 70, 51};
inline constexpr QColor slotFill{242, 233, 214};
inline constexpr QColor slotDash{203, 185, 152};
inline constexpr QColor slotInk{130, 110, 81};
inline constexpr QColor nameFieldRule{148, 118, 95};
inline constexpr QColor buttonInk{255, 250, 240};

// The photo inspector and the dark page it opens on.
inline constexpr QColor inspectorWindow{26, 25, 24};
inline constexpr QColor inspectorField{44, 42, 40};
inline constexpr QColor inspectorFieldAlternate{52, 50, 48};
inline constexpr QColor inspectorText{236, 232, 226};
inline constexpr QColor inspectorPlaceholder{150, 145, 138};
inline constexpr QColor inspectorButton{58, 56, 53};
inline constexpr QColor inspectorDisabled{120, 116, 110};
inline constexpr QColor inspectorLabel{216, 210, 200};
// The teal of the inspector's selection and the detail pages' controls.
inline constexpr QColor accentTeal{36, 92, 84};

// The detail pages' header.
inline constexpr QColor detailBackground{255, 251, 242};
inline constexpr QColor detailTitle{65, 56, 50};

// The postcards: the vista, linen and desk backdrops, the photo wash, the paper card.
inline constexpr QColor vistaSkyTop{239, 185, 160};
inline constexpr QColor vistaSkyGlow{255, 223, 172};
inline constexpr QColor vistaSkyBottom{246, 188, 131};
inline constexpr QColor vistaSun{230, 100, 67};
inline constexpr QColor vistaClouds{255, 237, 196};
inline constexpr QColor vistaFarRidge{185, 151, 148};
inline constexpr QColor vistaRidge{102, 122, 128};
inline constexpr QColor vistaValley{69, 94, 104};
inline constexpr QColor vistaNearRidge{35, 61, 73};
inline constexpr QColor vistaBirds{63, 71, 72};
inline constexpr QColor vistaForeground{33, 51, 65};
inline constexpr QColor linenCloth{236, 227, 209};
inline constexpr QColor linenWarp{255, 255, 255};
inline constexpr QColor linenWeft{141, 122, 92};
inline constexpr QColor linenVignette{107, 86, 56};
inline constexpr QColor deskWoodLight{176, 128, 90};
inline constexpr QColor deskWoodDark{139, 93, 59};
inline constexpr QColor deskGrain{94, 58, 34};
inline constexpr QColor deskSheen{255, 241, 220};
inline constexpr QColor washPaper{241, 228, 207};
inline constexpr QColor washLight{255, 248, 234};
inline constexpr QColor washShade{61, 45, 26};
inline constexpr QColor postcardPaper{255, 253, 246};
inline constexpr QColor postcardEdge{239, 230, 216};
inline constexpr QColor postmarkInk{152, 65, 53};
// The message side: its ink, the airmail stripes, its paper and the checkerboard's grey.
inline constexpr QColor giftInk{57, 45, 35};
inline constexpr QColor giftRed{167, 57, 37};
inline constexpr QColor airmailBlue{50, 90, 104};
inline constexpr QColor messagePaper{255, 252, 242};
inline const QColor checkerGrey = QColor::fromRgbF(0.88f, 0.88f, 0.88f);

// The gift viewer: the pedestal and the background.
inline constexpr QColor pedestalBrown{162, 132, 94};
inline constexpr QColor pedestalSide{244, 199, 128};
inline constexpr QColor pedestalTopLight{255, 221, 163};
inline constexpr QColor pedestalTopDark{200, 138, 73};
inline constexpr QColor pedestalEdge{255, 255, 255};
inline constexpr QColor viewerTop{255, 250, 235};
inline constexpr QColor viewerBottom{242, 227, 196};

}  // namespace palette

}  // namespace qv
