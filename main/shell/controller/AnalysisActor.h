#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "main/analysis/Sculpture.h"
#include "main/core/Skippable.h"
#include "main/cutout/SubjectChoice.h"
#include "platform/files/FileURL.h"
#include "platform/graphics/Image.h"
#include "platform/imageio/ImageSource.h"
#include "platform/scene/Node.h"

namespace qv {

namespace tasks {
class Worker;
}

// The analysis actor as album loads use it: its calls run one at a time on the actor's own
// thread, in the order they were made, and their replies come back on the main thread as queued
// calls. A replaced actor finishes the call it is in; the cancelled caller drops the result.
class AnalysisActor {
public:
    using Keepsakes = std::map<files::FileURL, Sculpture>;
    using Matched = std::map<files::FileURL, std::shared_ptr<scene::Node>>;

    // One photo to decide. `url` only names the photo (the decision reads the bitmap, the choice
    // and the source).
    struct Request {
        files::FileURL url;
        gfx::Image bitmap;
        SubjectChoice choice;
        imageio::ImageSource source;
    };

    // The synchronous bodies the actor's thread runs. A body sees a stop request through its
    // token and then answers what a cancelled call answers (`unavailable`, no pairs).
    struct Calls {
        // The keepsake of a photo, or why it stays a photo.
        std::function<Skippable<Sculpture>(const Request&, std::stop_token)> collectible;
        // Refreshes the actor's views of the album (`album`: its eligible photos; `visited`:
        // those looked at) and joins the keepsakes that show one object from two sides.
        std::function<Matched(const Keepsakes&, const std::vector<files::FileURL>& album,
                              const std::vector<files::FileURL>& visited, std::stop_token)>
            pair;
    };

    // `name` names the actor's thread.
    explicit AnalysisActor(Calls calls, std::string name = "sculptor");
    ~AnalysisActor();
    AnalysisActor(const AnalysisActor&) = delete;
    AnalysisActor& operator=(const AnalysisActor&) = delete;

    void collectible(Request request, std::stop_token stop,
                     std::function<void(Skippable<Sculpture>)> reply);
    void pair(Keepsakes keepsakes, std::vector<files::FileURL> album,
              std::vector<files::FileURL> visited, std::stop_token stop,
              std::function<void(Matched)> reply);

private:
    std::shared_ptr<const Calls> calls_;
    std::unique_ptr<tasks::Worker> worker_;
};

// Makes a fresh actor (an empty cache of views): at launch, for a load of a different set of
// photos or of the demo album, after a subject edit.
using ActorFactory = std::function<std::shared_ptr<AnalysisActor>()>;

}  // namespace qv
