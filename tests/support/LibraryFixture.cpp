/*
 * Gives tests a photo library in a temporary folder and checks that its database and files agree.
 * CTestLibrary and LibraryTest both set the data path, open a CAlbumDB and publish it in
 * g_pAlbumDB; at the end they withdraw the pointer and close the database before the folder goes.
 * Path and pointer are global, so one library is current at a time. The Add helpers of LibraryTest
 * write rows, counts, covers and small files together, which are the things
 * ExpectLibraryConsistent later compares.
 */
#include "tests/support/LibraryFixture.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#ifdef _WIN32
#include <windows.h>
#include <objbase.h>
#else
#include <unistd.h>
#endif

#include "bench/fill/LibraryFill.h"
#include "base/FileHelpers.h"
#include "library/PhotoStore.h"
#include "base/RegistryHelpers.h"
#include "library/SqlText.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {
// The result ends in a separator on both systems; FreshLibraryFolder appends its prefix directly.
std::string TempRoot()
{
#ifdef _WIN32
    char buffer[MAX_PATH];
    GetTempPathA(sizeof(buffer), buffer);
    return buffer;
#else
    const char* t = std::getenv("TMPDIR");
    return std::string(t ? t : "/tmp") + "/";
#endif
}

// Turns backslashes into slashes outside Windows, where they would otherwise be ordinary
// characters of one long file name.
fs::path NativePath(const CString& path)
{
    std::string p(path);
#ifndef _WIN32
    for (char& c : p)
        if (c == '\\')
            c = '/';
#endif
    return fs::path(p);
}
}  // namespace

CTestAttributes::CTestAttributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
    for (const auto& v : values)
        m_values.emplace_back(v.first, v.second);
}

// The first pair with the name wins. An unknown name gives an empty string, the same as an
// attribute that is present but empty.
CString CTestAttributes::GetAttribute(const char* name) const
{
    for (const auto& v : m_values)
        if (v.first == name)
            return CString(v.second.c_str());
    return CString();
}

std::string FreshLibraryFolder(const char* prefix)
{
    // Tells apart the libraries of one process that are made within the same second, even by the
    // same test.
    static int serial = 0;
    // Null when no test is running, for instance in a suite's shared set-up; the name then ends in
    // "none".
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test programs that run side by side share the temporary folder.
#ifdef _WIN32
    const unsigned long process = ::GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
    // Only a name is made here, nothing on disk. The parts are prefix, seconds, process, serial
    // and test, as in vl-library-1000-412-1-Name.
    std::string folder = TempRoot() + prefix + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
                         std::to_string(process) + "-" + std::to_string(++serial) + "-" +
                         (info ? info->name() : "none");
#ifdef _WIN32
    for (char& c : folder)
        if (c == '/')
            c = '\\';
#endif
    return folder;
}

CTestLibrary::CTestLibrary(const char* prefix) : CTestLibrary(prefix, std::string()) {}

CTestLibrary::CTestLibrary(const char* prefix, const std::string& existingFolder)
{
#ifdef _WIN32
    // Paired with CoUninitialize in the destructor, so the object must be destroyed on the thread
    // that made it.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#endif
    // A folder handed in belongs to the caller and outlives this object; a fresh one is removed by
    // the destructor.
    m_keepFolder = !existingFolder.empty();
    m_folder = m_keepFolder ? existingFolder : FreshLibraryFolder(prefix);
    // Must be read before the next line overwrites the setting. CAlbumDB is given no path, so the
    // setting has to be in place before it is created.
    m_savedDataPath = GetDataBasePath();
    SetDataBasePath(m_folder.c_str());
    m_db.reset(new CAlbumDB);
    // Remembering the earlier library allows one to be nested in another, as long as they are
    // destroyed in reverse order.
    m_previous = g_pAlbumDB;
    g_pAlbumDB = m_db.get();
}

CTestLibrary::~CTestLibrary()
{
    // The global goes back first so that it does not point at a deleted database. The database is
    // closed before its folder is removed, because Windows does not normally delete files that are
    // still open.
    g_pAlbumDB = m_previous;
    m_db.reset();
    // An empty setting would mean the default folder: a test that found
    // none leaves its own, as every test did before.
    if (!m_savedDataPath.IsEmpty())
        SetDataBasePath(m_savedDataPath);
    if (!m_keepFolder)
        RemoveFolderTree(NativePath(m_folder.c_str()));
#ifdef _WIN32
    CoUninitialize();
#endif
}

