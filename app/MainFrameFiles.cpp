// Moves of library files between albums, with the message a failure gives
// the user.
#include "app/MainFrame.h"

#include "app/VellumarApp.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"

// Both moves leave the work to a library call that fills in an error text. Success returns 1;
// failure puts that text in place of the %s in the translated message, shows it and returns 0. The
// library is read first, and a failed read counts differently: a photo then goes on as no
// container, while a video without its ExName is not moved.
int CMainFrame::MovePhotoFile(int32_t photoId, const char* root, int32_t album, const char* type, const char* type2,
                              int32_t album2, int32_t photoId2, bool copy)
{
    bool container = false;
    try {
        container = g_pAlbumDB && g_pAlbumDB->IsPhotoContainer(photoId);
    } catch (...) {
    }
    CString error;
    if (MoveLibraryPhotoFile(photoId, root, album, type, type2, album2, photoId2, copy, container, &error))
        return 1;
    CString text = theApp.GetLangString("IDS_MOVEFILE_ERROR");
    text.Replace("%s", error);
    AfxMessageBox(text, MB_OK);
    return 0;
}

int CMainFrame::MoveVideoFile(int32_t videoId, const char* root, int32_t album, const char* type, const char* type2,
                              int32_t album2, int32_t videoId2, bool copy)
{
    CString exName;
    try {
        if (g_pAlbumDB)
            exName = g_pAlbumDB->QueryString(SqlText("select ExName from video where uid=%d", videoId));
    } catch (...) {
    }
    CString error;
    if (!exName.IsEmpty() &&
        MoveLibraryVideoFile(videoId, root, album, type, type2, album2, videoId2, copy, exName, &error))
        return 1;
    // A missing library, a query that throws and an empty ExName all end here. The move was
    // skipped, so error is still blank.
    if (exName.IsEmpty())
        error.Format("no video %d", static_cast<int>(videoId));
    CString text = theApp.GetLangString("IDS_MOVEFILE_ERROR");
    text.Replace("%s", error);
    AfxMessageBox(text, MB_OK);
    return 0;
}
