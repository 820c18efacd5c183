// vision-probe IMAGE: runs every request of the model-backed vision service on
// one image and prints what it saw as one JSON object, with the runtime that
// answered ($QUORVEL_VISION_RUNTIME) and the time each request took alone and
// all of them together.
#include <QImage>
#include <QImageReader>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/vision/ModelService.h"

using qv::vision::Requests;

namespace {

// Reads only the first observation. A missing list, an empty list or one without salient objects
// gives an empty array, so the JSON value is an array in each case.
nlohmann::json boxes(const std::optional<std::vector<qv::vision::SaliencyObservation>>& list) {
    nlohmann::json out = nlohmann::json::array();
    if (!list || list->empty() || !list->front().salientObjects) return out;
    for (const auto& o : *list->front().salientObjects) {
        const auto& r = o.boundingBox;
        out.push_back(
            {{"box", {r.minX(), r.minY(), r.width(), r.height()}}, {"confidence", o.confidence}});
    }
    return out;
}

// Four plain numbers in braces become a JSON array, [minX, minY, width, height], the same layout
// that boxes() writes.
nlohmann::json rect(const qv::geo::Rect& r) {
    return {r.minX(), r.minY(), r.width(), r.height()};
}

// The share of the person mask at or above 128.
double coverage(const qv::gfx::PixelBuffer& mask) {
    // Rows are stepped by bytesPerRow, which may be larger than the width, so padding is never
    // counted. The early return for an empty mask also avoids a division by zero. In a 4 by 2 mask
    // with three bytes at 128 or more, the share is 3 / 8 = 0.375.
    const auto* base = static_cast<const uint8_t*>(mask.baseAddress());
    if (!base || mask.width() <= 0 || mask.height() <= 0) return 0;
    int64_t on = 0;
    for (int64_t y = 0; y < mask.height(); ++y)
        for (int64_t x = 0; x < mask.width(); ++x) on += base[y * mask.bytesPerRow() + x] >= 128;
    return double(on) / double(mask.width() * mask.height());
}

// Returns the wall time of one call in milliseconds, with fractions. The callable's own result is
// dropped, so a caller that wants it must assign it inside the lambda. The steady clock keeps
// changes of the system time out of the figure.
template <class F>
double timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vision-probe IMAGE\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    // Applies the orientation stored in the photo's metadata, so the requests and the printed
    // width and height all refer to the turned image.
    reader.setAutoTransform(true);
    const QImage decoded = reader.read();
    auto image = qv::gfx::Image::fromQImage(decoded);
    if (!image) {
        std::fprintf(stderr, "vision-probe: can't read %s: %s\n", argv[1],
                     reader.errorString().toLocal8Bit().constData());
        return 1;
    }

