/*
 * Copies files and bitmaps into a temp folder, makes their thumbnails and keeps an XML list with
 * one entry for each staged item. A file run goes through StartImport to a worker thread, which
 * copies each file, makes its thumbnail and then adds its entry. The worker reports by posting to
 * a hidden window, whose procedure calls the observer on the thread that built the manager. Two
 * locks divide the shared state: CXmlDocumentLock covers the XML nodes, m_lock the progress and
 * failure texts. Pictures that exist nowhere else are also noted in a file on disk, so that the
 * next start can rescue them before the temp folder is emptied.
 */
#include "import/ImportManager.h"

#include <process.h>
#include <shlobj.h>
#include <msxml.h>
#include <comdef.h>

#include <algorithm>
#include <cstdio>

#include "base/DateHelpers.h"
#include "base/DebugLog.h"
#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "picture/PictureHelpers.h"
#include "framework/MessageBox.h"
#include "image/codecs/PixImageJPG.h"
#include "import/FrameGrabber.h"

namespace {

// WM_APP and above is the range left to applications, so this number cannot clash with a system
// message.
const UINT kNotifyMessage = WM_APP + 0x41;
const char kNotifyClass[] = "VellumarImportNotify";
// The names of the only copies staged, a line each, beside them in the temp
// folder: what a run that never ended leaves to the next start.
const char kOnlyCopiesList[] = "OnlyCopies.lst";

// The album database object's document, which every list is made on.
IXMLDOMDocument* SharedDocument()
{
    // A missing database and a missing document end the same way: as a _com_error thrown to the
    // caller, never as a null pointer.
    IXMLDOMDocument* document = g_pAlbumDB ? g_pAlbumDB->GetXmlDocument() : nullptr;
    if (!document)
        _com_issue_error(E_POINTER);
    return document;
}

// The element belongs to the shared document but has no parent yet; it shows up in a list only
// once a caller appends it. Throws _com_error on failure, so the result needs no null check.
XmlElementPtr NewElement(const char* tag)
{
    CXmlDocumentLock lock;
    XmlElementPtr element;
    _bstr_t name(tag);
    HRESULT hr = SharedDocument()->createElement(name, element.GetAddressOf());
    if (FAILED(hr))
        _com_issue_error(hr);
    return element;
}

// The file name part of a path.
CString FileNameOf(const CString& path)
{
    // ReverseFind gives -1 for a missing separator, so the larger result is the last separator of
    // either kind. For "C:\a/b.jpg" the two are 2 and 4, and Mid(5) leaves "b.jpg".
    const int slash = (std::max)(path.ReverseFind('\\'), path.ReverseFind('/'));
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

// Splits at the last dot and drops it: "a.tar.gz" gives "a.tar" and "gz". "readme" gives an empty
// extension, and ".cfg" an empty title.
void SplitName(const CString& name, CString* title, CString* ext)
{
    const int dot = name.ReverseFind('.');
    if (dot < 0) {
        *title = name;
        ext->Empty();
    } else {
        *title = name.Left(dot);
        *ext = name.Mid(dot + 1);
    }
}

// Elements of the shared document held by a worker: taken under the
// document's lock, and let go under it too, however the work ends (the
// document's reference counts are no safer to change than its nodes).
struct CLockedElements {
    std::vector<XmlElementPtr> items;
    CLockedElements() = default;
    CLockedElements(const CLockedElements&) = delete;
    CLockedElements& operator=(const CLockedElements&) = delete;
    ~CLockedElements()
    {
        CXmlDocumentLock lock;
        // Cleared here by hand because members are destroyed only after this body ends, when the
        // lock has already been given up.
        items.clear();
    }
};

// Gives the calendar day in local time, which can differ from the UTC day: 23:30 UTC is already
// the next day one hour further east. A time that cannot be converted gives "0-0-0", the same text
// StageVideo starts from.
CString LocalDateOfFileTime(const FILETIME& time)
{
    FILETIME local;
    SYSTEMTIME st;
    CString text;
    if (FileTimeToLocalFileTime(&time, &local) && FileTimeToSystemTime(&local, &st))
        text.Format("%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
    else
        text = "0-0-0";
    return text;
}

}  // namespace

// Rescue comes before emptying. When RecoverOnlyCopies returns false, some only copies are still
// in the temp folder, so it is left alone and the next start tries again.
CImportManager::CImportManager()
{
    m_strTempFolder = GetSpecialFolderPath(CSIDL_APPDATA, "\\Vellumar\\Tem");
    m_strThumbFolder = m_strTempFolder + "\\Th";
    CreateDirectoryRecursive(m_strThumbFolder);
    if (RecoverOnlyCopies())
        DeleteTempFolder();

    WNDCLASSA wc = {};
    wc.lpfnWndProc = NotifyWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kNotifyClass;
    RegisterClassA(&wc);  // fails harmlessly when a second manager registers again
    // A message-only window belongs to the thread that creates it, so the observer's calls arrive
    // on this thread and need its message loop. If creation fails, Notify does nothing.
    m_hNotify = CreateWindowExA(0, kNotifyClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (m_hNotify)
        SetWindowLongPtrA(m_hNotify, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The worker must be gone first, since it uses the members, the window and the temp folder. The
// folder is then emptied even of noted only copies; CountOnlyCopies tells beforehand whether there
// are some.
CImportManager::~CImportManager()
{
    StopImport();
    if (m_hNotify) {
        // Cut the link before destroying the window: NotifyWndProc ignores its messages once this
        // pointer is null.
        SetWindowLongPtrA(m_hNotify, GWLP_USERDATA, 0);
        DestroyWindow(m_hNotify);
    }
    DeleteTempFolder();
    CXmlDocumentLock lock;
    if (m_pImportList) {
        m_pImportList->Release();
        m_pImportList = nullptr;
    }
    if (m_pStagedList) {
        m_pStagedList->Release();
        m_pStagedList = nullptr;
    }
}

// The member is cleared before the call, so that a nested call during ReleaseDevice finds nothing
// and cannot release the device twice.
void CImportManager::ReleasePendingDevice()
{
    CPendingDevice* device = m_pPendingDevice;
    m_pPendingDevice = nullptr;
    if (device)
        device->ReleaseDevice();
}

void CImportManager::DeleteTempFolder()
{
    DeleteFolderRecursive(m_strTempFolder, true);
}

// True means that nothing in the temp folder still needs keeping: no list, no listed file left, or
// every one moved. False tells the constructor not to empty the folder.
bool CImportManager::RecoverOnlyCopies()
{
    std::vector<CString> names;
    {
        FILE* list = fopen(JoinPath(m_strTempFolder, kOnlyCopiesList), "rb");
        if (!list)
            return true;
        // Room for the longest name with its line end: 259 characters, "\r\n" and the closing zero
        // make 262, which is MAX_PATH + 2.
        char line[MAX_PATH + 2];
        while (fgets(line, sizeof(line), list)) {
            CString name(line);
            // The list is written and read in binary mode, so both line end characters are still
            // there. Names with a separator or colon are then passed over, since the list holds
            // plain names within the temp folder.
            name.TrimRight("\r\n");
            // Filed or deleted since, or named twice: nothing to keep.
            if (name.IsEmpty() || name.FindOneOf("\\/:") >= 0 ||
                !IsExistingFile(JoinPath(m_strTempFolder, name)) || HasName(names, name))
                continue;
            names.push_back(name);
        }
        // Closed before returning, because the caller may go on to empty the folder that holds the
        // list.
        fclose(list);
    }
    if (names.empty())
        return true;

    SYSTEMTIME now = {};
    GetLocalTime(&now);
    CString suffix;
    // Dots separate the time because a colon is not allowed in a Windows file name.
    suffix.Format("\\Vellumar recovered %04u-%02u-%02u %02u.%02u.%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    const CString folder = GetSpecialFolderPath(CSIDL_MYPICTURES, suffix);
    bool all = CreateDirectoryRecursive(folder);
    int32_t moved = 0;
    // The first failure clears the flag, and no later file is tried. With three names and the
    // second failing, one file has moved and two stay; the next start skips the first because it
    // is no longer in the temp folder.
    for (const CString& name : names) {
        // The pictures folder may be on another volume, where a move works only as a copy and
        // delete. Write-through holds the call back until the file is really on disk. Without a
        // replace flag, an existing target makes the move fail.
        if (all && MoveFileExA(JoinPath(m_strTempFolder, name), JoinPath(folder, name),
                               MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
            ++moved;
        else
            all = false;
    }
    CString text;
    text.Format("Import: %d of %d unfiled only copies moved to %s", moved, static_cast<int>(names.size()),
                static_cast<const char*>(folder));
    DebugLog(text);
    // RemoveDirectoryA takes away only an empty folder, so files moved before a failure stay in
    // the new one.
    if (all) {
        text.Format(LangString("IDS_IMPORT_RECOVERED"), moved, static_cast<const char*>(folder));
    } else {
        // Left where they are, the list with them, for the next start.
        RemoveDirectoryA(folder);
        text.Format(LangString("IDS_IMPORT_RECOVERED"), static_cast<int32_t>(names.size()),
                    static_cast<const char*>(m_strTempFolder));
    }
    AfxShowMessageBox(m_hMessageOwner, text, "Vellumar", MB_OK | MB_ICONINFORMATION);
    return all;
}

// Returns only when no worker is left. The stop flag is read between files, so a long copy is
// waited out. The finish notice may still be in the queue afterwards and reach the observer later.
void CImportManager::StopImport()
{
    m_bStop = true;
    while (m_hImportThread.load()) {
        // The thread may be sending to windows of this thread (a message box
        // over the main window): those calls are answered while waiting, or
        // neither side could go on.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
        MSG msg;
        // The peek itself is what delivers the waiting sent messages. Posted messages are neither
        // handled nor removed, so no input or notice is acted on inside this wait.
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    m_bStop = false;
}

// m_hImportThread doubles as the sign that a run is going, so a second start is refused until the
// worker has cleared it. If the thread cannot be created, the list and the texts of the last run
// have already been replaced.
bool CImportManager::StartImport(IXMLDOMElement* list)
{
    if (m_hImportThread.load() || !list)
        return false;
    {
        CXmlDocumentLock lock;
        // Reference taken before the old one is given up, so passing the same list again cannot
        // destroy it in between.
        list->AddRef();
        if (m_pImportList)
            m_pImportList->Release();
        m_pImportList = list;
    }
    {
        // The texts and the shown count are reset together, because the count is an index into the
        // texts.
        std::lock_guard<std::mutex> guard(m_lock);
        m_progressTexts.clear();
        m_nProgressShown = 0;
        m_failures.clear();
    }
    m_bStop = false;
    unsigned id = 0;
    // Started suspended so the handle is in place before the thread can end
    // and clear it.
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ImportThreadProc, this, CREATE_SUSPENDED, &id));
    if (!thread)
        return false;
    m_hImportThread = thread;
    ResumeThread(thread);
    return true;
}

unsigned __stdcall CImportManager::ImportThreadProc(void* param)
{
    CImportManager* self = static_cast<CImportManager*>(param);
    // Each thread that uses COM must initialize it for itself; the matching CoUninitialize comes
    // only after StageFiles has let go of its elements.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    try {
        self->StageFiles();
    } catch (...) {
        // No exception may leave the thread function. The failure text and the finish notice still
        // reach the window, so the user hears of the broken run.
        self->AddFailure(LangString("IDS_SYNCH_SYSTEMERROR1"));
        self->FinishStaging();
    }
    self->m_bStop = false;
    CoUninitialize();
    // Clearing the handle has to be the last use of self: StopImport returns as soon as it sees
    // null, and the destructor may then finish. The handle is kept in a local so that it can still
    // be closed.
    HANDLE handle = self->m_hImportThread.exchange(nullptr);
    CloseHandle(handle);
    return 1;
}

// Elements and source paths are copied out under one hold of the lock, so both vectors match by
// index and the slow file work runs without blocking the document.
void CImportManager::StageFiles()
{
    CLockedElements list;
    std::vector<XmlElementPtr>& children = list.items;
    std::vector<CString> paths;
    int32_t count = 0;
    {
        CXmlDocumentLock lock;
        if (!m_pImportList)
            return;
        if (GetXMLTagName(m_pImportList) == "ImportRoot") {
            children = GetXMLChildElements(m_pImportList);
            count = static_cast<int32_t>(children.size());
            for (const XmlElementPtr& child : children)
                paths.push_back(GetXMLAttribute(child.Get(), "Name"));
        } else {
            count = 1;
        }
    }
    // All files are counted as staged up front and the misses taken off later. For ten videos,
    // stopped after four with one failure, that is 10 - 1 - (10 - 4) = 3.
    m_nStagedTotal += count;
    m_nProgressIndex = 0;
    if (m_bVideo)
        StageVideos(children, paths, count);
    else
        StagePhotos(children, paths, count);
    // A stopped run counts only the files it got to.
    if (!children.empty())
        m_nStagedTotal -= count - m_nProgressIndex;
    // The last progress line would stand as if the run were still going:
    // a stopped run says where it stopped and what is ready to import.
    if (m_bStop && m_nProgressIndex < count) {
        // Reached only if files were left over; a stop asked for during the last file leaves an
        // ordinary finish. Added last, this text is also what GetProgressText returns and what
        // goes with the finish event.
        CString text;
        text.Format(LangString("IMPORT_PHOTO_STOPPED"), static_cast<int>(m_nProgressIndex), static_cast<int>(count),
                    static_cast<int>(m_nStagedTotal));
        std::lock_guard<std::mutex> guard(m_lock);
        m_progressTexts.push_back(text);
    }
    FinishStaging();
}

void CImportManager::StageVideos(const std::vector<XmlElementPtr>& children, const std::vector<CString>& paths,
                                 int32_t count)
{
    for (size_t i = 0; i < children.size(); ++i) {
        if (m_bStop)
            break;
        // Counted before the work, so a file that fails still counts as reached and is taken off
        // the total once, not twice.
        ++m_nProgressIndex;
        if (!StageVideo(paths[i], children[i].Get()))
            --m_nStagedTotal;
        ReportProgress(count);
    }
}

// Runs on the worker. The text is stored for every file, even when Notify posts nothing, so the
// window can catch up on all of them later. Index 3 of 8 shows as 37.5%.
void CImportManager::ReportProgress(int32_t count)
{
    CString percent;
    percent.Format("%.1f%%", static_cast<float>(m_nProgressIndex) / static_cast<float>(count) * 100.0f);
    CString text;
    text.Format(LangString("IMPORT_PHOTO_PROGRESS"), m_nProgressIndex, count, static_cast<const char*>(percent));
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_progressTexts.push_back(text);
    }
    Notify(kImportProgress, m_nProgressIndex);
}

void CImportManager::SplitSourceName(const CString& path, CString* title, CString* ext)
{
    SplitName(FileNameOf(path), title, ext);
}

// Finds a free name by adding a number: "clip.mp4", then "clip_1.mp4", then "clip_2.mp4". The
// caller may pass further names to avoid in taken. Nothing is reserved, so the name is only free
// as of the check.
CString CImportManager::MakeStagedName(const CString& title, const CString& ext, CString* thumb,
                                       const std::vector<CString>* taken) const
{
    const CString dotExt = ext.IsEmpty() ? CString() : "." + ext;
    const auto isTaken = [&](const CString& name) {
        if (taken && HasName(*taken, name))
            return true;
        return PathExistsOrCreate(JoinPath(m_strTempFolder, name), false) != FALSE;
    };
    CString name = title + dotExt;
    for (int n = 1; isTaken(name); ++n)
        name.Format("%s_%d%s", static_cast<const char*>(title), n, static_cast<const char*>(dotExt));
    // The thumbnail carries the same file name as the staged file, in the thumbnail folder.
    if (thumb)
        *thumb = JoinPath(m_strThumbFolder, name);
    return name;
}

// The source file stays where it is. Each failure removes the staged copy made so far and notes a
// text, and the list entry is written only when both copy and thumbnail exist. On success the
// element's Name changes from the source path to the staged name.
bool CImportManager::StageVideo(const CString& path, IXMLDOMElement* element)
{
    CString title, ext;
    SplitName(FileNameOf(path), &title, &ext);
    ext.MakeLower();
    CString thumb;
    const CString name = MakeStagedName(title, ext, &thumb);
    const CString staged = JoinPath(m_strTempFolder, name);
    // TRUE makes the copy fail rather than overwrite, should the name have been taken since it was
    // checked.
    if (!CopyFileA(path, staged, TRUE)) {
        AddFailure(path);
        return false;
    }
    // The frame goes to a file name of its own, so that no staged file can be
    // overwritten (or removed) by it.
    char unique[MAX_PATH] = {0};
    // With 0 as the number, Windows picks an unused name and creates an empty file under it. Only
    // the base name is wanted, so that file is deleted again.
    if (!GetTempFileNameA(m_strTempFolder, "vlf", 0, unique)) {
        DeleteFileA(staged);
        AddFailure(path);
        return false;
    }
    DeleteFileA(unique);
    const CString frameBmp = StripExtension(unique) + ".bmp";
    const CString frameJpg = StripExtension(unique) + ".jpg";
    CFrameGrabber grabber;
    const HRESULT hr = grabber.GrabFrame(path, frameBmp, 0);
    const bool thumbOk = SUCCEEDED(hr) && MakeThumbnailFromJpegFile(frameJpg, thumb, nullptr, nullptr);
    DeleteFileA(frameJpg);
    if (!thumbOk) {
        DeleteFileA(staged);
        DeleteFileA(thumb);
        CString text;
        text.Format(LangString("IDS_FRAMEGRABBER_ERROR"), static_cast<const char*>(path));
        AddFailure(text);
        return false;
    }
    CString date = "0-0-0";
    // The date is taken from the source, as the copy has a creation time of its own. If it cannot
    // be read, "0-0-0" stays.
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (GetFileAttributesExA(path, GetFileExInfoStandard, &info))
        date = LocalDateOfFileTime(info.ftCreationTime);
    {
        CXmlDocumentLock lock;
        SetXMLAttribute(element, "Name", name);
        SetXMLAttribute(element, "Date", date);
        SetXMLAttributeInt(element, "W", grabber.GetWidth());
        SetXMLAttributeInt(element, "H", grabber.GetHeight());
        AddToStagedList(element);
    }
    return true;
}

// An unusable bitmap returns false without a message; a failure to save, make the thumbnail or
// list it tells the user and removes both files.
bool CImportManager::ImportBitmap(HBITMAP bitmap)
{
    CPixImageJPG image;
    if (!bitmap || !image.CreateFromHBITMAP(bitmap) || !image.IsValid()) {
        DebugLog("Invalid HBITPMAP for import");
        return false;
    }
    CString thumb;
    const CString name = MakeStagedName("MyImageFile", "jpg", &thumb);
    const CString staged = JoinPath(m_strTempFolder, name);
    try {
        // The picture first, so that no thumbnail ever shows a picture that
        // is not there.
        if (!image.Save(staged) || !MakeThumbnail(&image, thumb)) {
            DeleteFileA(staged);
            DeleteFileA(thumb);
            // Thrown to reach the handler below, so that every failure from here on shares one
            // message.
            _com_issue_error(E_FAIL);
        }
        XmlElementPtr element = NewElement("Import");
        CXmlDocumentLock lock;
        SetXMLAttribute(element.Get(), "Action", "Image");
        SetXMLAttribute(element.Get(), "Name", name);
        SetXMLAttribute(element.Get(), "Date", GetTakeDate(nullptr));
        SetXMLAttributeInt(element.Get(), "W", static_cast<int32_t>(image.GetWidth()));
        SetXMLAttributeInt(element.Get(), "H", static_cast<int32_t>(image.GetHeight()));
        AddToStagedList(element.Get());
    } catch (...) {
        DeleteFileA(staged);
        DeleteFileA(thumb);
        CString text;
        text.Format(LangString("IDS_MOVEFILE_ERROR"), static_cast<const char*>(m_strTempFolder));
        AfxShowMessageBox(m_hMessageOwner, text, "Vellumar", MB_OK | MB_ICONWARNING);
        return false;
    }
    // Noted only once the entry exists, so a picture that failed and was deleted never gets into
    // the list of only copies.
    NoteOnlyCopy(name);
    ++m_nStagedTotal;
    return true;
}

// The file must already be in the temp folder under this name. On false nothing has been noted or
// deleted, so the file is still the caller's to deal with.
bool CImportManager::AddStagedClip(const CString& name, const CString& date, int32_t width, int32_t height)
{
    try {
        XmlElementPtr element = NewElement("Import");
        CXmlDocumentLock lock;
        SetXMLAttribute(element.Get(), "Action", "Image");
        SetXMLAttribute(element.Get(), "Name", name);
        SetXMLAttribute(element.Get(), "Date", date);
        SetXMLAttributeInt(element.Get(), "W", width);
        SetXMLAttributeInt(element.Get(), "H", height);
        AddToStagedList(element.Get());
    } catch (...) {
        return false;
    }
    NoteOnlyCopy(name);
    ++m_nStagedTotal;
    return true;
}

void CImportManager::NoteOnlyCopy(const CString& name)
{
    // A name noted twice is one item.
    if (HasName(m_onlyCopies, name))
        return;
    // The disk list is only ever appended to, and ForgetStaged leaves it alone; RecoverOnlyCopies
    // sorts out stale names by checking that each file exists.
    m_onlyCopies.push_back(name);
    // Also on disk, so that a run that never ends leaves them to the next
    // start rather than to the emptying of the temp folder.
    if (FILE* list = fopen(JoinPath(m_strTempFolder, kOnlyCopiesList), "ab")) {
        fprintf(list, "%s\r\n", static_cast<const char*>(name));
        fclose(list);
    }
}

// Drops every entry with this name, ignoring case, but does not touch the file itself. The loop
// runs over a copied vector, so removing nodes does not disturb it.
void CImportManager::ForgetStaged(const CString& name)
{
    int32_t removed = 0;
    {
        CXmlDocumentLock lock;
        const std::vector<XmlElementPtr> children =
            m_pStagedList ? GetXMLChildElements(m_pStagedList) : std::vector<XmlElementPtr>();
        for (const XmlElementPtr& child : children) {
            if (GetXMLAttribute(child.Get(), "Name").CompareNoCase(name) != 0)
                continue;
            Microsoft::WRL::ComPtr<IXMLDOMNode> gone;
            if (SUCCEEDED(m_pStagedList->removeChild(child.Get(), gone.GetAddressOf())))
                ++removed;
        }
    }
    // A file staged later under the name may well exist elsewhere.
    m_onlyCopies.erase(std::remove_if(m_onlyCopies.begin(), m_onlyCopies.end(),
                                      [&name](const CString& noted) { return noted.CompareNoCase(name) == 0; }),
                       m_onlyCopies.end());
    // The total is a belief (see GetStagedTotal): it never goes below none.
    m_nStagedTotal = (std::max)(m_nStagedTotal.load() - removed, 0);
    // Called after the document lock is released, and even when no entry matched.
    if (m_observer)
        m_observer(kStagedChanged, CString());
}

// Counts files really present, unlike m_nStagedTotal: entries without a name or file are skipped,
// and two entries for one file count once.
int32_t CImportManager::CountStagedFiles()
{
    std::vector<CString> names;
    for (const XmlElementPtr& entry : StagedEntries()) {
        CString name;
        {
            CXmlDocumentLock lock;
            name = GetXMLAttribute(entry.Get(), "Name");
        }
        if (name.IsEmpty() || !IsExistingFile(JoinPath(m_strTempFolder, name)) || HasName(names, name))
            continue;
        names.push_back(name);
    }
    return static_cast<int32_t>(names.size());
}

// Ignores case, as Windows file names do: "Clip.mp4" and "CLIP.MP4" are one file.
bool CImportManager::HasName(const std::vector<CString>& names, const CString& name)
{
    return std::any_of(names.begin(), names.end(),
                       [&name](const CString& other) { return other.CompareNoCase(name) == 0; });
}

int32_t CImportManager::CountOnlyCopies() const
{
    int32_t count = 0;
    // Filed, deleted in the preview or emptied away: no longer here to lose.
    for (const CString& name : m_onlyCopies)
        if (PathExistsOrCreate(JoinPath(m_strTempFolder, name), false))
            ++count;
    return count;
}

void CImportManager::AddFailure(const CString& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_failures.push_back(text);
}

CString CImportManager::GetProgressText() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_progressTexts.empty() ? CString() : m_progressTexts.back();
}

// Returns a copy, since the worker may add to the vector as soon as the lock is released.
std::vector<CString> CImportManager::GetStagingFailures() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_failures;
}

// Posting does not wait for the window's thread, so the worker can finish even while that thread
// sits in StopImport. The finish notice skips the one-at-a-time check and is posted every time.
void CImportManager::Notify(ImportEvent event, int32_t index)
{
    if (!m_hNotify)
        return;
    // Posted messages are taken before the mouse and the keyboard: one per
    // file would keep a click on Stop waiting behind the whole run whenever
    // the window falls behind the files. One progress message at a time
    // stands for every file since the last.
    if (event == kImportProgress && m_bProgressPosted.exchange(true))
        return;
    PostMessageA(m_hNotify, kNotifyMessage, static_cast<WPARAM>(event), static_cast<LPARAM>(index));
}

// Runs on the window's thread and hands over the texts not yet shown. With 3 shown of 5, the texts
// at index 3 and 4 go out and the count becomes 5.
void CImportManager::ReportProgress()
{
    // Cleared first: a file staged from here on posts again.
    m_bProgressPosted = false;
    std::vector<CString> texts;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_nProgressShown < m_progressTexts.size())
            texts.assign(m_progressTexts.begin() + static_cast<std::ptrdiff_t>(m_nProgressShown), m_progressTexts.end());
        m_nProgressShown = m_progressTexts.size();
    }
    // Called without m_lock, because an observer that asks for GetProgressText would otherwise
    // lock the same mutex twice.
    if (m_observer)
        for (const CString& text : texts)
            m_observer(kImportProgress, text);
}

void CImportManager::FinishStaging()
{
    Notify(kImportFinished, 0);
}

LRESULT CALLBACK CImportManager::NotifyWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kNotifyMessage)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    CImportManager* self = reinterpret_cast<CImportManager*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self)
        return 0;
    const ImportEvent event = static_cast<ImportEvent>(wParam);
    // Every file's progress is told, in order, before the end of its run.
    self->ReportProgress();
    // ReportProgress has already told the observer; going on would tell it the last text twice.
    if (event == kImportProgress)
        return 0;
    if (event == kImportFinished) {
        // The thread posts this as its last work; once it has gone, a new
        // run may start from the observer.
        while (self->m_hImportThread.load())
            Sleep(1);
        // One message for the run names every file that was left out; the
        // others were staged.
        const std::vector<CString> failures = self->GetStagingFailures();
        if (!failures.empty()) {
            CString text = LangString("IDS_IMPORT_FILE_ERROR");
            for (const CString& failure : failures)
                text += "\r\n" + failure;
            AfxShowMessageBox(self->m_hMessageOwner, text, "Vellumar", MB_OK | MB_ICONWARNING);
        }
    }
    CString progress;
    {
        std::lock_guard<std::mutex> guard(self->m_lock);
        if (!self->m_progressTexts.empty())
            progress = self->m_progressTexts.back();
    }
    if (self->m_observer)
        self->m_observer(event, progress);
    return 0;
}

