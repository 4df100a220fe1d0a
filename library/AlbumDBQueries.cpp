// The library's read-only queries: branches, categories, albums, photos
// and videos for the tree, the album lists, the thumbnail grids and the
// pickers.
#include "library/AlbumDB.h"

#include "library/LibraryTypes.h"
#include "library/SqlText.h"

namespace {
// The album views are named by the lower-case table suffix.
const char* AlbumViewPrefix(const char* type)
{
    // Only the first letter of the suffix counts, and whatever is neither W nor V falls to the g
    // view.
    const char* suffix = AlbumTableSuffix(type);
    return suffix[0] == 'W' ? "w" : suffix[0] == 'V' ? "v" : "g";
}

// Turns the -1 that stands for "no row" into 0, for callers that use the result as a count or as a
// UID where 0 means none.
int32_t ZeroWhenNone(int value)
{
    return value < 0 ? 0 : value;
}
}  // namespace

// A type's root row has FID -1, and its DUID holds the UID of the type's "all" branch. In a new
// library the W "all" branch gets UID 1 and its root row UID 2 with DUID 1, so this gives 1 for W
// where GetRootBranchUID gives 2.
int32_t CAlbumDB::GetRootBranchDUID(const char* type)
{
    return QueryInt(SqlText("Select DUID From Branch where type='%q' and fid=-1", type));
}

int32_t CAlbumDB::GetRootBranchUID(const char* type)
{
    return QueryInt(SqlText("Select UID From Branch where type='%q' and fid=-1", type));
}

// Root rows are shut out because their DUID points at another branch.
int32_t CAlbumDB::GetBranchDUID(const char* type, int32_t branchUID)
{
    return QueryInt(SqlText("select duid from branch where type='%q' and fid!=-1 and uid=%d", type, branchUID));
}

// FID tells the kind of branch: -1 the root row, 0 the "all" branch, 1 the time-ordered one, which
// a new library has for O and L only.
int32_t CAlbumDB::GetBranchUID(int32_t fid, const char* type)
{
    return QueryInt(SqlText("Select UID From Branch where FID=%d and Type='%q'", fid, type));
}

int32_t CAlbumDB::GetBranchFID(int32_t branchUID)
{
    return QueryInt(SqlText("Select FID From Branch where UID=%d", branchUID));
}

// An unknown type gets a default-constructed cursor and no query is run. The query goes through
// SharedAlbumDB(), not through the object this is called on.
CSQLiteCursor CAlbumDB::QueryBranches(const char* type)
{
    if (!IsLibraryType(type))
        return CSQLiteCursor();
    return SharedAlbumDB().ExecuteQuery(SqlText("select uid,name from branch where type='%q' and fid!=-1", type));
}

bool CAlbumDB::CategoryExists(int32_t categoryUID)
{
    return SharedAlbumDB().QueryInt(SqlText("select uid from category where uid=%d", categoryUID)) != -1;
}

CSQLiteCursor CAlbumDB::QueryCategories(const char* type, int32_t branchUID)
{
    if (!IsLibraryType(type))
        return CSQLiteCursor();
    return SharedAlbumDB().ExecuteQuery(
        SqlText("select uid,name from category where type='%q' and puid=%d order by name", type, branchUID));
}

// Uses the same filter and order as QueryCategories, so the result is the first row of that list.
int32_t CAlbumDB::GetFirstCategoryUID(const char* type, int32_t branchUID)
{
    return QueryInt(
        SqlText("select uid from category where type='%q' and puid=%d order by name limit 1", type, branchUID));
}

int32_t CAlbumDB::GetCategoryDUID(int32_t categoryUID)
{
    return QueryInt(SqlText("Select DUID From Category where UID=%d", categoryUID));
}

CString CAlbumDB::GetCategoryName(int32_t categoryUID)
{
    return QueryString(SqlText("Select Name From Category where UID=%d", categoryUID));
}

// Category names are looked up within one branch: fid first picks the branch of the type, whose
// UID is then the PUID to match. With type L and fid 1, the name "2008" finds the year category
// and not one of that name under the "all" branch.
int32_t CAlbumDB::GetCategoryUIDByName(const char* type, const char* name, int32_t fid)
{
    const int32_t branch = GetBranchUID(fid, type);
    return QueryInt(SqlText("Select UID from Category where PUID=%d and Name='%q'", branch, name));
}

