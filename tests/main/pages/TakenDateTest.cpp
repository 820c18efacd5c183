/*
 * Checks how a photo's date is found and how it is written in the caption. The EXIF text parser is
 * tested on its own with well-formed and malformed strings. Whole files then go through takenDate,
 * which prefers the original EXIF date, falls back to the file's birth time and otherwise gives
 * nothing. The caption tests turn a fixed date into text for several locales.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <filesystem>

#include "main/pages/PhotoInspector.h"

namespace qv {
namespace {

struct ExifCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* text;
    bool valid;
};

class ExifDateTest : public ::testing::TestWithParam<ExifCase> {};

TEST_P(ExifDateTest, ReadsOnlyTheStrictForm) {
    // Only acceptance is compared here; the date that comes out is checked with the demo photo
    // below.
    EXPECT_EQ(PhotoInspector::exifDate(GetParam().text).has_value(), GetParam().valid);
}

// Matching the pattern isn't enough: 30 February and hour 25 have every digit and colon in place
// and are still refused. So is a single trailing space.
INSTANTIATE_TEST_SUITE_P(Texts, ExifDateTest,
                         ::testing::Values(ExifCase{"Strict", "2023:03:30 09:04:28", true},
                                           ExifCase{"Dashed", "2023-03-30 09:04:28", false},
                                           ExifCase{"NoSeconds", "2023:03:30 09:04", false},
                                           ExifCase{"Trailing", "2023:03:30 09:04:28 ", false},
                                           ExifCase{"ImpossibleDay", "2023:02:30 09:04:28", false},
                                           ExifCase{"ImpossibleHour", "2023:03:30 25:04:28", false},
                                           ExifCase{"Blank", "    :  :     :  :  ", false},
                                           ExifCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TakenDate, TheDemoPhotoWasTakenOnTheThirtiethOfMarch) {
    const auto date =
        PhotoInspector::takenDate(QUORVEL_SOURCE_DIR "/resources/20230330_090428.jpg");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->date(), QDate(2023, 3, 30));
    // The EXIF text names no time zone, so it is read as local time.
    EXPECT_EQ(date->timeSpec(), Qt::LocalTime);
}

TEST(TakenDate, TheOriginalDateBeatsTheFileAndTheFileBeatsNothing) {
    // Fresh copies, so that the file's birth time is now and an EXIF date (years ago) can't pass
    // for it, nor it for an EXIF date.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("taken-date-" + std::to_string(QCoreApplication::applicationPid()));
    // Leftovers of an earlier process with the same id have to go first, because copy_file fails
    // when its target exists.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The copies get new names, so the demo photo's date can't be taken from the digits in its
    // original file name.
    const auto copied = [&](const std::filesystem::path& from, const char* name) {
        const std::filesystem::path to = folder / name;
        std::filesystem::copy_file(from, to);
        return to;
    };
    // Taken before the first file is made, as its counterpart below is taken after the last. The
    // two seconds on either side allow for file times coarser than the clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    // The demo photo's original date; a camera photo whose EXIF has dates but no original one;
    // a JPEG without any EXIF.
    const std::filesystem::path demo =
        copied(QUORVEL_SOURCE_DIR "/resources/20230330_090428.jpg", "demo.jpg");
    const std::filesystem::path noOriginal = copied(
        QUORVEL_TEST_PHOTOS_DIR "/golang-github-rwcarlsen-goexif-dev/samples/f1-exif.jpg",
        "f1-exif.jpg");
    const std::filesystem::path plain = folder / "plain.jpg";
    QImage pixels(16, 16, QImage::Format_RGB32);
    pixels.fill(Qt::gray);
    ASSERT_TRUE(pixels.save(QString::fromStdString(plain.string()), "JPEG"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);

    // An empty result compares unequal to a date, so a missing one fails here without being
    // dereferenced.
    EXPECT_EQ(PhotoInspector::takenDate(demo),
              QDateTime(QDate(2023, 3, 30), QTime(9, 4, 28), Qt::LocalTime));
    for (const std::filesystem::path& photo : {noOriginal, plain}) {
        SCOPED_TRACE(photo.filename().string());
        const auto date = PhotoInspector::takenDate(photo);
        // The file's birth time where the file system keeps one, else nothing.
        const QDateTime born = QFileInfo(QString::fromStdString(photo.string())).birthTime();
        // Where no birth time is kept there must be no date at all; another file time, such as the
        // last change, may not stand in for it.
        if (!born.isValid()) {
            EXPECT_FALSE(date);
            continue;
        }
        ASSERT_TRUE(date);
        EXPECT_EQ(date->toMSecsSinceEpoch(), born.toMSecsSinceEpoch());
        EXPECT_GE(*date, before);
        EXPECT_LE(*date, after);
    }
    // A missing file gives an empty result, not an exception.
    EXPECT_FALSE(PhotoInspector::takenDate(folder / "no-such-photo.jpg"));
    std::filesystem::remove_all(folder);
}

TEST(TakenDate, TheCaptionShowsMonthDayAndYear) {
    // The default locale belongs to the whole process and stays set after this test. The caption
    // call below passes no locale of its own.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(PhotoInspector::captionDate(QDateTime(QDate(2023, 3, 30), QTime(9, 4))),
              QStringLiteral("Mar 30, 2023"));
}

TEST(TakenDate, TheCaptionFollowsTheLocalesOrderAndMonthNames) {
    struct Case {
        QLocale locale;
        const char* text;
    };
    // The expected texts are compared as UTF-8, which is what toStdString() returns. Order,
    // punctuation and the month's form all vary with the locale, while the time of day doesn't
    // appear in any of them.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Mar 30, 2023"},
        {QLocale(QLocale::German, QLocale::Germany), "30. M\u00E4rz 2023"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "30 Mar 2023"},
        {QLocale(QLocale::French, QLocale::France), "30 mars 2023"},
        // The weekday comes last here, right after the day's sign, which stays.
        {QLocale(QLocale::Japanese, QLocale::Japan), "2023\u5E743\u670830\u65E5"},
    };
    const QDateTime taken(QDate(2023, 3, 30), QTime(9, 4));
    for (const Case& c : cases)
        EXPECT_EQ(PhotoInspector::captionDate(taken, c.locale).toStdString(), c.text)
            << c.locale.name().toStdString();
}

}  // namespace
}  // namespace qv
