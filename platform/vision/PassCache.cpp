/*
 * Remembers network answers by input content while an analysis is alive, counts the passes run,
 * and releases the loaded sessions after an idle delay. Network::forward builds a key, asks
 * findPass, and on a miss runs the net and calls recordPass. AnalysisScope objects count
 * themselves in one process-wide Store; the last to end drops the answers and sets the deadline a
 * background thread waits out. Shared state is reached under the store's mutex, which is let go
 * before releaseNetworks runs.
 */
#include "platform/vision/PassCache.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>

namespace qv::vision {

namespace {

using Clock = std::chrono::steady_clock;

// Answers kept beyond this are not kept: a photo's analysis holds a few tens
// of megabytes; more means analyses overlap without end.
constexpr size_t kMaxKeptBytes = size_t(512) << 20;

struct Store {
    std::mutex mutex;
    int scopes = 0;
    bool sharing = true;
    std::map<std::string, PassCount> counts;
    std::set<detail::PassKey> seen;
    std::map<detail::PassKey, std::vector<cv::Mat>> kept;
    size_t keptBytes = 0;
    // The release of the sessions once idle.
    std::chrono::milliseconds releaseDelay{1000};
    uint64_t generation = 0;  // bumped by each scope's start and end
    Clock::time_point idleSince;
    bool releasePending = false;
    std::condition_variable_any wake;
    // Declared last, so destroyed first: the jthread's destructor requests a stop and joins while
    // the mutex and condition variable it waits on still exist.
    std::jthread releaser;
};

Store& store() {
    static Store s;
    return s;
}

// Waits until the sessions have been idle for the delay, then releases them;
// a scope started meanwhile cancels the pending release.
void runReleaser(std::stop_token stop) {
    Store& s = store();
    std::unique_lock lock(s.mutex);
    while (!stop.stop_requested()) {
        if (!s.releasePending) {
            s.wake.wait(lock, stop, [&] { return s.releasePending; });
            continue;
        }
        // A changed generation makes this deadline stale and the loop starts over: 400 ms into a
        // 1000 ms wait, setReleaseDelay(600) leaves 200 ms, counted from the same idleSince.
        const uint64_t generation = s.generation;
        const auto due = s.idleSince + s.releaseDelay;
        if (s.wake.wait_until(lock, stop, due, [&] { return s.generation != generation; }))
            continue;
        if (stop.stop_requested()) break;
        s.releasePending = false;
        // Passes need this mutex in findPass and recordPass, so it isn't held while sessions are
        // torn down.
        lock.unlock();
        releaseNetworks();
        lock.lock();
    }
}

}  // namespace

AnalysisScope::AnalysisScope() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ++s.scopes;
    ++s.generation;
    s.releasePending = false;
    s.wake.notify_all();
}

AnalysisScope::~AnalysisScope() {
    Store& s = store();
    bool releaseNow = false;
    {
        std::lock_guard lock(s.mutex);
        ++s.generation;
        if (--s.scopes > 0) return;
        s.seen.clear();
        s.kept.clear();
        s.keptBytes = 0;
        if (s.releaseDelay.count() == 0) {
            releaseNow = true;
        } else if (s.releaseDelay.count() > 0) {
            s.idleSince = Clock::now();
            s.releasePending = true;
            if (!s.releaser.joinable()) s.releaser = std::jthread(runReleaser);
            s.wake.notify_all();
        }
    }
    if (releaseNow) releaseNetworks();
}

bool AnalysisScope::active() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.scopes > 0;
}

std::map<std::string, PassCount> passCounts() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.counts;
}

void resetPassCounts() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.counts.clear();
}

void setPassSharing(bool on) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.sharing = on;
    if (!on) {
        s.kept.clear();
        s.keptBytes = 0;
    }
}

bool passSharing() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.sharing;
}

void setReleaseDelay(int milliseconds) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.releaseDelay = std::chrono::milliseconds(milliseconds);
    ++s.generation;
    s.wake.notify_all();
}

uint64_t contentHash(const void* data, size_t size) {
    // Four independent lanes of multiply-mix over 8-byte words, folded.
    constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {k, k ^ 1, k ^ 2, k ^ 3};
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    // For 70 bytes, two 32-byte blocks go through the lanes and the last 6 bytes are mixed singly
    // into h, which starts from the size. memcpy reads each word without needing alignment.
    for (; i + 32 <= size; i += 32) {
        for (int j = 0; j < 4; ++j) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * j, 8);
            lane[j] = (lane[j] ^ w) * k;
            lane[j] ^= lane[j] >> 31;
        }
    }
    uint64_t h = size * k;
    for (; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    for (uint64_t l : lane) {
        h = (h ^ l) * k;
        h ^= h >> 29;
    }
    return h;
}

namespace detail {

PassKey passKey(const std::string& network, const cv::Mat& blob,
                const std::vector<std::string>& outputs) {
    PassKey key{network, 0, std::vector<int>(blob.size.p, blob.size.p + blob.dims), outputs};
    key.shape.push_back(blob.type());
    // A non-continuous blob keeps hash 0; Network::forward refuses it before recordPass, so no
    // answer is kept under such a key.
    if (blob.isContinuous()) key.hash = contentHash(blob.data, blob.total() * blob.elemSize());
    return key;
}

bool findPass(const PassKey& key, std::vector<cv::Mat>& outputs) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (s.scopes == 0 || !s.sharing) return false;
    const auto it = s.kept.find(key);
    if (it == s.kept.end()) return false;
    outputs.clear();
    // Cloned because cv::Mat copies share pixels: a caller writing to its answer would otherwise
    // change the kept one.
    for (const cv::Mat& m : it->second) outputs.push_back(m.clone());
    return true;
}

void recordPass(const PassKey& key, const std::vector<cv::Mat>& outputs, double ms) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    PassCount& count = s.counts[key.network];
    ++count.passes;
    count.ms += ms;
    if (s.scopes == 0) return;
    // Keys are noted even with sharing off, so repeats are still counted then.
    if (!s.seen.insert(key).second) ++count.repeats;
    if (!s.sharing) return;
    size_t bytes = 0;
    for (const cv::Mat& m : outputs) bytes += m.total() * m.elemSize();
    if (s.keptBytes + bytes > kMaxKeptBytes) return;
    std::vector<cv::Mat> copies;
    for (const cv::Mat& m : outputs) copies.push_back(m.clone());
    // Two Networks of one file can run the same key at once; the second emplace fails and its
    // bytes aren't added, so keptBytes matches what is held.
    if (s.kept.emplace(key, std::move(copies)).second) s.keptBytes += bytes;
}

}  // namespace detail

}  // namespace qv::vision
