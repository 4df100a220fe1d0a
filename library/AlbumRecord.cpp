/*
 * Carries an album from its row to the web service and back into the database. With m_nPUID set,
 * Load either adopts an album already in that category or prepares a new copy; SynchToService then
 * fetches the service id and stamp into the record, and Save writes them, so Save belongs after
 * the service call. m_bIsNew, set by Load and cleared by Save, decides both whether SynchIfNew
 * sends and whether Save inserts. The photo counters address m_nUID, so they need an adopted or
 * saved album.
 */
#include "library/AlbumRecord.h"

#include <cstdlib>

#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/SqlText.h"

CAlbumRecord::CAlbumRecord(const char* type, CAlbumDB* db) : m_pDB(db ? db : g_pAlbumDB), m_strType(type) {}

bool CAlbumRecord::Load(int32_t sourceUID, const char* kind)
{
    const bool video = CString(kind).CompareNoCase("V") == 0;
    if (m_nPUID > 0) {
        m_strName = video ? m_pDB->GetVideoAlbumName(sourceUID) : m_pDB->GetAlbumName(sourceUID, false);
        const int32_t existing = video ? m_pDB->VideoAlbumNameExists(m_nPUID, m_strName, sourceUID)
                                       : m_pDB->AlbumNameExists(m_nPUID, m_strName, 0, "O", false);
        // An adopted album gets only its name, ids and stamp here. Notes, dates, keywords and the
        // photo count are not loaded, and Save writes none of them for such an album.
        if (existing > 0) {
            m_nUID = existing;
            m_nVLUID = m_pDB->GetVLUID(existing, video ? "AlbumV" : "AlbumG");
            // Save writes the stamp back: the existing album's own, unless
            // the service gives a newer one.
            m_strLastUpdate = m_pDB->QueryString(
                SqlText("Select LastUpdate From Album%s Where UID=%d", video ? "V" : "G", existing));
            m_bIsNew = false;
            return true;
        }
    }
    // The doubled %% comes out of the formatting as a single one, so SQLite sees '%Y': a TakeDate
    // of 2009-05-17 gives the year "2009". Column 5, the source's own LastUpdate, is not taken
    // over, because the copy gets its stamp from the service.
    CSQLiteCursor row = m_pDB->ExecuteQuery(
        SqlText("Select Name, %s, Notes, TakeDate, TakePlace, LastUpdate, strftime('%%Y',TakeDate) as TakeYear "
                "From Album%s where UID=%d",
                video ? "Videos" : "Photos", video ? "V" : "G", sourceUID));
    if (!row.AtEnd()) {
        m_strName = row.GetTextColumn(0);
        m_nPhotos = row.GetIntColumn(1);
        m_strNotes = row.GetTextColumn(2);
        m_strTakeDate = row.GetTextColumn(3);
        m_strTakePlace = row.GetTextColumn(4);
        m_strYear = row.GetTextColumn(6);
    }
    row.Finalize();
    const CAlbumDB::LinkOwner owner = video ? CAlbumDB::LinkOwner::VideoAlbum : CAlbumDB::LinkOwner::Album;
    m_strKeywords = m_pDB->GetKeywords(sourceUID, owner);
    m_strPersons = m_pDB->GetPersons(sourceUID, owner);
    m_bIsNew = true;
    return true;
}

void CAlbumRecord::LoadVLUIDs()
{
    if (m_nUID > 0 && m_nVLUID == 0)
        m_nVLUID = m_pDB->GetVLUID(m_nUID, "AlbumG");
    if (m_nPUID > 0 && m_nCategoryVLUID == 0)
        m_nCategoryVLUID = m_pDB->GetVLUID(m_nPUID, "Category");
}

bool CAlbumRecord::SynchToService()
{
    if (!m_pService)
        return false;
    int32_t serviceId = 0;
    CString stamp;
    if (!m_pService->SynchAlbum(*this, &serviceId, &stamp))
        return false;
    // An album that already has a service id keeps it, whatever serviceId the update returned.
    if (m_nVLUID <= 0) {
        // Every later request names the album by this id: an add without
        // one would leave an album that can never be reached.
        if (serviceId <= 0)
            return false;
        m_nVLUID = serviceId;
    }
    m_strLastUpdate = stamp;
    return true;
}

bool CAlbumRecord::SynchIfNew()
{
    return !m_bIsNew || SynchToService();
}

void CAlbumRecord::Save()
{
    CLibraryTransaction transaction(*m_pDB);
    if (m_bIsNew) {
        CSQLiteCommand insert = m_pDB->GetDatabase()->PrepareCommand(
            "Insert into AlbumG(Name, Type, Notes, PUID, TakeDate, TakePlace, VLUID, LastUpdate) "
            "values(?,?,?,?,?,?,?,?)");
        insert.Bind(1, m_strName);
        insert.Bind(2, m_strType);
        insert.Bind(3, m_strNotes);
        insert.Bind(4, m_nPUID);
        insert.Bind(5, m_strTakeDate);
        insert.Bind(6, m_strTakePlace);
        insert.Bind(7, m_nVLUID);
        insert.Bind(8, m_strLastUpdate);
        insert.ExecuteUpdate();
        // The id must be read straight after the insert: keywords and persons may insert rows of
        // their own, and they need this UID as their owner.
        m_nUID = static_cast<int32_t>(m_pDB->GetDatabase()->GetLastInsertId());
        m_pDB->SetKeywords(m_nUID, m_strKeywords, CAlbumDB::LinkOwner::Album, true);
        m_pDB->SetPersons(m_nUID, m_strPersons, CAlbumDB::LinkOwner::Album, true);
        bool created = false;
        const int32_t year = m_pDB->GetOrAddCategory(&created, m_strType, m_strYear, 1, true, false);
        // The year category points to this album whether it was just made or existed before;
        // m_nYearCategory is set only in the first case.
        m_pDB->SetDUID(year, "Category", m_nUID);
        if (created)
            m_nYearCategory = year;
        m_bIsNew = false;
    } else if (!m_strLastUpdate.IsEmpty()) {
        // An album that is there already keeps its stamp when no new one
        // came.
        CSQLiteCommand update = m_pDB->GetDatabase()->PrepareCommand("Update AlbumG Set LastUpdate=? Where UID=?");
        update.Bind(1, m_strLastUpdate);
        update.Bind(2, m_nUID);
        update.ExecuteUpdate();
    }
    m_pDB->UpdateNodeDUID(m_nPUID, m_nUID, 2, m_strType);
    transaction.Commit();
}

void CAlbumRecord::SetPhotoCount(int32_t count)
{
    m_pDB->ExecSQL(SqlText("Update AlbumG set Photos=%d Where UID=%d", count, m_nUID));
    m_nPhotos = count;
}

void CAlbumRecord::AddPhotoCount(int32_t count)
{
    // The row adds to its own stored count, not to the record's. For an adopted album with 40
    // photos in the row and m_nPhotos still 0, adding 3 gives 43 in the row and 3 in the record.
    m_pDB->ExecSQL(SqlText("Update AlbumG set Photos=Photos+%d Where UID=%d", count, m_nUID));
    m_nPhotos += count;
}

CString CAlbumRecord::GetAlbumCategoryName(int32_t albumUID, CAlbumDB* db)
{
    CAlbumDB* database = db ? db : g_pAlbumDB;
    const int32_t category = database->GetParentUID(albumUID, "AlbumG");
    return category > 0 ? database->GetCategoryName(category) : CString();
}
