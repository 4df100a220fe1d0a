// File and folder helpers on real folders.
#include <gtest/gtest.h>

#include "base/FileHelpers.h"
#include "tests/support/TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdint>

// Tests path helpers with tables of plain texts, and file-system helpers with real files and
// folders that each test makes under its own CTempFolder. The Windows-only part covers deletion,
// shell renames and moves, and free disk space, where file attributes, open handles and the
// current directory decide the outcome. Several tests call the same helper twice, because the
// first call changes what the second one finds.
TEST(FileHelpers, NamesAndExtensions)
{
    struct Case {
        const char* path;
        const char* extension;
        bool jpeg;
        bool container;
    } cases[] = {
        {"C:\\a\\photo.jpg", "jpg", true, false},
        {"C:\\a\\PHOTO.JPEG", "JPEG", true, false},
        {"C:\\a\\x.tar.gz", "gz", false, false},
        {"C:\\a\\name.", "", false, false},
        {"C:\\a\\noext", "", false, false},
        {"C:\\a\\gift.VLW", "VLW", false, true},
        {"jpg", "", false, false},
        {".jpg", "jpg", true, false},
        // Accented names of a Western system (code page 1252).
        {"C:\\Caf\xE9\\Caf\xE9.gif", "gif", false, false},
        {"C:\\Jos\xE9\\p\xE9.jpg", "jpg", true, false},
    };
    // Byte 0xE9 is a whole character in code page 1252 but the first half of a pair in a
    // double-byte one such as 936. There it would swallow the backslash after "Caf" and change
    // where the name begins.
    SetStringCodePage(1252);
    for (const Case& c : cases) {
        EXPECT_STREQ(c.extension, GetFileExtension(c.path)) << c.path;
        EXPECT_EQ(c.jpeg, IsJpegFileName(c.path)) << c.path;
        EXPECT_EQ(c.container, IsContainerFileName(c.path)) << c.path;
    }
    // The code page outlives the test, so 1252 would otherwise still hold for the tests that run
    // later.
    SetStringCodePage(0);
}

