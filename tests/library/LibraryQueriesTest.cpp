// The library queries the tree, the album lists and the thumbnail lists
// run, on a real library.
#include "library/SqlText.h"
#include "tests/support/LibraryFixture.h"

namespace {

using LibraryQueriesTest = LibraryTest;

// Collects one column by name in row order, so comparing the result with a list also checks the
// query's sorting. AtEnd is tested before the first read: the cursor is expected to stand on its
// first row already, and a query without rows gives an empty vector.
std::vector<std::string> Names(CSQLiteCursor rows, const char* column = "Name")
{
    std::vector<std::string> out;
    for (; !rows.AtEnd(); rows.MoveNext())
        out.push_back(rows.GetTextColumn(column));
    return out;
}

// Lists that name their columns in lower case are read by position.
std::vector<std::string> ColumnAt(CSQLiteCursor rows, int index)
{
    std::vector<std::string> out;
    for (; !rows.AtEnd(); rows.MoveNext())
        out.push_back(rows.GetTextColumn(index));
    return out;
}

TEST_F(LibraryQueriesTest, TreeAndAlbumListsOfEachTab)
{
    // The seven letters run one after another on the same library, so rows of earlier letters stay
    // while later ones are checked. A query that let in another type's rows would break the exact
    // counts and lists below.
    for (const char* type : {"W", "L", "O", "A", "C", "F", "V"}) {
        SCOPED_TRACE(type);
        const int32_t branch = db().GetBranchUID(0, type);
        EXPECT_GT(branch, 0);
        EXPECT_EQ(db().GetBranchFID(branch), 0);
        // Two ways to the root branch must agree: parent -1 here, and the call made for it.
        EXPECT_EQ(db().GetRootBranchUID(type), db().GetBranchUID(-1, type));
        // L and O also have the time-ordered branch.
        const bool timed = std::string(type) == "L" || std::string(type) == "O";
        EXPECT_EQ(ColumnAt(CAlbumDB::QueryBranches(type), 0).size(), timed ? 2u : 1u);
        // Added in reverse of name order, as m2 and m1 are below, so a list in order of creation
        // cannot pass for one sorted by name.
        const int32_t zoo = AddCategory(type, "zoo");
        const int32_t art = AddCategory(type, "art");
        EXPECT_EQ(ColumnAt(CAlbumDB::QueryCategories(type, branch), 1), (std::vector<std::string>{"art", "zoo"}));
        EXPECT_EQ(db().GetFirstCategoryUID(type, branch), art);
        const int32_t second = AddAlbum(type, zoo, "m2");
        const int32_t first = AddAlbum(type, zoo, "m1");
        AddAlbum(type, art, "other");
        // The W query takes only the category, the other two also the type letter. The cursor is
        // moved into Names below and must not be read afterwards.
        CSQLiteCursor albums = std::string(type) == "W"   ? CAlbumDB::QueryWAlbums(zoo)
                               : std::string(type) == "V" ? CAlbumDB::QueryVAlbums(type, zoo)
                                                          : CAlbumDB::QueryGAlbums(type, zoo);
        EXPECT_EQ(Names(std::move(albums)), (std::vector<std::string>{"m1", "m2"}));
        // Each id has a comma before it, the first one too, and m2 comes first because it was
        // added first: with ids 7 for m2 and 8 for m1 the text is ",7,8". An id that no category
        // has gives an empty text.
        EXPECT_EQ(db().GetCategoryAlbumUIDList(type, zoo), SqlText(",%d,%d", second, first));
        EXPECT_EQ(db().GetCategoryAlbumUIDList(type, 999999), "");
        EXPECT_EQ(CAlbumDB::GetAlbumParent(type, first), zoo);
        EXPECT_EQ(CAlbumDB::GetAlbumParent(type, 999999), 0);
        EXPECT_EQ(CAlbumDB::GetAlbumCount(type), 3);
        EXPECT_TRUE(CAlbumDB::AlbumExists(type, first));
        EXPECT_EQ(db().GetAdjacentAlbum(type, first), second);
        // m2 is the last by name and has no next album, so the answer falls back to the previous
        // one, m1.
        EXPECT_EQ(db().GetAdjacentAlbum(type, second), first);
        // Albums of type V hold videos, so the photo checks are left to the other letters. The
        // sibling list omits the album asked about: zoo holds m1 and m2, and asking for m1 gives
        // only m2.
        if (std::string(type) != "V") {
            AddPhoto(type, first, "p");
            EXPECT_EQ(CAlbumDB::GetAlbumViewPhotoCount(type, first), 1);
            EXPECT_EQ(ColumnAt(CAlbumDB::QuerySiblingAlbums(type, zoo, first), 0), (std::vector<std::string>{"m2"}));
            EXPECT_EQ(ColumnAt(CAlbumDB::QueryOtherAlbumCategories(type, first), 0).size(), 2u);
        }
    }
    // Category 0 takes the W albums of every category: m1 and m2 from zoo and "other" from art
    // make three.
    EXPECT_EQ(Names(CAlbumDB::QueryWAlbums(0)).size(), 3u);
}

// The album tables hold several type letters (AlbumG: L, O, A, C, F): the
// first album by name is that of the asked type, whatever others hold.
TEST_F(LibraryQueriesTest, FirstAlbumIsOfTheAskedType)
{
    struct Case {
        const char* type;
        const char* name;
    };
    // Each later letter's album sorts before every earlier one's.
    const Case cases[] = {{"W", "g"}, {"L", "f"}, {"O", "e"}, {"A", "d"}, {"C", "c"}, {"F", "b"}, {"V", "a"}};
    // With no albums yet, each type must answer 0.
    for (const Case& c : cases)
        EXPECT_EQ(CAlbumDB::GetFirstAlbumUID(c.type), 0) << c.type;
    std::vector<int32_t> albums;
    for (const Case& c : cases) {
        const int32_t category = AddCategory(c.type, "c");
        albums.push_back(AddAlbum(c.type, category, c.name));
        // A second album per type makes the name order matter within the type as well.
        AddAlbum(c.type, category, "z");
    }
    // Checked only once all albums exist, so that the misleading rows are in place. Asked for L,
    // the answer must be "f", although AlbumG then also holds "b" of type F.
    for (size_t i = 0; i < albums.size(); ++i)
        EXPECT_EQ(CAlbumDB::GetFirstAlbumUID(cases[i].type), albums[i]) << cases[i].type;
}

TEST_F(LibraryQueriesTest, UnknownTypeLetterGivesACursorWithoutStatement)
{
    // Besides an unknown letter: an empty type, a valid letter doubled, and a quote that would end
    // an SQL literal early if it were pasted in as it is. A cursor with no fields shows that none
    // of them led to a query.
    for (const char* type : {"X", "", "LL", "'"}) {
        CSQLiteCursor branches = CAlbumDB::QueryBranches(type);
        CSQLiteCursor categories = CAlbumDB::QueryCategories(type, 1);
        EXPECT_EQ(branches.NumFields(), 0);
        EXPECT_EQ(categories.NumFields(), 0);
    }
}

TEST_F(LibraryQueriesTest, AdjacentPhotoIsNextByOrderElsePrevious)
{
    const int32_t album = AddAlbum("L", AddCategory("L", "c"), "a");
    const int32_t only = AddPhoto("L", album, "1");
    // A photo alone in its album has no neighbour, which is reported as -1, not 0.
    EXPECT_EQ(db().GetAdjacentPhoto("L", album, only), -1);
    const int32_t two = AddPhoto("L", album, "2");
    const int32_t three = AddPhoto("L", album, "3");
    const struct {
        // Photo 2 has neighbours on both sides and must give 3, so next wins over previous; photo
        // 3 is the last and goes back to 2.
        int32_t photo, adjacent;
    } cases[] = {{only, two}, {two, three}, {three, two}};
    for (const auto& c : cases)
        EXPECT_EQ(db().GetAdjacentPhoto("L", album, c.photo), c.adjacent);
    EXPECT_EQ(Names(CAlbumDB::QueryAlbumPhotos("L", album)), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Names(CAlbumDB::QueryPhoto("L", two)), (std::vector<std::string>{"2"}));
    EXPECT_EQ(db().GetPhotoName(three), "3");
    EXPECT_FALSE(db().IsPhotoContainer(three));

    const int32_t videos = AddAlbum("V", AddCategory("V", "v"), "clips");
    const int32_t v1 = AddVideo(videos, "v1");
    const int32_t v2 = AddVideo(videos, "v2");
    // Videos follow the same rule: v2 is the last, so its neighbour is v1.
    EXPECT_EQ(db().GetAdjacentVideo("V", videos, v2), v1);
    EXPECT_EQ(Names(CAlbumDB::QueryAlbumVideos("V", videos)), (std::vector<std::string>{"v1", "v2"}));
    EXPECT_EQ(db().GetVideoName(v1), "v1");
}

TEST_F(LibraryQueriesTest, AlbumNameExistsOnlyForAnotherAlbumOfTheCategory)
{
    const int32_t walls = AddCategory("W", "walls");
    const int32_t elsewhere = AddCategory("W", "elsewhere");
    const int32_t mine = AddAlbum("W", walls, "Sky's");
    const int32_t other = AddAlbum("W", walls, "Sea");
    AddAlbum("W", elsewhere, "Moon");
    const struct {
        const char* name;
        int32_t self;
        int32_t category;
        int32_t expected;
    } cases[] = {
        {"Sky's", mine, walls, -1},   // saved again under its own name
        {"Sea", mine, walls, other},  // held by another album
        {"Moon", mine, walls, -1},    // only in another category
    };
    // The result is the id of the other album holding the name, or -1 if there is none. The quote
    // in "Sky's" must also get through the lookup unharmed.
    for (const auto& c : cases)
        EXPECT_EQ(db().AlbumNameExists(c.category, c.name, c.self, "W", true), c.expected) << c.name;
    const int32_t clips = AddCategory("V", "clips");
    const int32_t v = AddAlbum("V", clips, "Tom's");
    // With 0 as the own id no album is left out, so the name is found and its holder's id
    // returned.
    EXPECT_EQ(db().VideoAlbumNameExists(clips, "Tom's", 0), v);
    EXPECT_EQ(db().GetVideoAlbumName(v), "Tom's");
}

}  // namespace
