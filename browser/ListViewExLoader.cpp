// The thumbnail loader of CListViewEx: a thread that works on its own copy
// of a fill's lists and sends every change of the control to the view's
// user-interface thread in batches.
#include <process.h>

#include <algorithm>
#include <memory>

#include "browser/ListViewEx.h"
#include "browser/ThumbnailRender.h"
#include "image/PixImage.h"

namespace {
const UINT UWM_THUMBNAILS_LOADED = ::RegisterWindowMessageA("VELLUMAR_16238BA5E530483aB599AFB94BFD8FAD");
// Items per insert batch, canvases per image batch, and the longest a
// batch of images waits before it is shown.
const size_t kInsertBatch = 256;
const size_t kImageBatch = 64;
const DWORD kImageBatchMs = 15;
}  // namespace

struct CListViewEx::LoaderJob {
    HWND window = nullptr;
    uint32_t generation = 0;
    std::shared_ptr<std::atomic<bool>> stop;
    CString folder;
    std::vector<CString> fileNames;
    std::vector<CString> captions;
    std::vector<CString> keys;
    int uidToSelect = 0;
    HFONT font = nullptr;
    int firstScreen = 0;
};

struct CListViewEx::LoaderBatch {
    enum Kind { kBegin, kInsert, kImages, kEnd };
    Kind kind = kBegin;
    int count = 0;  // kBegin: the items to come
    int maxCharWidth = 0;
    int lineHeight = 0;
    int first = 0;                      // kInsert: the first item's index
    std::vector<CString> captions;      // kInsert: fitted
    std::vector<const CString*> keys;   // kInsert
    std::vector<std::pair<int, HBITMAP>> images;  // kImages: item, bitmap
    int select = 0;                     // kEnd
};

namespace {

class CLoaderRun {
public:
    explicit CLoaderRun(CListViewEx::LoaderJob& job) : m_job(job) {}

