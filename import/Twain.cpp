/*
 * Runs a TWAIN session as a chain of states, each needing the one before it: library loaded,
 * manager open, source open, source enabled. CallDSM carries the session's requests and keeps the
 * raw return code, which other methods read where its TRUE or FALSE says too little. InitTwain and
 * then Acquire climb the chain; the images come later, once the owner passes its window messages
 * to ProcessMessage, which runs TransferImages. CloseSource, CloseManager and Unload go back down,
 * each first undoing the states above its own.
 */
#include "import/Twain.h"

#include <cstring>

// The two identities have no initial value in the class, so they are zeroed here.
CTwain::CTwain()
{
    memset(&m_appIdentity, 0, sizeof(m_appIdentity));
    memset(&m_sourceIdentity, 0, sizeof(m_sourceIdentity));
}

// Virtual calls made from here stop at this class: a derived DisableSource is no longer reached. A
// derived class that needs its own must call Unload in its own destructor.
CTwain::~CTwain()
{
    Unload();
}

// Each text must fit a TW_STR32 with its terminator, 33 characters at most, since strcpy does not
// check. Id starts at 0; the manager assigns it on opening.
void CTwain::GetIdentity()
{
    m_appIdentity.Id = 0;
    m_appIdentity.Version.MajorNum = 3;
    m_appIdentity.Version.MinorNum = 5;
    m_appIdentity.Version.Language = TWLG_ENGLISH_USA;
    m_appIdentity.Version.Country = TWCY_CHINA;
    strcpy(m_appIdentity.Version.Info, "3.5");
    m_appIdentity.ProtocolMajor = 1;
    m_appIdentity.ProtocolMinor = 8;
    m_appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    strcpy(m_appIdentity.Manufacturer, "Velum");
    strcpy(m_appIdentity.ProductFamily, "Generic");
    strcpy(m_appIdentity.ProductName, "Twain Test");
}

// TRUE means TWRC_SUCCESS alone. TWRC_XFERDONE, TWRC_CHECKSTATUS and TWRC_ENDOFLIST give FALSE
// too, so a caller expecting one of them must look at m_returnCode.
BOOL CTwain::CallDSM(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dataType,
                     TW_UINT16 message, TW_MEMREF data)
{
    if (!m_hLibrary || !m_entry) {
        m_returnCode = TWRC_FAILURE;
        return FALSE;
    }
    m_returnCode = m_entry(origin, destination, group, dataType, message, data);
    if (m_returnCode == TWRC_SUCCESS)
        return TRUE;
    // Preset in case the status request itself fails. That request goes straight to m_entry, so
    // m_returnCode keeps the code of the call being reported, which SetImageCount and
    // ProcessMessage read afterwards.
    m_status.ConditionCode = TWCC_BUMMER;
    m_entry(origin, destination, DG_CONTROL, DAT_STATUS, MSG_GET, &m_status);
    return FALSE;
}

BOOL CTwain::InitTwain(HWND parentWindow, std::vector<CString>* names)
{
    // With the library already loaded, parentWindow is ignored and only the list is read again.
    if (m_hLibrary) {
        EnumSources(names);
        return TRUE;
    }
    memset(&m_appIdentity, 0, sizeof(m_appIdentity));
    if (!::IsWindow(parentWindow))
        return FALSE;
    m_hParent = parentWindow;
    m_hLibrary = ::LoadLibraryA("TWAIN_32.DLL");
    if (!m_hLibrary)
        return FALSE;
    // GetProcAddress takes an ordinal in place of a name pointer when the high part is zero.
    m_entry = reinterpret_cast<DSMENTRYPROC>(
        reinterpret_cast<void*>(::GetProcAddress(m_hLibrary, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(1)))));
    if (!m_entry) {
        ::FreeLibrary(m_hLibrary);
        m_hLibrary = nullptr;
        return FALSE;
    }
    GetIdentity();
    // The request wants the address of a window handle, not the handle itself. Whether the manager
    // opened is kept in m_bManagerOpen; if it did not, EnumSources leaves the list empty.
    HWND parent = m_hParent;
    m_bManagerOpen = CallDSM(&m_appIdentity, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent);
    EnumSources(names);
    return TRUE;
}

void CTwain::EnumSources(std::vector<CString>* names)
{
    if (names)
        names->clear();
    TW_IDENTITY source;
    memset(&source, 0, sizeof(source));
    if (!m_bManagerOpen)
        return;
    // A source manager that answers a failure instead of the end of the
    // list ends the walk too.
    for (BOOL more = CallDSM(&m_appIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source); more;
         more = CallDSM(&m_appIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &source)) {
        // ProductName is the last field, so a name without a terminator would be read past the end
        // of the structure.
        source.ProductName[sizeof(source.ProductName) - 1] = 0;
        if (names)
            names->push_back(source.ProductName);
    }
}

