// Photo bytes from outside: type sniffing, counts, header sizes, orientation,
// capture date, the full decode and the oriented thumbnail with its size rule.
#include <algorithm>
#include <cmath>

#include "fuzz/common/Fuzz.h"
#include "fuzz/common/GuiApplication.h"
#include "platform/imageio/ImageSource.h"

namespace {

// Decoding is bounded by the header's size, which the size rule checks; above
// this the decoders do the same work on more pixels, only slower.
constexpr int64_t kMaxDecodedPixels = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv::fuzz::startGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv::imageio;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto type = sniffType(bytes);
    const auto source = ImageSource::open(bytes);
    if (!source) return 0;
    QV_FUZZ_CHECK(type == source->type());
    QV_FUZZ_CHECK(source->count() >= 1);
    const PixelSize stored = source->pixelSize();
    QV_FUZZ_CHECK(stored.width > 0 && stored.height > 0);
    const int orientation = source->orientation();
    QV_FUZZ_CHECK(orientation >= 1 && orientation <= 8);
    (void)source->dateTimeOriginal();
    if (stored.width * stored.height > kMaxDecodedPixels) return 0;

    if (const auto image = source->image())
        QV_FUZZ_CHECK(image->width() == stored.width && image->height() == stored.height);

    // One limit below the long side, one above it (never enlarged).
    const bool swap = orientation >= 5;
    const int64_t shownWidth = swap ? stored.height : stored.width;
    const int64_t shownHeight = swap ? stored.width : stored.height;
    const int64_t longSide = std::max(stored.width, stored.height);
    for (const int64_t limit : {std::max<int64_t>(1, longSide / 3), longSide + 7}) {
        const auto thumb = source->thumbnail(limit);
        if (!thumb) continue;
        const double scale = std::min(double(limit) / double(longSide), 1.0);
        QV_FUZZ_CHECK(thumb->width() ==
                      std::max<int64_t>(1, std::llround(double(shownWidth) * scale)));
        QV_FUZZ_CHECK(thumb->height() ==
                      std::max<int64_t>(1, std::llround(double(shownHeight) * scale)));
    }
    return 0;
}