    void Run()
    {
        m_dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ oldFont = ::SelectObject(m_dc, m_job.font ? m_job.font : ::GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICA metrics = {};
        ::GetTextMetricsA(m_dc, &metrics);
        m_charWidth = metrics.tmMaxCharWidth;
        const int count = static_cast<int>(
            std::min({m_job.fileNames.size(), m_job.captions.size(), m_job.keys.size()}));
        CListViewEx::LoaderBatch begin;
        begin.kind = CListViewEx::LoaderBatch::kBegin;
        begin.count = count;
        begin.maxCharWidth = m_charWidth;
        begin.lineHeight = metrics.tmAscent + 1;
        if (Send(begin)) {
            // The first screen comes first, pictures and all; the rest of
            // the items follow, then their pictures.
            const int firstScreen = std::min(count, std::max(1, m_job.firstScreen));
            if (Insert(0, firstScreen) && Load(0, firstScreen) && Insert(firstScreen, count) && Load(firstScreen, count)) {
                CListViewEx::LoaderBatch end;
                end.kind = CListViewEx::LoaderBatch::kEnd;
                end.select = m_found ? m_select : 0;
                if (Send(end) && !Stopped())
                    ::SendMessageA(m_job.window, UWM_THUMBNAILS_LOADED, 0, 0);
            }
        }
        ::SelectObject(m_dc, oldFont);
        ::DeleteDC(m_dc);
    }

private:
    bool Stopped() const { return m_job.stop->load(); }

    bool Send(CListViewEx::LoaderBatch& batch)
    {
        if (Stopped())
            return false;
        ::SendMessageA(m_job.window, CListViewEx::kLoaderMessage, m_job.generation, reinterpret_cast<LPARAM>(&batch));
        return !Stopped();
    }

    bool Insert(int from, int to)
    {
        char selectText[16];
        wsprintfA(selectText, "%d", m_job.uidToSelect);
        for (int start = from; start < to;) {
            CListViewEx::LoaderBatch batch;
            batch.kind = CListViewEx::LoaderBatch::kInsert;
            batch.first = start;
            const int end = std::min(to, start + static_cast<int>(kInsertBatch));
            for (int i = start; i < end; ++i) {
                if (Stopped())
                    return false;
                batch.captions.push_back(
                    CListViewEx::FitCaption(m_dc, CListViewEx::kCaptionWidth, m_job.captions[i], m_charWidth));
                const CString& key = m_job.keys[i];
                batch.keys.push_back(&key);
                CString rest = key;
                if (rest.GetLength() >= 4)
                    rest.Replace(key.Right(4), "");
                if (rest == selectText) {
                    m_select = i;
                    m_found = true;
                }
            }
            if (!Send(batch))
                return false;
            start = end;
        }
        return true;
    }

    bool Load(int from, int to)
    {
        CListViewEx::LoaderBatch batch;
        batch.kind = CListViewEx::LoaderBatch::kImages;
        DWORD batchStart = ::GetTickCount();
        for (int i = from; i < to; ++i) {
            if (Stopped())
                return false;
            const CString& name = m_job.fileNames[i];
            const int format = CListViewEx::GetPictureFormat(name);
            // Longer paths than the system's limit are not formed at all.
            if (format > 0 && m_job.folder.GetLength() + 1 + name.GetLength() < MAX_PATH) {
                CPixImage image;
                if (image.Load(m_job.folder + "\\" + name, static_cast<uint32_t>(format))) {
                    const size_t slot = batch.images.size();
                    if (m_canvases.size() <= slot)
                        m_canvases.push_back(std::make_unique<CThumbnailCanvas>());
                    if (m_canvases[slot]->Render(image))
                        batch.images.emplace_back(i, m_canvases[slot]->Bitmap());
                }
            }
            if (!batch.images.empty() &&
                (batch.images.size() >= kImageBatch || ::GetTickCount() - batchStart >= kImageBatchMs)) {
                if (!Send(batch))
                    return false;
                batch.images.clear();
                batchStart = ::GetTickCount();
            }
        }
        return batch.images.empty() || Send(batch);
    }

    CListViewEx::LoaderJob& m_job;
    HDC m_dc = nullptr;
    int m_charWidth = 0;
    int m_select = 0;
    bool m_found = false;
    std::vector<std::unique_ptr<CThumbnailCanvas>> m_canvases;
};

unsigned __stdcall LoaderThread(void* argument)
{
    std::unique_ptr<CListViewEx::LoaderJob> job(static_cast<CListViewEx::LoaderJob*>(argument));
    CLoaderRun(*job).Run();
    return 0;
}

}  // namespace

HANDLE CListViewEx::StartLoader()
{
    StopLoader();
    auto job = std::make_unique<LoaderJob>();
    job->window = m_hWnd;
    job->generation = ++m_nLoaderGeneration;
    m_pLoaderStop = std::make_shared<std::atomic<bool>>(false);
    job->stop = m_pLoaderStop;
    job->folder = m_strFolder;
    job->fileNames = m_fileNames;
    job->captions = m_captions;
    job->keys = m_keys;
    job->uidToSelect = m_nItemToSelect;
    job->font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    CRect client;
    GetClientRect(&client);
    job->firstScreen = (client.Width() / kThumbPitch + 1) * (client.Height() / kThumbSize + 2);
    m_bLoaderRunning = true;
    unsigned id = 0;
    HANDLE thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &LoaderThread, job.get(), 0, &id));
    if (!thread) {
        m_bLoaderRunning = false;
        m_pLoaderStop.reset();
        return nullptr;
    }
    job.release();
    m_hLoaderThread = thread;
    m_nLoaderThreadId = id;
    return thread;
}

