// The date a dialog's date-only picker writes back over a stored date text.
#include <gtest/gtest.h>

#include "base/DateHelpers.h"

TEST(DateHelpers, APickedDateKeepsTheStoredTimeAndNeverItsDamage)
{
    struct Case {
        const char* stored;
        const char* shown;
        const char* picked;
        const char* written;
    } const cases[] = {
        // The date left as it was shown: the stored text as it was.
        {"2009-07-05 10:00:00", "2009-07-05", "2009-07-05", "2009-07-05 10:00:00"},
        {"2009-07-05", "2009-07-05", "2009-07-05", "2009-07-05"},
        // A text the picker could not show (it showed today) stays too.
        {"garbage", "2024-03-01", "2024-03-01", "garbage"},
        {"0001-01-01 08:30:00", "2024-03-01", "2024-03-01", "0001-01-01 08:30:00"},
        // Nothing stored: the date shown is what the row gets.
        {"", "2024-03-01", "2024-03-01", "2024-03-01"},
        // A new date keeps the time of day of a whole date and time.
        {"2009-07-05 10:00:00", "2009-07-05", "2010-01-31", "2010-01-31 10:00:00"},
        {"2009-07-05 00:00:00", "2009-07-05", "2009-07-06", "2009-07-06 00:00:00"},
        {"2009-07-05 23:59:59", "2009-07-05", "2009-07-04", "2009-07-04 23:59:59"},
        // ...and is the date alone where no time of day was stored.
        {"2009-07-05", "2009-07-05", "2010-01-31", "2010-01-31"},
        {"", "2024-03-01", "2010-01-31", "2010-01-31"},
        // A damaged text leaves nothing of itself in the new date.
        {"garbage", "2024-03-01", "2010-01-31", "2010-01-31"},
        {"2009-07-05 garbage", "2009-07-05", "2010-01-31", "2010-01-31"},
        {"2009-07-05 10:00:00 and more", "2009-07-05", "2010-01-31", "2010-01-31"},
        {"2009-07-05T10:00:00", "2009-07-05", "2010-01-31", "2010-01-31"},
        {"2009-07-05 24:00:00", "2009-07-05", "2010-01-31", "2010-01-31"},
        {"2009-07-05 10:60:00", "2009-07-05", "2010-01-31", "2010-01-31"},
        {"2009-13-05 10:00:00", "2024-03-01", "2010-01-31", "2010-01-31"},
        {"2009-7-5 10:00:00", "2009-07-05", "2010-01-31", "2010-01-31"},
        {"20x9-07-05 10:00:00", "2024-03-01", "2010-01-31", "2010-01-31"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MergePickedDate(c.stored, c.shown, c.picked), c.written)
            << "stored \"" << c.stored << "\", shown " << c.shown << ", picked " << c.picked;
}

TEST(DateHelpers, NullTextsReadAsEmpty)
{
    EXPECT_STREQ(MergePickedDate(nullptr, "2024-03-01", "2024-03-01"), "2024-03-01");
    EXPECT_STREQ(MergePickedDate("2009-07-05 10:00:00", nullptr, "2010-01-31"), "2010-01-31 10:00:00");
}
