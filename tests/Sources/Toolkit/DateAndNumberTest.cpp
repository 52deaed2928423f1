#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Support/VQX3NumericHelpers.h"

#include "Platform/Foundation/Clock.h"
#include "support/TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {
class DateTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        setNow(QDate(2026, 3, 5), QTime(14, 0));
    }
    void TearDown() override {
        Clock::setCurrent(nullptr);
        QLocale::setDefault(QLocale::system());
    }
    void setNow(QDate date, QTime time) {
        Clock::setCurrent(std::make_shared<ManualClock>(QDateTime(date, time, Qt::LocalTime)));
    }
    static QDateTime at(QDate date, QTime time) { return QDateTime(date, time, Qt::LocalTime); }
};
} // namespace

TEST_F(DateTest, RelativeWordsAndForms) {
    using namespace VQX3NSDate;
    const QDateTime todayMorning = at(QDate(2026, 3, 5), QTime(9, 5));
    const QString time = formattedTimeString(todayMorning);
    EXPECT_TRUE(time.startsWith("9:05")) << time.toStdString();
    EXPECT_TRUE(time.endsWith("AM")) << time.toStdString();
    EXPECT_EQ(formattedDateTimeString(todayMorning), "Today " + time);
    EXPECT_EQ(formattedDateTimeStringForCallLog(todayMorning), time);
    EXPECT_EQ(formattedDateTimeStringForQIB(todayMorning), time);

    const QDateTime yesterday = at(QDate(2026, 3, 4), QTime(9, 5));
    EXPECT_EQ(formattedDateString(yesterday), "Yesterday");
    EXPECT_EQ(formattedDateTimeStringForCallLog(yesterday), "Yesterday, " + time);
    EXPECT_EQ(formattedDateString(at(QDate(2026, 3, 6), QTime(1, 0))), "Tomorrow");

    const QDateTime earlier = at(QDate(2026, 3, 2), QTime(9, 5));
    const QString shortDate = QLocale().toString(QDate(2026, 3, 2), QLocale::ShortFormat);
    EXPECT_EQ(formattedDateString(earlier), shortDate);
    EXPECT_EQ(formattedDateTimeStringForQIB(earlier), shortDate);
    EXPECT_EQ(formattedDateTimeStringForRecording(), "03052026");

    TestSupport::LogCapture log;
    EXPECT_EQ(formattedDateStringForDate(QDateTime()), "");
    EXPECT_EQ(qibFormattedDateStringForDate(QDateTime()), "");
    EXPECT_TRUE(log.contains("Recive message date cannot be setup", KXULogLevel::Error));
}

TEST_F(DateTest, TimesOfDayShowHoursAndMinutesInEveryLocale) {
    const QDateTime afternoon = at(QDate(2026, 3, 5), QTime(16, 33, 51));
    const struct {
        QLocale locale;
        const char* expected;
    } cases[] = {
        {QLocale::c(), "16:33"},
        {QLocale(QLocale::German, QLocale::Germany), "16:33"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "16.33"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        EXPECT_EQ(VQX3NSDate::formattedTimeString(afternoon), QString::fromLatin1(c.expected));
        EXPECT_EQ(VQX3NSDate::formattedDateTimeStringForCallLog(afternoon.addDays(-1)),
                  VQX3NSDate::formattedDateString(afternoon.addDays(-1)) + ", " + c.expected);
    }
}

TEST_F(DateTest, DayBoundariesAndCounts) {
    using namespace VQX3NSDate;
    EXPECT_EQ(startOfToday(), at(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_EQ(endOfToday().secsTo(at(QDate(2026, 3, 6), QTime(0, 0))), 1);
    EXPECT_EQ(weekForwardFromStartOfToday(), at(QDate(2026, 3, 12), QTime(0, 0)));
    EXPECT_EQ(daysBetweenDate(at(QDate(2026, 3, 5), QTime(23, 59)), at(QDate(2026, 3, 6), QTime(0, 1))), 1);
    EXPECT_EQ(daysBetweenDate(at(QDate(2026, 3, 5), QTime(1, 0)), at(QDate(2026, 3, 5), QTime(23, 0))), 0);
    EXPECT_EQ(daysBetweenDate(at(QDate(2026, 3, 6), QTime(0, 1)), at(QDate(2026, 3, 5), QTime(23, 59))), -1);
}

TEST_F(DateTest, ThisWeekUsesTheWeeksOwnYear) {
    using namespace VQX3NSDate;
    EXPECT_TRUE(isThisWeek(Clock::current().now()));
    EXPECT_FALSE(isThisWeek(at(QDate(2026, 2, 26), QTime(14, 0))));
    // 2024-12-31 and 2025-01-01 both lie in ISO week 1 of 2025.
    setNow(QDate(2025, 1, 1), QTime(12, 0));
    EXPECT_TRUE(isThisWeek(at(QDate(2024, 12, 31), QTime(12, 0))));

    // Weeks start on the locale's first weekday: Sunday 5 January 2025 begins a new
    // week in the United States and ends one in Germany.
    const QLocale before;
    setNow(QDate(2025, 1, 5), QTime(12, 0));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(isThisWeek(at(QDate(2025, 1, 4), QTime(12, 0))));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(isThisWeek(at(QDate(2025, 1, 4), QTime(12, 0))));
    QLocale::setDefault(before);
}

TEST(NumericTest, Helpers) {
    EXPECT_DOUBLE_EQ(VQX3ClampValue(1.5, 0, 1), 1);
    EXPECT_DOUBLE_EQ(VQX3ClampValue(-0.2, 0, 1), 0);
    EXPECT_DOUBLE_EQ(VQX3ClampValue(0.3, 0, 1), 0.3);
    EXPECT_DOUBLE_EQ(VQX3ClampValue(0.5, 2, 1), 2);
    EXPECT_DOUBLE_EQ(VQX3LevelToLogScale(0), 0);
    EXPECT_DOUBLE_EQ(VQX3LevelToLogScale(1), 1);
    EXPECT_NEAR(VQX3LevelToLogScale(0.5), 0.7404, 1e-4);
    EXPECT_DOUBLE_EQ(VQX3LevelToLogScale(-3), 0);
    EXPECT_DOUBLE_EQ(VQX3LevelToLogScale(7), 1);
    for (double x = 0; x <= 1.0; x += 0.125) {
        EXPECT_NEAR(VQX3LogScaleToLevel(VQX3LevelToLogScale(x)), x, 1e-12);
    }
    EXPECT_EQ(VQX3AspectFitSize(200, 100, 100, 100), QSizeF(100, 50));
    EXPECT_EQ(VQX3AspectFillSize(200, 100, 100, 100), QSizeF(200, 100));
    EXPECT_EQ(VQX3NextIndex(4, 5), 0u);
    EXPECT_EQ(VQX3PreviousIndex(0, 5), 4u);
    EXPECT_EQ(VQX3PreviousIndex(3, 5), 2u);
    EXPECT_EQ(VQX3NextIndex(0, 0), 0u);
}