// Makes the list on first use. The member keeps the reference that Detach hands over, and the
// caller gets a counted one of its own.
XmlElementPtr CImportManager::GetStagedList()
{
    CXmlDocumentLock lock;
    if (!m_pStagedList)
        m_pStagedList = NewElement("ImportRootAll").Detach();
    return XmlElementPtr(m_pStagedList);
}

// Empties the list but keeps its root element, so pointers handed out by GetStagedList still refer
// to the current list. Staged files and m_nStagedTotal stay as they are.
void CImportManager::ClearStagedList()
{
    m_onlyCopies.clear();
    CXmlDocumentLock lock;
    if (!m_pStagedList)
        return;
    for (const XmlElementPtr& child : GetXMLChildElements(m_pStagedList)) {
        Microsoft::WRL::ComPtr<IXMLDOMNode> removed;
        m_pStagedList->removeChild(child.Get(), removed.GetAddressOf());
    }
}

// Copies the attributes into a new entry rather than moving the element, which stays where it was.
// Callers already hold the document lock, and GetStagedList takes it again, so the lock has to
// allow nesting on one thread.
void CImportManager::AddToStagedList(IXMLDOMElement* element)
{
    CXmlDocumentLock lock;
    XmlElementPtr list = GetStagedList();
    Microsoft::WRL::ComPtr<IXMLDOMNode> node;
    // Attach takes over the reference returned by AppendXMLChild without adding another.
    node.Attach(AppendXMLChild(nullptr, list.Get(), "Import"));
    XmlElementPtr entry;
    if (FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(entry.GetAddressOf()))))
        _com_issue_error(E_NOINTERFACE);
    SetXMLAttribute(entry.Get(), "Action", "Image");
    for (const char* name : {"Name", "Date", "W", "H"})
        SetXMLAttribute(entry.Get(), name, GetXMLAttribute(element, name));
}