// A name that matches no source leaves an earlier choice in place, and the result then reports
// that choice.
BOOL CTwain::SelectSource(const char* name)
{
    if (!m_bManagerOpen || !name)
        return m_bSourceSelected;
    TW_IDENTITY source;
    memset(&source, 0, sizeof(source));
    for (BOOL more = CallDSM(&m_appIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source); more;
         more = CallDSM(&m_appIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &source)) {
        source.ProductName[sizeof(source.ProductName) - 1] = 0;
        if (!strcmp(source.ProductName, name)) {
            // The whole identity is kept, not just the name: the manager needs it to open the
            // source and to address later requests.
            m_sourceIdentity = source;
            m_bSourceSelected = TRUE;
            break;
        }
    }
    return m_bSourceSelected;
}

BOOL CTwain::OpenSource(TW_IDENTITY* identity)
{
    if (identity) {
        m_sourceIdentity = *identity;
        m_bSourceSelected = TRUE;
    }
    if (m_bManagerOpen && !m_bSourceOpen) {
        // Without a choice the manager's default source is taken. If that request fails the flag
        // stays FALSE, so the next call asks again.
        if (!m_bSourceSelected) {
            memset(&m_sourceIdentity, 0, sizeof(m_sourceIdentity));
            m_bSourceSelected =
                CallDSM(&m_appIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &m_sourceIdentity);
        }
        if (m_bSourceSelected)
            m_bSourceOpen = CallDSM(&m_appIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_sourceIdentity);
    }
    return m_bSourceOpen;
}

