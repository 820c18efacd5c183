/*
 * Opens a photo, runs foreground segmentation on a thumbnail of it and reduces the resulting label
 * mask to a bounding box in fractions of the mask's size. An unreadable file and an empty result
 * each print one line and return false before the mask is read. The optional cut-out is written
 * after the report, and its outcome doesn't affect the return value.
 */
#include "tools/demo-photos/Check.h"

#include <cstdio>

#include "platform/imageio/ImageSource.h"
#include "platform/vision/Vision.h"

namespace qv::demo {

bool checkPhoto(const std::filesystem::path& photo, const std::filesystem::path* subjectOut) {
    const auto source = imageio::ImageSource::open(photo.string());
    const auto image = source ? source->thumbnail(1024) : std::nullopt;
    if (!image) {
        std::printf("%s: not readable\n", photo.filename().c_str());
        return false;
    }
    vision::Requests requests;
    requests.foregroundInstanceMask.emplace();
    const auto results = vision::modelService().perform(requests, *image);
    const auto& list = results.foregroundInstanceMask;
    if (!list || list->empty() || list->front().allInstances().empty()) {
        std::printf("%s: no foreground\n", photo.filename().c_str());
        return false;
    }
    const auto& mask = list->front();
    // The subject's box, from the labels at the mask's own resolution.
    int minX = mask.width(), minY = mask.height(), maxX = -1, maxY = -1;
    // Label 0 counts as background. The box starts inside out, so the first labelled pixel sets
    // all four sides.
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.labels()[std::size_t(y * mask.width() + x)] != 0) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    const auto date = source->dateTimeOriginal();
    // The far edges add 1 to cover the last pixel: columns 20 to 59 of 100 print as 0.200...0.600.
    std::printf(
        "%s: taken %s; %zu instance(s), box x %.3f...%.3f, y %.3f...%.3f (top-left origin)\n",
        photo.filename().c_str(), date ? date->c_str() : "(no date)", mask.allInstances().size(),
        double(minX) / mask.width(), double(maxX + 1) / mask.width(), double(minY) / mask.height(),
        double(maxY + 1) / mask.height());
    if (subjectOut) {
        const auto subject = mask.maskedImage(mask.allInstances(), true);
        subject.qimage().save(QString::fromStdString(subjectOut->string()));
    }
    return true;
}

}  // namespace qv::demo
