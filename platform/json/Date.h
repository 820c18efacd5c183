#pragma once

#include <chrono>
#include <compare>

namespace qv::json {

// A moment as stored in every record: seconds since 2001-01-01 00:00:00 UTC. The stored double is
// kept as it is (never converted through Unix time and back), so decoding and re-encoding a date
// gives the same number.
struct Date {
    double sinceReferenceDate = 0;

    static constexpr double unixOffset = 978'307'200;  // 2001-01-01Z in Unix seconds

    static Date fromUnixSeconds(double seconds) { return {seconds - unixOffset}; }
    static Date now() {
        using namespace std::chrono;
        return fromUnixSeconds(duration<double>(system_clock::now().time_since_epoch()).count());
    }
    double unixSeconds() const { return sinceReferenceDate + unixOffset; }

    friend constexpr auto operator<=>(const Date&, const Date&) = default;
};

}  // namespace qv::json
