// Builds a library of 100,000 photos in 500 albums through CAlbumDB, then
// runs "one album's photos in order" and "a category's album count" many
// times, reading every column of every row as the views do. Prints the
// timings and the SQL, so the shell can run the very same text.
//   bench_albumdb FOLDER [REPEATS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/AlbumDB.h"
#include "base/RegistryHelpers.h"
#include "library/SqlText.h"

namespace {

// Albums are dealt to the categories in turn, 500 / 10 = 50 each, so the count query should find
// 50. kAlbums has to stay above 250, as the list query looks up 'Album 250'.
const int kAlbums = 500;
const int kPhotosPerAlbum = 200;
const int kCategories = 10;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reads every column of every row, as a list view filling its items would.
size_t Drain(CAlbumDB& db, const char* sql)
{
    size_t bytes = 0;
    CSQLiteCursor rows = db.ExecuteQuery(sql);
    while (!rows.AtEnd()) {
        for (int i = 0; i < rows.NumFields(); ++i) {
            // The "" stands in for a column without text, which then adds nothing to the total.
            const char* text = rows.GetTextColumn(i, "");
            while (*text++)
                ++bytes;
        }
        rows.MoveNext();
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_albumdb FOLDER [REPEATS]\n");
        return 2;
    }
    // An argument that is not a number gives 0, and then neither query runs.
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 200;
    const std::string folder = argv[1];
    // An earlier run's file has to go before CAlbumDB is created, or its rows would add to the new
    // ones. A failure, such as no file being there, is ignored.
    std::remove((folder + "/VellumarXP.data").c_str());
    // CAlbumDB is given no path below, so the folder has to be set beforehand.
    SetDataBasePath(folder.c_str());
    try {
        CAlbumDB db;
        auto start = std::chrono::steady_clock::now();
        // One transaction spans all the inserts. Outside it SQLite would commit each statement on
        // its own, and the build time would mostly measure those commits.
        db.BeginTransaction();
        int firstCategory = 0;
        for (int c = 0; c < kCategories; ++c) {
            // The true asks for the new row's id, which the albums, and in turn the photos, store
            // as PUID.
            const int uid = db.ExecSQL(SqlText("Insert into Category(Name, Type, PUID) Values('Trips %d', 'L', 11)", c), true);
            // Only the first id is kept. The albums reckon the others as firstCategory + 0 to 9,
            // which needs the ten ids to be consecutive.
            if (c == 0)
                firstCategory = uid;
        }
        for (int a = 0; a < kAlbums; ++a) {
            // Album 250 gets category firstCategory + 0 and the date 2007-11-27: 250 % 12 = 10 and
            // 250 % 28 = 26, each plus 1. Days stop at 28, so the date is valid in every month.
            const int album = db.ExecSQL(
                SqlText("Insert into AlbumG(Name, Type, PUID, TakeDate, TakePlace) "
                        "Values('Album %d', 'L', %d, '2007-%02d-%02d 10:00:00', 'Place %d')",
                        a, firstCategory + a % kCategories, 1 + a % 12, 1 + a % 28, a),
                true);
            for (int p = 0; p < kPhotosPerAlbum; ++p) {
                // OrderNum falls as p rises, from 200 down to 1, so "order by OrderNum" has to
                // return the rows in the reverse of their insertion order.
                db.ExecSQL(SqlText("Insert into Photo(Name, Type, PUID, Width, Height, FileSize, OrderNum, Notes) "
                                   "Values('IMG_%05d', 'L', %d, 4000, 3000, %d, %d, 'note %d')",
                                   a * kPhotosPerAlbum + p, album, 2000000 + p, kPhotosPerAlbum - p, p));
            }
            db.ExecSQL(SqlText("Update AlbumG Set Photos=%d Where UID=%d", kPhotosPerAlbum, album));
        }
        db.CommitTransaction();
        // Taken after the commit, so writing the transaction out is part of the build time.
        const double build = Seconds(start);

        // Looked up before the clock restarts, so finding the album is not part of the list
        // timing.
        const int album = db.QueryInt("Select UID from AlbumG Where Name='Album 250'");
        const CString listSql = SqlText("Select * from Photo Where Type='L' and PUID=%d order by OrderNum", album);
        const CString countSql = SqlText("Select count(*) from AlbumG Where PUID=%d", firstCategory);

        size_t bytes = 0;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i)
            bytes += Drain(db, listSql);
        const double list = Seconds(start);
        start = std::chrono::steady_clock::now();
        // The count runs ten times as often as the list, 2000 times by default. The printed times
        // are totals, to be divided by the printed runs.
        for (int i = 0; i < repeats * 10; ++i)
            bytes += Drain(db, countSql);
        const double count = Seconds(start);

        std::printf("build %.3f s (%d photos in %d albums)\n", build, kAlbums * kPhotosPerAlbum, kAlbums);
        std::printf("list %.6f s for %d runs\n", list, repeats);
        std::printf("count %.6f s for %d runs (%zu bytes read in all)\n", count, repeats * 10, bytes);
        std::printf("sql-list %s\n", (const char*)listSql);
        std::printf("sql-count %s\n", (const char*)countSql);
    } catch (const CSQLiteException& e) {
        std::fprintf(stderr, "%s\n", e.GetErrorMessage());
        return 1;
    }
    return 0;
}
