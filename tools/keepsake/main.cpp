// keepsake: prints what the analysis decides for a photo, with every reading it ran.
//
//     keepsake PHOTO [--point X,Y | --crop X,Y,W,H | --frame]
//
// It decides inside a widget application, as the application does: some keepsakes draw text
// (a postcard's back) and come out only where Qt's fonts are up. No window is shown: the
// platform is "offscreen" unless QT_QPA_PLATFORM names another.
#include <QApplication>
#include <iostream>

#include "platform/json/Value.h"
#include "tools/keepsake/Keepsake.h"
#include "main/keepsakes/charms/SceneCharm.h"

namespace {

using namespace qv;

json::OrderedValue report(const tools::keepsake::Decision& decision,
                          std::optional<SkipReason> first) {
    json::OrderedValue out;
    const auto& result = decision.result;
    out["kind"] = nullptr;
    out["form"] = nullptr;
    out["family"] = nullptr;
    out["title"] = nullptr;
    out["theme"] = nullptr;
    out["skip"] = nullptr;
    out["firstReason"] = nullptr;
    if (first) out["firstReason"] = std::string(name(*first));
    out["bounds"] = nullptr;
    if (result) {
        const Sculpture& s = *result;
        const geo::Rect& b = s.bounds;
        out["bounds"] = {{b.minX(), b.minY()}, {b.width(), b.height()}};
        if (const auto* cut = s.origin.get<Sculpture::Origin::Cutout>()) {
            out["kind"] = "cutout";
            if (cut->pixels.form)
                out["form"] = std::string(SubjectPixels::rawValue(*cut->pixels.form));
        } else if (const auto* charm = s.origin.get<SceneCharm>()) {
            out["kind"] = "charm";
            out["theme"] = std::string(SceneCharm::rawValue(charm->kind));
        } else if (const auto* object = s.origin.get<MeasuredObject>()) {
            out["kind"] = "fitted";
            out["family"] = std::string(object->caseName());
            out["title"] = object->title();
        }
    } else {
        out["kind"] = "skip";
        out["skip"] = std::string(name(result.reason()));
    }
    for (const auto& stage : decision.trace.stages) {
        if (stage.stage == "recognition" && stage.outcome != "nothing" &&
            stage.outcome != "no theme")
            out["theme"] = stage.outcome;
    }
    json::OrderedValue stages = json::OrderedValue::array();
    for (const auto& stage : decision.trace.stages)
        stages.push_back(
            {{"stage", std::string(stage.stage)}, {"ms", stage.ms}, {"outcome", stage.outcome}});
    out["stages"] = std::move(stages);
    out["ms"] = decision.ms;
    return out;
}

// The subject half's reason as the trace saw it: the failing cut-out or shape outcome.
std::optional<SkipReason> firstReason(const tools::keepsake::Decision& decision) {
    std::optional<SkipReason> first;
    for (const auto& stage : decision.trace.stages) {
        if (stage.stage == "cutout" || stage.stage == "shape") {
            if (const auto reason = skipReasonNamed(stage.outcome)) first = reason;
        }
    }
    return first;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options (-platform ...) out of argv; the rest are the tool's.
    QApplication application(argc, argv);
    std::optional<std::string> photo, point, crop;
    bool frame = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frame") {
            frame = true;
        } else if ((arg == "--point" || arg == "--crop") && i + 1 < argc) {
            (arg == "--point" ? point : crop) = argv[++i];
        } else if (arg.starts_with("--") || photo) {
            photo.reset();
            break;
        } else {
            photo = arg;
        }
    }
    const auto choice = tools::keepsake::choice(point, crop, frame);
    if (!photo || !choice) {
        std::cerr << "usage: keepsake PHOTO [--point X,Y | --crop X,Y,W,H | --frame]\n";
        return 2;
    }
    const auto decision = tools::keepsake::decide(*photo, *choice);
    if (!decision) {
        std::cerr << "keepsake: " << *photo << " can't be read as a photo\n";
        return 1;
    }
    std::cout << json::write(report(*decision, firstReason(*decision))) << "\n";
    return 0;
}
