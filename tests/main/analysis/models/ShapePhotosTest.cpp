// The shape routing and the saliency recovery on real photos with the real vision models.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "main/analysis/Sculptor.h"
#include "platform/imageio/ImageSource.h"
#include "tests/main/analysis/models/TestPhotos.h"

namespace qv {
namespace {

using test::CountingService;
using test::open;
using test::Photo;

// The automatic cut-out of a photo routed by `shape`: the form's raw value, "relief" without
// one, or the reason's name (of the cut-out or of the routing).
std::string routed(const std::string& relative) {
    const Photo photo = open(relative);
    CountingService vision;
    const SubjectLifter lifter(vision);
    auto cutout = lifter.select(photo.image, SubjectChoice::automatic());
    if (!cutout) return "cut-out: " + std::string(name(cutout.reason()));
    Sculptor::PhotoScan scan(vision, photo.image);
    const auto made = Sculptor::shape(*cutout, scan, SubjectChoice::automatic(), &photo.source);
    if (!made) return std::string(name(made.reason()));
    const auto* cut = made->origin.get<Sculpture::Origin::Cutout>();
    return cut->pixels.form ? std::string(SubjectPixels::rawValue(*cut->pixels.form)) : "relief";
}

// In one test: each process loads every model once, which costs more than the routing itself.
TEST(ShapePhotos, CutoutsBecomeTheirKeepsakesOrStayPhotos) {
    struct Case {
        const char* photo;
        const char* expected;
    } cases[] = {
        {"qtwebengine5-examples/soup.jpg", "roundDish"},
        {"opencv-doc/opencv4/html/cat_det.jpg", "living"},
        {"python3-skimage/horse.png", "living"},
        {"tuxpaint-stamps-default/animals/mammals/dogs/dog.png", "living"},
        {"python3-skimage/motorcycle_left.png", "relief"},
        // The layer reports "snack" beside "pastry": the everyday snack comes first.
        {"tuxpaint-stamps-default/seasonal/christmas/Mince_Pie.png", "snack"},
        // A cup on its saucer: the saucer's ellipse is the plate the dish is cut to.
        {"python3-skimage/coffee.png", "roundDish"},
        // The COCO detector sees nothing it knows in this drawn mug; the everyday detector
        // names it a mug, and its body beside the handle makes it one.
        {"tuxpaint-stamps-default/household/dishes/mug.png", "mug"},
    };
    for (const Case& c : cases) EXPECT_EQ(routed(c.photo), c.expected) << c.photo;
}

TEST(ShapePhotos, RecoveryOnPhotosWithoutASubject) {
    for (const auto& [relative, reason, requests] :
         {std::tuple{"python3-skimage/hubble_deep_field.jpg", SkipReason::noSubject, 1},
          std::tuple{"python3-skimage/rocket.jpg", SkipReason::cutOff, 0}}) {
        const Photo photo = open(relative);
        CountingService vision;
        const Sculptor sculptor(vision);
        Sculptor::PhotoScan scan(vision, photo.image);
        EXPECT_FALSE(sculptor.recover(scan, &photo.source, reason)) << relative;
        EXPECT_EQ(vision.saliency, requests) << relative;
    }
}

}  // namespace
}  // namespace qv
