#include "library/LibraryReadTransaction.h"

#include <sqlite3.h>

#include "library/AlbumDB.h"

CLibraryReadTransaction::CLibraryReadTransaction(CAlbumDB* db) : m_pDb(db), m_bOwner(false)
{
    if (!db || !db->GetDatabase())
        return;
    if (!sqlite3_get_autocommit(db->GetDatabase()->GetHandle()))
        return;
    try {
        // Deferred: the first read takes the shared lock, no write lock is
        // ever asked for, so other connections' writers are not refused.
        db->ExecSQL("BEGIN");
        m_bOwner = true;
    } catch (...) {
        // Without the transaction each read locks on its own: slower, not wrong.
    }
}

CLibraryReadTransaction::~CLibraryReadTransaction()
{
    if (!m_bOwner)
        return;
    if (!m_pDb->CommitTransaction())
        m_pDb->RollbackTransaction();
}
