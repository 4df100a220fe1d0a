// The synchronisation thread and the full download of a web tab: the
// categories, albums, photo descriptions and photo files the service holds,
// each fetched only when the service's copy is newer than the local one.
#include "web/WebSession.h"

#include <process.h>

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <stdexcept>

#include "base/FileHelpers.h"
#include "base/XmlAttributeSource.h"
#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "library/StoreTransferMark.h"
#include "library/SqlText.h"
#include "picture/PictureHelpers.h"
#include "framework/Afx.h"
#include "image/PixImage.h"
#include "web/HttpClient.h"
#include "web/SynchFileWorkers.h"
#include "web/WebMessages.h"

namespace {

// The end of a synchronisation, sent to its progress window.
UINT SynchEndMessage()
{
    static const UINT message = RegisterWindowMessageA("VELLUMAR_DAA6288CD39540faBEFDE222CB318E58");
    return message;
}

// A reply element as the library's operations read it.
class CElementAttributes : public CXmlAttributeSource {
public:
    explicit CElementAttributes(IXMLDOMElement* element) : m_element(element) {}
    CString GetAttribute(const char* name) const override { return GetXMLAttribute(m_element, name); }

private:
    IXMLDOMElement* m_element;
};

// A reply that does not fit the request (an id that is no number, a part
// missing): the step fails with IDS_SYNCH_INCONSISTENT and writes nothing.
class CInconsistentReply : public std::runtime_error {
public:
    CInconsistentReply() : std::runtime_error("the reply does not fit the request") {}
};

// A service id where one is required: a whole positive decimal number.
int32_t RequiredServiceId(IXMLDOMElement* element, const char* name)
{
    const int value = GetXMLAttributeNumber(element, name, 0);
    if (value < 1)
        throw CInconsistentReply();
    return value;
}

CString RemoveQuotes(CString text)
{
    text.Remove('\'');
    text.Remove('"');
    return text;
}

void AppendId(CString& list, int32_t id)
{
    CString entry;
    entry.Format("%d,", id);
    list += entry;
}

void TrimTrailingComma(CString& list)
{
    if (!list.IsEmpty() && list[list.GetLength() - 1] == ',')
        list = list.Left(list.GetLength() - 1);
}

}  // namespace

// --- progress ------------------------------------------------------------------

void CWebSession::SetSynchProgress(HWND window, HWND label1, HWND label2, HWND label3, const char* itemLine)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_hProgressWnd = window;
    m_hProgressLabels[0] = label1;
    m_hProgressLabels[1] = label2;
    m_hProgressLabels[2] = label3;
    m_strItemLine = itemLine ? itemLine : "";
}

CString CWebSession::GetItemLine() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strItemLine;
}

void CWebSession::SetProgressLine(int label, const char* text)
{
    HWND target;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        target = label >= 0 && label < 3 ? m_hProgressLabels[label] : nullptr;
    }
    // Sent, never set directly: the label belongs to the user-interface
    // thread.
    if (target)
        SendMessageA(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void CWebSession::ReportSynchEnd()
{
    HWND window;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        window = m_hProgressWnd;
        m_hProgressWnd = nullptr;
    }
    if (window)
        SendMessageA(window, SynchEndMessage(), 0, 0);
}

// --- the thread ------------------------------------------------------------------

XmlElementPtr CWebSession::StartSynch(const char* page)
{
    XmlElementPtr answer = CreateXmlElement(g_pAlbumDB, "Result");
    if (m_nSynchRunning.load()) {
        WebMessageBoxKey("IDS_SYNCH_CONFLICT");
        SetXMLAttribute(answer.Get(), "Status", "F");
        return answer;
    }
    // The previous thread has ended (it clears the running flag as its
    // last act); its handle is still ours to close.
    if (m_hSynchThread) {
        WaitForSingleObject(m_hSynchThread, INFINITE);
        CloseHandle(m_hSynchThread);
        m_hSynchThread = nullptr;
    }
    m_strSynchPage = page ? page : "";
    m_nStop = 0;
    m_nSynchRunning = 1;
    m_hSynchThread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &CWebSession::SynchThreadProc, this, 0, &m_nSynchThreadId));
    if (!m_hSynchThread) {
        m_nSynchRunning = 0;
        WebMessageBoxKey("IDS_SYNCH_SYSTEMERROR1");
        SetXMLAttribute(answer.Get(), "Status", "F");
        return answer;
    }
    SetXMLAttribute(answer.Get(), "Status", "S");
    return answer;
}

