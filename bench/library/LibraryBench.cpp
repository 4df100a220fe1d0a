// The queries of a tab switch on a large library: the category tree
// (branches, then the categories of each branch), the album list of the
// default category and the thumbnail list of its default album, each run
// through the library's own query operations and read in full, as the views
// fill their items. Prints per-query times and the SQL texts, so the shell
// can run the very same statements.
//   bench_library FOLDER [REPEATS]   (the library is built once per folder)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <objbase.h>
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
    CSQLiteCommand photo = db.GetDatabase()->PrepareCommand(
        "Insert into Photo(Name,Type,PUID,Width,Height,FileSize,OrderNum,Notes,TakePlace) "
        "values(?,'L',?,4000,3000,?,?,?,'Xi''an')");
    for (int a = 0; a < kAlbums; ++a) {
        const int category = firstCategory + a % kCategories;
        const int album = db.ExecSQL(SqlText("Insert into AlbumG(Name,Type,PUID,Photos,TakeDate,TakePlace) "
                                             "values('Album %04d','L',%d,%d,'2007-%02d-%02d','Place %d')",
                                             a, category, kPhotosPerAlbum, 1 + a % 12, 1 + a % 28, a),
                                     true);
        int firstPhoto = 0;
        for (int p = 0; p < kPhotosPerAlbum; ++p) {
            const std::string name = "IMG_" + std::to_string(a * kPhotosPerAlbum + p);
            const std::string notes = "note " + std::to_string(p);
            photo.Bind(1, name.c_str());
            photo.Bind(2, album);
            photo.Bind(3, 2000000 + p);
            photo.Bind(4, p + 1);
            photo.Bind(5, notes.c_str());
            photo.ExecuteUpdate();
            photo.Reset();
            if (p == 0)
                firstPhoto = static_cast<int>(db.GetDatabase()->GetLastInsertId());
        }
        db.SetDUID(album, "AlbumG", firstPhoto);
        if (a < kCategories)
            db.SetDUID(category, "Category", album);
    }
    photo.Finalize();
    db.UpdateNodeDUID(0, firstCategory, 1, "L");
    db.CommitTransaction();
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
        for (const Query& q : queries) {
            bytes += q.run();  // warm the page cache as the shell's first run does
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < repeats; ++i)
                bytes += q.run();
            std::printf("query %s %.9f\n", q.name.c_str(), Since(start) / repeats);
            std::printf("sql %s %s\n", q.name.c_str(), (const char*)q.sql);
        }
        // The whole switch as the frame runs it: every query under one
        // read transaction, so the file is locked once, not per statement.
        {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < repeats; ++i) {
                CLibraryReadTransaction reads(&db);
                for (const Query& q : queries)
                    bytes += q.run();
            }
            std::printf("switch one-read %.9f\n", Since(start) / repeats);
        }
        std::printf("runs %d (%zu bytes read)\n", repeats, bytes);
        g_pAlbumDB = nullptr;
    } catch (const CSQLiteException& e) {
        std::fprintf(stderr, "%s\n", e.GetErrorMessage());
        return 1;
    }
    return 0;
}
