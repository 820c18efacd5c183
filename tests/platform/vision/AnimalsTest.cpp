/*
 * Checks which detector classes count as animals, and how raw detections become one labelled box
 * per animal. Input boxes measure y down from the top, and results measure it up from the bottom.
 */
#include <gtest/gtest.h>

#include "platform/vision/Animals.h"

namespace qv::vision {
namespace {

TEST(Animals, TheDetectorsAnimalClasses) {
    int count = 0;
    // The total catches a wrongly added class that the samples below do not name.
    for (int c = 0; c < 80; ++c) count += isAnimalClass(c);
    EXPECT_EQ(count, 10);
    EXPECT_TRUE(isAnimalClass(14));   // bird
    EXPECT_TRUE(isAnimalClass(23));   // giraffe
    EXPECT_FALSE(isAnimalClass(0));   // person
    EXPECT_FALSE(isAnimalClass(77));  // teddy bear
}

TEST(Animals, OneBoxPerAnimalBottomLeft) {
    // The dog and cat boxes overlap by 0.38 / 0.42, about 0.9, so they count as one animal and the
    // higher score, 0.49, names it.
    const std::vector<Detection> d{
        {16, 0.49f, {0.1f, 0.2f, 0.4f, 0.5f}},   // dog...
        {15, 0.41f, {0.12f, 0.2f, 0.4f, 0.5f}},  // ...and cat: the same animal
        {0, 0.9f, {0.1f, 0.2f, 0.4f, 0.5f}},     // a person is not an animal
        {17, 0.35f, {0.7f, 0.0f, 0.2f, 0.1f}},   // a horse
    };
    const auto animals = animalObservations(d);
    ASSERT_EQ(animals.size(), 2u);
    EXPECT_EQ(animals[0].identifier, "dog");
    EXPECT_FLOAT_EQ(animals[0].confidence, 0.49f);
    EXPECT_NEAR(animals[0].boundingBox.minX(), 0.1, 1e-6);
    EXPECT_NEAR(animals[0].boundingBox.minY(), 0.3, 1e-6);  // 1 - (0.2 + 0.5)
    EXPECT_NEAR(animals[0].boundingBox.height(), 0.5, 1e-6);
    EXPECT_EQ(animals[1].identifier, "horse");
    // The horse touches the top edge, y = 0, which becomes a maximum y of 1 after the flip.
    EXPECT_NEAR(animals[1].boundingBox.maxY(), 1.0, 1e-6);
    EXPECT_TRUE(animalObservations({}).empty());
}

}  // namespace
}  // namespace qv::vision
