// The screening requests of the model-backed service on real photos from
// Debian packages: who and what is in them, and what is not.
#include <gtest/gtest.h>

#include <QImageReader>
#include <cstring>
#include <filesystem>

#include "platform/vision/ModelService.h"
#include "tests/platform/vision/VisionTestSupport.h"

namespace qv::vision {
namespace {

using fixtures::screening;
using fixtures::testPhoto;

// One service for most of these tests, built on first use and kept until the program ends. Tests
// that need a different models folder build their own.
ModelService& service() {
    static ModelService s;
    return s;
}

// The share of mask bytes of 128 or more.
double personShare(const Results& r) {
    const gfx::PixelBuffer& m = r.personSegmentation->front().pixelBuffer;
    const auto* bytes = static_cast<const uint8_t*>(m.baseAddress());
    int64_t on = 0;
    // Goes from row to row by bytesPerRow, which can be larger than the width. Padding at the end
    // of a row is not counted.
    for (int64_t y = 0; y < m.height(); ++y)
        for (int64_t x = 0; x < m.width(); ++x) on += bytes[y * m.bytesPerRow() + x] >= 128;
    return double(on) / double(m.width() * m.height());
}

// The counts are lower bounds and the flags demand an empty list. A count of 0 with its flag false
// leaves that kind open, as for the faces and hands in the basketball photo.
struct Expected {
    const char* photo;
    double personAtLeast, personAtMost;
    size_t bodies, faces, hands, animals;  // at least this many
    bool noBodies, noFaces, noHands, noAnimals;
};

TEST(ScreeningModels, WhoAndWhatIsInRealPhotos) {
    // After the two bounds on the mask's share come the least numbers of bodies, faces, hands and
    // animals, then the flags in the same order. An upper bound of 0 means that not one mask byte
    // may reach 128.
    const Expected cases[] = {
        {"python3-skimage/astronaut.png", 0.3, 1, 1, 1, 0, 0, false, false, false, true},
        {"python3-skimage/camera.png", 0.15, 1, 1, 1, 0, 0, false, false, false, true},  // grey
        // Two people, one across the room.
        {"opencv-doc/examples/data/basketball1.png", 0.1, 1, 2, 0, 0, 0, false, false, false, true},
        {"opencv-doc/opencv4/html/handSrc.jpg", 0, 1, 0, 0, 1, 0, false, true, false, true},
        {"python3-skimage/chelsea.png", 0, 0, 0, 0, 0, 1, true, true, true, false},
        // A cut-out on transparency.
        {"tuxpaint-stamps-default/animals/mammals/dogs/dog.png", 0, 0, 0, 0, 0, 1, true, true, true,
         false},
        {"opencv-doc/opencv4/html/cat_det.jpg", 0, 0, 0, 0, 0, 1, true, true, false, false},
        // Nobody: a cup, and a street between houses.
        {"python3-skimage/coffee.png", 0, 0, 0, 0, 0, 0, true, true, true, true},
        {"opencv-doc/examples/data/leuvenA.jpg", 0, 0, 0, 0, 0, 0, true, true, true, true},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.photo);
        const Results r = service().perform(screening(), testPhoto(e.photo));
        // The checks below dereference these lists, so a missing one must end the test here.
        ASSERT_TRUE(r.personSegmentation && r.humanRectangles && r.handPose && r.faceRectangles &&
                    r.animalRecognition);
        ASSERT_EQ(r.personSegmentation->size(), 1u);
        const double share = personShare(r);
        EXPECT_GE(share, e.personAtLeast);
        EXPECT_LE(share, e.personAtMost);
        EXPECT_GE(r.humanRectangles->size(), e.bodies);
        EXPECT_GE(r.faceRectangles->size(), e.faces);
        EXPECT_GE(r.handPose->size(), e.hands);
        EXPECT_GE(r.animalRecognition->size(), e.animals);
        if (e.noBodies) {
            EXPECT_TRUE(r.humanRectangles->empty());
        }
        if (e.noFaces) {
            EXPECT_TRUE(r.faceRectangles->empty());
        }
        if (e.noHands) {
            EXPECT_TRUE(r.handPose->empty());
        }
        if (e.noAnimals) {
            EXPECT_TRUE(r.animalRecognition->empty());
        }
        const gfx::PixelBuffer& m = r.personSegmentation->front().pixelBuffer;
        const auto* bytes = static_cast<const uint8_t*>(m.baseAddress());
        for (const auto& b : *r.humanRectangles) {
            // Boxes are fractions of the image and must lie inside the unit square, whatever the
            // photo's size.
            EXPECT_TRUE((geo::Rect{{0, 0}, {1, 1}}).contains(b.boundingBox));
            EXPECT_GE(b.confidence, 0.3f);
            // Each body is on the person mask (row 0 at the top).
            const int64_t col = int64_t(b.boundingBox.midX() * m.width());
            // The box measures y from the bottom and the mask counts rows from the top, hence 1 -
            // midY. A middle at 0.25 falls on row 300 of a 400-row mask.
            const int64_t row = int64_t((1 - b.boundingBox.midY()) * m.height());
            EXPECT_GE(bytes[row * m.bytesPerRow() + col], 128);
        }
    }
}

TEST(ScreeningModels, FacesSitOnTheirBodiesWithTheOriginAtTheBottom) {
    const Results r = service().perform(screening(), testPhoto("python3-skimage/astronaut.png"));
    ASSERT_EQ(r.faceRectangles->size(), 1u);
    const geo::Rect face = r.faceRectangles->front().boundingBox;
    // The face is in the upper half of the portrait: y grows upwards.
    EXPECT_GT(face.minY(), 0.5);
    // A fraction of the photo's width: the face takes between a tenth and two fifths of it.
    EXPECT_GT(face.width(), 0.1);
    EXPECT_LT(face.width(), 0.4);
    ASSERT_FALSE(r.humanRectangles->empty());
    const geo::Point centre{face.midX(), face.midY()};
    EXPECT_TRUE(r.humanRectangles->front().boundingBox.contains(centre));
    // The mask has row 0 at the top: the face's pixels are person, and so are
    // the shoulders below them.
    const gfx::PixelBuffer& m = r.personSegmentation->front().pixelBuffer;
    const auto* bytes = static_cast<const uint8_t*>(m.baseAddress());
    // Takes a point as the boxes give it, with y growing upwards, and returns the mask byte there.
    // x must be at least 0 and below 1, and yUp above 0 and at most 1. At x = 1 or yUp = 0 the
    // index would be one past the last column or row.
    auto at = [&](double x, double yUp) {
        const int64_t col = int64_t(x * m.width()), row = int64_t((1 - yUp) * m.height());
        return bytes[row * m.bytesPerRow() + col];
    };
    EXPECT_GE(at(centre.x, centre.y), 128);
    // Subtracting from y goes down the photo, from the face to the shoulders.
    EXPECT_GE(at(centre.x, centre.y - 0.3), 128);
    EXPECT_LT(at(0.9, 0.9), 128);  // the wall behind her
}

TEST(ScreeningModels, AnOpenHandHasAllItsJointsOnIt) {
    const gfx::Image image = testPhoto("opencv-doc/opencv4/html/handSrc.jpg");
    const Results a = service().perform(screening(), image);
    // Exactly one: a hand that is reported twice fails here.
    ASSERT_EQ(a.handPose->size(), 1u);
    const HandObservation& hand = a.handPose->front();
    ASSERT_TRUE(hand.recognizedPoints);
    ASSERT_EQ(hand.recognizedPoints->size(), size_t(kHandJointCount));
    EXPECT_GE(hand.confidence, 0.9f);
    // Starts from the null rectangle so that the box covers the joints alone. A zero rectangle at
    // the origin would stretch it to the corner of the photo.
    geo::Rect box = geo::Rect::null();
    for (const RecognizedPoint& p : *hand.recognizedPoints) {
        EXPECT_GE(p.confidence, 0.3f);
        // A joint joins as a rectangle of no size, so the box grows just far enough to reach it.
        box = box.unionWith({p.location, {0, 0}});
    }
    // The hand spans most of the photo, fingers to the right.
    EXPECT_GT(box.width(), 0.6);
    EXPECT_GT(box.height(), 0.4);
    // Joints are known by their place in the list: 0 is the wrist and 12 the tip of the middle
    // finger. A change in that order would break the check below.
    const auto& wrist = hand.recognizedPoints->front().location;
    const auto& middleTip = (*hand.recognizedPoints)[12].location;
    EXPECT_GT(middleTip.x, wrist.x + 0.3);

    // The same photo gives the same answer.
    const Results b = service().perform(screening(), image);
    EXPECT_EQ(*a.handPose, *b.handPose);
    EXPECT_EQ(*a.humanRectangles, *b.humanRectangles);
    const auto& ma = a.personSegmentation->front().pixelBuffer;
    const auto& mb = b.personSegmentation->front().pixelBuffer;
    // The masks are compared as raw memory, padding included. The sizes must agree first, or
    // memcmp could read past the end of the smaller buffer.
    ASSERT_EQ(ma.height() * ma.bytesPerRow(), mb.height() * mb.bytesPerRow());
    EXPECT_EQ(
        0, std::memcmp(ma.baseAddress(), mb.baseAddress(), size_t(ma.height() * ma.bytesPerRow())));
}

TEST(ScreeningModels, TinyAndExtremeImagesGiveAnswersNotCrashes) {
    // From a single pixel to strips more than 160 times as long as they are wide. The test asks
    // for answers of a valid form and doesn't care what is found.
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {2000, 12}, {9, 1500}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        // Every fourth byte is the alpha and stays opaque. The others follow a pattern that wraps
        // at 256, so byte 40 is 280 - 256 = 24 and the image isn't one flat colour.
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = i % 4 == 3 ? 255 : uint8_t(i * 7);
        const Results r = service().perform(screening(), *gfx::Image::fromRGBA(rgba, w, h));
        ASSERT_TRUE(r.personSegmentation && r.humanRectangles && r.handPose && r.faceRectangles &&
                    r.animalRecognition);
        const gfx::PixelBuffer& m = r.personSegmentation->front().pixelBuffer;
        EXPECT_GE(m.width(), 1);
        EXPECT_GE(m.height(), 1);
        // The mask may be smaller than the image but never wider, even when the image is one pixel
        // wide.
        EXPECT_LE(m.width(), std::max(w, 1));
    }
}