// Each UID is preceded by a comma, the first one too: albums 3 and 7 give ",3,7", and a category
// without albums gives an empty string.
CString CAlbumDB::GetCategoryAlbumUIDList(const char* type, int32_t categoryUID)
{
    CString list;
    CSQLiteCursor rows =
        ExecuteQuery(SqlText("Select UID From Album%s Where PUID=%d", AlbumTableSuffix(type), categoryUID));
    for (; !rows.AtEnd(); rows.MoveNext())
        list.AppendFormat(",%d", rows.GetIntColumn(0));
    return list;
}

// Category 0 asks for the albums of all categories; SQLite numbers rows from 1, so no real
// category is hidden by it. The view joins each album to its category, so an album whose PUID
// matches no category is not listed.
CSQLiteCursor CAlbumDB::QueryWAlbums(int32_t categoryUID)
{
    if (categoryUID == 0)
        return SharedAlbumDB().ExecuteQuery("select * from  walbumview");
    return SharedAlbumDB().ExecuteQuery(SqlText("select * from  walbumview where cuid=%d order by name", categoryUID));
}

CSQLiteCursor CAlbumDB::QueryGAlbums(const char* type, int32_t categoryUID)
{
    if (categoryUID == 0)
        return SharedAlbumDB().ExecuteQuery(SqlText("select * from galbumview where type='%q' order by name", type));
    return SharedAlbumDB().ExecuteQuery(
        SqlText("select * from galbumview where type='%q' and cuid=%d order by name", type, categoryUID));
}

// VAlbumView names its video count Photos and otherwise has the columns of GAlbumView, so rows of
// both can be read alike.
CSQLiteCursor CAlbumDB::QueryVAlbums(const char* type, int32_t categoryUID)
{
    if (categoryUID == 0)
        return SharedAlbumDB().ExecuteQuery(SqlText("select * from Valbumview where type='%q' order by name", type));
    return SharedAlbumDB().ExecuteQuery(
        SqlText("select * from Valbumview where type='%q' and cuid=%d order by name", type, categoryUID));
}

// Here cuid is the year category, not the album's own parent: the view matches the year of
// TakeDate with a category name of the same type. An album taken on 2008-05-01 comes under "2008";
// one without a TakeDate is not listed. The view covers types O and L only.
CSQLiteCursor CAlbumDB::QueryYearAlbums(const char* type, int32_t yearCategoryUID)
{
    if (yearCategoryUID == 0)
        return SharedAlbumDB().ExecuteQuery(SqlText("select * from gtalbumview where type='%q' ", type));
    return SharedAlbumDB().ExecuteQuery(
        SqlText("select * from gtalbumview where type='%q' and cuid=%d ", type, yearCategoryUID));
}

int32_t CAlbumDB::GetFirstAlbumUID(const char* type)
{
    // AlbumG holds five letters (and AlbumV rows carry theirs too): only
    // AlbumW has no type column, it holds nothing but W.
    const char* suffix = AlbumTableSuffix(type);
    if (suffix[0] == 'W')
        return ZeroWhenNone(SharedAlbumDB().QueryInt("select uid from albumw order by name limit 1"));
    return ZeroWhenNone(SharedAlbumDB().QueryInt(
        SqlText("select uid from album%s where type='%q' order by name limit 1", suffix, type ? type : "")));
}

// The type only picks the table. The types that share AlbumG are not told apart, so an L album's
// UID is also found when asked for as O.
bool CAlbumDB::AlbumExists(const char* type, int32_t albumUID)
{
    return SharedAlbumDB().QueryInt(
               SqlText("select uid from album%s where uid=%d", AlbumTableSuffix(type), albumUID)) != -1;
}

// Reads the count stored in the album row rather than counting photos. The type condition works
// for wallpapers too, because their view supplies a constant 'W'. A missing album and an empty one
// both give 0.
int32_t CAlbumDB::GetAlbumViewPhotoCount(const char* type, int32_t albumUID)
{
    return ZeroWhenNone(SharedAlbumDB().QueryInt(
        SqlText("select photos from %salbumview where type='%q' and uid=%d", AlbumViewPrefix(type), type, albumUID)));
}

int32_t CAlbumDB::GetAlbumCount(const char* type)
{
    return ZeroWhenNone(SharedAlbumDB().QueryInt(
        SqlText(" select count(*) as albumcount from %salbumview where type='%q'", AlbumViewPrefix(type), type)));
}

