// The palm detector on real photos: its regions stacked into one pass find
// what a pass a region finds.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vision/Frame.h"
#include "platform/vision/HandPose.h"
#include "tests/platform/vision/VisionTestSupport.h"

namespace qv::vision {
namespace {

using fixtures::testPhoto;

// Compares the palms by position, so both lists must hold them in the same order. The size check
// returns before the loop could index past the end of a shorter list.
void expectSamePalms(const std::vector<Palm>& got, const std::vector<Palm>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].score, want[i].score, 1e-4);
        const float px = 0.05f;  // image pixels
        EXPECT_NEAR(got[i].box.x, want[i].box.x, px);
        EXPECT_NEAR(got[i].box.y, want[i].box.y, px);
        EXPECT_NEAR(got[i].box.width, want[i].box.width, px);
        EXPECT_NEAR(got[i].box.height, want[i].box.height, px);
        for (size_t k = 0; k < want[i].keypoints.size(); ++k) {
            EXPECT_NEAR(got[i].keypoints[k].x, want[i].keypoints[k].x, px);
            EXPECT_NEAR(got[i].keypoints[k].y, want[i].keypoints[k].y, px);
        }
    }
}

TEST(PalmDetector, OneStackedPassFindsWhatAPassARegionFinds) {
    const char* photos[] = {"opencv-doc/opencv4/html/handSrc.jpg", "python3-skimage/astronaut.png",
                            "opencv-doc/opencv4/html/yolo.jpg", "python3-skimage/coffee.png"};
    // Stacked and single passes are compared within one runtime. The two runtimes are not compared
    // with each other.
    for (const Runtime runtime : {Runtime::onnxruntime, Runtime::opencv}) {
        Network net(defaultModelsDirectory() / "palm_detection_full.onnx", runtime, 4);
        size_t found = 0;
        for (const char* photo : photos) {
            SCOPED_TRACE(std::string(runtimeName(runtime)) + " " + photo);
            const Frame frame = makeFrame(testPhoto(photo));
            // The regions depend only on the photo's size, so both ways of running the network get
            // the same ones.
            const std::vector<cv::Rect> regions = palmRegions(frame.rgb.size());
            std::vector<Palm> single;
            for (const cv::Rect& region : regions)
                for (const Palm& p : palmsIn(net, frame.rgb, region)) single.push_back(p);
            // The loop above appended its palms region by region. The stacked call must return
            // them in that order too, or the comparison by index fails.
            const std::vector<Palm> stacked = palmsIn(net, frame.rgb, regions);
            expectSamePalms(stacked, single);
            // Summed over the four photos, afresh for each runtime, so one photo without palms is
            // fine but a runtime that finds hardly anything is not.
            found += single.size();
        }
        // Not a vacuous comparison: the hand photos have palms.
        EXPECT_GE(found, 2u);
    }
}

}  // namespace
}  // namespace qv::vision
