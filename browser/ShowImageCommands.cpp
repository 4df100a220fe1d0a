// The photo view's commands on the selected item: turning, deleting, the
// wallpaper, the wallpaper set, the editors and the full-screen show.
#include <comdef.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"
#include "library/AlbumDB.h"
#include "library/AlbumDBXml.h"
#include "library/LibraryFailure.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "library/StoredVideoReplace.h"
#include "picture/PictureHelpers.h"
#include "sqlite/SQLiteCursor.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/ListViewEx.h"
#include "browser/PhotoTurn.h"
#include "browser/RightTopSortListView.h"
#include "browser/ShowImageFormView.h"
#include "image/codecs/PixImageJPG.h"
#include "ui/TabView1.h"

namespace {

void ShowFailure(const CSQLiteException& error)
{
    AfxMessageBox(DescribeLibraryFailure(error, LibraryFilePath()), MB_OK | MB_ICONWARNING);
}

CString FormatText(const char* key, const CString& value)
{
    CString text;
    text.Format(LangString(key), static_cast<const char*>(value));
    return text;
}

}  // namespace

void CShowImageFormView::OnRotateCommand(const char* code)
{
    const CString type = GetTabType();
    if (type != "L" && type != "O")
        return;
    int index = -1, uid = 0, album = 0;
    if (!GetSelectedItem(&index, nullptr, &uid, &album))
        return;
    RotatePhoto(type, album, uid, code, index);
}