int32_t CAlbumDB::GetAlbumParent(const char* type, int32_t albumUID)
{
    const char* suffix = AlbumTableSuffix(type);
    // AlbumW has no Type column to test; UID is the primary key in each table, so it is enough to
    // find the row.
    CString sql = suffix[0] == 'G' ? SqlText("select puid from albumG where type='%q' and uid=%d", type, albumUID)
                                   : SqlText("select puid from album%s where uid=%d", suffix, albumUID);
    return ZeroWhenNone(SharedAlbumDB().QueryInt(sql));
}

// A category is listed only if it holds an album other than the given one, so one whose sole album
// is albumUID drops out. The cuid found here is what QuerySiblingAlbums takes as its category.
CSQLiteCursor CAlbumDB::QueryOtherAlbumCategories(const char* type, int32_t albumUID)
{
    const char* view = AlbumTableSuffix(type)[0] == 'W' ? "walbumview" : "galbumview";
    return SharedAlbumDB().ExecuteQuery(
        SqlText("select distinct cname,cuid from %s where type='%q' and uid<>%d", view, type, albumUID));
}

CSQLiteCursor CAlbumDB::QuerySiblingAlbums(const char* type, int32_t categoryUID, int32_t albumUID)
{
    const char* view = AlbumTableSuffix(type)[0] == 'W' ? "walbumview" : "galbumview";
    return SharedAlbumDB().ExecuteQuery(SqlText("select name,uid from %s where type='%q' and cuid=%d and uid<>%d",
                                                view, type, categoryUID, albumUID));
}

// Gives the next album by name in the same category, or the previous one when there is no next:
// among Alps, Beach and Coast, Beach gives Coast and Coast gives Beach. The album's row must still
// exist, since its name and category are read from it; without it the comparison is with NULL and
// matches nothing. Albums of exactly the same name are passed over.
int32_t CAlbumDB::GetAdjacentAlbum(const char* type, int32_t albumUID)
{
    const int32_t category = GetAlbumParent(type, albumUID);
    const char* suffix = AlbumTableSuffix(type);
    if (suffix[0] == 'G') {
        // No type condition is needed for these albums, as the category already narrows them down.
        const int32_t next = QueryInt(SqlText("select uid from Galbumview where  cuid=%d  and name>(select name from "
                                              "galbumview where  uid=%d) order by name limit 1",
                                              category, albumUID));
        if (next > 0)
            return next;
        return QueryInt(SqlText("select uid from Galbumview where  cuid=%d  and name<(select name from galbumview "
                                "where  uid=%d) order by name desc limit 1",
                                category, albumUID));
    }
    // The suffix is upper case here, which is fine because SQLite ignores case in view names.
    const int32_t next = QueryInt(SqlText("select uid from %salbumview where type='%q' and cuid=%d  and name>(select "
                                          "name from %salbumview where type='%q' and uid=%d) order by name limit 1",
                                          suffix, type, category, suffix, type, albumUID));
    if (next > 0)
        return next;
    return QueryInt(SqlText("select uid from %salbumview where type='%q' and cuid=%d  and name<(select name from "
                            "%salbumview where type='%q' and uid=%d) order by name desc limit 1",
                            suffix, type, category, suffix, type, albumUID));
}

// Returns the UID of the album that has the name, not a flag: "none" is -1, which would count as
// true if tested as a bool. The album's own UID is excluded, so saving it under its present name
// is no clash. The comparison is case-sensitive, so "Beach" and "beach" can stand side by side.
int32_t CAlbumDB::AlbumNameExists(int32_t categoryUID, const char* name, int32_t albumUID, const char* type,
                                  bool wallpaper)
{
    if (wallpaper)
        return QueryInt(
            SqlText("Select UID From AlbumW where Name='%q' and UID!=%d and PUID=%d", name, albumUID, categoryUID));
    return QueryInt(SqlText("Select UID From AlbumG where Name='%q' and type='%q' and UID!=%d and PUID=%d", name, type,
                            albumUID, categoryUID));
}

int32_t CAlbumDB::VideoAlbumNameExists(int32_t categoryUID, const char* name, int32_t albumUID)
{
    return QueryInt(
        SqlText("Select UID From AlbumV where PUID=%d and Name='%q' and UID!=%d", categoryUID, name, albumUID));
}

// AlbumW and AlbumG number their rows separately, so the same UID may name an album in both and
// the flag must match where it came from.
CString CAlbumDB::GetAlbumName(int32_t albumUID, bool wallpaper)
{
    return QueryString(SqlText("Select Name From Album%s where UID=%d", wallpaper ? "W" : "G", albumUID));
}

