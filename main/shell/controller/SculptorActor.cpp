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

}  // namespace

ActorFactory sculptorActors() {
    return [] {
        auto sculptor = std::make_shared<Sculptor>(vision::modelService());
        AnalysisActor::Calls calls;
        calls.collectible = [sculptor](const AnalysisActor::Request& request,
                                       std::stop_token stop) {
            return sculptor->collectible(request.bitmap, request.choice, &request.source, stop);
        };
        calls.pair = [sculptor](const AnalysisActor::Keepsakes& keepsakes,
                                const std::vector<files::FileURL>& album,
                                const std::vector<files::FileURL>& visited, std::stop_token stop) {
            std::map<std::filesystem::path, Sculpture> byPath;
            for (const auto& [url, sculpture] : keepsakes) byPath.emplace(url.path(), sculpture);
            const auto views = sculptor->albumViews.update(byPath, paths(album), paths(visited));
            AnalysisActor::Matched matched;
            for (auto& [path, model] : Sculptor::matching(byPath, views, stop))
                matched.emplace(files::FileURL::fromPath(path.string()), std::move(model));
            return matched;
        };
        return std::make_shared<AnalysisActor>(std::move(calls));
    };
}

}  // namespace qv
