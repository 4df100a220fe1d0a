// The import manager's staging folder and its stop-and-wait destruction,
// on real folders of the prefix's application-data folder.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "framework/MessageBox.h"
#include "import/ImportManager.h"
#include "tests/support/LibraryFixture.h"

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

CString RecoveredText(const char* key)
{
    return std::strcmp(key, "IDS_IMPORT_RECOVERED") == 0 ? "%d|%s" : key;
}

std::string FileText(const CString& path)
{
    std::string text;
    if (FILE* file = fopen(path, "rb")) {
        char buffer[256];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, got);
        fclose(file);
    }
    return text;
}

// A run that never ended (a crash, a session closed under it) leaves a scan
// that exists nowhere else in the staging folder: the next start keeps it in
// a folder among the user's pictures and says where, and empties the rest
// (copies of files still at their source) as before.
TEST(ImportManager, OnlyCopiesLeftByARunThatNeverEndedAreKeptAndNamed)
{
    const CString temp = AppDataPath("\\Vellumar\\Tem");
    DeleteFolderRecursive(AppDataPath("\\Vellumar"), false);
    std::vector<std::string> boxes;
    AfxSetMessageBoxHandler([&boxes](HWND, const char* text, const char*, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    SetLangTextSource(&RecoveredText);
    // The staged list is an XML document of the library's.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::unique_ptr<CTestLibrary> library(new CTestLibrary("vl-import-"));

    CImportManager* crashed = new CImportManager;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 64;
    info.bmiHeader.biHeight = 48;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP scan = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(scan && bits);
    memset(bits, 0x80, 64 * 48 * 3);
    ASSERT_TRUE(crashed->ImportBitmap(scan)) << (boxes.empty() ? "" : boxes.back());
    DeleteObject(scan);
    ASSERT_EQ(1, crashed->CountOnlyCopies());
    WriteStagedFile(temp + "\\copied-from-a-folder.jpg");
    std::vector<CString> staged;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(temp + "\\*.jpg", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        if (strcmp(found.cFileName, "copied-from-a-folder.jpg") != 0)
            staged.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    ASSERT_EQ(1u, staged.size());
    const std::string scanBytes = FileText(temp + "\\" + staged[0]);
    ASSERT_FALSE(scanBytes.empty());
    boxes.clear();

    // The next start, the crashed run's files still there (its object is
    // never destroyed, as a crashed process's never is).
    {
        CImportManager next;
        ASSERT_EQ(1u, boxes.size());
        const std::string box = boxes[0];
        ASSERT_EQ(0u, box.find("1|")) << box;
        const CString folder(box.substr(2).c_str());
        EXPECT_NE(-1, folder.Find("Vellumar recovered ")) << box;
        EXPECT_EQ(scanBytes, FileText(folder + "\\" + staged[0]));
        EXPECT_FALSE(IsExistingFile(temp + "\\" + staged[0]));
        EXPECT_FALSE(IsExistingFile(temp + "\\copied-from-a-folder.jpg"));
        EXPECT_EQ(0, next.CountOnlyCopies());
        DeleteFolderRecursive(folder, false);
    }
    // Kept once: the start after that finds nothing to keep.
    boxes.clear();
    {
        CImportManager third;
        EXPECT_TRUE(boxes.empty());
    }
    // A run that ended leaves nothing either: the scan staged and then
    // discarded with the staging area.
    {
        CImportManager ended;
        HBITMAP again = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(ended.ImportBitmap(again));
        DeleteObject(again);
        ended.DeleteTempFolder();
    }
    CImportManager last;
    EXPECT_TRUE(boxes.empty());
    SetLangTextSource(nullptr);
    AfxSetMessageBoxHandler(nullptr);
    library.reset();
    CoUninitialize();
    (void)crashed;  // never destroyed: the run that crashed
}

}  // namespace
