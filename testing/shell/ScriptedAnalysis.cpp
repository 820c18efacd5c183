/*
 * Answers album analysis from a table of file names and records the questions. Each call of the
 * factory from sculptors() counts one actor and gives it a new Script tied to the same owner and
 * record. Scripts read the owner's tables without a lock, so fill those before actors run; the
 * record has its own mutex.
 */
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

// One actor's analysis: it answers from its owner's script and records in the shared record.
class ScriptedAnalysis::Script final : public AlbumAnalysis {
public:
    Script(const ScriptedAnalysis& owner, std::shared_ptr<Shared> shared)
        : owner_(owner), shared_(std::move(shared)) {}

    Skippable<Sculpture> collectible(const Request& request, std::stop_token) override {
        // Runs before the lock is taken, so a test holding the actor here can still call
        // decided(), which does not list this photo yet.
        if (owner_.onDecide) owner_.onDecide(request.url);
        {
            std::lock_guard lock(shared_->mutex);
            shared_->decided.push_back(request.url);
        }
        // A file missing from the script keeps this default: no skip, and bounds over the unit
        // square.
        Outcome outcome;
        if (const auto found = owner_.byName.find(std::string(request.url.lastComponent()));
            found != owner_.byName.end())
            outcome = found->second;
        if (outcome.skip) return *outcome.skip;
        return Sculpture{scene::Node::make(scene::Geometry::box(1, 1, 1, 0)),
                         Sculpture::Origin(SceneCharm{}), outcome.bounds};
    }

    Matched pair(const Keepsakes& keepsakes, const std::vector<files::FileURL>& album,
                 const std::vector<files::FileURL>& visited, std::stop_token) override {
        Pairing pairing{.keepsakes = {}, .album = album, .visited = visited};
        Matched matched;
        for (const auto& [url, keepsake] : keepsakes) {
            pairing.keepsakes.push_back(url);
            if (owner_.joined.contains(std::string(url.lastComponent())))
                matched[url] = scene::Node::make(scene::Geometry::box(2, 1, 1, 0));
        }
        std::lock_guard lock(shared_->mutex);
        shared_->pairings.push_back(std::move(pairing));
        return matched;
    }

private:
    const ScriptedAnalysis& owner_;
    std::shared_ptr<Shared> shared_;
};

ActorFactory ScriptedAnalysis::sculptors() {
    // The lambda shares ownership of the record but holds only a plain pointer to the owner, which
    // must outlive the factory and its actors.
    return [this, shared = shared_] {
        {
            std::lock_guard lock(shared->mutex);
            ++shared->actors;
        }
        return std::make_shared<AnalysisActor>(std::make_shared<Script>(*this, shared), "scripted");
    };
}

std::vector<files::FileURL> ScriptedAnalysis::decided() const {
    // The copy is made under the lock, so the caller can read it while actors go on recording.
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
