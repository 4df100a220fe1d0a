// Moving and copying a photo's or video's files between albums of the
// store, with their thumbnails, and the failure of a move whose file is
// missing.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "base/FileHelpers.h"
#include "library/PhotoStore.h"
#include "tests/support/TestFiles.h"

// Drives the store's move calls on real files in a temporary folder and judges them by which files
// exist afterwards. The photo table writes a picture and its thumbnail into album 1, moves or
// copies them to album 2 under a new id, then checks both ends; a missing source and a video
// follow. The Windows test holds a file open from a second thread while the main thread moves it,
// so timing decides the result there.
TEST(PhotoStoreFiles, MovePhotoAndVideoFilesAsATable)
{
    CTempFolder folder;
    const CString root = folder.Path().c_str();
    struct Case {
        const char* type;
        const char* type2;
        bool container;  // the row's IsJPG is "N"
        bool copy;
        const char* extension;
    };
    const Case cases[] = {
        {"A", "", false, false, ".vlw"}, {"C", "C", false, true, ".vlw"}, {"W", "", true, false, ".vlw"},
        {"W", "W", false, true, ".jpg"}, {"L", "W", false, true, ".jpg"}, {"L", "", true, false, ".jpg"},
    };
    int32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "->" + c.type2 + (c.copy ? " copy" : " move"));
        // An empty type2 means the type stays the same. The call gets the empty text itself; only
        // the expected paths need the resolved type.
        const char* type2 = *c.type2 ? c.type2 : c.type;
        // Each case has its own id, 101 going to 1101 in the first, so files left by an earlier
        // case cannot satisfy this one.
        ++id;
        const CString from = StoreAlbumFolder(root, c.type, 1) + "\\" + std::to_string(id).c_str() + c.extension;
        const CString fromThumb = StorePhotoThumb(root, c.type, 1, id);
        ASSERT_TRUE(CreateDirectoryRecursive(StoreThumbFolder(root, c.type, 1)));
        WriteTextFile(std::string(from), "photo");
        WriteTextFile(std::string(fromThumb), "thumb");
        CString error;
        EXPECT_TRUE(MoveLibraryPhotoFile(id, root, 1, c.type, c.type2, 2, id + 1000, c.copy, c.container, &error))
            << (const char*)error;
        const CString to = StoreAlbumFolder(root, type2, 2) + "\\" + std::to_string(id + 1000).c_str() + c.extension;
        EXPECT_TRUE(IsExistingFile(to)) << (const char*)to;
        EXPECT_TRUE(IsExistingFile(StorePhotoThumb(root, type2, 2, id + 1000)));
        // A copy must leave both source files in place, a move neither.
        EXPECT_EQ(IsExistingFile(from), c.copy);
        EXPECT_EQ(IsExistingFile(fromThumb), c.copy);
    }
    CString error;
    EXPECT_FALSE(MoveLibraryPhotoFile(999, root, 1, "L", "", 2, 999, false, false, &error));
    EXPECT_FALSE(error.IsEmpty());

    const CString video = StoreVideoFile(root, "V", 3, 7, "AVI");
    ASSERT_TRUE(CreateDirectoryRecursive(StoreThumbFolder(root, "V", 3)));
    WriteTextFile(std::string(video), "video");
    WriteTextFile(std::string(StoreVideoThumb(root, "V", 3, 7, "AVI")), "thumb");
    EXPECT_TRUE(MoveLibraryVideoFile(7, root, 3, "V", "", 4, 8, false, "AVI", &error));
    // The extension goes in as AVI and is expected back as avi. The thumbnail carries the video's
    // extension too.
    EXPECT_TRUE(IsExistingFile(StoreAlbumFolder(root, "V", 4) + "\\8.avi"));
    EXPECT_TRUE(IsExistingFile(StoreThumbFolder(root, "V", 4) + "\\8.avi"));
    EXPECT_FALSE(IsExistingFile(video));
}

#ifdef _WIN32
// A reader that has the file open (as a thumbnail loader does, without
// sharing its deletion) holds the move up only while it reads; a file kept
// open throughout still fails the move.
TEST(PhotoStoreFiles, MoveWaitsBrieflyForAReaderOfTheFile)
{
    CTempFolder folder;
    const CString from = (folder.Path() + "\\clip.avi").c_str();
    const CString to = (folder.Path() + "\\moved.avi").c_str();
    WriteTextFile(std::string(from), "clip");
    for (const DWORD heldMs : {300u, 4500u}) {
        SCOPED_TRACE(heldMs);
        FILE* reader = fopen(from, "rb");
        ASSERT_NE(nullptr, reader);
        std::thread release([reader, heldMs]() {
            ::Sleep(heldMs);
            fclose(reader);
        });
        const bool moved = MoveStoreFile(from, to);
        // Joined before the checks, as destroying a thread that is still joinable ends the
        // program.
        release.join();
        // 300 ms must succeed and 4500 ms must fail; 1000 only tells the two rounds apart.
        EXPECT_EQ(heldMs < 1000, moved);
        if (moved) {
            // Puts the file back, so that the next round finds it under its first name.
            EXPECT_TRUE(MoveStoreFile(to, from));
        }
    }
}
#endif
