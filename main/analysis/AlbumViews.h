#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/analysis/Sculpture.h"
#include "platform/files/FileSystem.h"
#include "platform/scene/Node.h"

namespace qv {

// The 360-degree view of a turned keepsake with a picture wrapped round its body (a can, a mug,
// a single bottle): its body texture and proportion. Column t of the width stands for the angle
// (t − 0.5) × 360°; the centre is the side that faced the camera.
struct RoundView {
    // The keepsake root's name: "can", "mug" or "bottles".
    std::string kind;
    // The body's x extent over its y extent (at least 0.001).
    double aspect = 0;
    std::int64_t width = 0;   // at least 96
    std::int64_t height = 0;  // at least 48
    // 4 × width × height bytes, premultiplied RGBA, rows from the top.
    std::vector<std::uint8_t> rgba;

    // The view of a keepsake's root node; nothing without a usable wrap-around texture (a pair of
    // bottles, a body without a bitmap, a texture under 96 × 48).
    static std::optional<RoundView> of(const scene::Node& model);

    // The offset in degrees (even, −80…80) from this view to `other`: the side seen at angle a
    // here is seen at a − offset there. Nothing unless both show one object from clearly
    // different sides.
    std::optional<int> offset(const RoundView& other) const;
    // A clone of `model` (this view's keepsake) whose body shows, beyond 48° from its own front,
    // what `other` saw at `offset`, with the depth both proportions imply; the model itself is not
    // changed. Nothing when the model has no body with a material or the texture can't be made.
    std::shared_ptr<scene::Node> combine(const scene::Node& model, const RoundView& other,
                                         int offset) const;
};

// The album's cache of round views, each tied to its photo file's revision, oldest first.
struct AlbumViews {
    static constexpr std::size_t maxEntries = 24;
    static constexpr std::size_t maxBytes = 0x1800000;

    // The file's content and status change times and size; two are equal when all three are.
    using Revision = files::FileRevision;

    struct Entry {
        std::filesystem::path url;
        Revision revision;
        RoundView view;
    };
    std::vector<Entry> recent;

    // After an album load: drops the views of photos no longer in `album`, of photos this load
    // brought (`keepsakes`) or visited again, and of files that changed; adds the views of this
    // load's keepsakes in path order; evicts the oldest beyond 24 views or 24 MiB of pixels.
    // Every view kept, by photo.
    std::map<std::filesystem::path, RoundView> update(
        const std::map<std::filesystem::path, Sculpture>& keepsakes,
        const std::vector<std::filesystem::path>& album,
        const std::vector<std::filesystem::path>& visited);
};

}  // namespace qv
