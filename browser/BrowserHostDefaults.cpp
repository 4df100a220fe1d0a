// What a host that does not give the album windows' further needs answers.
#include "base/LangText.h"
#include "browser/BrowserHost.h"
#include "framework/MessageBox.h"

namespace {
// Tells the user why nothing happened; the callers below then return false, so the request counts
// as refused.
void SayNotAvailable()
{
    AfxMessageBox(LangString("IDS_NOT_AVAILABLE_YET"), MB_OK | MB_ICONINFORMATION);
}
}  // namespace

CMenu* CBrowserHost::GetContextMenu(int, bool)
{
    // Null comes without a message, unlike the refusals below, so a caller has to test the pointer
    // first.
    return nullptr;
}

CAlbumService* CBrowserHost::GetAlbumService()
{
    return nullptr;
}

bool CBrowserHost::SynchAlbumOnService(CAlbumRecord&)
{
    SayNotAvailable();
    return false;
}

bool CBrowserHost::SynchPhotoInfoOnService(CPhotoRecord&)
{
    SayNotAvailable();
    return false;
}

bool CBrowserHost::EnterMoveMode(const char*, int32_t)
{
    SayNotAvailable();
    return false;
}

bool CBrowserHost::EnterOrderMode(const char*, int32_t)
{
    SayNotAvailable();
    return false;
}

// As long as both Enter defaults refuse, there is no mode to undo here.
void CBrowserHost::LeaveMode(bool) {}