bool CListViewEx::StopLoader(DWORD timeoutMs)
{
    if (!m_hLoaderThread) {
        m_bLoaderRunning = false;
        return true;
    }
    if (m_pLoaderStop)
        m_pLoaderStop->store(true);
    // Whatever the old loader still sends is for an earlier generation.
    ++m_nLoaderGeneration;
    const DWORD start = ::GetTickCount();
    for (;;) {
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= timeoutMs)
            break;
        const DWORD woken =
            ::MsgWaitForMultipleObjects(1, &m_hLoaderThread, FALSE, timeoutMs - elapsed, QS_SENDMESSAGE);
        if (woken != WAIT_OBJECT_0 + 1)
            break;
        // Only sent messages: the loader may be waiting in one. Posted
        // input stays queued, so no new fill starts inside this wait.
        MSG msg;
        ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    ::CloseHandle(m_hLoaderThread);
    m_hLoaderThread = nullptr;
    m_nLoaderThreadId = 0;
    m_bLoaderRunning = false;
    m_pLoaderStop.reset();
    return true;
}

LRESULT CListViewEx::OnLoaderBatch(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<uint32_t>(wParam) != m_nLoaderGeneration || !m_bLoaderRunning || !lParam)
        return 0;
    ApplyBatch(*reinterpret_cast<const LoaderBatch*>(lParam));
    return 1;
}

void CListViewEx::ApplyBatch(const LoaderBatch& batch)
{
    CListCtrl& list = GetListCtrl();
    switch (batch.kind) {
    case LoaderBatch::kBegin:
        list.EnsureVisible(0, FALSE);
        ::ImageList_Remove(m_thumbnails, -1);
        list.DeleteAllItems();
        m_itemKeys.clear();
        Invalidate();
        ::ImageList_SetImageCount(m_thumbnails, static_cast<UINT>(batch.count));
        SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(batch.count), 0);
        m_nMaxCharWidth = batch.maxCharWidth;
        m_nCaptionLineHeight = batch.lineHeight;
        m_nArrangeX = 8;
        m_nArrangeY = 0;
        break;
    case LoaderBatch::kInsert: {
        CRect client;
        GetClientRect(&client);
        SetRedraw(FALSE);
        for (size_t k = 0; k < batch.captions.size(); ++k) {
            const int index = batch.first + static_cast<int>(k);
            const CString& key = *batch.keys[k];
            std::unique_ptr<char[]> copy(new char[static_cast<size_t>(key.GetLength()) + 1]);
            std::memcpy(copy.get(), static_cast<const char*>(key), static_cast<size_t>(key.GetLength()) + 1);
            LVITEMA item = {};
            item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
            item.iItem = index;
            item.pszText = const_cast<char*>(static_cast<const char*>(batch.captions[k]));
            item.iImage = index;
            item.lParam = reinterpret_cast<LPARAM>(copy.get());
            if (list.InsertItem(&item) < 0)
                continue;
            m_itemKeys.push_back(std::move(copy));
            if (index == 0) {
                CRect bounds;
                list.GetItemRect(0, &bounds, LVIR_BOUNDS);
                m_nItemHeight = bounds.Height();
            }
            if (m_nArrangeX + kThumbSize >= client.Width()) {
                m_nArrangeX = 8;
                m_nArrangeY += m_nItemHeight;
            }
            POINT at = {m_nArrangeX, m_nArrangeY};
            SendMessage(LVM_SETITEMPOSITION32, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&at));
            m_nArrangeX += kThumbPitch;
        }
        SetRedraw(TRUE);
        Invalidate(FALSE);
        break;
    }
    case LoaderBatch::kImages: {
        int low = list.GetItemCount(), high = -1;
        for (const auto& image : batch.images) {
            ::ImageList_Replace(m_thumbnails, image.first, image.second, nullptr);
            low = std::min(low, image.first);
            high = std::max(high, image.first);
        }
        if (high >= low)
            list.RedrawItems(low, high);
        break;
    }
    case LoaderBatch::kEnd:
        m_nItemToSelect = batch.select;
        m_bLoaderRunning = false;
        if (batch.select < list.GetItemCount()) {
            list.SetItemState(batch.select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            list.EnsureVisible(batch.select, FALSE);
        }
        break;
    }
}
