/*
 * Reads UTF-8 one scalar at a time and builds validation, trimming, control checks and file-name
 * order on that. The decoder next() moves its index on even for bad input, so loops over it end,
 * and each caller decides what an invalid byte means: scalars() gives up, trimmed() stops there,
 * containsControl() answers true and naturalCompare() sorts it last. The grapheme functions
 * convert to QString instead and let Qt find the boundaries, since one cluster may span several
 * scalars.
 */
#include "platform/text/Text.h"

#include <QChar>
#include <QString>
#include <QTextBoundaryFinder>

namespace qv::text {

namespace {

// Decodes the scalar at `i` and moves past it; nothing (and one byte on) for invalid UTF-8.
std::optional<char32_t> next(std::string_view s, std::size_t& i) {
    // The caller must make sure that `i` is inside the text, as the first byte is read unchecked.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t length;
    char32_t value;
    char32_t minimum;
    // The lead byte gives the length, the first value bits and the smallest value that needs this
    // length. 0xE2, for example, announces three bytes and contributes 0x2.
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, value = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, value = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, value = b0 & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return std::nullopt;
    }
    if (s.size() - i < length) {
        ++i;
        return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = value << 6 | (b & 0x3F);
    }
    // C0 80, for example, decodes to 0, which is below the two-byte minimum of 0x80, and is
    // refused.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return std::nullopt;
    }
    i += length;
    return value;
}

// The scalar before `end`, for trimming from the back; nothing when the bytes there are not one
// valid scalar.
std::optional<std::pair<char32_t, std::size_t>> previous(std::string_view s, std::size_t end) {
    // Steps back at most four bytes, to the nearest one that is not a continuation byte, and
    // decodes forward from there. The decode must stop exactly at `end`; otherwise a stray
    // continuation byte after a complete scalar would pass as part of it.
    std::size_t start = end;
    while (start > 0 && end - start < 4) {
        --start;
        if ((static_cast<unsigned char>(s[start]) & 0xC0) != 0x80) break;
    }
    std::size_t i = start;
    const auto c = next(s, i);
    if (!c || i != end) return std::nullopt;
    return std::pair{*c, start};
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::u32string> scalars(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = next(utf8, i);
        if (!c) return std::nullopt;
        out += *c;
    }
    return out;
}

std::size_t graphemeCount(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at 0, so each boundary it reaches closes one cluster; it returns -1 after
    // the last.
    std::size_t count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

std::string graphemePrefix(std::string_view utf8, std::size_t count) {
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (std::size_t kept = 0; kept < count; ++kept) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out before `count`, and `end` stays at its last boundary.
        if (next < 0) break;
        end = next;
    }
    return text.left(end).toStdString();
}

bool isWhitespaceOrNewline(char32_t c) {
    // These are control characters by category, so the separator test below would miss them.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
    switch (QChar::category(c)) {
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

bool isControl(char32_t c) {
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

std::string_view trimmed(std::string_view utf8) {
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        std::size_t i = begin;
        const auto c = next(utf8, i);
        if (!c || !isWhitespaceOrNewline(*c)) break;
        begin = i;
    }
    std::size_t end = utf8.size();
    while (end > begin) {
        const auto last = previous(utf8, end);
        if (!last || !isWhitespaceOrNewline(last->first)) break;
        end = last->second;
    }
    // A view into the caller's bytes, valid only while they are. If everything was trimmed,
    // `begin` has reached the end and the view is empty.
    return utf8.substr(begin, end - begin);
}

bool containsControl(std::string_view utf8, bool allowLineFeed) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = next(utf8, i);
        if (!c) return true;
        // A line feed is itself in the control category, so it has to be let through before the
        // test.
        if (*c == U'\n' && allowLineFeed) continue;
        if (isControl(*c)) return true;
    }
    return false;
}

// For example, "img9" sorts before "IMG10": the letters fold to the same scalars, then a run of
// one digit meets a run of two.
std::weak_ordering naturalCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            // Compare the runs by value: without leading zeros, the longer run is larger, and
            // runs of one length compare digit by digit. No number is ever formed.
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            // The zeros are already skipped, so "007" and "7" both leave "7", and "0" and "00"
            // both leave an empty run.
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isAsciiDigit(a[ei])) ++ei;
            while (ej < b.size() && isAsciiDigit(b[ej])) ++ej;
            if (ei - i != ej - j)
                return ei - i < ej - j ? std::weak_ordering::less : std::weak_ordering::greater;
            if (const int c = a.substr(i, ei - i).compare(b.substr(j, ej - j)); c != 0)
                return c < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
            i = ei, j = ej;
            continue;
        }
        // An invalid byte stands for itself, past every scalar.
        const std::size_t si = i, sj = j;
        const auto ca = next(a, i);
        const auto cb = next(b, j);
        const char32_t fa = ca ? QChar::toCaseFolded(*ca) : 0x110000 + char32_t(uint8_t(a[si]));
        const char32_t fb = cb ? QChar::toCaseFolded(*cb) : 0x110000 + char32_t(uint8_t(b[sj]));
        if (fa != fb) return fa < fb ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    // With all else equal, the text that ends first sorts first.
    const bool aDone = i >= a.size(), bDone = j >= b.size();
    if (aDone && bDone) return std::weak_ordering::equivalent;
    return aDone ? std::weak_ordering::less : std::weak_ordering::greater;
}

}  // namespace qv::text
