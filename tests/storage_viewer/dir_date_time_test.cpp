/*
 * Checks the conversion between day-count doubles and calendar fields, then the reading of a
 * folder's creation time as such a double. The conversion tests come first because the folder
 * tests use both directions of it. Folder tests work under a temporary root that is made and
 * removed around each of them. Not all file systems keep creation times, so on Linux a probe
 * decides whether a real date or the failure value -1 is expected.
 */
#include "storage_viewer/dir_date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <random>
#include <stdexcept>

#include "storage_viewer/date_time.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace tovane {
namespace {

TEST(DateTimeTest, CalendarFieldsOfKnownDays) {
  struct Case {
    double date_time;
    CalendarDateTime expected;
  } const cases[] = {
      {0, {1899, 12, 30, 0, 0, 0, 0}},
      {-1, {1899, 12, 29, 0, 0, 0, 0}},  // the failure value
      {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
      {-0.5, {1899, 12, 30, 12, 0, 0, 0}},
      {1, {1899, 12, 31, 0, 0, 0, 0}},
      {2.5, {1900, 1, 1, 12, 0, 0, 0}},
      {60, {1900, 2, 28, 0, 0, 0, 0}},  // 1900 is no leap year
      {61, {1900, 3, 1, 0, 0, 0, 0}},
      {36526, {2000, 1, 1, 0, 0, 0, 0}},
      {36585, {2000, 2, 29, 0, 0, 0, 0}},
      {45658.75, {2025, 1, 1, 18, 0, 0, 0}},
      {45658 + (13 * 3600 + 14 * 60 + 15.25) / 86400, {2025, 1, 1, 13, 14, 15, 250}},
      {0.99999999999, {1899, 12, 31, 0, 0, 0, 0}},  // rounds to the next midnight, not 23:59:59.999
      {-693593, {1, 1, 1, 0, 0, 0, 0}},
      {2958465.5, {9999, 12, 31, 12, 0, 0, 0}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << t.date_time);
    EXPECT_EQ(DateTimeToCalendar(t.date_time), t.expected);
    // -0.5 and 0.5 name the same moment; day 0 is written with the positive one.
    if (t.date_time == std::floor(t.date_time) || t.date_time <= -1) {
      // The tolerance of 1e-9 day is about 0.09 ms, finer than the millisecond fields.
      EXPECT_NEAR(CalendarToDateTime(t.expected), t.date_time, 1e-9);
    }
  }
}

TEST(DateTimeTest, MidnightIsNoTimeOfDayAtAll) {
  EXPECT_TRUE(DateTimeToCalendar(-1).IsMidnight());
  EXPECT_TRUE(DateTimeToCalendar(45000).IsMidnight());
  EXPECT_FALSE(DateTimeToCalendar(45000 + 1.0 / 86'400'000).IsMidnight());  // one millisecond past
  EXPECT_FALSE(DateTimeToCalendar(45000.5).IsMidnight());
}

// Days stop at 28 so that any month and year form a valid date. Exact equality is fair: even near
// year 9999 neighbouring doubles lie about 0.04 ms apart, so rounding restores the millisecond.
TEST(DateTimeTest, CalendarRoundTrips) {
  std::mt19937 rng(1899);
  for (int i = 0; i < 2000; ++i) {
    CalendarDateTime c;
    c.year = std::uniform_int_distribution<int>(1, 9999)(rng);
    c.month = std::uniform_int_distribution<int>(1, 12)(rng);
    c.day = std::uniform_int_distribution<int>(1, 28)(rng);
    c.hour = std::uniform_int_distribution<int>(0, 23)(rng);
    c.minute = std::uniform_int_distribution<int>(0, 59)(rng);
    c.second = std::uniform_int_distribution<int>(0, 59)(rng);
    c.millisecond = std::uniform_int_distribution<int>(0, 999)(rng);
    ASSERT_EQ(DateTimeToCalendar(CalendarToDateTime(c)), c)
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
  }
}

TEST(DateTimeTest, OutOfRangeValuesAreRefused) {
  // NaN compares false with everything, so a check that merely asks whether the value lies outside
  // two limits would let it through.
  EXPECT_THROW(DateTimeToCalendar(NAN), std::out_of_range);
  EXPECT_THROW(DateTimeToCalendar(INFINITY), std::out_of_range);
  EXPECT_THROW(DateTimeToCalendar(1e300), std::out_of_range);
  // Day -693593 is 0001-01-01, the earliest date accepted above.
  EXPECT_THROW(DateTimeToCalendar(-700000), std::out_of_range);
  EXPECT_THROW(CalendarToDateTime({2023, 2, 29, 0, 0, 0, 0}), std::out_of_range);
  EXPECT_THROW(CalendarToDateTime({2024, 13, 1, 0, 0, 0, 0}), std::out_of_range);
  EXPECT_THROW(CalendarToDateTime({2024, 1, 1, 24, 0, 0, 0}), std::out_of_range);
  EXPECT_THROW(CalendarToDateTime({0, 1, 1, 0, 0, 0, 0}), std::out_of_range);
  EXPECT_NO_THROW(CalendarToDateTime({2024, 2, 29, 23, 59, 59, 999}));
}

// Whether the file system holding `path` keeps creation times at all.
bool KeepsBirthTime(const std::string& path) {
#ifdef __linux__
  struct statx st {};
  // A failed call counts as no creation time, which also covers a missing path.
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &st) != 0) return false;
  // Success alone proves nothing: the returned mask tells which fields were really filled in.
  return (st.stx_mask & STATX_BTIME) != 0;
#else
  (void)path;
  return true;
#endif
}

