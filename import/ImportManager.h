// CImportManager: the import of pictures and clips into the library.
//
// Importing has two stages. Staging copies the chosen files into a private
// temp folder under the user's application-data folder ("Vellumar\Tem",
// thumbnails in its "Th" sub-folder) on a worker thread and describes each
// one in the staged list; nothing reaches the database. Photos are copied
// and given thumbnails on several threads at once, and entered into the
// lists by the worker in the order they were chosen. Filing then moves
// what was staged into an album: rows, order numbers, cover, count, files
// and thumbnails in one step.
//
// The album database object makes the manager on first request and keeps
// it; destroying it stops a running import thread and waits for it.
//
// Lists are elements of the album database object's XML document:
//   import list  "ImportRoot" with "Import" children (Action "Image", Name =
//                source path); staging rewrites each child to the staged
//                name with "Date", "W" and "H".
//   staged list  "ImportRootAll", a copy of every element staged since the
//                last successful filing.
// The worker touches them only under CXmlDocumentLock, as the user-interface
// thread's builders do.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "base/XmlHelpers.h"
#include "framework/CString.h"

class CAlbumDB;
class CPixImageJPG;

// A capture device an import screen keeps open: a camera showing its
// picture, perhaps recording. The screen that opens one enters it with the
// import manager, so that entering an import screen lets it go and no
// camera runs on, held, behind a screen that is no longer shown.
class CPendingDevice {
public:
    // Stops the device and lets go of it; a clip being recorded is closed
    // as it stands and kept.
    virtual void ReleaseDevice() = 0;

protected:
    ~CPendingDevice() = default;
};

class CImportManager {
public:
    // What the worker reports to the thread that made the manager; and
    // kStagedChanged, from ForgetStaged on that thread: an item left the
    // staged list, so what the last run said of its pictures is no longer
    // so (sent with an empty text).
    enum ImportEvent { kImportProgress = 1, kImportFinished = 2, kStagedChanged = 3 };
    // progress is the progress text the event was sent with.
    using ImportObserver = std::function<void(ImportEvent event, const CString& progress)>;

    // Sets the temp folder to "<application data>\Vellumar\Tem" and makes it
    // with its "Th" sub-folder (emptied of earlier leftovers); a folder that
    // cannot be made shows itself later, when a file cannot be staged.
    CImportManager();
    // Asks a running import thread to stop and waits until it has ended,
    // then empties the temp folder and releases the lists.
    virtual ~CImportManager();
    CImportManager(const CImportManager&) = delete;
    CImportManager& operator=(const CImportManager&) = delete;

    // Deletes the files staged in the temp folder and in "Th" (read-only
    // ones too); the folders stay.
    void DeleteTempFolder();
    // Moves the only copies a run left in the temp folder without filing
    // or discarding them (it crashed, or the session ended under it) into a
    // new folder among the user's pictures, and says where. False when one
    // could not be moved: the temp folder must then be left as it is.
    bool RecoverOnlyCopies();

    // The staging folder, without a trailing backslash.
    const CString& GetTempFolder() const { return m_strTempFolder; }
    bool IsImportRunning() const { return m_hImportThread.load() != nullptr; }

    // Starts staging the files of list (an "ImportRoot" element; the manager
    // takes a reference of its own) on the import thread. Returns false when
    // a run is already in progress; the running list is then left alone.
    bool StartImport(IXMLDOMElement* list);
    // Asks the running thread to stop after the file in hand and waits for
    // it, answering what the thread sends meanwhile.
    void StopImport();
    // Called on the manager's own thread for progress and at the end of a
    // run (after the failures were reported); null for none.
    void SetObserver(ImportObserver observer) { m_observer = std::move(observer); }
    // The window over which the end-of-run message is shown; null for none.
    void SetMessageOwner(HWND owner) { m_hMessageOwner = owner; }

    // 0 stages photos, 1 videos.
    void SetVideoMode(bool video) { m_bVideo = video; }
    bool IsVideoMode() const { return m_bVideo; }
    // How many pictures the staging area is believed to hold.
    int32_t GetStagedTotal() const { return m_nStagedTotal.load(); }
    void SetStagedTotal(int32_t total) { m_nStagedTotal = total; }
    // The last progress text of the run ("3 of 5 ..."); empty before the
    // first file.
    CString GetProgressText() const;
    // The source files the last run could not stage, one line each.
    std::vector<CString> GetStagingFailures() const;

    // Stages a picture a camera or a scanner delivered, as
    // "MyImageFile.jpg" (MyImageFile_<n>.jpg when taken) with its thumbnail
    // and a staged-list entry dated today; it counts in the staged total, so
    // Import files it like any staged picture. False when the bitmap cannot
    // be read (logged, nothing staged) or the staging folder cannot be
    // written (said in a message).
    bool ImportBitmap(HBITMAP bitmap);
    // Adds a clip recorded into the staging folder (name without folder) to
    // the staged list and the staged total; false when the list cannot take
    // it.
    bool AddStagedClip(const CString& name, const CString& date, int32_t width, int32_t height);
    // Takes an item deleted from the staging folder (name without folder)
    // out of the staged list and the staged total: filing no longer looks
    // for it, and a picture staged later under the freed name is an item
    // of its own. The observer hears kStagedChanged.
    void ForgetStaged(const CString& name);
    // How many staged items Import would file now: the distinct names of
    // the staged list whose files are still in the staging folder.
    int32_t CountStagedFiles();
    // How many staged items exist nowhere else: camera stills, scans and
    // recorded clips still in the staging folder (a staged file's source
    // stays where it was). Emptying the staging area loses them.
    int32_t CountOnlyCopies() const;
    // Asks a running import thread to stop after the file in hand, without
    // waiting (the progress window's Stop).
    void RequestStop() { m_bStop = true; }
    // How many threads stage the photos of a run; 0, the default, means one
    // fewer than the processors.
    void SetStagingThreads(size_t threads) { m_stagingThreads = threads; }

