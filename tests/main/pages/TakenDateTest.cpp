#include <gtest/gtest.h>

#include <QDateTime>
#include <filesystem>

#include "main/pages/PhotoInspector.h"

namespace qv {
namespace {

struct ExifCase {
    const char* name;
    const char* text;
    bool valid;
};

class ExifDateTest : public ::testing::TestWithParam<ExifCase> {};

TEST_P(ExifDateTest, ReadsOnlyTheStrictForm) {
    EXPECT_EQ(PhotoInspector::exifDate(GetParam().text).has_value(), GetParam().valid);
}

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
    EXPECT_EQ(date->timeSpec(), Qt::LocalTime);
}

TEST(TakenDate, APhotoWithoutAnOriginalDateFallsBackToTheFile) {
    const std::filesystem::path photo =
        QUORVEL_TEST_PHOTOS_DIR "/golang-github-rwcarlsen-goexif-dev/samples/f1-exif.jpg";
    if (!std::filesystem::exists(photo))
        GTEST_SKIP() << "no test photos (scripts/fetch-test-photos)";
    const auto date = PhotoInspector::takenDate(photo);
    // The birth time where the file system keeps one, else nothing; never an EXIF date.
    if (date) {
        EXPECT_GT(date->date().year(), 2000);
    }
    EXPECT_FALSE(PhotoInspector::takenDate("/no/such/photo.jpg"));
}

TEST(TakenDate, TheCaptionShowsMonthDayAndYear) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(PhotoInspector::captionDate(QDateTime(QDate(2023, 3, 30), QTime(9, 4))),
              QStringLiteral("Mar 30, 2023"));
}

TEST(TakenDate, TheCaptionFollowsTheLocalesOrderAndMonthNames) {
    struct Case {
        QLocale locale;
        const char* text;
    };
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
