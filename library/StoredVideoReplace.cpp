#include "library/StoredVideoReplace.h"

#include "base/FileHelpers.h"
#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "sqlite/SQLiteException.h"

namespace {
// The extension of a file name without its dot, in lower case; empty when there is none.
CString ExtensionOf(const CString& path)
{
    const int dot = path.ReverseFind('.');
    const int slash = path.ReverseFind('\\');
    CString ext = dot > slash ? path.Mid(dot + 1) : CString();
    ext.MakeLower();
    return ext;
}

CString WithoutExtension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    return dot > path.ReverseFind('\\') ? path.Left(dot) : path;
}

// A file in the way of its replacement, moved beside its place until the
// replacement is known to have succeeded, and then dropped or put back.
class CFileAside {
public:
    // Moves the file at `place` aside when there is one; false when it
    // stays in the way.
    bool Take(const CString& place)
    {
        if (IsExistingFile(place)) {
            const CString aside = place + ".old";
            if (!MoveStoreFile(place, aside))
                return false;
            m_aside = aside;
        }
        m_place = place;
        return true;
    }
    // After a Take: whatever stands at the place now goes, and the file
    // taken comes back.
    void PutBack()
    {
        if (m_place.IsEmpty())
            return;
        RemoveStoreFile(m_place);
        if (!m_aside.IsEmpty())
            MoveStoreFile(m_aside, m_place);
    }
    void Drop()
    {
        if (!m_aside.IsEmpty())
            RemoveStoreFile(m_aside);
    }

private:
    CString m_place;
    CString m_aside;
};
}  // namespace

CString StoredVideoThumb(const char* storedPath)
{
    const CString path(storedPath);
    const int slash = path.ReverseFind('\\');
    return path.Left(slash < 0 ? 0 : slash) + "\\TH\\" + path.Mid(slash + 1);
}

CString ReplaceStoredVideo(CAlbumDB& db, int32_t videoUID, const char* storedPath, const char* newFile,
                           const char* newThumb, int32_t fileSize)
{
    const CString stored(storedPath);
    const bool withThumb = newThumb && *newThumb;
    const CString ext = ExtensionOf(newFile);
    const CString target = WithoutExtension(stored) + "." + ext;
    const CString targetThumb = StoredVideoThumb(target);
    // The old clip and thumbnail stay whole beside their places until the
    // new ones are in and the row is committed: a step that fails puts
    // them back as they were.
    CFileAside oldClip, oldThumb;
    bool done = !ext.IsEmpty() && ext.GetLength() <= 4 &&  // ExName holds four characters at most
                oldClip.Take(target) && (!withThumb || oldThumb.Take(targetThumb));
    if (done) {
        try {
            CLibraryTransaction transaction(db);
            db.SetVideoFile(videoUID, ext, fileSize);
            done = MoveStoreFile(newFile, target) && (!withThumb || MoveStoreFile(newThumb, targetThumb));
            if (done)
                transaction.Commit();
        } catch (const CSQLiteException&) {
            done = false;
        }
    }
    if (!done) {
        oldClip.PutBack();
        oldThumb.PutBack();
        RemoveStoreFile(newFile);
        if (withThumb)
            RemoveStoreFile(newThumb);
        return CString();
    }
    oldClip.Drop();
    oldThumb.Drop();
    if (target.CompareNoCase(stored) != 0) {
        RemoveStoreFile(stored);
        RemoveStoreFile(StoredVideoThumb(stored));
    }
    return target;
}
