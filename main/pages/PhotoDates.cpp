/*
 * Finds the day a photo was taken and writes it in a medium-length local form. The EXIF text is
 * tried first and must match its layout strictly; otherwise the file's birth time from the file
 * system is used, and there may be no date at all. The written form is made by splitting the
 * locale's long date format into pieces, changing or dropping some, and joining the rest.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <QLocale>
#include <algorithm>
#include <cctype>
#include <vector>

#include "main/pages/PhotoInspector.h"
#include "platform/imageio/ImageSource.h"

namespace qv {
namespace {

std::optional<QDateTime> birthTime(const std::filesystem::path& path) {
    struct statx facts {};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME, &facts) != 0)
        return std::nullopt;
    // statx can succeed on a file system that records no birth time; only the returned mask tells
    // whether stx_btime was filled in.
    if (!(facts.stx_mask & STATX_BTIME)) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(facts.stx_btime.tv_sec) * 1000 +
                                          facts.stx_btime.tv_nsec / 1'000'000);
}

// A run of one format letter, or the literal text between such runs (quotes kept as written).
struct FormatPiece {
    QString text;
    bool field;
};

// Joining the pieces in order gives the format back unchanged. "d 'de' MMMM" becomes the field
// "d", the literal " 'de' " and the field "MMMM": neighbouring literals are merged, so two
// literals never stand side by side.
std::vector<FormatPiece> formatPieces(const QString& format) {
    std::vector<FormatPiece> pieces;
    const auto literal = [&pieces](const QString& text) {
        if (!pieces.empty() && !pieces.back().field)
            pieces.back().text += text;
        else
            pieces.push_back({text, false});
    };
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format[i];
        qsizetype j = i + 1;
        if (c == u'\'') {
            // Up to the closing quote; a doubled quote inside stands for one quote.
            while (j < n) {
                if (format[j] != u'\'') {
                    ++j;
                } else if (j + 1 < n && format[j + 1] == u'\'') {
                    j += 2;
                } else {
                    ++j;
                    break;
                }
            }
            literal(format.mid(i, j - i));
        } else if (c.unicode() < 128 && c.isLetter()) {
            while (j < n && format[j] == c) ++j;
            pieces.push_back({format.mid(i, j - i), true});
        } else {
            literal(QString(c));
        }
        i = j;
    }
    return pieces;
}

// Only spaces and punctuation: a separator that goes with the field it stands by.
bool isSeparator(const FormatPiece& piece) {
    // The quoted word in " 'de' " holds letters, so such a piece is no separator and stays when
    // the weekday beside it goes.
    if (piece.field) return false;
    for (const QChar c : piece.text)
        if (!c.isSpace() && !c.isPunct()) return false;
    return true;
}

// Qt has no medium date style: the locale's long date with the month's short name and without
// the weekday (and the separator that went with it).
QString mediumDateFormat(const QLocale& locale) {
    std::vector<FormatPiece> pieces = formatPieces(locale.dateFormat(QLocale::LongFormat));
    for (FormatPiece& piece : pieces)
        if (piece.field && piece.text == QStringLiteral("MMMM")) piece.text = QStringLiteral("MMM");
    // Runs of one or two "d" are the day of the month; three or more are the weekday's name.
    const auto weekday = std::ranges::find_if(pieces, [](const FormatPiece& piece) {
        return piece.field && piece.text.startsWith(u'd') && piece.text.size() >= 3;
    });
    if (weekday != pieces.end()) {
        auto first = weekday;
        auto last = weekday + 1;
        // The separator after the weekday goes with it, so "dddd, MMMM d, yyyy" ends as "MMM d,
        // yyyy". A weekday at the end takes the one before it instead: "yyyy MMMM d, dddd" ends as
        // "yyyy MMM d".
        if (last != pieces.end()) {
            if (isSeparator(*last)) ++last;
        } else if (first != pieces.begin() && isSeparator(*(first - 1))) {
            --first;
        }
        pieces.erase(first, last);
    }
    QString format;
    for (const FormatPiece& piece : pieces) format += piece.text;
    return format.trimmed();
}

}  // namespace

std::optional<QDateTime> PhotoInspector::exifDate(std::string_view text) {
    // Exactly "dddd:dd:dd dd:dd:dd": a dashed or shortened date is no EXIF date.
    static constexpr std::string_view pattern = "0000:00:00 00:00:00";
    if (text.size() != pattern.size()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast matters: isdigit is undefined for the negative values a plain char can hold.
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
    // The layout check lets "2021:02:30 10:00:00" and a text of all zeros through; they fail here
    // because no such day exists.
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    const QDateTime date(day, time, Qt::LocalTime);
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::optional<QDateTime> PhotoInspector::takenDate(const std::filesystem::path& photo) {
    // A file that cannot be opened, has no EXIF date or has a malformed one falls through to the
    // birth time.
    if (const auto source = imageio::ImageSource::open(photo.string()))
        if (const auto text = source->dateTimeOriginal())
            if (auto date = exifDate(*text)) return date;
    return birthTime(photo);
}

QString PhotoInspector::captionDate(const QDateTime& date, const QLocale& locale) {
    return locale.toString(date.date(), mediumDateFormat(locale));
}

}  // namespace qv
