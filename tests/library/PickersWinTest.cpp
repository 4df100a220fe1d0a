// The category and album pickers on a real combo box: the names as items,
// the UIDs as item data, and the selection the dialogs start with.
#include "tests/support/LibraryFixture.h"

#include <windows.h>

#include <string>
#include <vector>

#include "framework/Controls.h"

namespace {

class PickersTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        ASSERT_TRUE(m_parent.CreateEx(0, "STATIC", "pickers", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(m_combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 200, 150), &m_parent, 1001));
    }
    void TearDown() override
    {
        m_combo.DestroyWindow();
        m_parent.DestroyWindow();
        LibraryTest::TearDown();
    }

    // (item text, item data) of every item, read through the control.
    std::vector<std::pair<std::string, int32_t>> Items()
    {
        std::vector<std::pair<std::string, int32_t>> items;
        const int count = static_cast<int>(m_combo.SendMessage(CB_GETCOUNT));
        for (int i = 0; i < count; ++i) {
            char text[256] = {0};
            m_combo.SendMessage(CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            items.emplace_back(text, static_cast<int32_t>(m_combo.SendMessage(CB_GETITEMDATA, i)));
        }
        return items;
    }
    int Selection() { return static_cast<int>(m_combo.SendMessage(CB_GETCURSEL)); }

    CWnd m_parent;
    CComboBox m_combo;
};

}  // namespace

TEST_F(PickersTest, CategoriesOfTheTypeWithTheWantedOneSelected)
{
    // A new library has default categories; the picker lists exactly the
    // type's top-level ones, whatever they are.
    const int32_t holiday = AddCategory("L", "Holiday");
    const int32_t family = AddCategory("L", "Family");
    AddCategory("W", "Not local");
    const std::vector<std::string> names = Column(
        "Select Name From Category Where PUID in (Select UID from Branch Where Type='L' and FID=0)");

    struct Case {
        int32_t wanted;
        int32_t selectedUID;  // -1: the first item
    };
    const Case cases[] = {{family, family}, {holiday, holiday}, {999999, -1}};
    for (const Case& c : cases) {
        m_combo.ResetContent();
        const int32_t selected = db().FillCategoryCombo(&m_combo, "L", c.wanted);
        const auto items = Items();
        ASSERT_EQ(names.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(names[i], items[i].first);
        EXPECT_EQ(Selection(), selected);
        const int32_t expectedUID = c.selectedUID < 0 ? items[0].second : c.selectedUID;
        EXPECT_EQ(expectedUID, items[selected].second) << "wanted " << c.wanted;
    }
}

TEST_F(PickersTest, NoCategoriesLeaveTheComboEmpty)
{
    // The video type's top-level branch gets no category here.
    db().ExecSQL("Delete From Category Where PUID in (Select UID from Branch Where Type='V' and FID=0)");
    EXPECT_EQ(-1, db().FillCategoryCombo(&m_combo, "V", 1));
    EXPECT_EQ(0, m_combo.SendMessage(CB_GETCOUNT));
    EXPECT_EQ(CB_ERR, Selection());
}

TEST_F(PickersTest, AlbumsOfOneCategoryByTable)
{
    for (const char* type : {"L", "W", "V"}) {
        const int32_t category = AddCategory(type, "Pick");
        const int32_t first = AddAlbum(type, category, "First");
        const int32_t second = AddAlbum(type, category, "Second");
        const int32_t otherCategory = AddCategory(type, "Other");
        AddAlbum(type, otherCategory, "Elsewhere");

        m_combo.ResetContent();
        EXPECT_EQ(1, db().FillAlbumCombo(&m_combo, type, category, second)) << type;
        const auto items = Items();
        ASSERT_EQ(2u, items.size()) << type;
        EXPECT_EQ((std::pair<std::string, int32_t>("First", first)), items[0]) << type;
        EXPECT_EQ((std::pair<std::string, int32_t>("Second", second)), items[1]) << type;
        EXPECT_EQ(1, Selection()) << type;

        // An album that is not there: the first item.
        m_combo.ResetContent();
        EXPECT_EQ(0, db().FillAlbumCombo(&m_combo, type, category, 999999)) << type;
        EXPECT_EQ(0, Selection()) << type;
    }
    // A category without albums: nothing to pick, and nothing selected.
    const int32_t empty = AddCategory("L", "Empty");
    m_combo.ResetContent();
    EXPECT_EQ(0, db().FillAlbumCombo(&m_combo, "L", empty, 1));
    EXPECT_EQ(0, m_combo.SendMessage(CB_GETCOUNT));
    EXPECT_EQ(CB_ERR, Selection());
}
