// The model-backed service on real photos from Debian packages.
#include <gtest/gtest.h>

#include <QImageReader>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/vision/ModelService.h"
#include "tests/platform/vision/VisionTestSupport.h"

namespace qv::vision {
namespace {

constexpr auto photo = fixtures::testPhoto;

// Asks for classification alone and turns the list into a map from label to confidence. Should a
// label come twice, the later confidence wins.
std::map<std::string, float> labels(Service& service, const gfx::Image& image) {
    Requests r;
    r.classification.emplace();
    const Results res = service.perform(r, image);
    std::map<std::string, float> out;
    for (const auto& c : *res.classification) out[c.identifier] = c.confidence;
    return out;
}

// A label that wasn't reported counts as 0, so a test can check a missing label and a weak one
// with the same comparison.
float score(const std::map<std::string, float>& m, const std::string& label) {
    auto it = m.find(label);
    return it == m.end() ? 0.0f : it->second;
}

Requests foregroundAndLabels() {
    Requests r;
    r.foregroundInstanceMask.emplace();
    r.classification.emplace();
    r.objectnessSaliency.emplace();
    r.attentionSaliency.emplace();
    return r;
}

// Pixel bounds with both ends included. The starting values are inside out, so the first pixel
// found sets all four, and an area of 0 means that the label doesn't occur.
struct Extent {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, area = 0;
};

// Scans the label map row by row, with row 0 at the top. The result is in mask pixels, which need
// not be the photo's pixels.
Extent extentOf(const InstanceMaskObservation& obs, int label) {
    Extent e;
    for (int y = 0; y < obs.height(); ++y)
        for (int x = 0; x < obs.width(); ++x)
            if (obs.labels()[size_t(y) * obs.width() + x] == label) {
                e.minX = std::min(e.minX, x), e.maxX = std::max(e.maxX, x);
                e.minY = std::min(e.minY, y), e.maxY = std::max(e.maxY, y);
                ++e.area;
            }
    return e;
}

TEST(VisionModels, CoffeeCupIsARoundForegroundAndACup) {
    const gfx::Image coffee = photo("python3-skimage/coffee.png");
    const Results res = modelService().perform(foregroundAndLabels(), coffee);

    ASSERT_EQ(res.foregroundInstanceMask->size(), 1u);
    const InstanceMaskObservation& obs = res.foregroundInstanceMask->front();
    ASSERT_FALSE(obs.allInstances().empty());
    // The largest instance is the cup on its saucer, seen from above: a round
    // shape in the middle of the photo, well inside the frame.
    const Extent e = extentOf(obs, 1);
    // Both ends are included, so a single column has minX equal to maxX and is 1 wide.
    const double w = e.maxX - e.minX + 1, h = e.maxY - e.minY + 1;
    const double share = double(e.area) / (double(obs.width()) * obs.height());
    EXPECT_GT(share, 0.2);
    EXPECT_LT(share, 0.7);
    // The mask may have other proportions than the photo. Multiplying by height / width of the
    // mask makes the ratio one of frame fractions, and 600 / 400 brings it to the photo's shape.
    // For a 600 x 400 mask the factors cancel and w / h is left.
    EXPECT_GT(w / h * obs.height() / obs.width() * 600.0 / 400.0, 0.8);  // in photo pixels
    EXPECT_LT(w / h * obs.height() / obs.width() * 600.0 / 400.0, 1.5);
    // An ellipse fills pi / 4 of its box, about 0.79, so 0.6 leaves room for an uneven outline.
    EXPECT_GT(e.area / (w * h), 0.6) << "a round subject fills most of its box";
    EXPECT_GT(e.minX, 0);
    EXPECT_LT(e.maxX, obs.width() - 1);

    // Its soft mask comes at exactly the photo's size; its masked image has
    // the subject's proportions.
    const gfx::PixelBuffer scaled = obs.scaledMask({1});
    EXPECT_EQ(scaled.width(), 600);
    EXPECT_EQ(scaled.height(), 400);
    // The cut-out has to follow the box of the instance and not the photo's 1.5 to 1, so with true
    // the image is cropped to the subject.
    const gfx::Image cut = obs.maskedImage({1}, true);
    EXPECT_NEAR(double(cut.width()) / cut.height(), w / h * obs.height() / obs.width() * 1.5, 0.1);

    std::map<std::string, float> scores;
    for (const auto& c : *res.classification) scores[c.identifier] = c.confidence;
    EXPECT_GE(score(scores, "cup"), 0.3f);
    EXPECT_GE(score(scores, "tableware"), 0.3f);
    // Zero here means that the label is missing or was given no confidence at all. This is
    // stricter than the 0.1 allowed in the table of photos below.
    EXPECT_EQ(score(scores, "people"), 0.0f);
    EXPECT_EQ(score(scores, "animal"), 0.0f);
    EXPECT_EQ(score(scores, "outdoor"), 0.0f);

    // Both saliencies find the cup: the attention box holds the instance's box.
    const auto& attention = *res.attentionSaliency->front().salientObjects;
    ASSERT_FALSE(attention.empty());
    // Mask rows count down from the top, while the rectangle has its origin at the bottom. Its
    // lower edge is therefore 1 - (maxY + 1) / height: a last row of 299 in a mask of 400 rows
    // gives 0.25.
    const geo::Rect cupBox{{double(e.minX) / obs.width(), 1.0 - double(e.maxY + 1) / obs.height()},
                           {w / obs.width(), h / obs.height()}};
    // The negative inset grows the attention box by 0.02 of the frame on each side, so a cup that
    // sticks out by a hair still counts as held.
    EXPECT_TRUE(attention.front().boundingBox.insetBy(-0.02, -0.02).contains(cupBox));
    const auto& objects = *res.objectnessSaliency->front().salientObjects;
    ASSERT_FALSE(objects.empty());
    EXPECT_TRUE(objects.front().boundingBox.intersects(cupBox));
}

// Each case names one label that must reach its own floor and others that must stay below 0.1. A
// photo may come twice to check a second label: the tabby must be an animal in one case and a
// feline in the other.
TEST(VisionModels, PhotosAreClassifiedByWhatTheyShow) {
    struct Case {
        const char* photo;
        const char* present;
        float atLeast;
        std::vector<const char*> absent;
    } cases[] = {
        {"python3-skimage/astronaut.png",
         "people",
         0.5f,
         {"animal", "cup", "outdoor", "tree", "mountain", "building"}},
        {"python3-skimage/coffee.png", "cup", 0.3f, {"outdoor", "tree", "mountain", "building"}},
        // A street under an overcast sky, and a campus lawn full of people.
        {"opencv-doc/examples/data/leuvenA.jpg", "outdoor", 0.4f, {"people", "animal", "water"}},
        {"opencv-doc/opencv4/html/Background_Subtraction_Tutorial_frame.jpg",
         "crowd",
         0.6f,
         {"animal", "water"}},
        {"python3-skimage/camera.png", "people", 0.4f, {"animal"}},  // a grey photo
        // The detector calls this tabby a dog (0.48): too close to call.
        {"python3-skimage/chelsea.png",
         "animal",
         0.3f,
         {"people", "canine", "outdoor", "tree", "mountain", "building"}},
        {"python3-skimage/motorcycle_left.png", "vehicle", 0.3f, {"people", "animal"}},
        {"python3-skimage/rocket.jpg", "sky", 0.5f, {"people", "animal", "water"}},
        // A cut-out on transparency: the alpha is flattened, the animal stays.
        {"tuxpaint-stamps-default/animals/mammals/dogs/dog.png", "animal", 0.3f, {"sky"}},
        // The everyday objects the COCO classes lack: the tabby is a cat there, the mug a mug
        // rather than a vase, the camera a camera.
        {"python3-skimage/chelsea.png", "feline", 0.45f, {"canine"}},
        {"tuxpaint-stamps-default/household/dishes/mug.png", "mug", 0.45f, {"vase"}},
        {"tuxpaint-stamps-default/hobbies/camera_35mm.png", "camera", 0.45f, {"people", "animal"}},
        {"plasma-workspace-wallpapers/ColorfulCups/contents/screenshot.jpg",
         "cup",
         0.3f,
         {"mug", "people"}},
    };
    for (const Case& c : cases) {
        const auto scores = labels(modelService(), photo(c.photo));
        EXPECT_GE(score(scores, c.present), c.atLeast) << c.photo << " " << c.present;
        for (const char* a : c.absent) EXPECT_LT(score(scores, a), 0.1f) << c.photo << " " << a;
    }
}

TEST(VisionModels, AStarFieldHasNoForeground) {
    Requests r;
    r.foregroundInstanceMask.emplace();
    const Results res = modelService().perform(r, photo("python3-skimage/hubble_deep_field.jpg"));
    ASSERT_TRUE(res.foregroundInstanceMask);  // performed: an empty list, not a missing one
    EXPECT_TRUE(res.foregroundInstanceMask->empty());
}

TEST(VisionModels, SameImageSameResultsAlsoFromTwoThreads) {
    const gfx::Image coffee = photo("python3-skimage/coffee.png");
    Results a, b;
    // Each thread writes a Results of its own, and the join comes before the first read of a. What
    // overlaps is the work inside the shared service.
    std::thread t([&] { a = modelService().perform(foregroundAndLabels(), coffee); });
    b = modelService().perform(foregroundAndLabels(), coffee);
    t.join();
    ASSERT_EQ(a.foregroundInstanceMask->size(), 1u);
    ASSERT_EQ(b.foregroundInstanceMask->size(), 1u);
    // Exact equality and no tolerance: running two calls at once must not change a single label,
    // softness value or confidence.
    EXPECT_EQ(a.foregroundInstanceMask->front().labels(),
              b.foregroundInstanceMask->front().labels());
    EXPECT_EQ(a.foregroundInstanceMask->front().softness(),
              b.foregroundInstanceMask->front().softness());
    EXPECT_EQ(*a.classification, *b.classification);
    EXPECT_EQ(*a.attentionSaliency->front().salientObjects,
              *b.attentionSaliency->front().salientObjects);
}

TEST(VisionModels, OneMissingModelFailsTheWholeCall) {
    // Only the detector is present: its requests work alone, and a call that
    // also needs the segmenter fails as a whole.
    ModelService service(fixtures::onlyDetector("only-detector"));
    const gfx::Image coffee = photo("python3-skimage/coffee.png");
    // Finding the cup first shows that the folder and its detector work, so the throw that follows
    // is due to the added requests.
    EXPECT_GE(score(labels(service, coffee), "cup"), 0.3f);
    EXPECT_THROW(service.perform(foregroundAndLabels(), coffee), Error);
}

TEST(VisionModels, SmallerSegmentationSizesGiveTheSameSubject) {
    ModelSettings s;
    // 512 is less than the photo's width of 600, so this service has to shrink the photo. The
    // default one keeps its full width, as the two width checks below show.
    s.segmentationSize = 512;
    ModelService small(s);
    Requests r;
    r.foregroundInstanceMask.emplace();
    const gfx::Image coffee = photo("python3-skimage/coffee.png");
    const Results a = small.perform(r, coffee), b = modelService().perform(r, coffee);
    ASSERT_EQ(a.foregroundInstanceMask->size(), 1u);
    ASSERT_EQ(b.foregroundInstanceMask->size(), 1u);
    const auto& oa = a.foregroundInstanceMask->front();
    const auto& ob = b.foregroundInstanceMask->front();
    EXPECT_EQ(oa.width(), 512);
    EXPECT_EQ(ob.width(), 600);  // the photo is smaller than the segmenter's 768
    // Compare at the photo's size.
    const gfx::PixelBuffer ma = oa.scaledMask(oa.allInstances()),
                           mb = ob.scaledMask(ob.allInstances());
    // Counts the pixels set in both masks and those set in at least one. Their quotient is the
    // overlap of the two subjects, 1 when they are identical.
    int both = 0, either = 0;
    for (int i = 0; i < 600 * 400; ++i) {
        float va, vb;
        // Each mask pixel is a float of 4 bytes, and memcpy reads it without asking for alignment.
        // Stepping by 4 * i takes the rows as packed, so it holds only while a row is 600 * 4 =
        // 2400 bytes.
        std::memcpy(&va, static_cast<const uint8_t*>(ma.baseAddress()) + 4 * i, 4);
        std::memcpy(&vb, static_cast<const uint8_t*>(mb.baseAddress()) + 4 * i, 4);
        both += va >= 0.5f && vb >= 0.5f;
        either += va >= 0.5f || vb >= 0.5f;
    }
    // Two empty masks can't pass: 0.0 / 0 is not a number, and the comparison is then false.
    EXPECT_GT(double(both) / either, 0.9);
}

TEST(VisionModels, ExtremeShapesStillGetEveryList) {
    // A single pixel, a strip 300 times as wide as it is high and one nearly 130 times as high as
    // it is wide. Scaled down in proportion, such strips keep only a few pixels across. The value
    // 180 also fills the alpha, so the images are partly transparent.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3000, 10}, std::pair{7, 900}}) {
        const gfx::Image image =
            *gfx::Image::fromRGBA(std::vector<uint8_t>(size_t(w) * h * 4, 180), w, h);
        const Results res = modelService().perform(foregroundAndLabels(), image);
        EXPECT_TRUE(res.foregroundInstanceMask && res.classification && res.objectnessSaliency &&
                    res.attentionSaliency)
            << w << " x " << h;
        // Finding no instance is a valid answer here. If there is one, its mask may not be wider
        // than the image's longer side, and scaling it must give the image's exact width.
        for (const auto& obs : *res.foregroundInstanceMask) {
            EXPECT_LE(obs.width(), std::max(w, h));
            EXPECT_EQ(obs.scaledMask(obs.allInstances()).width(), w);
        }
    }
}

}  // namespace
}  // namespace qv::vision
