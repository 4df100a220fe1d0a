// Staging and filing a folder of photos as the import screen does, timed.
#include <windows.h>
#include <comdef.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "base/FileHelpers.h"
#include "base/RegistryHelpers.h"
#include "base/XmlHelpers.h"
#include "library/AlbumDB.h"
#include "framework/MessageBox.h"
#include "import/ImportManager.h"

namespace {

// Builds an XML list of the .jpg files in one folder, has the import manager stage them while main
// pumps messages until the finished event, then files the staged photos into an album of the
// library in the data folder. The two phases are timed apart and printed with the photo count and
// peak memory. The exit status is 2 for missing arguments, and 1 when the import does not start,
// filing reports an error or the filed number differs from the listed one.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

XmlElementPtr ListFolder(CAlbumDB& db, const CString& folder, int* count)
{
    XmlElementPtr root;
    if (FAILED(db.GetXmlDocument()->createElement(_bstr_t("ImportRoot"), root.GetAddressOf())))
        return nullptr;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(JoinPath(folder, "*.jpg"), &found);
    // A folder without a match gives an element with no children and leaves the count alone; null
    // is kept for a failure to create the element.
    if (find == INVALID_HANDLE_VALUE)
        return root;
    do {
        IXMLDOMNode* node = AppendXMLChild(db.GetXmlDocument(), root.Get(), "Import");
        XmlElementPtr child;
        node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(child.GetAddressOf()));
        // The child pointer holds its own reference from QueryInterface, so the one from the
        // append is given back here.
        node->Release();
        SetXMLAttribute(child.Get(), "Action", "Image");
        SetXMLAttribute(child.Get(), "Name", JoinPath(folder, found.cFileName));
        ++*count;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return root;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_import SOURCE_FOLDER DATA_FOLDER\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Messages go to stderr and are answered with IDOK, so no dialog holds up the run.
    AfxSetMessageBoxHandler([](HWND, const char* text, const char*, UINT) {
        std::fprintf(stderr, "message: %s\n", text);
        return IDOK;
    });
    // The library object takes no path, so the folder has to be set before it is constructed.
    SetDataBasePath(argv[2]);
    int status = 0;
    {
        // This inner scope destroys the manager, the XML list and the library before
        // CoUninitialize, since COM pointers must be released while COM is still up.
        CAlbumDB db;
        g_pAlbumDB = &db;
        bool created = false;
        const int32_t category = db.GetOrAddCategory(&created, "L", "Bench", 0, true, false);
        const int32_t album = db.GetOrAddAlbum(&created, "L", "Import bench", category, 0, false);
        db.CreateAlbumThumbFolder(album, "L");

        int count = 0;
        XmlElementPtr list = ListFolder(db, argv[1], &count);
        CImportManager manager;
        bool finished = false;
        manager.SetObserver([&](CImportManager::ImportEvent event, const CString&) {
            if (event == CImportManager::kImportFinished)
                finished = true;
        });
        const auto start = std::chrono::steady_clock::now();
        if (!list || !manager.StartImport(list.Get())) {
            std::fprintf(stderr, "the import did not start\n");
            return 1;
        }
        while (!finished) {
            // With no handles this waits for messages alone; the 100 ms limit has the flag checked
            // again even when none arrive.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
        }
        const double staging = Seconds(start);
        const auto filingStart = std::chrono::steady_clock::now();
        CString error;
        std::vector<CString> skipped;
        const int32_t filed = manager.FilePhotos(db, album, &error, &skipped);
        const double filing = Seconds(filingStart);
        PROCESS_MEMORY_COUNTERS memory = {};
        memory.cb = sizeof(memory);
        GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
        // The peak covers the whole process so far, not just the timed phases; 52428800 bytes
        // print as 50.0.
        std::printf("photos %d\nfiled %d\nstage %.3f\nfile %.3f\ntotal %.3f\npeak_mb %.1f\n", count,
                    static_cast<int>(filed), staging, filing, staging + filing,
                    static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0));
        // Ten photos listed and nine filed fail the run even with an empty error text, after the
        // figures are printed.
        if (!error.IsEmpty() || filed != count) {
            std::fprintf(stderr, "filing: %s (%zu skipped)\n", static_cast<const char*>(error), skipped.size());
            status = 1;
        }
        g_pAlbumDB = nullptr;
    }
    CoUninitialize();
    return status;
}
