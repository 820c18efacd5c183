/*
 * Gives the steady clock's reading in fractional seconds; only differences between readings carry
 * meaning.
 */
#include "platform/scene/Clock.h"

#include <chrono>

namespace qv::scene {

double SteadyClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace qv::scene
