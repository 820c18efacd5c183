// The album's cache of wrap-around views of cans, mugs and single bottles.
#include "main/analysis/AlbumViews.h"

#include <algorithm>
#include <set>

#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"

namespace qv {

// Takes the picture wrapped round a keepsake's body and keeps such pictures from one album load to
// the next. The update first removes stale entries, then appends the views that RoundView::of
// finds in the new keepsakes, then trims from the front, so the position in `recent` is the age.
// Removing first keeps a photo from being held twice, and trimming last applies the limits to what
// was just added.
std::optional<RoundView> RoundView::of(const scene::Node& model) {
    const auto& name = model.name();
    if (!name) return std::nullopt;
    if (*name != "can" && *name != "mug" && !(*name == "bottles" && model.childNodes().size() == 1))
        return std::nullopt;
    const auto body = model.childNode("body", true);
    if (!body || !body->geometry()) return std::nullopt;
    const auto material = body->geometry()->firstMaterial();
    const gfx::Image* image = material ? material->diffuse.image() : nullptr;
    if (!image || image->width() < 96 || image->height() < 48) return std::nullopt;
    const scene::Bounds box = body->boundingBox();
    return RoundView{*name, (box.max.x - box.min.x) / std::max(box.max.y - box.min.y, 0.001),
                     image->width(), image->height(), image->rgbaBytes()};
}

std::map<std::filesystem::path, RoundView> AlbumViews::update(
    const std::map<std::filesystem::path, Sculpture>& keepsakes,
    const std::vector<std::filesystem::path>& album,
    const std::vector<std::filesystem::path>& visited) {
    if (album.empty()) {
        recent.clear();
        return {};
    }
    const std::set<std::filesystem::path> inAlbum(album.begin(), album.end());
    std::set<std::filesystem::path> fresh(visited.begin(), visited.end());
    for (const auto& [url, sculpture] : keepsakes) fresh.insert(url);

    // A fresh photo loses its entry even when its file is unchanged; if it still gives a view,
    // that is appended below as the newest. A file whose revision can't be read is dropped too.
    std::erase_if(recent, [&](const Entry& e) {
        if (!inAlbum.contains(e.url) || fresh.contains(e.url)) return true;
        const auto now = files::revision(e.url);
        return !now || !(*now == e.revision);
    });

    std::vector<const std::filesystem::path*> added;
    for (const auto& [url, sculpture] : keepsakes) added.push_back(&url);
    // The map compares paths element by element, which puts "a/b" before "a-b"; sorting by the
    // native string puts "a-b" first.
    std::ranges::sort(added, {}, [](const std::filesystem::path* p) -> const std::string& {
        return p->native();
    });
    for (const std::filesystem::path* url : added) {
        if (!inAlbum.contains(*url)) continue;
        const auto& model = keepsakes.at(*url).model;
        if (!model) continue;
        auto view = RoundView::of(*model);
        if (!view) continue;
        const auto revision = files::revision(*url);
        if (!revision) continue;
        recent.push_back({*url, *revision, std::move(*view)});
    }

    std::size_t bytes = 0;
    for (const Entry& e : recent) bytes += e.view.rgba.size();
    std::size_t evicted = 0;
    // A single view over maxBytes evicts itself as well, since the loop ends only when both limits
    // hold.
    while (recent.size() - evicted > maxEntries || bytes > maxBytes) {
        bytes -= recent[evicted].view.rgba.size();
        ++evicted;
    }
    recent.erase(recent.begin(), recent.begin() + std::ptrdiff_t(evicted));

    std::map<std::filesystem::path, RoundView> views;
    for (const Entry& e : recent) views.emplace(e.url, e.view);
    return views;
}

}  // namespace qv