CString CAlbumDB::GetVideoAlbumName(int32_t albumUID)
{
    return QueryString(SqlText("Select Name From AlbumV where UID=%d", albumUID));
}

int32_t CAlbumDB::GetAlbumDUID(int32_t albumUID, bool wallpaper)
{
    return QueryInt(SqlText("Select DUID From Album%s where UID=%d", wallpaper ? "W" : "G", albumUID));
}

// The type is needed beside the album: a photo's PUID may refer to AlbumW or AlbumG, and album 5
// can exist in both.
CSQLiteCursor CAlbumDB::QueryAlbumPhotos(const char* type, int32_t albumUID)
{
    return SharedAlbumDB().ExecuteQuery(
        SqlText("select * from photo where type='%q' and puid=%d order by ordernum", type, albumUID));
}

// The type is ignored; PUID alone is the key that the index on Video(PUID, OrderNum) serves.
CSQLiteCursor CAlbumDB::QueryAlbumVideos(const char*, int32_t albumUID)
{
    return SharedAlbumDB().ExecuteQuery(SqlText("select * from video where puid=%d order by ordernum", albumUID));
}

// The UID alone identifies the row; the type acts as a check, and a photo of another type gives no
// row.
CSQLiteCursor CAlbumDB::QueryPhoto(const char* type, int32_t photoUID)
{
    return SharedAlbumDB().ExecuteQuery(SqlText("select * from photo where type='%q' and uid=%d ", type, photoUID));
}

CSQLiteCursor CAlbumDB::QueryVideo(int32_t videoUID)
{
    return SharedAlbumDB().ExecuteQuery(SqlText("select * from video where uid=%d ", videoUID));
}

CString CAlbumDB::GetPhotoSType(int32_t photoUID)
{
    return QueryString(SqlText("Select stype From Photo where UID=%d", photoUID));
}

namespace {
// Looks for the next higher OrderNum in the album, then for the next lower one: with 1, 2 and 3,
// item 2 leads to 3 and item 3 back to 2. Items with an equal OrderNum are skipped, and the item's
// row must still be there to compare with. The table name goes into the SQL as it is, so pass
// fixed names only.
int32_t AdjacentItem(CAlbumDB& db, const char* table, const char* type, int32_t albumUID, int32_t itemUID)
{
    const int32_t next = db.QueryInt(SqlText("select uid from %s where type='%q' and puid=%d  and ordernum>(select "
                                             "ordernum from %s where type='%q' and uid=%d) order by ordernum limit 1",
                                             table, type, albumUID, table, type, itemUID));
    if (next >= 1)
        return next;
    return db.QueryInt(SqlText("select uid from %s where type='%q' and puid=%d  and ordernum<(select ordernum from "
                               "%s where type='%q' and uid=%d) order by ordernum desc limit 1",
                               table, type, albumUID, table, type, itemUID));
}
}  // namespace

int32_t CAlbumDB::GetAdjacentPhoto(const char* type, int32_t albumUID, int32_t photoUID)
{
    return AdjacentItem(*this, "photo", type, albumUID, photoUID);
}

int32_t CAlbumDB::GetAdjacentVideo(const char* type, int32_t albumUID, int32_t videoUID)
{
    return AdjacentItem(*this, "video", type, albumUID, videoUID);
}

CString CAlbumDB::GetPhotoName(int32_t photoUID)
{
    return QueryString(SqlText("Select Name From Photo where UID=%d", photoUID));
}

CString CAlbumDB::GetVideoName(int32_t videoUID)
{
    return QueryString(SqlText("Select Name From video where UID=%d", videoUID));
}

// IsJPG defaults to 'Y', so only rows explicitly stored with "N" count.
bool CAlbumDB::IsPhotoContainer(int32_t photoUID)
{
    return QueryString(SqlText("Select IsJPG From Photo Where UID=%d", photoUID)) == "N";
}

// The size narrows the search only when both width and height are above 0; with 1920 and 0 it is
// ignored. VLUID is not unique in the table, and with several matches no order decides which UID
// comes back.
int32_t CAlbumDB::FindPhotoByVLUID(int32_t serviceId, const char* type, int32_t width, int32_t height)
{
    if (width > 0 && height > 0)
        return QueryInt(SqlText("Select UID From Photo where VLUID=%d and Type='%q' and Width=%d and Height=%d",
                                serviceId, type, width, height));
    return QueryInt(SqlText("Select UID From Photo where VLUID=%d and Type='%q'", serviceId, type));
}
