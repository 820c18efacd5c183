#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "main/shell/controller/AnalysisActor.h"
#include "platform/geometry/Rect.h"

namespace qv {

// An analysis that answers from a script by file name, for tests and the probe: a keepsake (a
// box standing for a scene charm, covering `bounds` of the photo) or a skip reason. It records
// what it was asked; every actor it makes shares the script and the record.
class ScriptedAnalysis {
public:
    struct Outcome {
        std::optional<SkipReason> skip;
        geo::Rect bounds{{0, 0}, {1, 1}};
    };

    ScriptedAnalysis();
    ~ScriptedAnalysis();

    // Files the script doesn't name become keepsakes.
    std::map<std::string, Outcome> byName;
    // File names paired with another photo: their joined model is a box.
    std::set<std::string> joined;
    // Runs on the actor's thread at the start of every decision (a test holds it there).
    std::function<void(const files::FileURL&)> onDecide;

    // A fresh actor answering from this script.
    ActorFactory sculptors();

    // What was asked, in order: the photos decided, and the pairing calls.
    struct Pairing {
        std::vector<files::FileURL> keepsakes, album, visited;
    };
    std::vector<files::FileURL> decided() const;
    std::vector<Pairing> pairings() const;
    int actorsMade() const;

private:
    struct Shared;
    class Script;
    std::shared_ptr<Shared> shared_;
};

}  // namespace qv
