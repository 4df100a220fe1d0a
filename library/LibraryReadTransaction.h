// CLibraryReadTransaction: the reads of one screen update (a tab switch's
// tree, album list and thumbnails) under one shared lock.
//
// Outside a transaction every statement takes and drops the file's shared
// lock and checks for a hot journal; under Wine each of those is a round
// trip to the wine server, which costs more than the query itself. One
// deferred transaction takes the lock once, and the reads also see one
// consistent state of the library. Writers on other connections (worker
// threads, the screen saver) wait for it through their busy time-out, so
// the scope must stay short and never span a message loop. Only reads
// belong inside. Nested use (also inside a write transaction) joins the
// transaction already open.
#pragma once

class CAlbumDB;

class CLibraryReadTransaction {
public:
    // db may be null: the scope then does nothing.
    explicit CLibraryReadTransaction(CAlbumDB* db);
    // Ends the transaction when this scope opened it; a failed end rolls
    // back, which for reads only drops the lock.
    ~CLibraryReadTransaction();

private:
    CLibraryReadTransaction(const CLibraryReadTransaction&) = delete;
    CLibraryReadTransaction& operator=(const CLibraryReadTransaction&) = delete;

    CAlbumDB* m_pDb;
    bool m_bOwner;
};