    try {
        // The service is built inside the try block, so a vision error from its construction is
        // reported like one from a request.
        qv::vision::ModelService service;
        // Each request alone (with whatever it shares, such as the detector),
        // after one warm-up call that loads every model.
        Requests all;
        // A request is switched on by filling its optional; the default parameters are used
        // throughout.
        all.foregroundInstanceMask.emplace();
        all.classification.emplace();
        all.objectnessSaliency.emplace();
        all.attentionSaliency.emplace();
        all.personSegmentation.emplace();
        all.humanRectangles.emplace();
        all.handPose.emplace();
        all.faceRectangles.emplace();
        all.animalRecognition.emplace();
        // The result is dropped on purpose: this call only takes the cost of the first run out of
        // the timings below.
        service.perform(all, *image);

        nlohmann::json ms;
        Requests one;
        one.foregroundInstanceMask.emplace();
        ms["foregroundInstanceMask"] = timed([&] { service.perform(one, *image); });
        // Resetting clears the request before it. Without this, each figure would also include the
        // requests timed earlier.
        one = {};
        one.classification.emplace();
        ms["classification"] = timed([&] { service.perform(one, *image); });
        one = {};
        one.objectnessSaliency.emplace();
        ms["objectnessSaliency"] = timed([&] { service.perform(one, *image); });
        one = {};
        one.attentionSaliency.emplace();
        ms["attentionSaliency"] = timed([&] { service.perform(one, *image); });
        one = {};
        one.personSegmentation.emplace();
        ms["personSegmentation"] = timed([&] { service.perform(one, *image); });
        one = {};
        one.humanRectangles.emplace();
        ms["humanRectangles"] = timed([&] { service.perform(one, *image); });
        one = {};
        one.handPose.emplace();
        ms["handPose"] = timed([&] { service.perform(one, *image); });
        one = {};
        one.faceRectangles.emplace();
        ms["faceRectangles"] = timed([&] { service.perform(one, *image); });
        one = {};
        one.animalRecognition.emplace();
        ms["animalRecognition"] = timed([&] { service.perform(one, *image); });

        qv::vision::Results results;
        // The printed findings come from this combined run, not from the single ones. The stage
        // timings are read straight after it, before any other perform call.
        ms["all"] = timed([&] { results = service.perform(all, *image); });
        for (const auto& [stage, t] : service.lastTimings()) ms["stages"][stage] = t;

        nlohmann::json out;
        out["runtime"] = qv::vision::runtimeName(service.runtime());
        out["image"] = {{"width", image->width()}, {"height", image->height()}};
        // Starting from an object prints {} when there are no labels. A repeated identifier keeps
        // its last confidence. From here on the results are read without testing their optionals,
        // so each request read below must stay switched on in the combined set.
        out["labels"] = nlohmann::json::object();
        for (const auto& c : *results.classification) out["labels"][c.identifier] = c.confidence;
        // These defaults stand when no instance mask was found; maskSize is then left out.
        nlohmann::json instances = {{"count", 0}, {"shares", nlohmann::json::array()}};
        if (!results.foregroundInstanceMask->empty()) {
            const auto& obs = results.foregroundInstanceMask->front();
            // One counter for each value a uint8_t can hold, so no label can index past the end.
            std::vector<int64_t> counts(256, 0);
            for (uint8_t l : obs.labels()) ++counts[l];
            // The total is every pixel of the mask, including those that belong to no instance, so
            // the shares may add up to less than 1. With 1000 pixels, 200 labelled 1 and 300
            // labelled 2, the shares are 0.2 and 0.3.
            const double total = double(obs.labels().size());
            instances["count"] = obs.allInstances().size();
            instances["maskSize"] = {obs.width(), obs.height()};
            for (int label : obs.allInstances())
                instances["shares"].push_back(double(counts[size_t(label)]) / total);
        }
        out["instances"] = instances;
        out["saliency"] = {{"objectness", boxes(results.objectnessSaliency)},
                           {"attention", boxes(results.attentionSaliency)}};
        const auto& mask = results.personSegmentation->front().pixelBuffer;
        out["personCoverage"] = coverage(mask);
        out["personMaskSize"] = {mask.width(), mask.height()};
        // Each list is created as an array before its loop, so finding nothing prints [] rather
        // than leaving the key out.
        out["bodies"] = nlohmann::json::array();
        for (const auto& b : *results.humanRectangles)
            out["bodies"].push_back({{"box", rect(b.boundingBox)}, {"confidence", b.confidence}});
        out["hands"] = nlohmann::json::array();
        for (const auto& h : *results.handPose) {
            // Each point becomes a triple [x, y, confidence], in the order in which
            // recognizedPoints yields them.
            nlohmann::json points = nlohmann::json::array();
            for (const auto& p : *h.recognizedPoints)
                points.push_back({p.location.x, p.location.y, p.confidence});
            out["hands"].push_back({{"confidence", h.confidence}, {"points", points}});
        }
        out["faces"] = nlohmann::json::array();
        for (const auto& f : *results.faceRectangles)
            out["faces"].push_back({{"box", rect(f.boundingBox)}, {"confidence", f.confidence}});
        out["animals"] = nlohmann::json::array();
        for (const auto& a : *results.animalRecognition)
            out["animals"].push_back({{"box", rect(a.boundingBox)},
                                      {"confidence", a.confidence},
                                      {"identifier", a.identifier}});
        out["ms"] = ms;
        // Printing comes last and in one piece, so a vision error leaves standard output empty
        // instead of holding half an object.
        std::cout << out.dump() << "\n";
    } catch (const qv::vision::Error& e) {
        // Only vision errors are caught here. They exit with 1, as an unreadable image does, while
        // wrong usage exits with 2.
        std::fprintf(stderr, "vision-probe: %s\n", e.what());
        return 1;
    }
    return 0;
}