// Gives each test its own empty root folder, so a new folder's creation time is not inherited from
// an earlier run.
class GetDirDateTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ =
        std::filesystem::temp_directory_path() / ("tovane_dirtime_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_;
};

#ifdef __linux__
// The local time now as a date-time, for a zone `offset_hours` east of UTC.
double NowAt(int offset_hours) {
  // The offset is added by hand, independent of TZ. At 0 seconds and offset 3 the result is
  // 25569.125, which is 03:00.
  const double seconds = static_cast<double>(std::time(nullptr)) + offset_hours * 3600.0;
  return seconds / 86400.0 + 25569.0;  // 1970-01-01 is day 25569
}
#endif

TEST_F(GetDirDateTimeTest, FreshFolderWasCreatedJustNowInLocalTime) {
  std::filesystem::create_directory(root_ / "0120240611" / "");
  const std::string dir = (root_ / "0120240611").string() + "/";
  double now = 0;
  double created = 0;
#ifdef __linux__
  const bool keeps_birth_time = KeepsBirthTime(dir);
  // A zone three hours east of UTC, so that a time left in UTC shows.
  const char* old_tz = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old_tz ? old_tz : "";
  // POSIX reverses the sign in TZ, so -3 means three hours ahead of UTC.
  setenv("TZ", "XYZ-3", 1);
  tzset();
  created = GetDirDateTime(dir);
  now = NowAt(3);
  if (old_tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // The old zone is back in force before the checks, since GTEST_SKIP returns from the test and
  // would otherwise leave the changed zone to later tests.
  tzset();
  if (!keeps_birth_time) {
    EXPECT_EQ(created, -1);
    GTEST_SKIP() << "the temporary folder's file system keeps no creation times";
  }
#else
  created = GetDirDateTime(dir);
  std::time_t t = std::time(nullptr);
  std::tm local = *std::localtime(&t);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  now = CalendarToDateTime(
      {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0});
#endif
  // One minute of slack allows for a slow run, yet a time left in UTC would be off by 0.125 day on
  // Linux and fail.
  EXPECT_NEAR(created, now, 60.0 / 86400.0) << "created " << created << ", now " << now;
}

TEST_F(GetDirDateTimeTest, StoredPathWithBackslashesIsResolved) {
  std::filesystem::create_directories(root_ / "Storage" / "0120240611");
  // A stored path as the printer's world writes it, the final separator a backslash.
  const std::string stored = root_.string() + "\\Storage\\0120240611\\";
  const double by_stored = GetDirDateTime(stored);
  const std::string system = (root_ / "Storage" / "0120240611").string();
  const double by_system = GetDirDateTime(system);
  // Equality alone would also hold if both lookups failed with -1, so the check below asks for a
  // real date where the file system can supply one.
  EXPECT_EQ(by_stored, by_system);
  if (KeepsBirthTime(system)) {
    EXPECT_GT(by_system, 40000);  // a real date, after 2009
  }
}

TEST_F(GetDirDateTimeTest, MissingFolderGivesMinusOne) {
  EXPECT_EQ(GetDirDateTime((root_ / "missing").string() + "/"), -1);
  EXPECT_EQ(GetDirDateTime((root_ / "missing" / "deeper").string()), -1);
  // The failure value is itself a valid date-time, so it converts without an exception and appears
  // as midnight on 1899-12-29.
  const CalendarDateTime shown = DateTimeToCalendar(GetDirDateTime((root_ / "missing").string()));
  EXPECT_EQ(shown, (CalendarDateTime{1899, 12, 29, 0, 0, 0, 0}));
  EXPECT_TRUE(shown.IsMidnight());
}

}  // namespace
}  // namespace tovane
