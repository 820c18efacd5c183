// Recipe text from outside, compiled with a stand-in measure so that "crop"
// lines are interpreted without the vision models.
#include <cmath>
#include <cstdio>

#include "fuzz/common/Fuzz.h"
#include "main/recipes/Recipe.h"
#include "main/recipes/RecipeError.h"

namespace {

// A vase-like subject: widths swelling and narrowing over the rows, a few
// colours.
qv::Silhouette measured(const std::filesystem::path&, const std::array<double, 5>&) {
    std::vector<double> widths(qv::Silhouette::rows);
    for (size_t i = 0; i < widths.size(); ++i) widths[i] = 0.2 + 0.15 * std::sin(double(i) * 0.05);
    return qv::Silhouette(std::move(widths), {{200, 120, 40}, {30, 60, 90}, {250, 250, 250}});
}

}  // namespace

// "fit" reports its bounds on standard output; libFuzzer reports on standard
// error.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return std::freopen("/dev/null", "w", stdout) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        QV_FUZZ_CHECK(qv::Recipe::compile(qv::fuzz::text(data, size), "Fuzz.qvl",
                                          std::filesystem::path("/photos/fuzz.jpg"), measured));
    } catch (const qv::RecipeError&) {
    }
    return 0;
}
