#include "import/ImportManager.h"

#include <shlobj.h>
#include <msxml2.h>

#include "app/base/FileHelpers.h"
#include "app/library/AlbumDB.h"

CImportManager::CImportManager()
{
    m_strTempFolder = GetSpecialFolderPath(CSIDL_APPDATA, "\\Vellumar\\Tem");
    CreateDirectoryRecursive(m_strTempFolder + "\\Th");
}

CImportManager::~CImportManager()
{
    m_bStop = true;
    while (m_hImportThread.load()) {
        // The thread reports by sending messages to windows of this thread;
        // they are answered while waiting, or neither side could go on.
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        Sleep(100);
    }
    if (m_pImportList) {
        m_pImportList->Release();
        m_pImportList = nullptr;
    }
}

void CImportManager::DeleteTempFolder()
{
    DeleteFolderRecursive(m_strTempFolder, true);
}

void CImportManager::InstallFactory()
{
    CAlbumDB::SetImportManagerFactory({[]() { return new CImportManager; },
                                       [](CImportManager* manager) { delete manager; }});
}
