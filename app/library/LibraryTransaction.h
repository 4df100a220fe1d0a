// CLibraryTransaction: one write transaction around a library operation
// that changes several rows.
//
// Nested use joins the transaction already open on the connection, so an
// operation made of smaller ones commits or rolls back as a whole. Leaving
// the scope without Commit rolls back.
#pragma once

#include "app/library/AlbumDB.h"

class CLibraryTransaction {
public:
    explicit CLibraryTransaction(CAlbumDB& db);
    ~CLibraryTransaction();
    // Commits when this scope opened the transaction; throws
    // CSQLiteException when the commit fails (the rows are then rolled back).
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
