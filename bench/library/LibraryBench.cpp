// The queries of a tab switch on a large library: the category tree
// (branches, then the categories of each branch), the album list of the
// default category and the thumbnail list of its default album, each run
// through the library's own query operations and read in full, as the views
// fill their items. Prints per-query times and the SQL texts, so the shell
// can run the very same statements.
//
// Then the first screen's query on a second library of 100,000 photos in
// four albums of 25,000: one album's photos in their order, read in full as
// the thumbnail grid's fill reads them, without and with the indexes that
// serve that order (dropped, then made again by opening the library as the
// program does). Cold is a fresh connection with the file out of the
// system's cache (natively; Wine's files cannot be evicted from here), warm
// the same statement again on an open connection.
//   bench_library FOLDER [REPEATS]   (the libraries are built once per folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <objbase.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "library/AlbumDB.h"
#include "base/FileHelpers.h"
#include "library/LibraryReadTransaction.h"
#include "base/RegistryHelpers.h"
#include "library/SqlText.h"

namespace {

const int kCategories = 100;
const int kAlbums = 2000;
const int kPhotosPerAlbum = 50;

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

size_t Drain(CSQLiteCursor rows)
{
    size_t bytes = 0;
    for (; !rows.AtEnd(); rows.MoveNext())
        for (int i = 0; i < rows.NumFields(); ++i)
            for (const char* text = rows.GetTextColumn(i, ""); *text; ++text)
                ++bytes;
    return bytes;
}

// The photo insert both libraries use, and `count` photos of `album`
// through it, numbered from `number`; returns the first one's UID.
CSQLiteCommand PreparePhotoInsert(CAlbumDB& db)
{
    return db.GetDatabase()->PrepareCommand(
        "Insert into Photo(Name,Type,PUID,Width,Height,FileSize,OrderNum,Notes,TakePlace) "
        "values(?,'L',?,4000,3000,?,?,?,'Xi''an')");
}

int InsertPhotos(CAlbumDB& db, CSQLiteCommand& photo, int album, int number, int count)
{
    int first = 0;
    for (int p = 0; p < count; ++p) {
        const std::string name = "IMG_" + std::to_string(number + p);
        const std::string notes = "note " + std::to_string(p);
        photo.Bind(1, name.c_str());
        photo.Bind(2, album);
        photo.Bind(3, 2000000 + p);
        photo.Bind(4, p + 1);
        photo.Bind(5, notes.c_str());
        photo.ExecuteUpdate();
        photo.Reset();
        if (p == 0)
            first = static_cast<int>(db.GetDatabase()->GetLastInsertId());
    }
    return first;
}

void Build(CAlbumDB& db)
{
    db.BeginTransaction();
    const int branch = db.GetBranchUID(0, "L");
    int firstCategory = 0;
    for (int c = 0; c < kCategories; ++c) {
        const int uid = db.ExecSQL(SqlText("Insert into Category(Name,Type,PUID) values('Trips %03d','L',%d)", c, branch), true);
        if (c == 0)
            firstCategory = uid;
    }
    CSQLiteCommand photo = PreparePhotoInsert(db);
    for (int a = 0; a < kAlbums; ++a) {
        const int category = firstCategory + a % kCategories;
        const int album = db.ExecSQL(SqlText("Insert into AlbumG(Name,Type,PUID,Photos,TakeDate,TakePlace) "
                                             "values('Album %04d','L',%d,%d,'2007-%02d-%02d','Place %d')",
                                             a, category, kPhotosPerAlbum, 1 + a % 12, 1 + a % 28, a),
                                     true);
        const int firstPhoto = InsertPhotos(db, photo, album, a * kPhotosPerAlbum, kPhotosPerAlbum);
        db.SetDUID(album, "AlbumG", firstPhoto);
        if (a < kCategories)
            db.SetDUID(category, "Category", album);
    }
    photo.Finalize();
    db.UpdateNodeDUID(0, firstCategory, 1, "L");
    db.CommitTransaction();
}

const int kLargeAlbums = 4;
const int kLargePhotosPerAlbum = 25000;
const char* const kOrderIndexes[] = {"Photo_TypePUIDOrderNum", "Video_PUIDOrderNum"};

// The large library's albums (one category), each photo a row as Build's.
int BuildLarge(CAlbumDB& db)
{
    db.BeginTransaction();
    bool created = false;
    const int category = db.GetOrAddCategory(&created, "L", "Large", 0, true, true);
    CSQLiteCommand photo = PreparePhotoInsert(db);
    int first = 0;
    for (int a = 0; a < kLargeAlbums; ++a) {
        const int album = db.ExecSQL(SqlText("Insert into AlbumG(Name,Type,PUID,Photos) values('Large %d','L',%d,%d)",
                                             a, category, kLargePhotosPerAlbum),
                                     true);
        if (a == 0)
            first = album;
        InsertPhotos(db, photo, album, a * kLargePhotosPerAlbum, kLargePhotosPerAlbum);
    }
    photo.Finalize();
    db.CommitTransaction();
    return first;
}

// Takes the file out of the system's cache, so the next read comes from
// the disk (natively; a no-op under Windows).
void Evict(const CString& path)
{
#ifndef _WIN32
    const int fd = ::open(path, O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
#else
    (void)path;
#endif
}

bool CanEvict()
{
#ifndef _WIN32
    return true;
#else
    return false;
#endif
}

struct ScreenTimes {
    double firstRow = 1e30;  // seconds to the first row
    double allRows = 1e30;   // seconds to the last row read
};

// Every row, and of each the columns the thumbnail grid's fill takes: the
// UID, the name and whether the file is a JPEG.
size_t ReadAsTheFill(CSQLiteCursor& rows)
{
    size_t bytes = 0;
    for (; !rows.AtEnd(); rows.MoveNext())
        for (int column : {0, 4, 7})
            bytes += std::strlen(rows.GetTextColumn(column, ""));
    return bytes;
}

// One run of the statement on `db`, read in full as the fill reads it.
ScreenTimes ReadAlbum(CSQLiteDatabase& db, const char* sql)
{
    ScreenTimes t;
    const auto start = std::chrono::steady_clock::now();
    CSQLiteCursor rows = db.ExecuteQuery(sql);
    t.firstRow = Since(start);
    ReadAsTheFill(rows);
    t.allRows = Since(start);
    return t;
}

// The best of `tries` cold runs (fresh connection, file evicted) and of
// `warm` runs on one connection.
void TimeFirstScreen(const CString& path, const char* sql, const char* label, int tries, int warm)
{
    ScreenTimes cold, hot;
    for (int i = 0; i < tries; ++i) {
        Evict(path);
        CSQLiteDatabase db;
        db.Open(path);
        const ScreenTimes t = ReadAlbum(db, sql);
        cold.firstRow = std::min(cold.firstRow, t.firstRow);
        cold.allRows = std::min(cold.allRows, t.allRows);
        db.Close();
    }
    CSQLiteDatabase db;
    db.Open(path);
    ReadAlbum(db, sql);
    for (int i = 0; i < warm; ++i) {
        const ScreenTimes t = ReadAlbum(db, sql);
        hot.firstRow = std::min(hot.firstRow, t.firstRow);
        hot.allRows = std::min(hot.allRows, t.allRows);
    }
    db.Close();
    // first-screen LABEL COLD-FIRST COLD-ALL WARM-FIRST WARM-ALL (seconds;
    // the cold ones 0 where the file could not be evicted)
    std::printf("first-screen %s %.9f %.9f %.9f %.9f\n", label, CanEvict() ? cold.firstRow : 0.0,
                CanEvict() ? cold.allRows : 0.0, hot.firstRow, hot.allRows);
}

// The large library, its first album's query timed without the order
// indexes and then with them as the program's open makes them.
void FirstScreen(const std::string& folder)
{
    SetDataBasePath(folder.c_str());
    const CString path = JoinPath(folder.c_str(), CAlbumDB::kDatabaseFileName);
    int album = 0;
    {
        CAlbumDB db;
        g_pAlbumDB = &db;
        album = db.QueryInt("select min(UID) from AlbumG where Name='Large 0'");
        if (album <= 0) {
            const auto start = std::chrono::steady_clock::now();
            album = BuildLarge(db);
            std::printf("build %.3f s (large library: %d photos in %d albums)\n", Since(start),
                        kLargeAlbums * kLargePhotosPerAlbum, kLargeAlbums);
        }
        for (const char* index : kOrderIndexes)
            db.ExecSQL(SqlText("drop index if exists %s", index));
        g_pAlbumDB = nullptr;
    }
    const CString sql = SqlText("select * from photo where type='L' and puid=%d order by ordernum", album);
    std::printf("sql first-screen %s\n", (const char*)sql);
    TimeFirstScreen(path, sql, "without-index", 3, 20);
    {
        const auto start = std::chrono::steady_clock::now();
        CAlbumDB db;
        std::printf("open-making-indexes %.9f\n", Since(start));
    }
    TimeFirstScreen(path, sql, "with-index", 3, 20);
    // The program's own call on the shared instance, warm.
    CAlbumDB db;
    g_pAlbumDB = &db;
    double best = 1e30;
    for (int i = 0; i < 21; ++i) {
        const auto start = std::chrono::steady_clock::now();
        CSQLiteCursor rows = CAlbumDB::QueryAlbumPhotos("L", album);
        ReadAsTheFill(rows);
        if (i > 0)
            best = std::min(best, Since(start));
    }
    std::printf("first-screen program-call %.9f\n", best);
    g_pAlbumDB = nullptr;
}

struct Query {
    std::string name;
    CString sql;
    std::function<size_t()> run;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_library FOLDER [REPEATS]\n");
        return 2;
    }
#ifdef _WIN32
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#endif
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 300;
    SetDataBasePath(argv[1]);
    try {
        const bool existed = IsExistingFile(JoinPath(argv[1], CAlbumDB::kDatabaseFileName));
        CAlbumDB db;
        g_pAlbumDB = &db;
        if (!existed || db.QueryInt("Select count(*) from Photo") != kAlbums * kPhotosPerAlbum) {
            const auto start = std::chrono::steady_clock::now();
            Build(db);
            std::printf("build %.3f s (%d photos in %d albums, %d categories)\n", Since(start),
                        kAlbums * kPhotosPerAlbum, kAlbums, kCategories);
        }
        // What a switch to the "L" tab shows first.
        const int branch = db.GetBranchUID(0, "L");
        const int category = db.GetBranchDUID("L", branch);
        const int album = db.GetCategoryDUID(category);
        const std::vector<Query> queries = {
            {"branches", SqlText("select uid,name from branch where type='L' and fid!=-1"),
             [] { return Drain(CAlbumDB::QueryBranches("L")); }},
            {"categories", SqlText("select uid,name from category where type='L' and puid=%d order by name", branch),
             [branch] { return Drain(CAlbumDB::QueryCategories("L", branch)); }},
            {"default-category", SqlText("select duid from branch where type='L' and fid!=-1 and uid=%d", branch),
             [&db, branch] { return static_cast<size_t>(db.GetBranchDUID("L", branch)); }},
            {"albums", SqlText("select * from galbumview where type='L' and cuid=%d order by name", category),
             [category] { return Drain(CAlbumDB::QueryGAlbums("L", category)); }},
            {"default-album", SqlText("Select DUID From Category where UID=%d", category),
             [&db, category] { return static_cast<size_t>(db.GetCategoryDUID(category)); }},
            {"photos", SqlText("select * from photo where type='L' and puid=%d order by ordernum", album),
             [album] { return Drain(CAlbumDB::QueryAlbumPhotos("L", album)); }},
        };
        size_t bytes = 0;
        // Each figure is the best of three rounds, as the shell's are: on
        // a shared machine a round may lose the processor for a while.
        const int rounds = 3;
        for (const Query& q : queries) {
            bytes += q.run();  // warm the page cache as the shell's first run does
            double best = 1e30;
            for (int round = 0; round < rounds; ++round) {
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < repeats; ++i)
                    bytes += q.run();
                best = std::min(best, Since(start) / repeats);
            }
            std::printf("query %s %.9f\n", q.name.c_str(), best);
            std::printf("sql %s %s\n", q.name.c_str(), (const char*)q.sql);
        }
        // The whole switch as the frame runs it: every query under one
        // read transaction, so the file is locked once, not per statement.
        {
            double best = 1e30;
            for (int round = 0; round < rounds; ++round) {
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < repeats; ++i) {
                    CLibraryReadTransaction reads(&db);
                    for (const Query& q : queries)
                        bytes += q.run();
                }
                best = std::min(best, Since(start) / repeats);
            }
            std::printf("switch one-read %.9f\n", best);
        }
        std::printf("runs %d (%zu bytes read)\n", repeats, bytes);
        g_pAlbumDB = nullptr;
    } catch (const CSQLiteException& e) {
        std::fprintf(stderr, "%s\n", e.GetErrorMessage());
        return 1;
    }
    try {
        FirstScreen(std::string(JoinPath(argv[1], "large")));
    } catch (const CSQLiteException& e) {
        std::fprintf(stderr, "%s\n", e.GetErrorMessage());
        return 1;
    }
    return 0;
}
