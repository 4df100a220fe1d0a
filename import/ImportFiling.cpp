// Filing: the staged pictures and clips go into an album of the library.
#include "import/ImportManager.h"

#include <comdef.h>

#include <algorithm>

#include "app/base/FileHelpers.h"
#include "app/base/LangText.h"
#include "app/library/AlbumDB.h"
#include "app/library/LibraryTransaction.h"
#include "app/library/PhotoStore.h"
#include "app/library/SqlText.h"
#include "app/picture/PictureHelpers.h"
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
            if (!TransferStoreFiles(item.staged, item.stagedThumb, item.target, item.targetThumb, false, nullptr))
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
        if (error)
            *error = e.GetErrorMessage() ? e.GetErrorMessage() : "";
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

int32_t CImportManager::FilePhotos(CAlbumDB& db, int32_t albumUID, CString* error, std::vector<CString>* skipped)
{
    CWaitCursor wait;
    std::vector<FilingItem> items;
    for (const XmlElementPtr& entry : StagedEntries()) {
        FilingItem item;
        if (!ReadStagedItem(entry, m_strTempFolder, m_strThumbFolder, false, item))
            continue;
        CPixImageJPG image;
        if (!image.Load(item.staged) || !MakeThumbnail(&image, item.stagedThumb)) {
            if (skipped)
                skipped->push_back(item.name);
            continue;
        }
        item.width = static_cast<int32_t>(image.GetWidth());
        item.height = static_cast<int32_t>(image.GetHeight());
        item.fileSize = FileSizeOf(item.staged);
        items.push_back(item);
    }
    return FileItems(db, albumUID, items, false, error);
}

int32_t CImportManager::FileVideos(CAlbumDB& db, int32_t albumUID, CString* error, std::vector<CString>* skipped)
{
    CWaitCursor wait;
    std::vector<FilingItem> items;
    for (const XmlElementPtr& entry : StagedEntries()) {
        FilingItem item;
        if (!ReadStagedItem(entry, m_strTempFolder, m_strThumbFolder, true, item))
            continue;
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