// The vector is a snapshot, but its elements are the live nodes: reading them later needs the
// document lock again.
std::vector<XmlElementPtr> CImportManager::StagedEntries()
{
    CXmlDocumentLock lock;
    return m_pStagedList ? GetXMLChildElements(m_pStagedList) : std::vector<XmlElementPtr>();
}

// Cuts at the last dot, so "a.b.jpg" becomes "a.b"; text without a dot comes back whole.
CString CImportManager::StripExtension(const char* name)
{
    CString text(name);
    const int dot = text.ReverseFind('.');
    return dot >= 0 ? text.Left(dot) : text;
}

// With no text given, the date is today's. A date that is not valid comes out as "-001--1--1",
// since the width of four counts the minus sign.
CString CImportManager::GetTakeDate(const char* exifDateTime)
{
    COleDateTime date = COleDateTime::GetCurrentTime();
    if (exifDateTime && *exifDateTime)
        date = StringToDate(exifDateTime);
    CString text;
    if (date.GetStatus() == COleDateTime::valid)
        text.Format("%04d-%02d-%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    else
        text.Format("%04d-%02d-%02d", -1, -1, -1);
    return text;
}

// Creation and deletion are handed over as a pair, so the manager is deleted by the module that
// allocated it, and its destructor stops a running import.
void CImportManager::InstallFactory()
{
    CAlbumDB::SetImportManagerFactory({[]() { return new CImportManager; },
                                       [](CImportManager* manager) { delete manager; }});
}
