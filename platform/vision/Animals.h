#pragma once

#include <vector>

#include "platform/vision/Detector.h"
#include "platform/vision/Screening.h"

namespace qv::vision {

// Whether a detector class is an animal: bird, cat, dog, horse, sheep, cow,
// elephant, bear, zebra, giraffe.
bool isAnimalClass(int cocoClass);

// The detector's animals, one box per animal: boxes of different animal
// classes that overlap (IoU above 0.5) are one animal the detector was unsure
// about (a cat that also scores as a dog), named after the best. Best first.
std::vector<AnimalObservation> animalObservations(const std::vector<Detection>& detections);

}  // namespace qv::vision
