#include <fcntl.h>
#include <sys/stat.h>

#include <QLocale>
#include <cctype>

#include "main/pages/PhotoInspector.h"
#include "platform/imageio/ImageSource.h"

namespace qv {
namespace {

std::optional<QDateTime> birthTime(const std::filesystem::path& path) {
    struct statx facts {};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME, &facts) != 0)
        return std::nullopt;
    if (!(facts.stx_mask & STATX_BTIME)) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(facts.stx_btime.tv_sec) * 1000 +
                                          facts.stx_btime.tv_nsec / 1'000'000);
}

}  // namespace

std::optional<QDateTime> PhotoInspector::exifDate(std::string_view text) {
    // Exactly "dddd:dd:dd dd:dd:dd": a dashed or shortened date is no EXIF date.
    static constexpr std::string_view pattern = "0000:00:00 00:00:00";
    if (text.size() != pattern.size()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (pattern[i] == '0' ? !digit : text[i] != pattern[i]) return std::nullopt;
    }
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const QDate day(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    const QDateTime date(day, time, Qt::LocalTime);
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::optional<QDateTime> PhotoInspector::takenDate(const std::filesystem::path& photo) {
    if (const auto source = imageio::ImageSource::open(photo.string()))
        if (const auto text = source->dateTimeOriginal())
            if (auto date = exifDate(*text)) return date;
    return birthTime(photo);
}

QString PhotoInspector::captionDate(const QDateTime& date) {
    // Qt has no medium date format: the month's short name, the day and the year.
    return QLocale().toString(date.date(), QStringLiteral("MMM d, yyyy"));
}

}  // namespace qv