bool CWebSession::WaitForSynch(DWORD timeoutMs)
{
    if (m_hSynchThread && !WaitForThread(m_hSynchThread, timeoutMs))
        return false;
    return m_nSynchRunning.load() == 0;
}

unsigned __stdcall CWebSession::SynchThreadProc(void* param)
{
    CWebSession* session = static_cast<CWebSession*>(param);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A failure is told once the download has settled and its progress
    // view is gone: the view must not stay over the tab after the user has
    // read the message.
    CHeldWebMessages failures;
    try {
        if (!session->DownloadAll())
            session->ReportSynchEnd();
    } catch (...) {
        WebMessageBoxKey("IDS_SYNCH_SYSTEMERROR1");
        // Whatever the download had written stays consistent: no photo row
        // without its picture, nothing removed that the service still has.
        try {
            if (session->m_pSynchDB)
                session->SettleAfterPartialDownload();
        } catch (...) {
        }
        session->ReportSynchEnd();
    }
    g_hProgressWnd = nullptr;
    delete session->m_pFileWorkers;
    session->m_pFileWorkers = nullptr;
    delete session->m_pTransferMark;
    session->m_pTransferMark = nullptr;
    delete session->m_pSynchDB;
    session->m_pSynchDB = nullptr;
    // Told only now that nothing of the run is left, and the run is over
    // the moment the user has read it: a Sync pressed right after OK is
    // accepted, not refused as another download still going.
    failures.Show();
    session->m_nSynchRunning = 0;
    CoUninitialize();
    return 1;
}

// --- the full download -------------------------------------------------------------

void CWebSession::SettleAfterPartialDownload()
{
    CAlbumDB& db = *m_pSynchDB;
    const CString& type = m_strSynchPage;
    std::vector<int32_t> albums;
    for (CSQLiteCursor rows = db.ExecuteQuery(
             SqlText("Select distinct PUID From Photo Where Type='%q' and Synching=''", (const char*)type));
         !rows.AtEnd(); rows.MoveNext())
        albums.push_back(rows.GetIntColumn(0));
    for (int32_t album : albums) {
        DeleteFilelessPhotos(type, album, &db);
        db.RecountAlbumPhotos(type, album);
    }
    MarkSynching(type, "N", &db);
}

int CWebSession::DownloadAll()
{
    if (!m_pSynchDB)
        m_pSynchDB = new CAlbumDB;
    if (IsStopping())
        return 0;
    std::unique_ptr<CHttpClient> client(OpenRequest(nullptr));
    if (!client) {
        ShowConnectionFailed();
        return 0;
    }
    XmlElementPtr request = BuildSynchRequest(m_pSynchDB);
    SetXMLAttribute(request.Get(), "Type", m_strSynchPage);
    SetXMLAttribute(request.Get(), "Action", "ALL");
    XmlElementPtr reply = client->PostRequest(request.Get(), nullptr, false);
    if (IsStopping()) {
        client->Close();
        return 0;
    }
    // Nothing is marked before the service has answered with its tree: a
    // refusal or a broken reply must not remove the local rows.
    if (CheckReply(reply.Get(), "IDS_SYNCH_INCONSISTENT") != kReplyAccepted) {
        client->Close();
        return 0;
    }

    if (!m_pTransferMark)
        m_pTransferMark = new CStoreTransferMark(*m_pSynchDB, m_strSynchPage);
    MarkSynching(m_strSynchPage, "Y");
    if (IsStopping()) {
        client->Close();
        SettleAfterPartialDownload();
        return 0;
    }

    std::vector<XmlElementPtr> children = GetXMLChildElements(reply.Get());
    const int total = static_cast<int>(children.size());
    size_t next = 0;
    int result = 1;
    try {
        if (next < children.size() && GetXMLTagName(children[next].Get()) == "Signature") {
            if (!DownloadSignature(children[next].Get(), client.get(), m_pSynchDB)) {
                // Told as a photo whose picture did not come is.
                ShowConnectionFailed();
                result = 0;
            }
            ++next;
        }
        for (int number = 1; result && next < children.size(); ++next, ++number) {
            if (IsStopping()) {
                result = 0;
                break;
            }
            g_hProgressWnd = m_hProgressWnd;
            result = SynchCategory(client.get(), children[next].Get(), number, total);
        }
    } catch (const CInconsistentReply&) {
        WebMessageBoxKey("IDS_SYNCH_INCONSISTENT");
        result = 0;
    }
    g_hProgressWnd = nullptr;
    client->Close();
    client.reset();

    if (result && !IsStopping()) {
        DeleteUnsynched(m_strSynchPage, m_pSynchDB);
    } else {
        // A partial download removes nothing the service may still have.
        result = 0;
        SettleAfterPartialDownload();
    }
    ReportSynchEnd();
    return result;
}