TEST(ScreeningModels, BesideTheSegmenterTheAnswersAreTheSame) {
    // With the foreground in the call the screening runs beside the
    // segmenter, sharing its threads; it must see the same.
    const gfx::Image image = testPhoto("opencv-doc/opencv4/html/handSrc.jpg");
    const Results alone = service().perform(screening(), image);
    // The same five requests as before with two added, so a difference in the answers can only
    // come from the company they run in.
    Requests all = screening();
    all.foregroundInstanceMask.emplace();
    all.classification.emplace();
    const Results beside = service().perform(all, image);
    ASSERT_TRUE(beside.foregroundInstanceMask && beside.classification);
    // Exact equality for the lists and, further down, for each byte of the mask. Sharing threads
    // may change the timing but not the numbers.
    EXPECT_EQ(*alone.humanRectangles, *beside.humanRectangles);
    EXPECT_EQ(*alone.handPose, *beside.handPose);
    EXPECT_EQ(*alone.faceRectangles, *beside.faceRectangles);
    EXPECT_EQ(*alone.animalRecognition, *beside.animalRecognition);
    const auto& ma = alone.personSegmentation->front().pixelBuffer;
    const auto& mb = beside.personSegmentation->front().pixelBuffer;
    ASSERT_EQ(ma.height() * ma.bytesPerRow(), mb.height() * mb.bytesPerRow());
    EXPECT_EQ(
        0, std::memcmp(ma.baseAddress(), mb.baseAddress(), size_t(ma.height() * ma.bytesPerRow())));
    // Two empty lists would also be equal. This makes sure that a real hand was compared.
    EXPECT_FALSE(alone.handPose->empty());
}

