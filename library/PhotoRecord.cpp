/*
 * Looks up a record's service ids from its local ids.
 */
#include "library/PhotoRecord.h"

#include "library/AlbumDB.h"

void CPhotoRecord::LoadVLUIDs()
{
    if (m_nUID > 0)
        m_nVLUID = g_pAlbumDB->GetVLUID(m_nUID, "Photo");
    if (m_nPUID > 0)
        m_nAlbumVLUID = g_pAlbumDB->GetVLUID(m_nPUID, "AlbumG");
}
