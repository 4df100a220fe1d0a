// A filing cut off by a real process kill: the library that is left, once
// opened again, keeps every rule and the photo store holds no file without
// its row.
#include <gtest/gtest.h>

#include <comdef.h>

#include <filesystem>
#include <string>

#include "base/FileHelpers.h"
#include "base/RegistryHelpers.h"
#include "base/XmlHelpers.h"
#include "library/PhotoStore.h"
#include "image/codecs/PixImageJPG.h"
#include "import/ImportManager.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestProcess.h"

namespace {

// Starts this test program a second time as a child that files 400 pictures, kills it while its
// journal is growing, then reopens the library and checks that recovery left either none or all of
// them. The two sides meet through these environment variables and the library folder on disk. The
// variables must be set before the child starts, and the child must be gone before the library is
// opened again.
const char kFolderVariable[] = "VL_KILL_TEST_FOLDER";
const char kAlbumVariable[] = "VL_KILL_TEST_ALBUM";
const int kPictures = 400;

// Gives an empty string when the variable is unset or does not fit. For a value too long,
// GetEnvironmentVariableA returns the size it needs, which is above sizeof(value), so the buffer
// is not used.
std::string Variable(const char* name)
{
    char value[MAX_PATH] = {0};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value) : std::string();
}

// With the error_code overload, a folder that cannot be opened counts as 0 instead of throwing.
size_t CountStoreFiles(const CString& root)
{
    size_t count = 0;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(static_cast<const char*>(root)) / "L";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            ++count;
    return count;
}

}  // namespace

// The program's side, run as a child process by the test below: stages
// many small pictures and files them into the album.
TEST(ImportKillChild, FilesStagedPictures)
{
    const std::string folder = Variable(kFolderVariable);
    if (folder.empty())
        GTEST_SKIP() << "run by the kill test only";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetDataBasePath(folder.c_str());
    {
        // The inner block destroys the library and the manager before CoUninitialize, while COM is
        // still there for the XML objects they work with.
        CAlbumDB db;
        g_pAlbumDB = &db;
        CImportManager manager;
        const CString first = JoinPath(manager.GetTempFolder(), "kill0.jpg");
        CPixImage image;
        ASSERT_TRUE(image.Create(16, 16, 24, PIXIMAGE_FORMAT_JPG));
        ASSERT_TRUE(image.Save(first, PIXIMAGE_FORMAT_JPG));
        for (int i = 0; i < kPictures; ++i) {
            CString name;
            name.Format("kill%d.jpg", i);
            // kill0.jpg is the picture saved above; copying it onto itself would fail.
            if (i > 0) {
                ASSERT_TRUE(CopyFileA(first, JoinPath(manager.GetTempFolder(), name), FALSE));
            }
            XmlElementPtr entry;
            ASSERT_EQ(S_OK, db.GetXmlDocument()->createElement(_bstr_t("Import"), entry.GetAddressOf()));
            SetXMLAttribute(entry.Get(), "Name", name);
            manager.AddToStagedList(entry.Get());
        }
        CString error;
        EXPECT_EQ(kPictures, manager.FilePhotos(db, std::atoi(Variable(kAlbumVariable).c_str()), &error, nullptr))
            << static_cast<const char*>(error);
        g_pAlbumDB = nullptr;
    }
    CoUninitialize();
}

class ImportKillTest : public LibraryTest {};

TEST_F(ImportKillTest, KillInTheMiddleOfFilingLeavesAConsistentLibrary)
{
    const int32_t album = AddAlbum("L", AddCategory("L", "Trips"), "Coast");
    for (int i = 0; i < 5; ++i)
        AddPhoto("L", album, ("earlier" + std::to_string(i)).c_str());
    const CString root = db().GetDataFolder();
    const CString journal = JoinPath(root, "ImportFiling.journal");

    char self[MAX_PATH] = {0};
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof(self)), 0u);
    std::string command = std::string("\"") + self + "\" --gtest_filter=ImportKillChild.FilesStagedPictures";
    // The child takes a copy of the environment as it starts, so both variables can be cleared
    // right after; the child test then skips itself if it runs later in this process.
    SetEnvironmentVariableA(kFolderVariable, m_folder.c_str());
    SetEnvironmentVariableA(kAlbumVariable, std::to_string(album).c_str());
    PROCESS_INFORMATION process = {};
    const bool started = StartTestProcess(nullptr, command, &process);
    SetEnvironmentVariableA(kFolderVariable, nullptr);
    SetEnvironmentVariableA(kAlbumVariable, nullptr);
    ASSERT_TRUE(started);

    // Killed once the filing has moved a good part of its files.
    bool killed = false;
    // Ends when the child finishes by itself, when the journal passes 3200 bytes, or after 90
    // seconds; only the second way can set killed.
    for (const DWORD until = GetTickCount() + 90000; GetTickCount() < until;) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
            break;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(journal, GetFileExInfoStandard, &data) && data.nFileSizeLow > 40 * 80) {
            killed = TerminateProcess(process.hProcess, 9) != FALSE;
            break;
        }
        Sleep(1);
    }
    // TerminateProcess returns before the process is gone, and its open files must be closed
    // before the library is opened here.
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_TRUE(killed) << "the filing ended before it could be cut off";
    // The five earlier photos account for 10 files, two each; more than 12 shows that the filing
    // had begun to add its own.
    EXPECT_GT(CountStoreFiles(root), 2u * 5 + 2) << "the kill left moved files without committed rows";

    // The program opens the library again.
    g_pAlbumDB = nullptr;
    // Destroyed on its own first: reset(new CAlbumDB) alone would construct the second library
    // while the first still existed.
    m_db.reset();
    SetDataBasePath(m_folder.c_str());
    m_db.reset(new CAlbumDB);
    g_pAlbumDB = m_db.get();
    EXPECT_TRUE(CImportManager::RecoverInterruptedFiling(db()));
    EXPECT_FALSE(IsExistingFile(journal));
    const int32_t count = db().GetAlbumPhotoCount(album, "L");
    // All or nothing: 5 or 405 photos, so the store must hold 10 or 810 files.
    EXPECT_TRUE(count == 5 || count == 5 + kPictures) << count;
    ExpectConsistent();
    EXPECT_EQ(CountStoreFiles(root), 2u * static_cast<size_t>(count));
}
