// The native build has no COM: the album database object holds no XML
// document there, and the branch names are the English ones.
#include "library/AlbumDB.h"

void CAlbumDB::CreateXmlDocument() {}

void CAlbumDB::ReleaseXmlDocument() {}

CString LoadBranchName(unsigned id)
{
    return DefaultBranchName(id);
}
