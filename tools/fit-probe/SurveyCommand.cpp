// `fit-probe survey PHOTO [--theme THEME] [--score LABEL=VALUE]...`: surveys the upright photo
// with nothing avoided and prints {"theme": ..., "prop": ..., "vista": ...}. The scores come from
// the vision models unless --score gives them; the theme is recognised from the scores and the
// photo unless --theme names one.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "main/keepsakes/charms/SceneCharm.h"
#include "main/survey/SceneSurvey.h"
#include "platform/json/Coding.h"
#include "testing/platform/ScriptedService.h"
#include "platform/vision/Vision.h"
#include "tools/common/Subcommands.h"
#include "tools/fit-probe/Photo.h"
#include "tools/fit-probe/SurveyFields.h"

namespace qv::fitprobe {
namespace {

// "LABEL=VALUE" as a classification with a finite confidence, or nothing.
std::optional<vision::ClassificationObservation> parseScore(const std::string& text) {
    // The first '=' ends the label, so a label can't contain one, and "=0.5" is refused for its
    // empty label.
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0) return std::nullopt;
    float confidence = 0;
    const char* first = text.data() + equals + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, confidence);
    // The whole rest has to be the number: "dog=0.8" passes, "dog=0.8x" stops short of the end.
    // The finite check is needed because from_chars also reads "inf" and "nan".
    if (error != std::errc() || end != last || first == last || !std::isfinite(confidence))
        return std::nullopt;
    return vision::ClassificationObservation{text.substr(0, equals), confidence};
}

std::string themeNames() {
    std::string names;
    for (const auto& c : SceneCharm::kinds)
        names += (names.empty() ? "" : ", ") + std::string(c.raw);
    return names;
}

int survey(const tools::Arguments& arguments) {
    // Both options are checked before the photo is opened, so a mistyped one fails without the
    // cost of decoding.
    std::optional<SceneCharm::Kind> forced;
    if (const auto theme = arguments.value("--theme")) {
        forced = SceneCharm::kindFromRawValue(*theme);
        if (!forced)
            return tools::fail("unknown theme \"" + *theme + "\" (one of " + themeNames() + ")");
    }
    std::vector<vision::ClassificationObservation> scripted;
    for (const std::string& text : arguments.values("--score")) {
        const auto observation = parseScore(text);
        if (!observation) return tools::fail("--score " + text + ": expected LABEL=NUMBER");
        scripted.push_back(*observation);
    }

    const std::string& path = arguments.positional[0];
    const auto photo = uprightPhoto(path);
    if (!photo) return 1;

    vision::ScriptedService::Script answer;
    answer.classification = scripted;
    vision::ScriptedService script(answer);
    // A single --score replaces the models altogether: the scripted scores are the full
    // classification and aren't merged with the models' own. The script is built either way,
    // because the reference needs an object that outlives the choice.
    vision::Service& classifier = scripted.empty() ? vision::modelService() : script;
    // Recognition runs even when --theme settles the theme, since the survey below needs its
    // scores.
    const auto recognition = SceneCharm::recognize(classifier, *photo);
    if (!recognition) return tools::fail(path + ": the photo could not be classified");
    // A theme from --theme wins over the recognised one. With neither, the theme stays empty, the
    // survey is made without one and "theme" prints as null.
    std::optional<SceneCharm::Kind> theme = forced;
    if (!theme && recognition->charm) theme = recognition->charm->kind;

    const auto surveyed =
        SceneSurvey::make(*photo, theme, recognition->scores, std::vector<geo::Rect>{});
    if (!surveyed) return tools::fail(path + ": the photo could not be surveyed");

    json::OrderedValue out = json::OrderedValue::object();
    out["theme"] = theme ? json::toValue(*theme) : json::OrderedValue(nullptr);
    // The fields follow "theme" in table order, and each detector runs here, on the one survey
    // they share.
    for (const SurveyField& field : surveyFields())
        out[std::string(field.name)] = field.measure(*surveyed);
    std::printf("%s\n", json::write(out).c_str());
    return 0;
}

const tools::Registration registration{{
    .name = "survey",
    .usage = "PHOTO [--theme THEME] [--score LABEL=VALUE]...",
    .positional = 1,
    .options = {{"--theme", true}, {"--score", true}},
    .run = survey,
}};

}  // namespace
}  // namespace qv::fitprobe
