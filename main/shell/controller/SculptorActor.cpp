/*
 * Adapts a Sculptor to the AlbumAnalysis interface that an AnalysisActor runs. A single photo is
 * passed straight to the sculptor, while pairing translates file URLs to paths and the matches
 * back to URLs, because the sculptor's album views work with paths. Each call of the factory
 * builds a new analysis, so actors share no views.
 */
#include "main/shell/controller/SculptorActor.h"

#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "main/analysis/Sculptor.h"
#include "platform/vision/Vision.h"

namespace qv {
namespace {

std::vector<std::filesystem::path> paths(const std::vector<files::FileURL>& urls) {
    std::vector<std::filesystem::path> result;
    result.reserve(urls.size());
    for (const auto& url : urls) result.emplace_back(url.path());
    return result;
}

// The album analysis on the analysis's own sculptor, whose album views live as long as the actor.
class SculptorAnalysis final : public AlbumAnalysis {
public:
    SculptorAnalysis() : sculptor_(vision::modelService()) {}

    Skippable<Sculpture> collectible(const Request& request, std::stop_token stop) override {
        return sculptor_.collectible(request.bitmap, request.choice, &request.source, stop);
    }

    Matched pair(const Keepsakes& keepsakes, const std::vector<files::FileURL>& album,
                 const std::vector<files::FileURL>& visited, std::stop_token stop) override {
        // Keyed by path, so of two URLs with the same path the first keepsake is kept.
        std::map<std::filesystem::path, Sculpture> byPath;
        for (const auto& [url, sculpture] : keepsakes) byPath.emplace(url.path(), sculpture);
        // The views are brought up to date first, since the matching below compares the keepsakes
        // with exactly these.
        const auto views = sculptor_.albumViews.update(byPath, paths(album), paths(visited));
        Matched matched;
        for (auto& [path, model] : Sculptor::matching(byPath, views, stop))
            matched.emplace(files::FileURL::fromPath(path.string()), std::move(model));
        return matched;
    }

private:
    Sculptor sculptor_;
};

}  // namespace

ActorFactory sculptorActors() {
    return [] { return std::make_shared<AnalysisActor>(std::make_shared<SculptorAnalysis>()); };
}

}  // namespace qv