// Folder and data path stay as they are, so Reopen comes back to the same library. In between m_db
// is null, and Category, Album and MakeDefault must not be called.
void CTestLibrary::Close()
{
    g_pAlbumDB = nullptr;
    m_db.reset();
}

// References to the database taken earlier are invalid afterwards; use the one returned.
CAlbumDB& CTestLibrary::Reopen()
{
    g_pAlbumDB = nullptr;
    m_db.reset(new CAlbumDB);
    g_pAlbumDB = m_db.get();
    return *m_db;
}

int32_t CTestLibrary::Category(const char* type, const char* name)
{
    // Whether the category was new is not passed on: callers get a UID either way.
    bool created = false;
    return m_db->GetOrAddCategory(&created, type, name, 0, true, false);
}

int32_t CTestLibrary::Album(const char* type, int32_t category, const char* name, int photos,
                            const char* captionPrefix)
{
    std::string error;
    const int32_t album = FillAlbum(*m_db, type, category, name, photos, captionPrefix, &error);
    // An expectation, not an assertion: after a failure the test runs on and receives the UID that
    // FillAlbum gave.
    EXPECT_GT(album, 0) << error;
    return album;
}

// Links the defaults from the top down: the type's branch names the category, and the category
// names the album.
void CTestLibrary::MakeDefault(const char* type, int32_t category, int32_t album)
{
    m_db->SetDUID(category, "Category", album);
    m_db->SetDUID(m_db->GetBranchUID(0, type), "Branch", category);
}

// Builds one category with one filled album and makes both the defaults.
int32_t CTestLibrary::OpenableAlbum(const char* type, int photos)
{
    const int32_t category = Category(type, "Trips");
    const int32_t album = Album(type, category, "Summer", photos, "Sea");
    MakeDefault(type, category, album);
    return album;
}

void LibraryTest::SetUp()
{
#ifdef _WIN32
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#endif
    m_folder = FreshLibraryFolder("vl-library-");
    // Set before the database is created, as in CTestLibrary. The earlier path is not kept, so
    // code that runs after the test must set its own.
    SetDataBasePath(m_folder.c_str());
    m_db.reset(new CAlbumDB);
    g_pAlbumDB = m_db.get();
}

// Same order as in CTestLibrary's destructor: pointer, database, folder, then COM.
void LibraryTest::TearDown()
{
    g_pAlbumDB = nullptr;
    m_db.reset();
    RemoveFolderTree(NativePath(m_folder.c_str()));
#ifdef _WIN32
    CoUninitialize();
#endif
}

int32_t LibraryTest::AddCategory(const char* type, const char* name)
{
    // The branch of the type becomes the parent, stored in PUID.
    const int32_t branch = db().GetBranchUID(0, type);
    return db().ExecSQL(SqlText("Insert into Category(Name,Type,PUID) values('%q','%q',%d)", name, type, branch), true);
}

int32_t LibraryTest::AddAlbum(const char* type, int32_t category, const char* name)
{
    int32_t uid;
    // Video albums go straight into their own table, AlbumV; the other types take the library's
    // own path through GetOrAddAlbum.
    if (std::string(type) == "V")
        uid = db().ExecSQL(SqlText("Insert into AlbumV(Name,Type,PUID) values('%q','V',%d)", name, category), true);
    else {
        bool created = false;
        uid = db().GetOrAddAlbum(&created, type, name, category, 0, false);
    }
    // Needed before AddPhoto or AddVideo: an output stream creates a file but not the folders
    // above it.
    db().CreateAlbumThumbFolder(uid, type);
    return uid;
}

int32_t LibraryTest::AddPhoto(const char* type, int32_t album, const char* name, bool isJpeg, int32_t fileSize)
{
    // Type W has an album table of its own and the other photo types share AlbumG; the calls below
    // choose between them by this letter.
    const char* suffix = std::string(type) == "W" ? "W" : "G";
    // Read before the count is raised: in an album of two the new photo gets order number 3, which
    // keeps the numbers running from 1 without a gap.
    const int32_t count = db().GetAlbumPhotoCount(album, type);
    const int32_t uid = db().ExecSQL(SqlText("Insert into Photo(Name,Type,PUID,IsJPG,OrderNum,FileSize,Width,Height) "
                                             "values('%q','%q',%d,'%s',%d,%d,640,480)",
                                             name, type, album, isJpeg ? "Y" : "N", count + 1, fileSize),
                                     true);
    db().AddAlbumPhotoCount(album, 1, suffix[0] == 'W');
    // The first photo becomes the cover; a later one leaves the cover alone.
    if (db().GetAlbumDUID(album, suffix[0] == 'W') <= 0)
        db().UpdateNodeDUID(album, uid, 3, type);
    // The UID in the text lets a test tell whose file it finds after a move or copy: photo 7 holds
    // "photo 7".
    WriteFile(StorePhotoFile(db().GetDataFolder(), type, album, uid, isJpeg), "photo " + std::to_string(uid));
    WriteFile(StorePhotoThumb(db().GetDataFolder(), type, album, uid), "thumb " + std::to_string(uid));
    return uid;
}

