#pragma once

#include <sched.h>

#include <thread>

namespace qv::test {

// Runs `f` on a thread of its own that may use only the first core the process may use: the
// affinity mask is per thread. False when that thread's mask could not be set.
template <class F>
bool onOneCore(F&& f) {
    cpu_set_t all;
    if (sched_getaffinity(0, sizeof(all), &all) != 0) return false;
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    bool pinned = false;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        pinned = sched_setaffinity(0, sizeof(one), &one) == 0;
        if (pinned) f();
    }).join();
    return pinned;
}

}  // namespace qv::test
