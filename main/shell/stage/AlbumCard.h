#pragma once

#include <QPainter>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "main/collection/Photo.h"
#include "main/shell/stage/LayerView.h"
#include "main/shell/stage/Reveal.h"
#include "platform/files/FileURL.h"

namespace qv {

// The album card layer's state, from which the card draws its title, description line, name pill
// and main button.
struct AlbumCard : LayerView {
    // What the card is doing or waiting for.
    class Preparation {
    public:
        enum class Case { inspectWhenReady, ready, shaping, playWhenReady, bookWhenReady };

        // Open this photo when the load ends.
        static Preparation inspectWhenReady(files::FileURL photo) {
            return Preparation(Case::inspectWhenReady, std::move(photo));
        }
        static Preparation ready() { return Preparation(Case::ready); }
        // The page is being prepared.
        static Preparation shaping() { return Preparation(Case::shaping); }
        static Preparation playWhenReady() { return Preparation(Case::playWhenReady); }
        static Preparation bookWhenReady() { return Preparation(Case::bookWhenReady); }

        Case kind() const { return case_; }
        // The photo of inspectWhenReady.
        const std::optional<files::FileURL>& photo() const { return photo_; }

        // Equal cases, and equal photos for inspectWhenReady.
        friend bool operator==(const Preparation&, const Preparation&) = default;

    private:
        explicit Preparation(Case c, std::optional<files::FileURL> photo = std::nullopt)
            : case_(c), photo_(std::move(photo)) {}
        Case case_;
        std::optional<files::FileURL> photo_;
    };

    // The photo being lifted off the card during a playback.
    std::optional<Lift> lift;
    bool showsBook = false;
    std::string albumName = "Japan 2023";
    Preparation preparation = Preparation::ready();
    bool isDemo = true;
    // The page's photos in card order.
    std::vector<Photo> photos;
    bool playing = false;
    std::int64_t completed = 0;
    // The pointer is over the main button.
    bool hovered = false;

    // The description line: the demo album, a page being made, no photos, or which of the
    // photos became keepsakes.
    std::string descriptionText() const;

    // Draws the whole card in its own coordinates (756 x 400 points, y down): header, prints,
    // empty state and footer, a pure function of the fields.
    void draw(QPainter& painter) const;
};

}  // namespace qv