int32_t LibraryTest::AddVideo(int32_t album, const char* name, const char* exName)
{
    // Same steps as AddPhoto, on the video tables: count first, then row, raised count, cover and
    // files.
    const int32_t count = db().GetVideoAlbumCount(album);
    const int32_t uid = db().ExecSQL(
        SqlText("Insert into Video(Name,ExName,Type,PUID,OrderNum) values('%q','%q','V',%d,%d)", name, exName, album,
                count + 1),
        true);
    db().AddVideoAlbumCount(album, 1);
    if (db().GetDUID(album, "AlbumV") <= 0)
        db().UpdateNodeDUID(album, uid, 3, "V");
    // The extension given here must be the one stored in ExName, because the consistency check
    // rebuilds both paths from that column.
    WriteFile(StoreVideoFile(db().GetDataFolder(), "V", album, uid, exName), "video");
    WriteFile(StoreVideoThumb(db().GetDataFolder(), "V", album, uid, exName), "thumb");
    return uid;
}

// Keeps the order in which the query delivers the rows; nothing is sorted here, so a test can
// check the order itself.
std::vector<int32_t> LibraryTest::OrderedPhotos(const char* type, int32_t album)
{
    std::vector<int32_t> out;
    CSQLiteCursor rows = CAlbumDB::QueryAlbumPhotos(type, album);
    for (; !rows.AtEnd(); rows.MoveNext())
        out.push_back(rows.GetIntColumn("UID"));
    return out;
}

// Only the first column of each row is read; a query without rows gives an empty vector.
std::vector<std::string> LibraryTest::Column(const char* sql)
{
    std::vector<std::string> out;
    CSQLiteCursor rows = db().ExecuteQuery(sql);
    for (; !rows.AtEnd(); rows.MoveNext())
        out.push_back(rows.GetTextColumn(0, "<null>"));
    return out;
}

void LibraryTest::WriteFile(const CString& path, const std::string& bytes)
{
    std::ofstream out(NativePath(path), std::ios::binary);
    out << bytes;
    // The assertion leaves only this function. The test is marked as failed, but the helper that
    // called it carries on.
    ASSERT_TRUE(out.good()) << (const char*)path;
}

bool LibraryTest::Exists(const CString& path)
{
    return IsExistingFile(path);
}