// On success the container is global memory that the caller must free, as GetCapabilityValue does.
BOOL CTwain::GetCapability(TW_CAPABILITY& cap, TW_UINT16 capId, TW_UINT16 containerType)
{
    if (!m_bSourceOpen)
        return FALSE;
    cap.Cap = capId;
    cap.ConType = containerType;
    cap.hContainer = nullptr;
    return CallDSM(&m_appIdentity, &m_sourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
}

BOOL CTwain::GetCapabilityValue(TW_UINT16 capId, TW_UINT32* value)
{
    TW_CAPABILITY cap;
    if (!value || !GetCapability(cap, capId) || !cap.hContainer)
        return FALSE;
    BOOL ok = FALSE;
    if (TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(::GlobalLock(cap.hContainer))) {
        // The source may pick another container, such as a list or a range; that one is freed
        // unread and the result is FALSE.
        if (cap.ConType == TWON_ONEVALUE) {
            *value = one->Item;
            ok = TRUE;
        }
        ::GlobalUnlock(cap.hContainer);
    }
    ::GlobalFree(cap.hContainer);
    return ok;
}

BOOL CTwain::SetCapability(TW_CAPABILITY& cap)
{
    if (!m_bSourceOpen)
        return FALSE;
    return CallDSM(&m_appIdentity, &m_sourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
}

BOOL CTwain::SetOneValue(TW_UINT16 capId, TW_UINT32 value, BOOL isSigned)
{
    TW_CAPABILITY cap;
    cap.Cap = capId;
    cap.ConType = TWON_ONEVALUE;
    // GHND gives movable, zeroed memory, so it must be locked before it is written. It stays ours
    // after the request and is freed whatever the answer.
    cap.hContainer = ::GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    if (!cap.hContainer)
        return FALSE;
    TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(::GlobalLock(cap.hContainer));
    one->ItemType = isSigned ? TWTY_INT16 : TWTY_UINT16;
    one->Item = value;
    ::GlobalUnlock(cap.hContainer);
    const BOOL ok = SetCapability(cap);
    ::GlobalFree(cap.hContainer);
    return ok;
}

BOOL CTwain::SetImageCount(TW_INT16 count)
{
    // The cast through 16 unsigned bits keeps the sign from spreading: -1 becomes 0x0000FFFF in
    // the 32-bit item, not 0xFFFFFFFF.
    if (SetOneValue(CAP_XFERCOUNT, static_cast<TW_UINT32>(static_cast<TW_UINT16>(count)), TRUE)) {
        m_imageCount = count;
        return TRUE;
    }
    // TWRC_CHECKSTATUS means the source took a different value from the one asked for. Its own
    // value is read back and set again, and m_imageCount then holds that one.
    if (m_returnCode == TWRC_CHECKSTATUS) {
        TW_UINT32 chosen = 0;
        if (GetCapabilityValue(CAP_XFERCOUNT, &chosen) && SetOneValue(CAP_XFERCOUNT, chosen, FALSE)) {
            m_imageCount = static_cast<TW_INT16>(chosen);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CTwain::EnableSource(BOOL showUI)
{
    if (!m_bSourceOpen || m_bSourceEnabled)
        return FALSE;
    TW_USERINTERFACE ui;
    ui.ShowUI = showUI ? 1 : 0;
    ui.ModalUI = 1;
    ui.hParent = m_hParent;
    m_bSourceEnabled = CallDSM(&m_appIdentity, &m_sourceIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    // ModalUI is also an output: the source may change it. The value is kept so that DisableSource
    // can hand the same one back.
    m_modalUI = m_bSourceEnabled ? ui.ModalUI : 1;
    return m_bSourceEnabled;
}

BOOL CTwain::DisableSource()
{
    if (!m_bSourceEnabled)
        return FALSE;
    TW_USERINTERFACE ui;
    ui.ShowUI = 1;
    ui.ModalUI = m_modalUI;
    ui.hParent = m_hParent;
    CallDSM(&m_appIdentity, &m_sourceIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    // Cleared whatever the source answered, which also ends a running loop in TransferImages.
    m_bSourceEnabled = FALSE;
    return TRUE;
}

BOOL CTwain::CloseSource()
{
    if (!m_bSourceOpen)
        return FALSE;
    // The protocol requires an enabled source to be disabled before it is closed.
    DisableSource();
    CallDSM(&m_appIdentity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_sourceIdentity);
    m_bSourceOpen = FALSE;
    return TRUE;
}

BOOL CTwain::CloseManager()
{
    CloseSource();
    if (!m_bManagerOpen)
        return FALSE;
    HWND parent = m_hParent;
    CallDSM(&m_appIdentity, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    m_bManagerOpen = FALSE;
    return TRUE;
}

void CTwain::Unload()
{
    if (m_hLibrary) {
        // Must come before the library is freed, as the closing requests still go through m_entry.
        CloseManager();
        ::FreeLibrary(m_hLibrary);
    }
    m_hLibrary = nullptr;
    m_entry = nullptr;
    m_bSourceSelected = FALSE;
}

// Returns before any image has arrived. The count must fit 16 bits, and a source that is already
// open is used again.
BOOL CTwain::Acquire(int count)
{
    if (!m_bSourceOpen && !OpenSource(nullptr)) {
        CloseSource();
        return FALSE;
    }
    if (!SetImageCount(static_cast<TW_INT16>(count)) || !EnableSource(TRUE)) {
        CloseSource();
        return FALSE;
    }
    return TRUE;
}

BOOL CTwain::ProcessMessage(MSG& msg)
{
    if (!m_bSourceEnabled)
        return FALSE;
    TW_EVENT event;
    event.pEvent = &msg;
    // Preset so that a request that fails triggers neither a transfer nor a close.
    event.TWMessage = MSG_NULL;
    CallDSM(&m_appIdentity, &m_sourceIdentity, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    if (m_returnCode == TWRC_NOTDSEVENT)
        return FALSE;
    if (event.TWMessage == MSG_XFERREADY)
        TransferImages();
    else if (event.TWMessage == MSG_CLOSEDSREQ && CanClose())
        CloseSource();
    return FALSE;
}

void CTwain::TransferImages()
{
    TW_PENDINGXFERS pending;
    memset(&pending, 0, sizeof(pending));
    // Any nonzero count enters the loop; MSG_ENDXFER then writes how many images remain. With
    // three images it gives 2, 1 and 0, and the 0 ends the loop.
    pending.Count = 1;
    while (pending.Count && m_bSourceEnabled) {
        TW_IMAGEINFO info;
        memset(&info, 0, sizeof(info));
        if (!CallDSM(&m_appIdentity, &m_sourceIdentity, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info))
            break;
        switch (ShouldTransfer(info)) {
        case 0: {
            TW_MEMREF handle = nullptr;
            // A finished transfer answers TWRC_XFERDONE, for which CallDSM returns FALSE, so the
            // return code is tested instead.
            CallDSM(&m_appIdentity, &m_sourceIdentity, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
            if (m_returnCode == TWRC_FAILURE) {
                CallDSM(&m_appIdentity, &m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
                // The break below leaves only the switch; the zero count ends the loop.
                pending.Count = 0;
                break;
            }
            if (m_returnCode == TWRC_XFERDONE && handle)
                CopyImage(static_cast<HANDLE>(handle), info);
            // The application owns the image memory, so it is freed even when CopyImage was not
            // called.
            if (handle)
                ::GlobalFree(static_cast<HGLOBAL>(handle));
            if (!CallDSM(&m_appIdentity, &m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending))
                pending.Count = 0;
            break;
        }
        // Ending the transfer without fetching the image discards it and moves on to the next.
        case 1:
            if (!CallDSM(&m_appIdentity, &m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending))
                pending.Count = 0;
            break;
        default:
            CallDSM(&m_appIdentity, &m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
            pending.Count = 0;
            break;
        }
    }
}
