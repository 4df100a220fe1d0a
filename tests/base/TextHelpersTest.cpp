// Reading numbers out of the program's texts.
#include <gtest/gtest.h>

#include "base/TextHelpers.h"

TEST(TextHelpers, StringToInt)
{
    struct Case {
        const char* text;
        // The default is expected only for empty text: "abc" with default 5 gives 0, and "12abc"
        // gives its leading 12.
        int def, value;
    } cases[] = {{"", 7, 7}, {"42", 7, 42}, {"12abc", 0, 12}, {"abc", 5, 0}, {"-3", 0, -3}};
    for (const Case& c : cases)
        EXPECT_EQ(StringToInt(CString(c.text), c.def), c.value) << c.text;
}
