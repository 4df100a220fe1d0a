// The saver's reading of the user's library: it never makes one, says when
// the file is no library, binds every outside value, lists only the chosen
// wallpaper albums that hold photos, and reads missing settings as the
// settings dialog's defaults.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/FileHelpers.h"
#include "library/SqlText.h"
#include "saver/SaverLibrary.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestFiles.h"

namespace {

TEST(SaverLibrary, AFolderWithoutALibraryStaysWithout)
{
    const std::string folder = FreshLibraryFolder("vl-saver-none-");
    // Opening a folder without a library is a state, not an error. Reads then hand back the
    // caller's default, writes return false, and the album list is empty.
    CSaverLibrary library(folder.c_str());
    EXPECT_EQ(CSaverLibrary::State::Missing, library.GetState());
    // The file name is known even when there is no file, which lets the test look for one. It
    // looks again after SetConfig, since a write is the likeliest moment for a file to be made.
    EXPECT_FALSE(IsExistingFile(library.GetFileName()));
    EXPECT_STREQ("30", library.GetConfig("SS_IdleTime", "30"));
    EXPECT_FALSE(library.SetConfig("SS_IdleTime", "5"));
    EXPECT_FALSE(IsExistingFile(library.GetFileName()));
    EXPECT_TRUE(library.GetShowAlbums().empty());
}

TEST(SaverLibrary, AFileThatIsNoLibraryIsReportedNotThrown)
{
    CTestLibrary made("vl-saver-bad-");
    const std::string folder = made.Folder();
    // The fixture lets go of its database before the file is overwritten; otherwise it would still
    // be using the file under test.
    made.Close();
    const std::string file = folder + "/VellumarXP.data";
    // The file exists but its bytes are no database, which must give Unusable with an error text,
    // as opposed to Missing.
    WriteTextFile(file, std::string(4096, 'x'));
    CSaverLibrary library(folder.c_str());
    EXPECT_EQ(CSaverLibrary::State::Unusable, library.GetState());
    EXPECT_FALSE(library.GetError().IsEmpty());
    EXPECT_STREQ("6", library.GetConfig("SS_PlayTime", "6"));
    EXPECT_FALSE(library.SetConfig("SS_PlayTime", "9"));
}

TEST(SaverLibrary, SettingsRoundTripExactlyAndAMissingRowIsAdded)
{
    CTestLibrary made("vl-saver-config-");
    // Without its row the setting reads as the default, 4, and storing it needs an insert, because
    // an update would match nothing.
    made.Db().ExecSQL("Delete From Config Where Name='SS_EffectTime'");
    made.Close();
    {
        // The block ends the saver's connection before the fixture opens the same file again to
        // check what was stored.
        CSaverLibrary library(made.Folder().c_str());
        ASSERT_TRUE(library.IsOpen()) << library.GetError();
        EXPECT_STREQ("4", library.GetConfig("SS_EffectTime", "4"));
        // Outside text is a value, never SQL.
        const char* tricky = "7' Where Name='SS_IdleTime";
        // Pasted between quotes, this text would close the value and turn the condition to
        // SS_IdleTime. Bound as a value it comes back letter for letter, and SS_IdleTime is still
        // 30 below.
        EXPECT_TRUE(library.SetConfig("SS_PlayTime", tricky));
        EXPECT_TRUE(library.SetConfig("SS_EffectTime", "2"));
        EXPECT_STREQ(tricky, library.GetConfig("SS_PlayTime", ""));
    }
    CAlbumDB& db = made.Reopen();
    EXPECT_STREQ("2", db.GetConfigString("SS_EffectTime"));
    EXPECT_STREQ("30", db.GetConfigString("SS_IdleTime"));
    // One row shows that the missing setting was added once and not doubled.
    EXPECT_EQ(1, db.QueryInt("Select count(*) From Config Where Name='SS_EffectTime'"));
}

TEST(SaverLibrary, ListsTheActiveWallpaperAlbumsWithPhotosAndTheirPhotos)
{
    // Sea and Hills should be listed. Empty has no photo and Off is switched off, so each of them
    // lacks exactly one condition for the list.
    CTestLibrary made("vl-saver-albums-");
    const int32_t category = made.Category("W", "Screens");
    const int32_t sea = made.Album("W", category, "Sea", 2, "Sea");
    const int32_t hills = made.Album("W", category, "Hills", 1, "Hill");
    const int32_t empty = made.Album("W", category, "Empty", 0);
    const int32_t off = made.Album("W", category, "Off", 1);
    made.Db().ExecSQL(SqlText("Update AlbumW Set IsActive='N' Where UID=%d", static_cast<int>(off)));
    // The album's own interval column plays no part.
    made.Db().ExecSQL(SqlText("Update AlbumW Set Interval=99 Where UID=%d", static_cast<int>(hills)));
    // An album and photo of another type, kept in another album table, whose numbers may coincide
    // with those of the wallpaper albums.
    const int32_t other = made.Album("L", made.Category("L", "Family"), "Home", 1);
    const int32_t otherPhoto =
        made.Db().QueryInt(SqlText("Select UID From Photo Where Type='L' and PUID=%d", static_cast<int>(other)));
    made.Close();

    CSaverLibrary library(made.Folder().c_str());
    ASSERT_TRUE(library.IsOpen()) << library.GetError();
    std::string listed;
    // The semicolon ends each name, so a search for "Sea;" does not match a longer name that
    // starts the same way. The order of the albums is not checked.
    for (const CSaverLibrary::Album& album : library.GetShowAlbums())
        listed += std::string(album.name) + ";";
    EXPECT_NE(std::string::npos, listed.find("Sea;"));
    EXPECT_NE(std::string::npos, listed.find("Hills;"));
    EXPECT_EQ(std::string::npos, listed.find("Empty;"));
    EXPECT_EQ(std::string::npos, listed.find("Off;"));
    (void)empty;

    const auto photos = library.GetAlbumPhotos(sea);
    ASSERT_EQ(2u, photos.size());
    EXPECT_STRNE("", photos[0].width);
    CString isJpg;
    const int32_t first = std::atoi(photos[0].uid);
    // The photo must belong to the album asked for. The last argument receives whether it is a
    // JPEG and may be null.
    EXPECT_TRUE(library.FindAlbumPhoto(first, sea, &isJpg));
    // A photo asked for under another album, or of another type, is none
    // (the album tables number their rows each on their own).
    EXPECT_FALSE(library.FindAlbumPhoto(first, hills, nullptr));
    // A query that found no photo would make the refusal below prove nothing, so the photo's
    // existence is checked first.
    ASSERT_GT(otherPhoto, 0);
    EXPECT_FALSE(library.FindAlbumPhoto(otherPhoto, other, nullptr));
    // The list need not be empty, since a wallpaper album can have the same number; it must just
    // not hold the other type's photo.
    for (const CSaverLibrary::Photo& photo : library.GetAlbumPhotos(other))
        EXPECT_NE(otherPhoto, std::atoi(photo.uid));
}

}  // namespace
