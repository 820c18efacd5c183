#pragma once

#include <cstdint>
#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace qv::vision {

// One photo's analysis. While any is alive, every network keeps its answer on
// each input it saw, so requests made of the same pixels in separate calls
// (the evidence, the cut-out, the screening, the recognition, the close-up)
// share one pass. An input is known by its content (a hash of the blob the
// network is given, its shape and the outputs asked for), never by an
// address. When the last one ends the answers are dropped, and the networks'
// sessions are released soon after unless another analysis begins.
class AnalysisScope {
public:
    AnalysisScope();
    ~AnalysisScope();
    AnalysisScope(const AnalysisScope&) = delete;
    AnalysisScope& operator=(const AnalysisScope&) = delete;

    // Whether some analysis is alive.
    static bool active();
};

// Network passes since the last reset, by model file name: the passes run,
// among them those on an input the same network already ran on within the
// analysis alive at the time, and the milliseconds the passes took (passes
// side by side each count their own).
struct PassCount {
    int passes = 0;
    int repeats = 0;
    double ms = 0;
};
std::map<std::string, PassCount> passCounts();
void resetPassCounts();

// Whether answers are shared within an analysis (on by default). Off, every
// request runs its own passes, as before sharing: for comparing the two.
void setPassSharing(bool on);
bool passSharing();

// How long the sessions stay loaded once no analysis is alive; they are
// loaded again on the next pass. Negative: never released.
void setReleaseDelay(int milliseconds);

// Drops every loaded session now (passes in flight keep theirs until they
// end); the next pass loads its network again.
void releaseNetworks();

// A 64-bit hash of `size` bytes.
uint64_t contentHash(const void* data, size_t size);

namespace detail {

// What Network asks of the cache.
struct PassKey {
    std::string network;  // the model file's name
    uint64_t hash = 0;    // of the blob's bytes
    std::vector<int> shape;
    std::vector<std::string> outputs;
    friend auto operator<=>(const PassKey&, const PassKey&) = default;
};
PassKey passKey(const std::string& network, const cv::Mat& blob,
                const std::vector<std::string>& outputs);
// A copy of the answer kept for `key`, when one is.
bool findPass(const PassKey& key, std::vector<cv::Mat>& outputs);
// Counts a pass run on `key` taking `ms` and keeps its answer while an
// analysis is alive.
void recordPass(const PassKey& key, const std::vector<cv::Mat>& outputs, double ms);

}  // namespace detail

}  // namespace qv::vision
