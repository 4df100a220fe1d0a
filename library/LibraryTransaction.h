// CLibraryTransaction: one write transaction around a library operation
// that changes several rows.
//
// Nested use (inside a larger operation or a read scope) works on a
// savepoint of the transaction already open on the connection: leaving the
// scope without Commit takes back this scope's rows whole, and the outer
// transaction decides whether the rest is kept. The outermost scope commits
// or rolls back for real.
#pragma once

#include "library/AlbumDB.h"

class CLibraryTransaction {
public:
    explicit CLibraryTransaction(CAlbumDB& db);
    ~CLibraryTransaction();
    // Commits when this scope opened the transaction, else releases its
    // savepoint into the outer one; throws CSQLiteException when that fails
    // (the rows are then rolled back).
    void Commit();
    // True when this scope opened the transaction (it is the outermost).
    bool IsOutermost() const { return m_bOwner; }

private:
    CLibraryTransaction(const CLibraryTransaction&) = delete;
    CLibraryTransaction& operator=(const CLibraryTransaction&) = delete;

    CAlbumDB& m_db;
    bool m_bOwner;
    bool m_bDone;
};
