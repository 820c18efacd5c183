/*
 * Turns a record into its diorama by sending one shared Model to the builder for its structure. A
 * first switch returns early for structures that don't use the common base; the others get three
 * stacked plates, and a second switch then adds their parts on top.
 */
#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {

std::shared_ptr<scene::Node> StreetscapeFit::model() const {
    // Builders use the fields without testing them again, so this check has to come before any of
    // them runs.
    if (!valid()) return scene::Node::make();
    Model model(Finish::enamel, street::accents());
    // Named before the first switch, so the early returns carry the title too.
    model.node()->setName(title());

    // Every case is listed, so that a new structure can't fall through unnoticed.
    switch (structure_) {
        case Structure::telescope:  // stands on y = 0
            telescope(model);
            return model.node();
        case Structure::track:  // these three build their own bases
            return railway(model);
        case Structure::stairs:
            return staircase(model);
        case Structure::storefront:
            return storefront(model);
        case Structure::bridge:
        case Structure::arch:
        case Structure::terrace:
        case Structure::crossing:
        case Structure::veranda:
        case Structure::lane:
        case Structure::railSignal:
        case Structure::river:
        case Structure::sunsetSkyline:
            break;
    }

    // The base plates; their top is street::baseTop.
    addPart(model, partBox(1.3, 0.072, 0.94, 0.006), street::dark, {0, 0.036, 0});
    // The plates overlap slightly so that no gap shows: the lowest ends at 0.072, this one spans
    // 0.0715 to 0.0845, and the top one starts at 0.082.
    addPart(model, partBox(1.285, 0.013, 0.925, 0.00195), street::brass, {0, 0.078, 0});
    // The top face is 0.098 + 0.032 / 2 = 0.114. A change of height or position here must be
    // matched in street::baseTop, or the parts placed from it will float or sink.
    addPart(model, partBox(1.27, 0.032, 0.91, 0.0048),
            structure_ == Structure::terrace ? street::wood : 0x737983, {0, 0.098, 0});

    switch (structure_) {
        case Structure::bridge:
            bridge(model);
            break;
        case Structure::arch:
            arch(model);
            break;
        case Structure::terrace:
            terrace(model);
            break;
        case Structure::crossing:
            crossing(model);
            break;
        case Structure::veranda:
        case Structure::lane:
            houses(model);
            break;
        case Structure::railSignal:
            railSignal(model);
            break;
        case Structure::river:
            river(model);
            break;
        case Structure::sunsetSkyline:
            sunsetCity(model);
            break;
        case Structure::telescope:
        case Structure::track:
        case Structure::stairs:
        case Structure::storefront:
            break;
    }
    return model.node();
}

}  // namespace qv
