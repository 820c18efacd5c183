#pragma once

#include <QTimeZone>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/json/Date.h"

namespace qv::calendar {

// What time it is. Injected wherever "now" matters, so tests and tools can fix the date.
using Clock = std::function<json::Date()>;
Clock systemClock();

// A civil date of the Gregorian calendar.
struct DateComponents {
    std::int64_t year = 0;
    std::int64_t month = 0;  // 1 ... 12
    std::int64_t day = 0;    // 1 ... 31
    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

// The Gregorian calendar in one time zone.
class Calendar {
public:
    explicit Calendar(QTimeZone zone) : zone_(std::move(zone)) {}
    // The user's zone.
    static Calendar current() { return Calendar(QTimeZone::systemTimeZone()); }
    static Calendar utc() { return Calendar(QTimeZone::utc()); }
    // An IANA zone such as "Europe/Paris"; nothing for a name the system does not know.
    static std::optional<Calendar> named(std::string_view zoneID);

    // The civil date of a moment in this zone; nothing for a moment the calendar cannot place
    // (not finite, or beyond the years it covers).
    std::optional<DateComponents> components(json::Date date) const;
    // The first moment of a civil date in this zone; nothing for a date that does not exist.
    std::optional<json::Date> startOfDay(DateComponents date) const;

    const QTimeZone& zone() const { return zone_; }

private:
    QTimeZone zone_;
};

}  // namespace qv::calendar
