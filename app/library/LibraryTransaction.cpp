#include "app/library/LibraryTransaction.h"

#include <sqlite3.h>

CLibraryTransaction::CLibraryTransaction(CAlbumDB& db) : m_db(db), m_bOwner(false), m_bDone(false)
{
    if (sqlite3_get_autocommit(db.GetDatabase()->GetHandle())) {
        // Immediate: take the write lock now, so a later write cannot fail
        // with a busy lock that the time-out would not wait for.
        db.ExecSQL("BEGIN IMMEDIATE");
        m_bOwner = true;
    }
}

CLibraryTransaction::~CLibraryTransaction()
{
    if (m_bOwner && !m_bDone)
        m_db.RollbackTransaction();
}

void CLibraryTransaction::Commit()
{
    if (!m_bOwner || m_bDone)
        return;
    try {
        m_db.ExecSQL("COMMIT");
    } catch (...) {
        m_db.RollbackTransaction();
        m_bDone = true;
        throw;
    }
    m_bDone = true;
}