// A path is inside when a backslash follows the folder's text, compared without case. C:\Data is
// therefore not inside itself, and C:\DataX\1.jpg fails because an X stands where the backslash
// must be. With an empty folder the path itself has to begin with the backslash.
TEST(FileHelpers, PathInsideFolder)
{
    struct Case {
        const char* folder;
        const char* path;
        bool inside;
    } cases[] = {
        {"C:\\Data", "C:\\Data\\L\\1.jpg", true},
        {"C:\\Data", "c:\\data\\L", true},
        {"C:\\Data", "C:\\Data", false},
        {"C:\\Data", "C:\\DataX\\1.jpg", false},
        {"", "\\server\\x", true},
        {"", "C:\\x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, IsPathInside(c.folder, c.path)) << c.folder << " | " << c.path;
}

TEST(FileHelpers, LengthAndExistence)
{
    CTempFolder temp;
    const std::string file = temp.Path() + "\\five.bin";
    WriteTextFile(file, "12345");
    EXPECT_EQ(5, GetFileLength(file.c_str()));
    // A file that is not there reads as length 0, so a length of 0 does not prove that the file
    // exists.
    EXPECT_EQ(0, GetFileLength((temp.Path() + "\\missing").c_str()));

    const std::string folder = temp.Path() + "\\made";
    // The result is 1 for a plain file as well; it does not say that the path is a folder.
    EXPECT_EQ(1, PathExistsOrCreate(file.c_str(), true));
    EXPECT_EQ(0, PathExistsOrCreate(folder.c_str(), false));
    EXPECT_FALSE(IsExistingFolder(folder.c_str()));
    // The result tells whether the path was there before the call: this one makes the folder and
    // still returns 0, and only the next call returns 1.
    EXPECT_EQ(0, PathExistsOrCreate(folder.c_str(), true));
    EXPECT_TRUE(IsExistingFolder(folder.c_str()));
    EXPECT_EQ(1, PathExistsOrCreate(folder.c_str(), true));
}

namespace {

// Sets the file's length without writing its bytes: the file stays sparse,
// so sizes past 4 GB cost no disk space.
bool MakeSparseFile(const std::string& path, int64_t length)
{
#ifdef _WIN32
    // CREATE_ALWAYS empties a file left under the same name, so one name can serve several
    // lengths.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD returned = 0;
    // This comes before the length is set, because on NTFS extending an ordinary file reserves
    // disk space for the whole length.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = length;
    // SetEndOfFile puts the end where the file pointer stands, so the pointer has to move first.
    const bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
#else
    // The tests build their paths with backslashes, which are ordinary name characters outside
    // Windows.
    std::string native = path;
    for (char& c : native)
        if (c == '\\')
            c = '/';
    const int fd = open(native.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    // Growing a file with ftruncate leaves a hole that reads as zeros.
    const bool ok = ftruncate(fd, static_cast<off_t>(length)) == 0;
    close(fd);
    return ok;
#endif
}

}  // namespace

// Lengths whose low 32 bits alone, or read as a signed 32-bit value, would
// give a wrong size.
TEST(FileHelpers, LengthPastFourGigabytes)
{
    CTempFolder temp;
    // The first length is 4294967301, whose low 32 bits are just 5. The second is 4294967295,
    // which reads as -1 when signed. The third is 10737418240: its high half is 2 and its low half
    // has the top bit set, so sign-extending the low half before adding would give 6442450944.
    const int64_t lengths[] = {
        (int64_t{1} << 32) + 5,
        (int64_t{1} << 32) - 1,
        (int64_t{2} << 32) + 0x80000000LL,
    };
    for (const int64_t length : lengths) {
        const std::string file = temp.Path() + "\\large.bin";
        ASSERT_TRUE(MakeSparseFile(file, length)) << length;
        EXPECT_EQ(length, GetFileLength(file.c_str()));
    }
}

// The first call fails, yet it has already renamed the blocking file to first.bk with its text
// kept. That clears the name, so the same call made again succeeds, and a third call shows that a
// folder already there counts as success.
TEST(FileHelpers, CreateDirectoryRecursiveMovesABlockingFileAside)
{
    CTempFolder temp;
    const std::string blocker = temp.Path() + "\\first";
    WriteTextFile(blocker, "in the way");
    const std::string wanted = blocker + "\\second";

    EXPECT_FALSE(CreateDirectoryRecursive(wanted.c_str()));
    EXPECT_EQ(filesys::kErrorFileExists, filesys::GetLastErrorCode());
    EXPECT_EQ("in the way", ReadTextFile(blocker + ".bk"));

    EXPECT_TRUE(CreateDirectoryRecursive(wanted.c_str()));
    EXPECT_TRUE(IsExistingFolder(wanted.c_str()));
    EXPECT_TRUE(CreateDirectoryRecursive(wanted.c_str()));
}

TEST(FileHelpers, CreateDirectoryRecursiveFailsWhenTheBlockingFileStays)
{
    // The ".bk" name is taken by a folder, so the file cannot move: the
    // call must not claim a folder it did not make.
    CTempFolder temp;
    const std::string blocker = temp.Path() + "\\first";
    WriteTextFile(blocker, "in the way");
    // Making the inner folder makes first.bk a folder too, which is what takes the name.
    ASSERT_TRUE(CreateDirectoryRecursive((blocker + ".bk\\inner").c_str()));
    EXPECT_FALSE(CreateDirectoryRecursive((blocker + "\\second").c_str()));
    EXPECT_FALSE(IsExistingFolder((blocker + "\\second").c_str()));
    EXPECT_EQ("in the way", ReadTextFile(blocker));
}

#ifdef _WIN32
TEST(FileHelpers, DeleteFolderRecursiveTakesReadOnlyFiles)
{
    CTempFolder temp;
    const std::string root = temp.Path() + "\\tree";
    ASSERT_TRUE(CreateDirectoryRecursive((root + "\\sub\\deeper").c_str()));
    WriteTextFile(root + "\\a.txt", "aaaa");
    WriteTextFile(root + "\\sub\\b.txt", "bb");
    WriteTextFile(root + "\\sub\\deeper\\locked.txt", "locked");
    // Windows refuses to delete a read-only file until the attribute is cleared, so the deletion
    // has to clear it on the way.
    ASSERT_TRUE(SetFileAttributesA((root + "\\sub\\deeper\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));

    // The sum takes in the subfolders: 4 bytes in a.txt, 2 in b.txt and 6 in locked.txt.
    EXPECT_EQ(12, GetFolderSize(root.c_str()));
    EXPECT_EQ(kFindFile, FindFileKind((root + "\\*.txt").c_str()));
    // The pattern matches the folder "sub" and no file, which is a different answer from matching
    // nothing.
    EXPECT_EQ(kFindOnlyFolders, FindFileKind((root + "\\s*").c_str()));
    EXPECT_EQ(kFindNothing, FindFileKind((root + "\\*.jpg").c_str()));

    // Files only: every file goes, the folders stay.
    EXPECT_TRUE(DeleteFolderRecursive(root.c_str(), true));
    EXPECT_TRUE(IsExistingFolder((root + "\\sub\\deeper").c_str()));
    EXPECT_EQ(0, GetFolderSize(root.c_str()));

    WriteTextFile(root + "\\sub\\c.txt", "c");
    SetFileAttributesA((root + "\\sub\\c.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(DeleteFolderRecursive(root.c_str(), false));
    EXPECT_FALSE(IsExistingFolder(root.c_str()));
    EXPECT_TRUE(DeleteFolderRecursive(root.c_str(), false)) << "a missing folder counts as deleted";
    EXPECT_EQ(0, GetFolderSize(root.c_str()));
}

TEST(FileHelpers, DeleteFolderRecursiveStopsAtAFileInUse)
{
    CTempFolder temp;
    const std::string root = temp.Path() + "\\busy";
    ASSERT_TRUE(CreateDirectoryRecursive(root.c_str()));
    const std::string file = root + "\\open.txt";
    WriteTextFile(file, "x");
    // Share mode 0 keeps others from opening or deleting the file while this handle is open, so
    // the folder cannot be emptied.
    HANDLE open = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, open);
    EXPECT_FALSE(DeleteFolderRecursive(root.c_str(), false));
    EXPECT_TRUE(IsExistingFolder(root.c_str()));
    CloseHandle(open);
}

TEST(FileHelpers, ShellRenameAndMove)
{
    CTempFolder temp;
    const std::string from = temp.Path() + "\\old.txt";
    const std::string to = temp.Path() + "\\new.txt";
    WriteTextFile(from, "text");
    EXPECT_TRUE(ShellRenameFile(from.c_str(), to.c_str(), true));
    EXPECT_EQ("text", ReadTextFile(to));
    EXPECT_FALSE(IsExistingFile(from.c_str()));

    const std::string folder = temp.Path() + "\\folder";
    ASSERT_TRUE(CreateDirectoryRecursive((folder + "\\inner").c_str()));
    // A folder is refused here and keeps its name, so the move below still finds it. The error
    // code is read straight afterwards, before another system call can replace it.
    EXPECT_FALSE(ShellRenameFile(folder.c_str(), (temp.Path() + "\\renamed").c_str(), true));
    EXPECT_EQ(0x10000000u, GetLastError());

    // The process stands inside the folder it moves.
    char before[MAX_PATH];
    GetCurrentDirectoryA(sizeof(before), before);
    // Windows holds a handle on the current directory, and that blocks moving the folder around
    // it. The move can succeed only if the process no longer stands there when the folder is
    // moved.
    ASSERT_TRUE(SetCurrentDirectoryA((folder + "\\inner").c_str()));
    const std::string moved = temp.Path() + "\\moved";
    EXPECT_TRUE(ShellMoveFile(folder.c_str(), moved.c_str(), true));
    EXPECT_TRUE(IsExistingFolder((moved + "\\inner").c_str()));
    EXPECT_FALSE(IsExistingFolder(folder.c_str()));
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    SetCurrentDirectoryA(before);
}

TEST(FileHelpers, FreeDiskSpaceOfTheTempVolume)
{
    CTempFolder temp;
    EXPECT_GT(GetFreeDiskSpace(temp.Path().c_str()), 0);
    // A volume that does not exist gives 0, the same answer as a full one.
    EXPECT_EQ(0, GetFreeDiskSpace("Q:\\no\\such\\volume"));
}
#endif