int CWebSession::SynchCategory(CHttpClient* client, IXMLDOMElement* category, int number, int total)
{
    const int32_t serviceId = RequiredServiceId(category, "UID");
    const CString name = RemoveQuotes(GetXMLAttribute(category, "Name"));
    CString line;
    line.Format(LangString("PROGRESS_CATEGORY"), number, total, (const char*)name);
    SetProgressLine(0, line);
    SetProgressLine(1, "");
    SetProgressLine(2, "");

    const int32_t categoryId = m_pSynchDB->SaveSyncedCategory(serviceId, name, m_strSynchPage);
    std::vector<XmlElementPtr> albums = GetXMLChildElements(category);
    const int count = static_cast<int>(albums.size());
    for (int i = 0; i < count; ++i) {
        CString albumLine;
        albumLine.Format(LangString("IDS_SYNCH_ALBUMINFO"), i + 1, count);
        SetProgressLine(0, albumLine);
        SetProgressLine(1, "");
        if (!SynchAlbum(client, albums[i].Get(), categoryId))
            return 0;
    }
    MarkSynched(categoryId, m_strSynchPage, "Category");
    std::vector<int32_t> albumIds;
    for (CSQLiteCursor rows = m_pSynchDB->ExecuteQuery(
             SqlText("Select UID From AlbumG Where Type='%q' and PUID=%d", (const char*)m_strSynchPage, categoryId));
         !rows.AtEnd(); rows.MoveNext())
        albumIds.push_back(rows.GetIntColumn(0));
    for (int32_t album : albumIds) {
        DeleteFilelessPhotos(m_strSynchPage, album);
        m_pSynchDB->RecountAlbumPhotos(m_strSynchPage, album);
    }
    return 1;
}

int CWebSession::SynchAlbum(CHttpClient* client, IXMLDOMElement* album, int32_t categoryId)
{
    CAlbumDB& db = *m_pSynchDB;
    const char* type = m_strSynchPage;
    const int32_t serviceId = RequiredServiceId(album, "UID");
    const CString stamp = GetXMLAttribute(album, "IUD");
    bool changed = false;
    int32_t albumId = db.FindSyncedAlbum(categoryId, serviceId, type, stamp, &changed);
    CString auids, puids, fuids, name;
    if (albumId == 0 || changed)
        AppendId(auids, serviceId);
    else
        name = db.GetAlbumName(albumId, false);
    if (IsStopping())
        return 0;
    if (!name.IsEmpty())
        SetProgressLine(1, GetItemLine() + name);

    for (const XmlElementPtr& photo : GetXMLChildElements(album)) {
        if (IsStopping())
            return 0;
        const int32_t photoServiceId = RequiredServiceId(photo.Get(), "UID");
        if (albumId == 0) {
            AppendId(puids, photoServiceId);
            AppendId(fuids, photoServiceId);
            continue;
        }
        bool infoChanged = false, fileChanged = false;
        const int32_t photoId =
            db.FindSyncedPhoto(albumId, photoServiceId, type, GetXMLAttribute(photo.Get(), "IUD"),
                               GetXMLAttribute(photo.Get(), "FUD"), &infoChanged, &fileChanged);
        if (photoId == 0) {
            AppendId(puids, photoServiceId);
            AppendId(fuids, photoServiceId);
        } else {
            if (infoChanged)
                AppendId(puids, photoServiceId);
            if (fileChanged)
                AppendId(fuids, photoServiceId);
            if (!infoChanged && !fileChanged)
                MarkSynched(photoId, type, "Photo");
        }
    }
    TrimTrailingComma(auids);
    TrimTrailingComma(puids);
    TrimTrailingComma(fuids);

    int result = 1;
    if (!auids.IsEmpty() || !puids.IsEmpty() || !fuids.IsEmpty()) {
        XmlElementPtr request = BuildSynchRequest(m_pSynchDB);
        SetXMLAttribute(request.Get(), "Type", type);
        SetXMLAttribute(request.Get(), "Action", "Detail");
        SetXMLAttribute(request.Get(), "AUIDS", auids);
        SetXMLAttribute(request.Get(), "PUIDS", puids);
        SetXMLAttribute(request.Get(), "FUIDS", fuids);
        XmlElementPtr reply = client->PostRequest(request.Get(), nullptr, true);
        if (IsStopping())
            return 0;
        if (CheckReply(reply.Get(), "IDS_SYNCH_INCONSISTENT") != kReplyAccepted)
            return 0;
        // One part for each list that was asked for, in the order album,
        // photos, files: anything else is not the answer to this request.
        std::vector<XmlElementPtr> parts = GetXMLChildElements(reply.Get());
        const size_t wanted = (auids.IsEmpty() ? 0 : 1) + (puids.IsEmpty() ? 0 : 1) + (fuids.IsEmpty() ? 0 : 1);
        if (parts.size() != wanted)
            throw CInconsistentReply();
        size_t next = 0;
        if (!auids.IsEmpty()) {
            CString albumName;
            if (!SaveAlbumInfo(parts[next++].Get(), albumId, categoryId, albumName))
                return 0;
            SetProgressLine(1, GetItemLine() + albumName);
            if (albumId <= 0)
                return 1;  // the service no longer has the album
        }
        if (IsStopping())
            return 0;
        if (!puids.IsEmpty())
            SavePhotoInfo(parts[next++].Get(), albumId);
        if (IsStopping())
            return 0;
        if (!fuids.IsEmpty())
            result = DownloadPhotoFiles(parts[next++].Get(), albumId);
    }
    if (albumId > 0)
        MarkSynched(albumId, type, "AlbumG");
    return result;
}

