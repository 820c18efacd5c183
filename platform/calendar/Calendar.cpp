/*
 * Converts between moments and civil dates in one time zone, with Qt doing the zone arithmetic.
 * Input is checked before it is narrowed to Qt's types, and whatever can't be placed comes back as
 * nothing.
 */
#include "platform/calendar/Calendar.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <cmath>

namespace qv::calendar {

namespace {

// Qt's dates reach far wider, but past these years a double no longer holds whole milliseconds
// and no photo or schedule lives there.
constexpr double kMaxMilliseconds = 253'402'300'800'000.0;  // 10000-01-01Z

}  // namespace

Clock systemClock() {
    return [] { return json::Date::now(); };
}

std::optional<Calendar> Calendar::named(std::string_view zoneID) {
    QTimeZone zone(QByteArray(zoneID.data(), qsizetype(zoneID.size())));
    if (!zone.isValid()) return std::nullopt;
    return Calendar(std::move(zone));
}

std::optional<DateComponents> Calendar::components(json::Date date) const {
    // Floor rather than truncation: -0.0005 s becomes -1 ms and stays on the earlier side of 1970.
    // NaN and infinity pass through to the next check, which must precede the integer cast.
    const double ms = std::floor(date.unixSeconds() * 1000.0);
    if (!std::isfinite(ms) || std::abs(ms) >= kMaxMilliseconds) return std::nullopt;
    const QDate day = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), zone_).date();
    if (!day.isValid()) return std::nullopt;
    return DateComponents{day.year(), day.month(), day.day()};
}

std::optional<json::Date> Calendar::startOfDay(DateComponents date) const {
    // Checked before the casts to int, which could wrap a huge year into a valid one.
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > 31)
        return std::nullopt;
    const QDate day(int(date.year), int(date.month), int(date.day));
    // Catches days such as 30 February, which pass the ranges above.
    if (!day.isValid()) return std::nullopt;
    // Not always midnight: where the clocks skip it, the day starts later.
    const QDateTime start = day.startOfDay(zone_);
    if (!start.isValid()) return std::nullopt;
    return json::Date::fromUnixSeconds(double(start.toMSecsSinceEpoch()) / 1000.0);
}

}  // namespace qv::calendar
