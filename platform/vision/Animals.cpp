/*
 * Picks the animals out of the detector's boxes, merges overlapping ones across classes and turns
 * each survivor into a named observation.
 */
#include "platform/vision/Animals.h"

#include "platform/vision/Saliency.h"

namespace qv::vision {

bool isAnimalClass(int cocoClass) {
    // These are positions in cocoNames(), from bird at 14 to giraffe at 23.
    return cocoClass >= 14 && cocoClass <= 23;
}

std::vector<AnimalObservation> animalObservations(const std::vector<Detection>& detections) {
    std::vector<Detection> animals;
    for (const Detection& d : detections)
        if (isAnimalClass(d.cocoClass)) animals.push_back(d);
    std::vector<AnimalObservation> out;
    for (const Detection& d : suppressOverlaps(std::move(animals), 0.5f, false))
        out.push_back({toBottomLeft(d.box), d.score, cocoNames()[size_t(d.cocoClass)]});
    return out;
}

}  // namespace qv::vision