int CWebSession::SaveAlbumInfo(IXMLDOMElement* albumChild, int32_t& albumId, int32_t categoryId, CString& name)
{
    std::vector<XmlElementPtr> albums = GetXMLChildElements(albumChild);
    if (albums.empty()) {
        if (albumId > 0) {
            int32_t category = categoryId;
            m_pSynchDB->DeleteAlbum(albumId, &category, m_strSynchPage, true);
        }
        albumId = 0;
        return 1;
    }
    name = GetXMLAttribute(albums[0].Get(), "Name");
    m_pSynchDB->SaveSyncedAlbum(CElementAttributes(albums[0].Get()), &albumId, m_strSynchPage, categoryId);
    return 1;
}

int CWebSession::SavePhotoInfo(IXMLDOMElement* photos, int32_t albumId)
{
    CAlbumDB& db = *m_pSynchDB;
    const char* type = m_strSynchPage;
    const int32_t before = db.GetAlbumPhotoCount(albumId, type);
    int32_t added = 0;
    {
        CLibraryTransaction transaction(db);
        for (const XmlElementPtr& photo : GetXMLChildElements(photos)) {
            const int32_t serviceId = RequiredServiceId(photo.Get(), "UID");
            const bool isNew = db.GetPhotoUIDByVLUID(serviceId, albumId, type) == -1;
            db.SaveSyncedPhoto(CElementAttributes(photo.Get()), type, albumId, before + added + 1);
            if (isNew)
                ++added;
        }
        transaction.Commit();
    }
    if (db.GetAlbumDUID(albumId, false) <= 0)
        db.UpdateNodeDUID(albumId, -1, 3, type);
    if (added > 0)
        db.AddAlbumPhotoCount(albumId, added, false);
    return 1;
}

