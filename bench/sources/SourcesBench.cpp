// The public folder page scrape on a page of 4 MiB with 300 entries, as long as the Drive web
// site's pages with their scripts get, next to the least any reader of it costs: counting
// "flip-entry" in the same text.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "main/sources/GoogleDriveImport.h"

namespace {

using namespace qv;

// The same id stands in the entry three times: as the element's id, in the file link and in the
// thumbnail address. `i` makes it unique: entry 0 has 1aB1000000xYz_-Q.
std::string entry(int i) {
    const std::string id = "1aB" + std::to_string(1000000 + i) + "xYz_-Q";
    // The title's ampersand is written as an entity, so the decoded name of entry 0 is
    // IMG_20230000_&_beach.jpg.
    return "<div class=\"flip-entry\" id=\"entry-" + id +
           "\" tabindex=\"0\" role=\"link\"><div class=\"flip-entry-info\"><a href=\"https://"
           "drive.google.com/file/d/" +
           id +
           "/view?usp=drive_web\" target=\"_blank\"><div class=\"flip-entry-thumb\"><img src="
           "\"https://lh3.google.com/u/0/d/" +
           id +
           "=w200-h190-p-k-nu-iv1\" alt=\"\"></div><div class=\"flip-entry-list-icon\"><img "
           "src=\"https://drive-thirdparty.googleusercontent.com/16/type/image/jpeg\"></div>"
           "<div class=\"flip-entry-title\">IMG_" +
           std::to_string(20230000 + i) + "_&amp;_beach.jpg</div></a></div></div>\n";
}

// 300 entries amid script and style text, 4 MiB in all.
const std::string& page() {
    static const std::string text = [] {
        constexpr std::size_t size = 4 << 20;
        std::string out = "<!DOCTYPE html><html><head><title>Summer - Google Drive</title>";
        const std::string filler =
            "<script nonce=\"x\">var _F_toggles=[0,0,1,0,0,1];(function(){window.WIZ_global_data"
            "={\"w2btAe\":\"%.@.null,null,\\\"\\\",false,null,null,true,false]\"};})();</script>";
        std::string entries;
        for (int i = 0; i < 300; ++i) entries += entry(i);
        while (out.size() + entries.size() < size) out += filler;
        // The loop has made the text long enough, so this only shortens it, perhaps in the middle
        // of a script. With the markup added next, the page comes to within a few bytes of 4 MiB.
        out.resize(size - entries.size() - 30);
        out += "</head><body><div class=\"flip-contents\">" + entries;
        return out;
    }();
    return text;
}

void BM_ParsePublicFolderHTML(benchmark::State& state) {
    for (auto _ : state) {
        const auto listing = GoogleDriveImport::parsePublicFolderHTML(page());
        // Of the 300 entries exactly 250 must be listed; a parser that keeps more or fewer is
        // reported as an error.
        if (listing.photos.size() != 250) state.SkipWithError("the page lists 250 photos");
        benchmark::DoNotOptimize(listing);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * page().size()));
}
BENCHMARK(BM_ParsePublicFolderHTML)->Unit(benchmark::kMillisecond);

void BM_CountFlipEntries(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t count = 0;
        const std::string_view text = page();
        // Each entry holds the word five times, four of them as the start of a longer class name,
        // so the count is 1,500. The word can't overlap itself, so going on by one character
        // counts nothing twice.
        for (auto at = text.find("flip-entry"); at != std::string_view::npos;
             at = text.find("flip-entry", at + 1))
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * page().size()));
}
BENCHMARK(BM_CountFlipEntries)->Unit(benchmark::kMillisecond);

}  // namespace