bool CShowImageFormView::RotatePhoto(const CString& type, int album, int uid, const char* code, int listIndex)
{
    if (!g_pAlbumDB)
        return false;
    CWaitCursor wait;
    const CString root = g_pAlbumDB->GetDataFolder();
    bool container = false;
    try {
        container = g_pAlbumDB->IsPhotoContainer(uid);
    } catch (const CSQLiteException& error) {
        ShowFailure(error);
        return false;
    }
    const CString path = StorePhotoFile(root, type, album, uid, !container);
    const bool online = type == "O";
    // A web photo changes here only when the service took the turned file:
    // the old one waits beside it until then.
    const CString backup = path + ".jpp";
    if (online) {
        ::DeleteFileA(backup);
        if (!::CopyFileA(path, backup, FALSE)) {
            AfxMessageBox(FormatText("IDS_TURNPHOTO_FAILED", path), MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    std::unique_ptr<CPixImageJPG> turned;
    const PhotoTurnResult result = TurnPhotoFile(path, code, &turned);
    if (result == PhotoTurnResult::kUnknownCode) {
        ::DeleteFileA(backup);
        return false;
    }
    if (result != PhotoTurnResult::kTurned) {
        if (online)
            ::DeleteFileA(backup);
        AfxMessageBox(FormatText(result == PhotoTurnResult::kUnreadable ? "IDS_TURNPHOTO_UNREADABLE"
                                                                          : "IDS_TURNPHOTO_FAILED",
                                 path),
                      MB_OK | MB_ICONWARNING);
        return false;
    }
    if (online) {
        CBrowserHost* host = GetBrowserHost();
        if (!host || !host->ReplacePhotoOnService(uid, album)) {
            ::MoveFileExA(backup, path, MOVEFILE_REPLACE_EXISTING);
            RefreshSelectedItem();
            return false;
        }
        ::DeleteFileA(backup);
    }
    try {
        g_pAlbumDB->SetPhotoSize(uid, static_cast<int32_t>(turned->GetWidth()),
                                 static_cast<int32_t>(turned->GetHeight()),
                                 static_cast<int32_t>(GetFileLength(path)));
    } catch (const CSQLiteException& error) {
        ShowFailure(error);
    }
    const CString thumbnail = StorePhotoThumb(root, type, album, uid);
    if (!MakeThumbnail(turned.get(), thumbnail))
        AfxMessageBox(FormatText("IDS_TURNPHOTO_THUMBFAILED", thumbnail), MB_OK | MB_ICONWARNING);
    CString fileName;
    fileName.Format("%d%s", uid, container ? ".vlw" : ".jpg");
    RefreshThumbnail(fileName, uid);
    if (CListViewEx* list = GetThumbnailList())
        if (listIndex >= 0)
            list->DrawThumbnail(listIndex, thumbnail, CString());
    return true;
}

void CShowImageFormView::OnDeleteItem()
{
    int index = -1, uid = 0, album = 0;
    if (!GetSelectedItem(&index, nullptr, &uid, &album))
        return;
    const CString type = GetTabType();
    if (type == "V")
        DeleteSelectedVideo(uid, album, type);
    else
        DeleteSelectedPhoto(uid, album, type);
}

bool CShowImageFormView::ConfirmDelete(const CString& question)
{
    if (!m_bAskBeforeDelete)
        return true;
    CBrowserHost* host = GetBrowserHost();
    bool noMore = false;
    if (!host || !host->Confirm(question, &noMore))
        return false;
    if (noMore)
        m_bAskBeforeDelete = FALSE;
    return true;
}

void CShowImageFormView::DeleteSelectedPhoto(int uid, int album, const CString& type)
{
    if (!g_pAlbumDB)
        return;
    CBrowserHost* host = GetBrowserHost();
    int index = -1;
    GetSelectedItem(&index, nullptr, nullptr, nullptr);
    try {
        const int neighbour = g_pAlbumDB->GetAdjacentPhoto(type, album, uid);
        if (!ConfirmDelete(FormatText("IDS_CONFIRM_DELETEPHOTO", g_pAlbumDB->GetPhotoName(uid))))
            return;
        CWaitCursor wait;
        if (type == "O") {
            // A web photo the service keeps is kept here too.
            if (!host || !host->DeleteOnService("P", g_pAlbumDB->GetVLUID(uid, "Photo")))
                return;
        }
        g_pAlbumDB->DeletePhoto(uid, album, type, false, true);
        AfterItemDeleted(index, neighbour, album, type);
    } catch (const CSQLiteException& error) {
        ShowFailure(error);
    }
}

void CShowImageFormView::DeleteSelectedVideo(int uid, int album, const CString& type)
{
    if (!g_pAlbumDB)
        return;
    // The player lets go of the clip first: a file it holds would stay
    // behind, and the clip play on, after its row is gone.
    ClosePlayer();
    int index = -1;
    GetSelectedItem(&index, nullptr, nullptr, nullptr);
    try {
        const int neighbour = g_pAlbumDB->GetAdjacentVideo(type, album, uid);
        const CString name = g_pAlbumDB->GetVideoName(uid);
        if (!ConfirmDelete(FormatText("IDS_CONFIRM_DELETEVIDEO", name))) {
            ShowSelectedClip();
            return;
        }
        CWaitCursor wait;
        if (!g_pAlbumDB->DeleteVideo(uid, album, type, false, true)) {
            // Held by another program: the video stays, and is said.
            AfxMessageBox(FormatText("IDS_DELETEVIDEO_INUSE", name), MB_OK | MB_ICONWARNING);
            ShowSelectedClip();
            return;
        }
        AfterItemDeleted(index, neighbour, album, type);
    } catch (const CSQLiteException& error) {
        ShowFailure(error);
    }
}

void CShowImageFormView::AfterItemDeleted(int index, int neighbour, int album, const CString& type)
{
    const char* albumTable = type == "V" ? "AlbumV" : type == "W" ? "AlbumW" : "AlbumG";
    CListViewEx* list = GetThumbnailList();
    CTabView1* pane = TabPaneOf(this);
    CRightTopSortListView* albums = pane ? DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList()) : nullptr;
    int count = 0;
    if (neighbour > 0) {
        g_pAlbumDB->SetDUID(album, albumTable, neighbour);
        count = CAlbumDB::GetAlbumViewPhotoCount(type, album);
        if (list && index >= 0) {
            list->GetListCtrl().DeleteItem(index);
            list->ArrangeThumbnails();
        }
        ShowNextItem(index < 0 ? 0 : index);
    } else {
        g_pAlbumDB->SetDUID(album, albumTable, 0);
        if (list) {
            list->StopLoader();
            list->GetListCtrl().DeleteAllItems();
        }
        // Nothing is left to show: the deleted clip must not play on.
        ClearShownItem(Player::kClosed);
    }
    // The row of the album the item was deleted from, whichever row is
    // highlighted.
    if (albums)
        albums->SetAlbumCount(album, count);
}

void CShowImageFormView::OnSetDesktop()
{
    int uid = 0, album = 0;
    const CString type = GetTabType();
    if (type == "V" || !GetSelectedItem(nullptr, nullptr, &uid, &album))
        return;
    if (CBrowserHost* host = GetBrowserHost())
        host->SetWallpaperPhoto(type, album, uid);
}

void CShowImageFormView::OnFullEdit()
{
    int uid = 0, album = 0;
    CString fileName;
    if (!GetSelectedItem(nullptr, &fileName, &uid, &album))
        return;
    const CString type = GetTabType();
    if (type == "V") {
        // The player lets go of the file before the editor takes it.
        if (m_player.GetSafeHwnd())
            m_player.Close();
        if (CBrowserHost* host = GetBrowserHost())
            host->OpenVideoEditor(StorePath(type, album, fileName));
        return;
    }
    CWaitCursor wait;
    if (CBrowserHost* host = GetBrowserHost())
        host->OpenPhotoEditor(type, album, uid);
}

void CShowImageFormView::OnEditProperties()
{
    const CString type = GetTabType();
    int uid = 0, album = 0, index = -1;
    if (type == "F" || !GetSelectedItem(&index, nullptr, &uid, &album))
        return;
    CBrowserHost* host = GetBrowserHost();
    const int32_t category = CAlbumDB::GetAlbumParent(type, album);
    // A clip moved to another album takes its file along: the player lets
    // go of it first, and takes it again where it stays.
    if (type == "V")
        ClosePlayer();
    if (!host || !host->EditItemProperties(type, album, uid)) {
        ShowSelectedClip();
        return;
    }
    // The dialog may have moved the item to another album: the tree then
    // reopens on that album, so that the item leaves this grid and both
    // albums' counts are read anew.
    const int32_t newAlbum = type == "V" ? g_pAlbumDB->QueryInt(SqlText("Select PUID From Video where UID=%d", uid))
                                         : g_pAlbumDB->QueryInt(SqlText("Select PUID From Photo where UID=%d", uid));
    const int32_t newCategory = newAlbum > 0 ? CAlbumDB::GetAlbumParent(type, newAlbum) : 0;
    if (newAlbum > 0 && (newAlbum != album || newCategory != category)) {
        ReopenTreeOn(TabPaneOrCurrent(this), type, newCategory, newAlbum);
        return;
    }
    RefreshSelectedItem();
}

void CShowImageFormView::OnPhotoAction()
{
    int uid = 0, album = 0;
    const CString type = GetTabType();
    if (type == "V" || !GetSelectedItem(nullptr, nullptr, &uid, &album))
        return;
    if (CBrowserHost* host = GetBrowserHost())
        host->ShowPhotoFullScreen(type, album, uid);
}

void CShowImageFormView::OnFullScreen()
{
    int uid = 0, album = 0;
    const CString type = GetTabType();
    CBrowserHost* host = GetBrowserHost();
    if (type == "V" || !host || !g_pAlbumDB || !GetSelectedItem(nullptr, nullptr, &uid, &album))
        return;
    XmlElementPtr request;
    try {
        CAlbumDB& db = *g_pAlbumDB;
        const int32_t category = db.GetParentUID(album, type == "W" ? "AlbumW" : "AlbumG");
        const int32_t branch = db.GetParentUID(category, "Category");
        const int32_t next = db.GetAdjacentPhoto(type, album, uid);
        request = CreateXmlElement(&db, "Menu");
        SetXMLAttribute(request.Get(), "Name", "Image");
        SetXMLAttributeInt(request.Get(), "PUID", uid);
        SetXMLAttributeInt(request.Get(), "AUID", album);
        SetXMLAttributeInt(request.Get(), "CUID", category);
        SetXMLAttributeInt(request.Get(), "BUID", branch);
        SetXMLAttributeInt(request.Get(), "NUID", next);
        SetXMLAttribute(request.Get(), "Type", type);
    } catch (const CSQLiteException& error) {
        ShowFailure(error);
        return;
    } catch (const _com_error& error) {
        ShowHResultError(error.Error());
        return;
    }
    host->ShowPageRequest("Menu", request.Get());
}

void CShowImageFormView::OnAddWallpaperScreenSaver()
{
    int uid = 0, album = 0;
    const CString type = GetTabType();
    if (type == "V" || type == "W" || !GetSelectedItem(nullptr, nullptr, &uid, &album))
        return;
    AddPhotoToWallpaperSet(type, uid, album);
}

bool CShowImageFormView::AddPhotoToWallpaperSet(const CString& type, int uid, int album)
{
    if (!g_pAlbumDB)
        return false;
    CWaitCursor wait;
    CAlbumDB& db = *g_pAlbumDB;
    int32_t category = 0, wallpaper = 0;
    std::vector<CString> copied;
    try {
        if (db.PhotoCopyExists(uid, "W", 0)) {
            // The set holds a photo once; a click that adds nothing says so.
            AfxMessageBox(LangString("IDS_WALLPAPER_COPY_EXISTS"), MB_OK | MB_ICONINFORMATION);
            return true;
        }
        CString categoryName, albumName;
        {
            CSQLiteCursor row = db.ExecuteQuery(
                SqlText("Select A.UID as CUID, A.Name as CName, B.UID, B.Name From \t\t\tCategory A inner join AlbumG B "
                        "on A.UID=B.PUID Where B.Type='%q' \t\t\tand B.UID=%d",
                        static_cast<const char*>(type), album));
            if (row.AtEnd())
                return false;
            categoryName = row.GetTextColumn(1);
            albumName = row.GetTextColumn(3);
        }
        // The row, the album's count and the files go in together: a copy
        // that fails leaves neither a row without its file nor a count
        // raised for a photo that is not there.
        CLibraryTransaction transaction(db);
        bool created = false;
        category = db.GetOrAddCategory(&created, "W", categoryName, 0, true, true);
        wallpaper = db.GetOrAddAlbum(&created, "W", albumName, category, 0, true);
        const int32_t order = db.GetAlbumPhotoCount(wallpaper, "W") + 1;
        const int32_t copy = db.InsertWallpaperCopy(uid, wallpaper, order);
        db.AddAlbumPhotoCount(wallpaper, 1, true);
        db.UpdateNodeDUID(wallpaper, copy, 3, "W");
        const bool container = db.IsPhotoContainer(uid);
        CString error;
        if (!MoveLibraryPhotoFile(uid, db.GetDataFolder(), album, type, "W", wallpaper, copy, true, container, &error))
            throw error;
        copied.push_back(StorePhotoFile(db.GetDataFolder(), "W", wallpaper, copy, !container));
        copied.push_back(StorePhotoThumb(db.GetDataFolder(), "W", wallpaper, copy));
        transaction.Commit();
    } catch (const CSQLiteException& error) {
        for (const CString& file : copied)
            RemoveStoreFile(file);
        ShowFailure(error);
        return false;
    } catch (const CString& error) {
        AfxMessageBox(error, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (CBrowserHost* host = GetBrowserHost())
        host->ShowAlbumInTab("W", category, wallpaper);
    return true;
}

void CShowImageFormView::OnCompressVideo()
{
    int uid = 0, album = 0, index = -1;
    CString fileName;
    if (GetTabType() != "V" || !g_pAlbumDB || !GetSelectedItem(&index, &fileName, &uid, &album))
        return;
    CBrowserHost* host = GetBrowserHost();
    if (!host)
        return;
    // The player holds the file open.
    ClosePlayer();
    const CString folder = g_pAlbumDB->GetDataFolder();
    CString path;
    path.Format("%s\\V\\%d\\%s", static_cast<const char*>(folder), album, static_cast<const char*>(fileName));
    CString output;
    // Whatever the run's end, the view takes the album's clip back: the
    // player was closed for the run and would otherwise stay empty.
    if (!host->CompressVideoFile(path, &output)) {
        if (!output.IsEmpty() && ::GetFileAttributesA(output) != INVALID_FILE_ATTRIBUTES)
            ::DeleteFileA(output);
        PlayVideo(path, uid);
        return;
    }
    // The compressor asked for may well write more than the clip took (a
    // Motion-JPEG file from an MPEG clip): the person asked for a smaller
    // clip, so a result that is not smaller is dropped and the clip stays.
    const int64_t outputLength = GetFileLength(output);
    if (outputLength >= GetFileLength(path)) {
        ::DeleteFileA(output);
        AfxMessageBox(LangString("IDS_COMPRESSVIDEO_NOT_SMALLER"), MB_OK | MB_ICONINFORMATION);
        PlayVideo(path, uid);
        return;
    }
    const int32_t size = outputLength > 0 ? static_cast<int32_t>(std::min<int64_t>(outputLength, 0x7FFFFFFF)) : 0;
    // One step from the whole compressed file to the album's, recorded under
    // the compressed file's own extension: when it cannot be taken, the
    // album's video stays as it was.
    const CString stored = ReplaceStoredVideo(*g_pAlbumDB, uid, path, output, nullptr, size);
    if (stored.IsEmpty()) {
        AfxMessageBox(LangString("IDS_COMPRESSVIDEO_REPLACE_FAILED"), MB_OK | MB_ICONWARNING);
        PlayVideo(path, uid);
        return;
    }
    path = stored;
    const int dot = path.ReverseFind('.');
    const CString thumbnail = StoreVideoThumb(folder, "V", album, uid, dot >= 0 ? path.Mid(dot + 1) : CString());
    int32_t width = 0, height = 0;
    const bool probed = host->ProbeVideoFile(path, thumbnail, &width, &height);
    try {
        CSQLiteCursor row = CAlbumDB::QueryVideo(uid);
        if (!probed && !row.AtEnd()) {
            width = row.GetIntColumn("Width");
            height = row.GetIntColumn("Height");
        }
        row.Finalize();
        g_pAlbumDB->SetVideoSize(uid, size, width, height);
    } catch (const CSQLiteException& error) {
        ShowFailure(error);
    }
    if (CListViewEx* list = GetThumbnailList()) {
        list->SetItemKey(index, path.Mid(path.ReverseFind('\\') + 1));
        list->DrawThumbnail(index, thumbnail, CString());
    }
    PlayVideo(path, uid);
}