    // The capture device an import screen keeps open; null for none.
    void SetPendingDevice(CPendingDevice* device) { m_pPendingDevice = device; }
    CPendingDevice* GetPendingDevice() const { return m_pPendingDevice; }
    // Releases the pending device, when there is one, and forgets it.
    void ReleasePendingDevice();

    // "ImportRootAll", made on first use; the caller releases it.
    XmlElementPtr GetStagedList();
    // Removes every entry of the staged list (after a successful filing).
    void ClearStagedList();
    // Appends a copy of element (Name, Date, W, H) to the staged list.
    void AddToStagedList(IXMLDOMElement* element);

    // Files every staged photo whose file is still staged into the local
    // photo album (or videos into the video album), each staged name once:
    // new rows after the album's last, the first filed item as the cover,
    // the album's count, files and thumbnails moved into the photo store,
    // all in one step.
    // Returns how many were filed; on failure 0 with *error naming it (may
    // be null) and nothing changed in the library. Entries whose staged
    // file cannot be read are skipped and named in *skipped (may be null).
    int32_t FilePhotos(CAlbumDB& db, int32_t albumUID, CString* error, std::vector<CString>* skipped);
    int32_t FileVideos(CAlbumDB& db, int32_t albumUID, CString* error, std::vector<CString>* skipped);

    // Takes out of the photo store the files of a filing that was cut off
    // before its rows were committed (the process killed in the middle);
    // files whose rows exist stay. Filing runs it first; the program runs
    // it once the library is open. False when a cut-off filing is still to
    // be cleared up (the library could not be read).
    static bool RecoverInterruptedFiling(CAlbumDB& db);

    // The name up to its last '.'.
    static CString StripExtension(const char* name);
    // "YYYY-MM-DD" of the EXIF date text when there is one that reads as a
    // date, else of today; "-001--1--1" for a date that cannot be shown.
    static CString GetTakeDate(const char* exifDateTime);

    // Installs the album database object's factory for this class.
    static void InstallFactory();

protected:
    // The running import thread, null when none; the thread closes it and
    // clears the field as its last act.
    std::atomic<HANDLE> m_hImportThread{nullptr};
    // Set to ask the import thread to stop; it tests the flag after each file.
    std::atomic<bool> m_bStop{false};
    IXMLDOMElement* m_pImportList = nullptr;
    CString m_strTempFolder;

private:
    struct PhotoJob;

    static unsigned __stdcall ImportThreadProc(void* param);
    static LRESULT CALLBACK NotifyWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void StageFiles();
    // The photos of the run, copied and given thumbnails on several threads
    // and entered into the lists in the list's order (ImportPhotoStaging.cpp).
    void StagePhotos(const std::vector<XmlElementPtr>& children, const std::vector<CString>& paths, int32_t count);
    // Copies job's photo under its staged name and makes its thumbnail; on
    // failure neither file is left. Any thread.
    bool StagePhotoFiles(PhotoJob& job) const;
    // Enters a staged photo into its element and the staged list, or counts
    // it as left out.
    void CommitPhoto(const PhotoJob& job, IXMLDOMElement* element);
    void StageVideos(const std::vector<XmlElementPtr>& children, const std::vector<CString>& paths, int32_t count);
    bool StageVideo(const CString& path, IXMLDOMElement* element);
    // Sets the progress text of the file just done and tells the observer.
    void ReportProgress(int32_t count);
    // A free name for title.ext in the temp folder (title_1.ext, ... when
    // taken there or in *taken, compared without case); *thumb receives its
    // thumbnail path.
    CString MakeStagedName(const CString& title, const CString& ext, CString* thumb,
                           const std::vector<CString>* taken = nullptr) const;
    // The file name of path split at its last '.' (no extension: empty).
    static void SplitSourceName(const CString& path, CString* title, CString* ext);
    void AddFailure(const CString& text);
    void NoteOnlyCopy(const CString& name);
    // index: the file the event is about (1-based), 0 for none.
    void Notify(ImportEvent event, int32_t index);
    // Tells the observer the progress of the files staged since it was last
    // told; on the manager's own thread.
    void ReportProgress();
    void FinishStaging();
    // The staged entries in order.
    std::vector<XmlElementPtr> StagedEntries();
    // Whether names holds name; file names are the same whatever their
    // letters' case.
    static bool HasName(const std::vector<CString>& names, const CString& name);

    CString m_strThumbFolder;
    IXMLDOMElement* m_pStagedList = nullptr;
    bool m_bVideo = false;
    std::atomic<int32_t> m_nStagedTotal{0};
    int32_t m_nProgressIndex = 0;
    mutable std::mutex m_lock;  // the progress text and the failures
    std::vector<CString> m_progressTexts;  // one per file of the run
    size_t m_nProgressShown = 0;  // how many of them the observer was told
    std::atomic<bool> m_bProgressPosted{false};  // a progress message is on its way
    std::vector<CString> m_failures;
    // The staged names of what a device delivered (user-interface thread).
    std::vector<CString> m_onlyCopies;
    HWND m_hNotify = nullptr;  // message-only window of the manager's thread
    size_t m_stagingThreads = 0;
    HWND m_hMessageOwner = nullptr;
    ImportObserver m_observer;
    CPendingDevice* m_pPendingDevice = nullptr;
};
