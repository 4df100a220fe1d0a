/*
 * Looks up a category by name, inserts it when it is not stored, and makes sure the web service
 * has it. A UID of 0 marks a record without a row, and Insert fills it in. EnsureOnService asks
 * the service first, then puts the id into the existing row or inserts a row that already carries
 * it. Loading clears m_pService, so the caller must install the service afterwards.
 */
#include "library/CategoryRecord.h"

#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/SqlText.h"

CCategoryRecord::CCategoryRecord(const char* type, const char* name, CAlbumDB* db)
    : m_strType(type), m_strName(name), m_pDB(db ? db : g_pAlbumDB)
{
    CSQLiteCursor row = m_pDB->ExecuteQuery(
        SqlText("Select * From Category Where Type='%q' and Name='%q' and PUID=(Select UID From Branch Where "
                "Type='%q' and FID=0)",
                type, name, type));
    LoadFromCursor(row);
}

void CCategoryRecord::LoadFromCursor(CSQLiteCursor& cursor)
{
    m_pService = nullptr;
    // Name and type are left alone when there is no row, so a record built for an unknown name can
    // go straight to Insert.
    if (cursor.NumFields() == 0 || cursor.AtEnd()) {
        m_nUID = m_nPUID = m_nVLUID = m_nDUID = 0;
        m_strNotes.Empty();
        m_bIsNew = true;
        return;
    }
    m_nUID = cursor.GetIntColumn("UID");
    m_nVLUID = cursor.GetIntColumn("VLUID");
    m_strName = cursor.GetTextColumn("Name");
    m_strType = cursor.GetTextColumn("Type");
    m_nPUID = cursor.GetIntColumn("PUID");
    m_strNotes = cursor.GetTextColumn("Notes");
    m_nDUID = cursor.GetIntColumn("DUID");
    m_bIsNew = false;
}

int32_t CCategoryRecord::Insert(bool setBranchDefault)
{
    if (m_nUID > 0)
        return m_nUID;
    CLibraryTransaction transaction(*m_pDB);
    // A zero PUID is resolved before the insert, since the row and the branch lookup below both
    // use it.
    if (m_nPUID == 0)
        m_nPUID = m_pDB->QueryInt(SqlText("Select UID from Branch where Type='%q' and FID=0", (const char*)m_strType));
    CSQLiteCommand insert = m_pDB->GetDatabase()->PrepareCommand(
        "Insert into Category(Name,VLUID,Type,PUID,Notes,DUID) Values(?,?,?,?,?,?)");
    insert.Bind(1, m_strName);
    insert.Bind(2, m_nVLUID);
    insert.Bind(3, m_strType);
    insert.Bind(4, m_nPUID);
    insert.Bind(5, m_strNotes);
    insert.Bind(6, m_nDUID);
    insert.ExecuteUpdate();
    m_nUID = static_cast<int32_t>(m_pDB->GetDatabase()->GetLastInsertId());
    if (setBranchDefault)
        m_pDB->UpdateNodeDUID(m_pDB->GetBranchFID(m_nPUID), m_nUID, 1, m_strType);
    transaction.Commit();
    m_bIsNew = false;
    return m_nUID;
}

bool CCategoryRecord::EnsureOnService()
{
    if (m_nUID > 0 && m_nVLUID != 0)
        return true;
    // Without an installed service the id is 0, which ends the same way as a refusal: nothing is
    // written.
    const int32_t serviceId = m_pService ? m_pService->AddCategory(m_strName, m_strNotes) : 0;
    if (serviceId <= 0)
        return false;
    // The id is set before Insert runs, because Insert binds m_nVLUID into the new row.
    m_nVLUID = serviceId;
    if (m_nUID > 0)
        m_pDB->ExecSQL(SqlText("Update Category Set VLUID=%d Where UID=%d", m_nVLUID, m_nUID));
    else
        Insert(true);
    return true;
}