TEST(ScreeningModels, HandCountIsCapped) {
    Requests r;
    // A limit of no hands, on a photo where another test finds one. The list must still be there,
    // because the request was performed, but with nothing in it.
    r.handPose = HandPoseRequest{0};
    const Results none = service().perform(r, testPhoto("opencv-doc/opencv4/html/handSrc.jpg"));
    ASSERT_TRUE(none.handPose);
    EXPECT_TRUE(none.handPose->empty());
}

TEST(ScreeningModels, AMissingScreeningModelFailsTheCallNotTheAnswer) {
    // Only the detector is there: animals still come from it, every request
    // that needs another model fails rather than reporting nobody.
    ModelService partial(fixtures::onlyDetector("screening-only-detector"));
    const gfx::Image astronaut = testPhoto("python3-skimage/astronaut.png");
    Requests animals;
    animals.animalRecognition.emplace();
    // Shows that this service can answer at all before the failures are tested. Only the presence
    // of the list is checked, since the portrait has no animal in it.
    EXPECT_TRUE(partial.perform(animals, astronaut).animalRecognition);
    // Each round starts from the animal request that just worked and adds one other. A throw is
    // then due to that one, and the number in the message tells which it was.
    for (int which = 0; which < 4; ++which) {
        Requests r = animals;
        switch (which) {
            case 0:
                r.personSegmentation.emplace();
                break;
            case 1:
                r.humanRectangles.emplace();
                break;  // a person: the pose model is needed
            case 2:
                r.handPose.emplace();
                break;
            case 3:
                r.faceRectangles.emplace();
                break;
        }
        // The animals alone could be answered, but the call must throw instead of returning them
        // with the other list left out.
        EXPECT_THROW(partial.perform(r, astronaut), Error) << which;
    }
}

}  // namespace
}  // namespace qv::vision
