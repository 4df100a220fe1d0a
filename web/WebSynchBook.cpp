// Synchronisation bookkeeping: the Synching marks of the synchronised
// type's rows, and the removal of what a complete download did not confirm.
#include "web/WebSession.h"

#include <stdexcept>

#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/SqlText.h"

namespace {

// The marks are the only values the column takes; anything else would
// reach the SQL text.
const char* CheckedMark(const char* mark)
{
    const CString text = mark ? mark : "";
    if (text != "N" && text != "Y" && !text.IsEmpty())
        throw std::invalid_argument("unknown synchronisation mark");
    return mark ? mark : "";
}

// Runs the query for the next marked row and deletes it until none is
// left. A delete that leaves its row in place would bring the same row
// back for ever: that ends the loop with an error instead.
template <typename DeleteRow>
void DeleteWhileFound(CAlbumDB& db, const CString& query, DeleteRow deleteRow)
{
    int32_t previous = -1;
    for (;;) {
        const int32_t uid = db.QueryInt(query);
        if (uid < 0)
            return;
        if (uid == previous)
            throw std::runtime_error("a synchronised row could not be removed");
        deleteRow(uid);
        previous = uid;
    }
}

}  // namespace

void CWebSession::MarkSynching(const char* type, const char* mark, CAlbumDB* db)
{
    CAlbumDB& target = db ? *db : *m_pSynchDB;
    const char* value = CheckedMark(mark);
    CLibraryTransaction transaction(target);
    target.ExecSQL(SqlText("Update Category Set Synching='%q' Where Type='%q' and PUID=%d", value, type,
                           target.GetBranchUID(0, type)));
    target.ExecSQL(SqlText("Update AlbumG Set Synching='%q' Where Type='%q'", value, type));
    target.ExecSQL(SqlText("Update Photo Set Synching='%q' Where Type='%q'", value, type));
    transaction.Commit();
}

void CWebSession::MarkSynched(int32_t uid, const char* type, const char* table)
{
    const CString name = table ? table : "";
    if (name != "Category" && name != "AlbumG" && name != "Photo")
        throw std::invalid_argument("not a synchronised table");
    m_pSynchDB->ExecSQL(SqlText("Update %s Set Synching='N' Where Type='%q' and UID=%d", table, type, uid));
}

void CWebSession::DeleteFilelessPhotos(const char* type, int32_t albumId, CAlbumDB* db)
{
    CAlbumDB& target = db ? *db : *m_pSynchDB;
    CLibraryTransaction transaction(target);
    DeleteWhileFound(
        target, SqlText("Select UID From Photo Where Type='%q' and PUID=%d and Synching='' LIMIT 1", type, albumId),
        [&](int32_t uid) { target.DeletePhoto(uid, albumId, type, true, true); });
    transaction.Commit();
}

void CWebSession::DeleteUnsynched(const char* type, CAlbumDB* db)
{
    CAlbumDB& target = db ? *db : *m_pSynchDB;
    // Categories first: their albums and photos go with them.
    DeleteWhileFound(target, SqlText("Select UID From Category Where Type='%q' and Synching='Y' LIMIT 1", type),
                     [&](int32_t uid) { target.DeleteCategory(uid, type, true); });
    DeleteWhileFound(target, SqlText("Select UID From AlbumG Where Type='%q' and Synching='Y' LIMIT 1", type),
                     [&](int32_t uid) {
                         int32_t category = 0;
                         target.DeleteAlbum(uid, &category, type, true);
                     });
    DeleteWhileFound(target, SqlText("Select UID From Photo Where Type='%q' and Synching='Y' LIMIT 1", type),
                     [&](int32_t uid) {
                         target.DeletePhoto(uid, target.GetParentUID(uid, "Photo"), type, true, true);
                     });
}
