// A scanner for the tests: a TWAIN data source that hands over the
// pictures of files, one per acquisition, by the native transfer. It is
// copied into the prefix's C:\windows\twain_64, where the source manager
// finds it.
//
// Settings (HKEY_CURRENT_USER\Software\Vellumar\TestDevices):
//   ScannerFiles   the pictures, separated by ';': BMP files (their packed
//                  DIB is handed over as it stands, broken or not)
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "import/TwainTypes.h"

namespace {

// The same key as in TestDevices.h, where InstallTestScanner stores the file list; the two must
// stay equal or the list is not found.
const char kSettingsKey[] = "Software\\Vellumar\\TestDevices";

// Everything remembered between two calls of DS_Entry. The defaults are the closed state, so
// assigning Session() resets it all.
struct Session {
    bool open = false;
    bool enabled = false;
    // A MSG_XFERREADY is still owed to the application; DAT_EVENT pays it once and clears this.
    bool announce = false;
    bool closeAsked = false;
    HWND parent = nullptr;
    std::vector<std::string> files;
    // Index of the picture now on offer. It never passes files.size(), and equal to it means none
    // is left.
    size_t next = 0;
    TW_UINT16 condition = TWCC_SUCCESS;
};
Session g_session;

// Gives an empty list when the setting is missing or does not fit the buffer, so a long list is
// refused rather than cut.
std::vector<std::string> ReadFiles()
{
    char value[4096] = {0};
    DWORD size = sizeof(value) - 1;
    std::vector<std::string> files;
    if (RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, "ScannerFiles", RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return files;
    std::string all(value);
    size_t start = 0;
    // The bound includes all.size() because a trailing ';' puts start there: "a;b;" yields "a" and
    // "b", then substr(4) gives an empty piece, which is skipped.
    while (start <= all.size()) {
        const size_t end = all.find(';', start);
        const std::string one = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty())
            files.push_back(one);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return files;
}

// The packed DIB of a picture file: a BMP without its file header.
std::vector<char> ReadDib(const std::string& path)
{
    std::vector<char> bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    const DWORD size = GetFileSize(file, nullptr);
    bytes.resize(size);
    DWORD read = 0;
    // A short read counts as a failure, so half a picture is not mistaken for a broken file.
    if (!ReadFile(file, bytes.data(), size, &read, nullptr) || read != size)
        bytes.clear();
    CloseHandle(file);
    // 14 bytes is the size of BITMAPFILEHEADER: a 70-byte BMP leaves a DIB of 56. Bytes without
    // the "BM" mark are returned unchanged.
    if (bytes.size() > 14 && bytes[0] == 'B' && bytes[1] == 'M')
        bytes.erase(bytes.begin(), bytes.begin() + 14);
    return bytes;
}

// The return code says only that a call failed; the reason waits in the session until DAT_STATUS
// fetches it.
TW_UINT16 Fail(TW_UINT16 condition)
{
    g_session.condition = condition;
    return TWRC_FAILURE;
}

// DAT_EVENT can report only when the application passes it a message, so an idle message loop
// would leave a report waiting. Posting also lets the current call return first.
void Wake()
{
    // The application hands us its messages; one is enough to report.
    if (g_session.parent)
        PostMessageA(g_session.parent, WM_NULL, 0, 0);
}

TW_UINT16 Control(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    switch (dat) {
    case DAT_IDENTITY: {
        TW_IDENTITY* id = static_cast<TW_IDENTITY*>(data);
        if (msg == MSG_GET) {
            // The Id belongs to the source manager, so it has to survive the clearing of the
            // structure.
            const TW_UINT32 keep = id->Id;
            memset(id, 0, sizeof(*id));
            id->Id = keep;
            id->Version.MajorNum = 1;
            id->Version.Language = TWLG_ENGLISH_USA;
            strcpy(id->Version.Info, "1.0");
            id->ProtocolMajor = 1;
            id->ProtocolMinor = 9;
            id->SupportedGroups = DG_CONTROL | DG_IMAGE;
            strcpy(id->Manufacturer, "Vellumar");
            strcpy(id->ProductFamily, "Test");
            strcpy(id->ProductName, "Vellumar Test Scanner");
            return TWRC_SUCCESS;
        }
        if (msg == MSG_OPENDS) {
            // Opening starts again at the first picture and rereads the setting; a list changed
            // later counts from the next opening.
            g_session = Session();
            g_session.open = true;
            g_session.files = ReadFiles();
            return TWRC_SUCCESS;
        }
        if (msg == MSG_CLOSEDS) {
            g_session = Session();
            return TWRC_SUCCESS;
        }
        return Fail(TWCC_BADPROTOCOL);
    }
    case DAT_CAPABILITY: {
        TW_CAPABILITY* cap = static_cast<TW_CAPABILITY*>(data);
        if (cap->Cap != CAP_XFERCOUNT)
            return Fail(TWCC_BADPROTOCOL);
        // A count is accepted but not stored: how many pictures come depends on the file list
        // alone.
        if (msg == MSG_SET)
            return TWRC_SUCCESS;
        if (msg == MSG_GET) {
            cap->ConType = TWON_ONEVALUE;
            cap->hContainer = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
            TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(GlobalLock(cap->hContainer));
            one->ItemType = TWTY_INT16;
            // Read as a TW_INT16 this is -1, TWAIN's way of saying as many pictures as there are.
            one->Item = 0xFFFF;
            GlobalUnlock(cap->hContainer);
            return TWRC_SUCCESS;
        }
        return Fail(TWCC_BADPROTOCOL);
    }
    case DAT_USERINTERFACE: {
        TW_USERINTERFACE* ui = static_cast<TW_USERINTERFACE*>(data);
        if (msg == MSG_ENABLEDS) {
            if (!g_session.open || g_session.enabled)
                return Fail(TWCC_SEQERROR);
            g_session.enabled = true;
            g_session.parent = static_cast<HWND>(ui->hParent);
            // Without files nothing is announced, and the first event asks for closing instead.
            g_session.announce = !g_session.files.empty();
            ui->ModalUI = 0;
            Wake();
            return TWRC_SUCCESS;
        }
        if (msg == MSG_DISABLEDS) {
            g_session.enabled = false;
            return TWRC_SUCCESS;
        }
        return Fail(TWCC_BADPROTOCOL);
    }
    case DAT_EVENT: {
        TW_EVENT* event = static_cast<TW_EVENT*>(data);
        // Set first, so that the returns below that report nothing leave no stale message behind.
        event->TWMessage = MSG_NULL;
        if (!g_session.enabled)
            return TWRC_NOTDSEVENT;
        if (g_session.announce) {
            g_session.announce = false;
            event->TWMessage = MSG_XFERREADY;
            return TWRC_DSEVENT;
        }
        // With two files, one MSG_XFERREADY covers both: the first MSG_ENDXFER leaves Count 1, the
        // second leaves 0 and wakes the application, and its next event brings this request, once.
        if (g_session.next >= g_session.files.size() && !g_session.closeAsked) {
            g_session.closeAsked = true;
            event->TWMessage = MSG_CLOSEDSREQ;
            return TWRC_DSEVENT;
        }
        return TWRC_NOTDSEVENT;
    }
    case DAT_PENDINGXFERS: {
        TW_PENDINGXFERS* pending = static_cast<TW_PENDINGXFERS*>(data);
        // With no picture left, MSG_ENDXFER falls through to the last branch and fails with
        // TWCC_SEQERROR.
        if (msg == MSG_ENDXFER && g_session.next < g_session.files.size())
            ++g_session.next;
        else if (msg == MSG_RESET)
            g_session.next = g_session.files.size();
        else if (msg != MSG_GET)
            return Fail(TWCC_SEQERROR);
        pending->Count = static_cast<TW_UINT16>(g_session.files.size() - g_session.next);
        pending->EOJ = 0;
        if (!pending->Count)
            Wake();
        return TWRC_SUCCESS;
    }
    case DAT_STATUS: {
        TW_STATUS* status = static_cast<TW_STATUS*>(data);
        status->ConditionCode = g_session.condition;
        status->Reserved = 0;
        // Reading the condition clears it, so a second query answers TWCC_SUCCESS.
        g_session.condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

// Does not advance the session: the information and the transfer concern the same picture until
// MSG_ENDXFER moves on.
TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (!g_session.enabled || g_session.next >= g_session.files.size() || msg != MSG_GET)
        return Fail(TWCC_SEQERROR);
    const std::vector<char> dib = ReadDib(g_session.files[g_session.next]);
    if (dat == DAT_IMAGEINFO) {
        TW_IMAGEINFO* info = static_cast<TW_IMAGEINFO*>(data);
        memset(info, 0, sizeof(*info));
        // A file too short for the header still succeeds, with width, height and depth left at 0.
        if (dib.size() >= sizeof(BITMAPINFOHEADER)) {
            const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
            info->ImageWidth = header->biWidth;
            info->ImageLength = header->biHeight;
            info->BitsPerPixel = static_cast<TW_INT16>(header->biBitCount);
        }
        // From here on the values are fixed and do not come from the file.
        info->XResolution.Whole = info->YResolution.Whole = 300;
        info->SamplesPerPixel = 3;
        info->BitsPerSample[0] = info->BitsPerSample[1] = info->BitsPerSample[2] = 8;
        info->PixelType = 2;
        return TWRC_SUCCESS;
    }
    if (dat == DAT_IMAGENATIVEXFER) {
        if (dib.empty())
            return Fail(TWCC_BUMMER);
        // The block passes to the application, which has to free it. GHND memory is movable, hence
        // the lock around the copy.
        HGLOBAL handle = GlobalAlloc(GHND, dib.size());
        if (!handle)
            return Fail(TWCC_BUMMER);
        memcpy(GlobalLock(handle), dib.data(), dib.size());
        GlobalUnlock(handle);
        *static_cast<TW_HANDLE*>(data) = handle;
        return TWRC_XFERDONE;
    }
    return Fail(TWCC_BADPROTOCOL);
}

}  // namespace

// The entry the source manager calls for each operation. Null data is refused here because Control
// and Image dereference it unchecked.
extern "C" TW_UINT16 WINAPI DS_Entry(TW_IDENTITY*, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (!data)
        return Fail(TWCC_BADPROTOCOL);
    if (group == DG_CONTROL)
        return Control(dat, msg, data);
    if (group == DG_IMAGE)
        return Image(dat, msg, data);
    return Fail(TWCC_BADPROTOCOL);
}
