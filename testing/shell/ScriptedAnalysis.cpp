#include "testing/shell/ScriptedAnalysis.h"

#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/scene/Geometry.h"

namespace qv {

struct ScriptedAnalysis::Shared {
    mutable std::mutex mutex;
    std::vector<files::FileURL> decided;
    std::vector<Pairing> pairings;
    int actors = 0;
};

ScriptedAnalysis::ScriptedAnalysis() : shared_(std::make_shared<Shared>()) {}

ScriptedAnalysis::~ScriptedAnalysis() = default;

ActorFactory ScriptedAnalysis::sculptors() {
    return [this, shared = shared_] {
        {
            std::lock_guard lock(shared->mutex);
            ++shared->actors;
        }
        AnalysisActor::Calls calls;
        calls.collectible = [this, shared](const AnalysisActor::Request& request,
                                           std::stop_token) -> Skippable<Sculpture> {
            if (onDecide) onDecide(request.url);
            {
                std::lock_guard lock(shared->mutex);
                shared->decided.push_back(request.url);
            }
            Outcome outcome;
            if (const auto found = byName.find(std::string(request.url.lastComponent()));
                found != byName.end())
                outcome = found->second;
            if (outcome.skip) return *outcome.skip;
            return Sculpture{scene::Node::make(scene::Geometry::box(1, 1, 1, 0)),
                             Sculpture::Origin(SceneCharm{}), outcome.bounds};
        };
        calls.pair = [this, shared](const AnalysisActor::Keepsakes& keepsakes,
                                    const std::vector<files::FileURL>& album,
                                    const std::vector<files::FileURL>& visited, std::stop_token) {
            Pairing pairing{.keepsakes = {}, .album = album, .visited = visited};
            AnalysisActor::Matched matched;
            for (const auto& [url, keepsake] : keepsakes) {
                pairing.keepsakes.push_back(url);
                if (joined.contains(std::string(url.lastComponent())))
                    matched[url] = scene::Node::make(scene::Geometry::box(2, 1, 1, 0));
            }
            std::lock_guard lock(shared->mutex);
            shared->pairings.push_back(std::move(pairing));
            return matched;
        };
        return std::make_shared<AnalysisActor>(std::move(calls), "scripted");
    };
}

std::vector<files::FileURL> ScriptedAnalysis::decided() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->decided;
}

std::vector<ScriptedAnalysis::Pairing> ScriptedAnalysis::pairings() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->pairings;
}

int ScriptedAnalysis::actorsMade() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->actors;
}

}  // namespace qv
