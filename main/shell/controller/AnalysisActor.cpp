/*
 * Each request is packed with its inputs into a closure for the worker thread, and its answer is
 * posted back to the main thread. A stop request doesn't suppress the reply: as long as the worker
 * runs the closure, the caller hears back and must check its own stop token.
 */
#include "main/shell/controller/AnalysisActor.h"

#include "platform/tasks/Worker.h"

namespace qv {

AnalysisActor::AnalysisActor(std::shared_ptr<AlbumAnalysis> analysis, std::string name)
    : analysis_(std::move(analysis)), worker_(std::make_unique<tasks::Worker>(std::move(name))) {}

// Defined here because the header only forward-declares the worker, and destroying the unique
// pointer needs the complete type.
AnalysisActor::~AnalysisActor() = default;

void AnalysisActor::finish() {
    worker_.reset();
}

void AnalysisActor::collectible(Request request, std::stop_token stop,
                                std::function<void(Skippable<Sculpture>)> reply) {
    if (!worker_) return;
    // Captures the analysis pointer, not this, so the closure never reads the actor's members from
    // the worker thread.
    worker_->post([analysis = analysis_, request = std::move(request), stop = std::move(stop),
                   reply = std::move(reply)]() mutable {
        // A request stopped while still queued costs no analysis. One stopped midway that still
        // succeeds keeps its result.
        auto result = std::make_shared<Skippable<Sculpture>>(
            stop.stop_requested() || !analysis ? SkipReason::unavailable
                                               : analysis->collectible(request, stop));
        // A call cancelled while it ran never gives a definite reason.
        if (stop.stop_requested() && !result->ok()) *result = SkipReason::unavailable;
        tasks::onMainThread([reply = std::move(reply), result] { reply(std::move(*result)); });
    });
}

void AnalysisActor::pair(Keepsakes keepsakes, std::vector<files::FileURL> album,
                         std::vector<files::FileURL> visited, std::stop_token stop,
                         std::function<void(Matched)> reply) {
    if (!worker_) return;
    worker_->post([analysis = analysis_, keepsakes = std::move(keepsakes), album = std::move(album),
                   visited = std::move(visited), stop = std::move(stop),
                   reply = std::move(reply)]() mutable {
        auto matched = std::make_shared<Matched>();
        // When stopped or without an analysis, the reply carries a default-constructed match, with
        // nothing to mark it as skipped.
        if (!stop.stop_requested() && analysis)
            *matched = analysis->pair(keepsakes, album, visited, stop);
        tasks::onMainThread([reply = std::move(reply), matched] { reply(std::move(*matched)); });
    });
}

}  // namespace qv
