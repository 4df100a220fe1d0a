// CTwain: pictures from scanners and cameras through the system's TWAIN
// source manager (TWAIN_32.DLL, loaded at run time, entry by ordinal 1):
// the manager opened on a parent window, sources listed and chosen by
// product name, a source opened, enabled with its own user interface, its
// images taken over whole as DIBs in global memory (the native transfer)
// as the window messages bring them, and everything closed again in order.
// No message is shown here; a failed call leaves its condition code in the
// status for the caller.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/CString.h"
#include "import/TwainTypes.h"

class CTwain {
public:
    CTwain();
    virtual ~CTwain();
    CTwain(const CTwain&) = delete;
    CTwain& operator=(const CTwain&) = delete;

    virtual void GetIdentity();
    virtual BOOL SelectSource(const char* name);
    virtual BOOL OpenSource(TW_IDENTITY* identity = nullptr);
    // 0 transfer the pending image, 1 skip it, 2 cancel the rest.
    virtual int ShouldTransfer(const TW_IMAGEINFO& info) { return 0; }
    virtual BOOL DisableSource();
    virtual BOOL CanClose() { return TRUE; }
    // One transferred image; the handle is freed after the call.
    virtual void CopyImage(HANDLE dib, const TW_IMAGEINFO& info) = 0;

    BOOL CallDSM(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dataType,
                 TW_UINT16 message, TW_MEMREF data);
    // Loads and opens the manager on parentWindow and lists the sources'
    // product names; false for an invalid window or without the manager.
    BOOL InitTwain(HWND parentWindow, std::vector<CString>* names);
    void EnumSources(std::vector<CString>* names);
    BOOL GetCapability(TW_CAPABILITY& cap, TW_UINT16 capId, TW_UINT16 containerType = TWON_DONTCARE16);
    BOOL GetCapabilityValue(TW_UINT16 capId, TW_UINT32* value);
    BOOL SetCapability(TW_CAPABILITY& cap);
    BOOL SetOneValue(TW_UINT16 capId, TW_UINT32 value, BOOL isSigned);
    BOOL SetImageCount(TW_INT16 count);
    BOOL EnableSource(BOOL showUI);
    BOOL CloseSource();
    BOOL CloseManager();
    void Unload();
    // Opens the chosen (or default) source and enables it for count images
    // (-1: as many as it delivers); false, with the source closed, when it
    // cannot be.
    BOOL Acquire(int count = -1);
    // Hands a window message to the enabled source; transfers its images
    // when it has them ready and closes it when it asks. Always false, so
    // the message is dispatched as usual.
    BOOL ProcessMessage(MSG& msg);

    bool IsManagerOpen() const { return m_bManagerOpen != FALSE; }
    bool IsSourceOpen() const { return m_bSourceOpen != FALSE; }
    bool IsSourceEnabled() const { return m_bSourceEnabled != FALSE; }
    TW_UINT16 GetReturnCode() const { return m_returnCode; }
    const TW_STATUS& GetStatus() const { return m_status; }

protected:
    void TransferImages();

    HMODULE m_hLibrary = nullptr;
    DSMENTRYPROC m_entry = nullptr;
    TW_IDENTITY m_appIdentity;
    TW_IDENTITY m_sourceIdentity;
    TW_STATUS m_status = {};
    TW_UINT16 m_returnCode = 0;
    HWND m_hParent = nullptr;
    BOOL m_bSourceSelected = FALSE;
    BOOL m_bManagerOpen = FALSE;
    BOOL m_bSourceOpen = FALSE;
    BOOL m_bSourceEnabled = FALSE;
    TW_BOOL m_modalUI = 1;
    TW_INT16 m_imageCount = -1;
};
