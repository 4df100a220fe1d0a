// The import manager's staging folder and its stop-and-wait destruction,
// on real folders of the prefix's application-data folder.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <thread>

#include "base/FileHelpers.h"
#include "import/ImportManager.h"

namespace {

CString AppDataPath(const char* suffix) { return GetSpecialFolderPath(CSIDL_APPDATA, suffix); }

void WriteStagedFile(const CString& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << static_cast<const char*>(path);
    DWORD written = 0;
    ::WriteFile(file, "staged", 6, &written, nullptr);
    CloseHandle(file);
}

TEST(ImportManager, MakesItsTempFolderAndEmptiesItKeepingTheFolders)
{
    const CString temp = AppDataPath("\\Vellumar\\Tem");
    DeleteFolderRecursive(AppDataPath("\\Vellumar"), false);
    CImportManager manager;
    EXPECT_STREQ(manager.GetTempFolder(), temp);
    ASSERT_TRUE(IsExistingFolder(temp));
    ASSERT_TRUE(IsExistingFolder(temp + "\\Th"));
    EXPECT_FALSE(manager.IsImportRunning());

    WriteStagedFile(temp + "\\1.jpg");
    WriteStagedFile(temp + "\\clip.flv", FILE_ATTRIBUTE_READONLY);
    WriteStagedFile(temp + "\\Th\\1.jpg");
    manager.DeleteTempFolder();
    for (const char* name : {"\\1.jpg", "\\clip.flv", "\\Th\\1.jpg"})
        EXPECT_FALSE(IsExistingFile(temp + name)) << name;
    EXPECT_TRUE(IsExistingFolder(temp + "\\Th"));

    // A second manager finds the folders there and changes nothing.
    CImportManager again;
    EXPECT_TRUE(IsExistingFolder(temp + "\\Th"));
}

// Runs a worker that behaves as the import thread: polls the stop flag
// every few milliseconds and clears the handle as its last act.
class CWorkingImportManager : public CImportManager {
public:
    explicit CWorkingImportManager(bool* pStopped)
    {
        HANDLE self = nullptr;
        DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        m_hImportThread = self;
        std::thread([this, pStopped] {
            while (!m_bStop)
                Sleep(10);
            Sleep(150);  // the last file still being staged
            *pStopped = true;
            HANDLE handle = m_hImportThread.exchange(nullptr);
            CloseHandle(handle);
        }).detach();
    }
};

TEST(ImportManager, DestructionStopsTheImportThreadAndWaitsForIt)
{
    bool stopped = false;
    {
        CWorkingImportManager manager(&stopped);
        EXPECT_TRUE(manager.IsImportRunning());
        Sleep(50);
        EXPECT_FALSE(stopped);
    }
    EXPECT_TRUE(stopped);
}

}  // namespace
