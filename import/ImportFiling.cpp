// Filing: the staged pictures and clips go into an album of the library.
#include "import/ImportManager.h"

#include <comdef.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/DebugLog.h"
#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "picture/PictureHelpers.h"
#include "framework/WaitCursor.h"
#include "image/codecs/PixImageJPG.h"

namespace {

// A staged file that could not be moved into the store.
struct StoreMoveFailed {};

// One staged entry on its way into the store.
struct FilingItem {
    CString name;  // staged file name
    CString staged;
    CString stagedThumb;
    CString date;
    CString exName;  // videos: the extension, lower case, without the dot
    int32_t width = 0;
    int32_t height = 0;
    int32_t fileSize = 0;
    CString target;
    CString targetThumb;
};

int32_t FileSizeOf(const char* path)
{
    const int64_t size = GetFileLength(path);
    return static_cast<int32_t>((std::min)(size, static_cast<int64_t>(INT32_MAX)));
}

// Reads one entry of the staging list. False when there is nothing to file:
// the entry has no name, or its file was deleted from the preview since it
// was staged. A clip's size comes from the list (the grabber measured it);
// a photo's from its own decode later.
bool ReadStagedItem(const XmlElementPtr& entry, const CString& tempFolder, const CString& thumbFolder,
                    bool withSize, FilingItem& item)
{
    {
        CXmlDocumentLock lock;
        item.name = GetXMLAttribute(entry.Get(), "Name");
        item.date = GetXMLAttribute(entry.Get(), "Date");
        if (withSize) {
            item.width = GetXMLAttributeInt(entry.Get(), "W", 0);
            item.height = GetXMLAttributeInt(entry.Get(), "H", 0);
        }
    }
    item.staged = JoinPath(tempFolder, item.name);
    item.stagedThumb = JoinPath(thumbFolder, item.name);
    return !item.name.IsEmpty() && IsExistingFile(item.staged);
}

// Puts back what a failed filing had already moved into the store.
void MoveBack(const std::vector<FilingItem>& items, size_t moved)
{
    for (size_t i = 0; i < moved; ++i)
        TransferStoreFiles(items[i].target, items[i].targetThumb, items[i].staged, items[i].stagedThumb, false,
                           nullptr);
}

// The filing journal: while a filing runs, one line per item moved into the
// store ("<table>\t<uid>\t<file>\t<thumbnail>"), written before the move.
// A filing that was cut off (the process killed, the machine off) leaves
// it behind; its rows were never committed, so the files it names are
// taken out of the store again before the library is used for filing.
CString JournalPath(CAlbumDB& db)
{
    return JoinPath(db.GetDataFolder(), "ImportFiling.journal");
}

class CFilingJournal {
public:
    explicit CFilingJournal(const CString& path) : m_strPath(path)
    {
        m_hFile = ::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~CFilingJournal()
    {
        if (m_hFile != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_hFile);
        ::DeleteFileA(m_strPath);
    }
    CFilingJournal(const CFilingJournal&) = delete;
    CFilingJournal& operator=(const CFilingJournal&) = delete;

    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    // The line reaches the system before the file moves, so that a kill
    // right after the move still finds it.
    bool Add(const char* table, int32_t uid, const CString& file, const CString& thumb)
    {
        CString line;
        line.Format("%s\t%d\t%s\t%s\r\n", table, uid, static_cast<const char*>(file),
                    static_cast<const char*>(thumb));
        DWORD written = 0;
        return ::WriteFile(m_hFile, static_cast<const char*>(line), static_cast<DWORD>(line.GetLength()), &written,
                           nullptr) &&
               written == static_cast<DWORD>(line.GetLength());
    }

private:
    CString m_strPath;
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
};

CString MoveError(CAlbumDB& db)
{
    CString text;
    text.Format(LangString("IDS_MOVEFILE_ERROR"), static_cast<const char*>(db.GetDataFolder()));
    return text;
}

// Inserts the rows, makes the first item the cover, adds the count and moves
// the files, as one transaction: a failure anywhere leaves the library and
// the staging folder as they were.
int32_t FileItems(CAlbumDB& db, int32_t albumUID, std::vector<FilingItem>& items, bool video, CString* error)
{
    if (items.empty())
        return 0;
    const char* type = video ? "V" : "L";
    const CString root = db.GetDataFolder();
    if (!db.CreateAlbumThumbFolder(albumUID, type)) {
        if (error)
            *error = MoveError(db);
        return 0;
    }
    if (!CImportManager::RecoverInterruptedFiling(db)) {
        if (error)
            *error = MoveError(db);
        return 0;
    }
    CFilingJournal journal(JournalPath(db));
    if (!journal.IsOpen()) {
        if (error)
            *error = MoveError(db);
        return 0;
    }
    size_t moved = 0;
    try {
        CLibraryTransaction transaction(db);
        const int32_t base = video ? db.GetVideoAlbumCount(albumUID) : db.GetAlbumPhotoCount(albumUID, type);
        for (size_t i = 0; i < items.size(); ++i) {
            FilingItem& item = items[i];
            const int32_t orderNum = base + static_cast<int32_t>(i) + 1;
            const CString title = CImportManager::StripExtension(item.name);
            int32_t uid;
            if (video) {
                uid = db.ExecSQL(SqlText("Insert into video(Name,ExName,Type,TakeDate,PUID,Width,Height,FileSize,"
                                         "OrderNum) values('%q','%q','V','%q',%d,%d,%d,%d,%d)",
                                         static_cast<const char*>(title), static_cast<const char*>(item.exName),
                                         static_cast<const char*>(item.date), albumUID, item.width, item.height,
                                         item.fileSize, orderNum),
                                 true);
                item.target = StoreVideoFile(root, type, albumUID, uid, item.exName);
                item.targetThumb = StoreVideoThumb(root, type, albumUID, uid, item.exName);
            } else {
                uid = db.ExecSQL(SqlText("Insert into Photo(Name,Type,TakeDate,PUID,Width,Height,FileSize,OrderNum,"
                                         "IsJPG) values('%q','L','%q',%d,%d,%d,%d,%d,'Y')",
                                         static_cast<const char*>(title), static_cast<const char*>(item.date), albumUID,
                                         item.width, item.height, item.fileSize, orderNum),
                                 true);
                item.target = StorePhotoFile(root, type, albumUID, uid, true);
                item.targetThumb = StorePhotoThumb(root, type, albumUID, uid);
            }
            if (i == 0)
                db.UpdateNodeDUID(albumUID, uid, 3, type);
            if (!journal.Add(video ? "video" : "Photo", uid, item.target, item.targetThumb) ||
                !TransferStoreFiles(item.staged, item.stagedThumb, item.target, item.targetThumb, false, nullptr))
                throw StoreMoveFailed();
            ++moved;
        }
        if (video)
            db.AddVideoAlbumCount(albumUID, static_cast<int32_t>(items.size()));
        else
            db.AddAlbumPhotoCount(albumUID, static_cast<int32_t>(items.size()), false);
        transaction.Commit();
    } catch (const CSQLiteException& e) {
        MoveBack(items, moved);
        // The person reads what happened in their language; the database's
        // own words (English) go to the log.
        DebugLog(CString("Import: filing failed: ") + (e.GetErrorMessage() ? e.GetErrorMessage() : ""));
        if (error)
            *error = LangString("IDS_IMPORT_LIBRARY_ERROR");
        return 0;
    } catch (const StoreMoveFailed&) {
        MoveBack(items, moved);
        if (error)
            *error = MoveError(db);
        return 0;
    }
    return static_cast<int32_t>(items.size());
}

}  // namespace

bool CImportManager::RecoverInterruptedFiling(CAlbumDB& db)
{
    const CString path = JournalPath(db);
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    std::string text;
    char buffer[16384];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    ::CloseHandle(file);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();  // a line cut off by the kill names no moved file
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        else if (end == text.size())
            break;
        const size_t t1 = line.find('\t');
        const size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        const size_t t3 = t2 == std::string::npos ? t2 : line.find('\t', t2 + 1);
        if (t3 == std::string::npos)
            continue;
        const std::string table = line.substr(0, t1);
        if (table != "Photo" && table != "video")
            continue;
        const int32_t uid = static_cast<int32_t>(std::atol(line.substr(t1 + 1, t2 - t1 - 1).c_str()));
        // A row that exists was committed: its files belong to it. When the
        // library cannot tell, the journal stays for the next try.
        try {
            if (uid <= 0 || db.QueryInt(SqlText("Select UID from %s where UID=%d", table.c_str(), uid)) == uid)
                continue;
        } catch (const CSQLiteException&) {
            return false;
        }
        ::DeleteFileA(line.substr(t2 + 1, t3 - t2 - 1).c_str());
        ::DeleteFileA(line.substr(t3 + 1).c_str());
    }
    return ::DeleteFileA(path) != FALSE;
}

