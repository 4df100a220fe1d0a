// CImportManager: the import of pictures and clips into the library.
//
// The album database object makes it on first request and keeps it. It
// owns the import temp folder under the user's application-data folder
// (pictures are staged there, thumbnails in its "Th" sub-folder, before
// they are filed into an album), the import list, and the import thread
// while one runs; destroying the manager stops that thread and waits for
// it.
#pragma once

#include <windows.h>

#include <atomic>

#include "framework/CString.h"

struct IXMLDOMElement;

class CImportManager {
public:
    // Sets the temp folder to "<application data>\Vellumar\Tem" and makes it
    // with its "Th" sub-folder; a folder that cannot be made shows itself
    // later, when a file cannot be staged.
    CImportManager();
    // Asks a running import thread to stop and waits until it has ended,
    // then releases the import list.
    virtual ~CImportManager();
    CImportManager(const CImportManager&) = delete;
    CImportManager& operator=(const CImportManager&) = delete;

    // Deletes the files staged in the temp folder and in "Th" (read-only
    // ones too); the folders stay.
    void DeleteTempFolder();

    // The staging folder, without a trailing backslash.
    const CString& GetTempFolder() const { return m_strTempFolder; }
    bool IsImportRunning() const { return m_hImportThread.load() != nullptr; }

    // Installs the album database object's factory for this class.
    static void InstallFactory();

protected:
    // The running import thread, null when none; the thread closes it and
    // clears the field as its last act.
    std::atomic<HANDLE> m_hImportThread{nullptr};
    // Set to ask the import thread to stop; it polls the flag.
    std::atomic<bool> m_bStop{false};
    IXMLDOMElement* m_pImportList = nullptr;
    CString m_strTempFolder;
};
