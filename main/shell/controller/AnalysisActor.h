#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "main/shell/controller/AlbumAnalysis.h"

namespace qv {

namespace tasks {
class Worker;
}

// The analysis actor as album loads use it: its calls run one at a time on the actor's own
// thread, in the order they were made, and their replies come back on the main thread as queued
// calls. A replaced actor finishes the call it is in; the cancelled caller drops the result.
class AnalysisActor {
public:
    using Keepsakes = AlbumAnalysis::Keepsakes;
    using Matched = AlbumAnalysis::Matched;
    using Request = AlbumAnalysis::Request;

    // The actor runs `analysis` and nothing else touches it while the actor lives; `name` names
    // the actor's thread.
    explicit AnalysisActor(std::shared_ptr<AlbumAnalysis> analysis, std::string name = "sculptor");
    ~AnalysisActor();
    AnalysisActor(const AnalysisActor&) = delete;
    AnalysisActor& operator=(const AnalysisActor&) = delete;

    void collectible(Request request, std::stop_token stop,
                     std::function<void(Skippable<Sculpture>)> reply);
    void pair(Keepsakes keepsakes, std::vector<files::FileURL> album,
              std::vector<files::FileURL> visited, std::stop_token stop,
              std::function<void(Matched)> reply);
    // Waits for the call in progress and drops those not begun; later calls are never answered.
    void finish();

private:
    // Shared with the calls queued on the worker, which may outlast a replaced actor.
    std::shared_ptr<AlbumAnalysis> analysis_;
    std::unique_ptr<tasks::Worker> worker_;
};

// Makes a fresh actor (an empty cache of views): at launch, for a load of a different set of
// photos or of the demo album, after a subject edit.
using ActorFactory = std::function<std::shared_ptr<AnalysisActor>()>;

}  // namespace qv