int CWebSession::DownloadPhotoFiles(IXMLDOMElement* files, int32_t albumId)
{
    CAlbumDB& db = *m_pSynchDB;
    const char* type = m_strSynchPage;
    const CString root = db.GetDataFolder();
    std::vector<XmlElementPtr> elements = GetXMLChildElements(files);
    const int count = static_cast<int>(elements.size());
    CreateDirectoryRecursive(StoreThumbFolder(root, type, albumId));

    // The album's photo rows, read once: under Wine every statement outside
    // a transaction costs a round of file locks, more than a photo's
    // picture work. A row without picture yet (Synching empty) was made by
    // this download.
    struct Row {
        int32_t uid = 0;
        CString name;
        bool isNew = false;
    };
    std::map<int32_t, Row> rows;
    for (CSQLiteCursor cursor = db.ExecuteQuery(SqlText(
             "Select VLUID, UID, Name, Synching From Photo Where Type='%q' and PUID=%d Order By UID", type, albumId));
         !cursor.AtEnd(); cursor.MoveNext()) {
        Row row;
        row.uid = cursor.GetIntColumn(1);
        row.name = cursor.GetTextColumn(2);
        row.isNew = *cursor.GetTextColumn(3) == '\0';
        rows.emplace(cursor.GetIntColumn(0), row);
    }

    // The workers fetch the files and make the thumbnails; the rows are
    // written here as their results come in.
    struct Pending {
        CString stamp;
        bool isNew = false;
    };
    std::map<int32_t, Pending> pending;
    const char* failure = nullptr;
    auto apply = [&](const std::vector<CSynchFileWorkers::Result>& results) {
        if (results.empty())
            return;
        std::vector<int32_t> refused;
        {
            CLibraryTransaction transaction(db);
            for (const CSynchFileWorkers::Result& result : results) {
                const Pending& photo = pending[result.photoId];
                if (!result.stored) {
                    if (!failure)
                        failure = result.fetched ? "IDS_SYNCH_SYSTEMERROR" : "IDS_SYNCH_CONNECTIONFAILED";
                    if (photo.isNew)
                        refused.push_back(result.photoId);
                    continue;
                }
                db.ExecSQL(SqlText("Update Photo Set FileSize=%lld, LastUpdateF='%q', Synching='N',Width=%d,Height=%d "
                                   "Where UID=%d",
                                   static_cast<long long>(result.fileSize), (const char*)photo.stamp,
                                   static_cast<int>(result.width), static_cast<int>(result.height), result.photoId));
            }
            transaction.Commit();
        }
        // A photo row made by this download has no picture yet and goes
        // when its picture does not come; a photo the library had keeps its
        // picture and its old file stamp, so the next run asks again.
        for (int32_t photoId : refused)
            db.DeletePhoto(photoId, albumId, type, true, true);
        for (const CSynchFileWorkers::Result& result : results)
            pending.erase(result.photoId);
    };

    if (!m_pFileWorkers)
        m_pFileWorkers = new CSynchFileWorkers([this](const char* url) { return OpenRequest(url); });
    CSynchFileWorkers& workers = *m_pFileWorkers;
    std::vector<CSynchFileWorkers::Result> done;
    int finished = 0;
    // The share of the album's files that are in, as the transfers report
    // theirs: several files are under way at once.
    auto reportFinished = [&]() {
        CString text;
        text.Format(": %d%%", count > 0 ? finished * 100 / count : 100);
        SetProgressText(text);
        if (g_hProgressWnd)
            SendMessageA(g_hProgressWnd, GetRequestStatusMessage(), 0, 0);
    };
    // Takes the results in, writing rows many at a time; with finish, waits
    // for the photos under way first.
    auto collect = [&](bool finish) {
        if (failure || IsStopping())
            workers.Cancel();
        std::vector<CSynchFileWorkers::Result> more = workers.Take(finish);
        finished += static_cast<int>(more.size());
        done.insert(done.end(), more.begin(), more.end());
        if (finish || done.size() >= 64) {
            apply(done);
            done.clear();
        }
    };
    DWORD lastShown = 0;
    try {
        for (int i = 0; i < count && !failure && !IsStopping(); ++i) {
            IXMLDOMElement* file = elements[i].Get();
            const auto row = rows.find(RequiredServiceId(file, "UID"));
            if (row == rows.end() || pending.count(row->second.uid))
                throw CInconsistentReply();
            // The line changes faster than anyone reads it: it is shown a
            // few times a second (and for the last photo), as each change
            // waits for the user interface thread.
            const DWORD now = GetTickCount();
            if (i == 0 || i + 1 == count || now - lastShown >= 100) {
                lastShown = now;
                CString line;
                line.Format(LangString("PROGRESS_PHOTO"), i + 1, count, (const char*)row->second.name);
                SetProgressLine(1, GetItemLine() + line);
                reportFinished();
            }
            Pending& photo = pending[row->second.uid];
            photo.stamp = GetXMLAttribute(file, "LastUpdateF");
            photo.isNew = row->second.isNew;
            CSynchFileWorkers::Job job;
            job.photoId = row->second.uid;
            job.url = GetXMLAttribute(file, "Path");
            job.target = StorePhotoFile(root, type, albumId, job.photoId, true);
            job.thumb = StorePhotoThumb(root, type, albumId, job.photoId);
            workers.Add(job);
            collect(false);
        }
    } catch (...) {
        // What the workers have stored is written down before the download
        // ends, so no stored picture is left without its row.
        workers.Cancel();
        collect(true);
        throw;
    }
    collect(true);
    reportFinished();
    if (failure) {
        WebMessageBoxKey(failure);
        return 0;
    }
    return IsStopping() ? 0 : 1;
}
