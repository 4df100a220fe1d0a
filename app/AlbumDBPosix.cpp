// The native build has no COM: the album database object holds no XML
// document and no import manager there, and the branch names are the
// English ones.
#include "app/AlbumDB.h"

void CAlbumDB::CreateXmlDocument() {}

void CAlbumDB::ReleaseXmlDocument() {}

// The import runs only on Windows.
CImportManager* CAlbumDB::GetImportManager() { return nullptr; }

void CAlbumDB::DeleteImportManager() {}

CString LoadBranchName(unsigned id)
{
    return DefaultBranchName(id);
}