int32_t CImportManager::FilePhotos(CAlbumDB& db, int32_t albumUID, CString* error, std::vector<CString>* skipped)
{
    CWaitCursor wait;
    std::vector<FilingItem> items;
    std::vector<CString> met;
    for (const XmlElementPtr& entry : StagedEntries()) {
        FilingItem item;
        // The list may name a staged file twice: its second move would find
        // it gone and undo the filing.
        if (!ReadStagedItem(entry, m_strTempFolder, m_strThumbFolder, false, item) || HasName(met, item.name))
            continue;
        met.push_back(item.name);
        // Staging proved the picture readable and made its thumbnail, and a
        // turn in the preview rewrites both: the size comes from the file's
        // header as it is now, and only a missing thumbnail is made again.
        CPixImageJPG header;
        header.SetEscape(-1);
        const bool readable =
            header.Load(item.staged) &&
            (IsExistingFile(item.stagedThumb) || MakeThumbnailFromJpegFile(item.staged, item.stagedThumb, nullptr, nullptr));
        if (!readable || header.GetWidth() == 0 || header.GetHeight() == 0) {
            if (skipped)
                skipped->push_back(item.name);
            continue;
        }
        item.width = static_cast<int32_t>(header.GetWidth());
        item.height = static_cast<int32_t>(header.GetHeight());
        item.fileSize = FileSizeOf(item.staged);
        items.push_back(item);
    }
    return FileItems(db, albumUID, items, false, error);
}

int32_t CImportManager::FileVideos(CAlbumDB& db, int32_t albumUID, CString* error, std::vector<CString>* skipped)
{
    CWaitCursor wait;
    std::vector<FilingItem> items;
    std::vector<CString> met;
    for (const XmlElementPtr& entry : StagedEntries()) {
        FilingItem item;
        // The list may name a staged file twice: its second move would find
        // it gone and undo the filing.
        if (!ReadStagedItem(entry, m_strTempFolder, m_strThumbFolder, true, item) || HasName(met, item.name))
            continue;
        met.push_back(item.name);
        item.exName = GetFileExtension(item.name);
        item.exName.MakeLower();
        if (item.exName.IsEmpty()) {
            if (skipped)
                skipped->push_back(item.name);
            continue;
        }
        item.fileSize = FileSizeOf(item.staged);
        items.push_back(item);
    }
    return FileItems(db, albumUID, items, true, error);
}