// Works in three passes: albums with their items, category defaults, then the files on disk. The
// first pass collects the paths that the last one accepts, so their order matters. All checks are
// expectations, so one call can report several faults.
void ExpectLibraryConsistent(CAlbumDB& library)
{
    const CString root = library.GetDataFolder();
    std::set<std::string> expectedFiles;
    // Names what differs between the album tables, so that one loop serves them all; AlbumW and
    // AlbumG both keep their items in Photo.
    struct AlbumTable {
        const char* table;
        const char* countColumn;
        const char* itemTable;
    };
    const AlbumTable tables[] = {{"AlbumW", "Photos", "Photo"}, {"AlbumG", "Photos", "Photo"}, {"AlbumV", "Videos", "Video"}};
    for (const AlbumTable& t : tables) {
        // For AlbumW the constant 'W' is selected in place of Type, so column 3 can be read the
        // same way from each table.
        CSQLiteCursor albums = library.ExecuteQuery(
            SqlText("Select UID, %s, DUID, %s, PUID From %s", t.countColumn,
                    std::string(t.table) == "AlbumW" ? "'W'" : "Type", t.table));
        for (; !albums.AtEnd(); albums.MoveNext()) {
            const int32_t album = albums.GetIntColumn(0);
            const int32_t stored = albums.GetIntColumn(1);
            const int32_t cover = albums.GetIntColumn(2);
            const std::string type = albums.GetTextColumn(3);
            SCOPED_TRACE(std::string(t.table) + " " + std::to_string(album));
            // The query's -1 is taken as no such category.
            EXPECT_NE(library.QueryInt(SqlText("Select UID from Category where UID=%d", albums.GetIntColumn(4))), -1)
                << "album without category";
            std::vector<int32_t> orders;
            // The type has to be part of the condition: album 1 of AlbumW and album 1 of AlbumG
            // are different albums, yet photos of both have PUID 1.
            CSQLiteCursor items = library.ExecuteQuery(
                SqlText("Select UID, OrderNum, %s From %s Where PUID=%d and Type='%q' Order by OrderNum",
                        std::string(t.itemTable) == "Photo" ? "IsJPG" : "ExName", t.itemTable, album, type.c_str()));
            std::set<int32_t> uids;
            for (; !items.AtEnd(); items.MoveNext()) {
                const int32_t uid = items.GetIntColumn(0);
                uids.insert(uid);
                orders.push_back(items.GetIntColumn(1));
                // The third column decides the file's name: for photos whether IsJPG is Y, for
                // videos the extension.
                const CString file =
                    std::string(t.itemTable) == "Photo"
                        ? StorePhotoFile(root, type.c_str(), album, uid, std::string(items.GetTextColumn(2)) == "Y")
                        : StoreVideoFile(root, type.c_str(), album, uid, items.GetTextColumn(2));
                const CString thumb = std::string(t.itemTable) == "Photo"
                                          ? StorePhotoThumb(root, type.c_str(), album, uid)
                                          : StoreVideoThumb(root, type.c_str(), album, uid, items.GetTextColumn(2));
                // Only the main file has to exist. The thumbnail's path is merely noted, so it may
                // be missing but is not reported as a stray when it is there.
                EXPECT_TRUE(IsExistingFile(file)) << "row without file " << (const char*)file;
                // Brought to normal form because the last pass compares paths as text, where a
                // doubled separator would make the same file look different.
                expectedFiles.insert(NativePath(file).lexically_normal().string());
                expectedFiles.insert(NativePath(thumb).lexically_normal().string());
            }
            EXPECT_EQ(stored, static_cast<int32_t>(uids.size())) << "count differs from rows";
            // The rows come sorted, so comparing each with its position finds gaps and repeats: 1,
            // 3 fails at the second, 1, 2, 2 at the third.
            for (size_t i = 0; i < orders.size(); ++i)
                EXPECT_EQ(orders[i], static_cast<int32_t>(i + 1)) << "order numbers not 1..n";
            // A positive cover must be one of the UIDs just read; 0 and -1 both stand for none.
            if (cover > 0) {
                EXPECT_TRUE(uids.count(cover)) << "cover " << cover << " is not in the album";
            }
            else
                EXPECT_TRUE(cover == 0 || cover == -1);
        }
    }
    // Category defaults name an album of the category (or none); a year
    // category of the time branch names an album of that year.
    CSQLiteCursor categories = library.ExecuteQuery(
        "Select c.UID, c.DUID, c.Type, c.Name, b.FID From Category c left join Branch b on b.UID=c.PUID");
    for (; !categories.AtEnd(); categories.MoveNext()) {
        const int32_t duid = categories.GetIntColumn(1);
        // Here the album is tied to the category by its date and not by its parent: an album taken
        // on 2004-07-15 fits only a category named "2004".
        if (duid > 0 && categories.GetIntColumn(4) == 1) {
            EXPECT_EQ(std::string(library.QueryString(
                          SqlText("Select strftime('%%Y',TakeDate) From AlbumG where UID=%d", duid))),
                      std::string(categories.GetTextColumn(3)))
                << "year category " << categories.GetIntColumn(0) << " default " << duid;
        } else if (duid > 0) {
            const std::string type = categories.GetTextColumn(2);
            const char* table = type == "W" ? "AlbumW" : type == "V" ? "AlbumV" : "AlbumG";
            // The named album must have this category as its parent. An album that no longer
            // exists fails as well, since the query then finds no parent.
            EXPECT_EQ(library.QueryInt(SqlText("Select PUID From %s where UID=%d", table, duid)), categories.GetIntColumn(0))
                << "category " << categories.GetIntColumn(0) << " default " << duid;
        }
    }
    // Every stored file belongs to a row.
    std::error_code error;
    // One folder for each type. A missing one is skipped, as a library need not hold items of
    // every type.
    for (const char* type : {"W", "L", "O", "A", "C", "F", "V"}) {
        const fs::path folder = NativePath(root) / type;
        if (!fs::exists(folder, error))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
            if (entry.is_regular_file()) {
                // Finds what a deletion or move left behind. Subfolders are searched too, so a
                // test that puts a file of its own in these folders fails here.
                EXPECT_TRUE(expectedFiles.count(entry.path().lexically_normal().string()))
                    << "file without row " << entry.path().string();
            }
        }
    }
}

void LibraryTest::ExpectConsistent() { ExpectLibraryConsistent(db()); }
