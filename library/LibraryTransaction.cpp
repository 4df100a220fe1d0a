#include "library/LibraryTransaction.h"

#include <sqlite3.h>

namespace {
// Nested scopes each open a savepoint of this name; ROLLBACK TO and
// RELEASE act on the innermost one of that name.
const char kSavepoint[] = "vl_library_write";
}  // namespace

CLibraryTransaction::CLibraryTransaction(CAlbumDB& db) : m_db(db), m_bOwner(false), m_bDone(false)
{
    if (sqlite3_get_autocommit(db.GetDatabase()->GetHandle())) {
        // Immediate: take the write lock now, so a later write cannot fail
        // with a busy lock that the time-out would not wait for.
        db.ExecSQL("BEGIN IMMEDIATE");
        m_bOwner = true;
    } else {
        // Inside a transaction someone else opened (a larger operation, or
        // a read scope that would commit whatever was done): a savepoint,
        // so a failure here takes back this operation's rows whole.
        db.ExecSQL(CString("SAVEPOINT ") + kSavepoint);
    }
}

CLibraryTransaction::~CLibraryTransaction()
{
    if (m_bDone)
        return;
    if (m_bOwner) {
        m_db.RollbackTransaction();
        return;
    }
    try {
        m_db.ExecSQL(CString("ROLLBACK TO ") + kSavepoint);
        m_db.ExecSQL(CString("RELEASE ") + kSavepoint);
    } catch (...) {
        // SQLite already rolled the whole transaction back (a full disk,
        // an I/O error): the savepoint went with it.
    }
}

void CLibraryTransaction::Commit()
{
    if (m_bDone)
        return;
    try {
        m_db.ExecSQL(m_bOwner ? CString("COMMIT") : CString("RELEASE ") + kSavepoint);
    } catch (...) {
        if (m_bOwner)
            m_db.RollbackTransaction();
        m_bDone = m_bOwner;
        throw;
    }
    m_bDone = true;
}
