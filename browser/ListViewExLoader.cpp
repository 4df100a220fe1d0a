// The thumbnail loader of CListViewEx: a thread that works on its own copy
// of a fill's lists and hands every change of the control to the view's
// user-interface thread in batches.
//
// The batches go through a queue the loader and the view share; the loader
// posts one message when the queue stops being empty and never waits for
// the view to take a batch unless the queue is full, so decoding goes on
// while the view inserts items and adds images. The view applies batches
// for a bounded time per turn and comes back for the rest, so it keeps
// answering while thousands of pictures arrive.
#include <process.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "browser/ListViewEx.h"
#include "browser/ThumbnailRender.h"
#include "image/PixImage.h"

namespace {
const UINT UWM_THUMBNAILS_LOADED = ::RegisterWindowMessageA("VELLUMAR_16238BA5E530483aB599AFB94BFD8FAD");
// Items per insert batch, images per image batch, and the longest a batch
// of images waits before it is shown.
const size_t kInsertBatch = 256;
const size_t kImageBatch = 32;
const DWORD kImageBatchMs = 15;
// Image batches the loader may have queued before it waits for the view:
// enough to keep both threads busy, few enough to bound the bitmaps held.
// Items are queued without a bound (they are small), so the loader decodes
// while the view inserts them.
const size_t kMaxQueuedImages = 6;
// The view works on batches in turns of about this long.
const DWORD kApplyBudgetMs = 10;
// The loader's waits wake this often to look at the stop request.
const DWORD kStopPollMs = 20;
const UINT_PTR kLoaderTimer = 0x564C;
const int kSize = CListViewEx::kThumbSize;
const size_t kScratchStride = static_cast<size_t>(kSize) * kImageBatch * 3;
// Strips kept for the loader to fill again, of any width.
const size_t kMaxSpareStrips = 12;

// The largest power of two not above n (n >= 1).
int FloorPowerOfTwo(int n)
{
    int power = 1;
    while (power * 2 <= n)
        power *= 2;
    return power;
}
}  // namespace

struct CListViewEx::LoaderJob {
    HWND window = nullptr;
    uint32_t generation = 0;
    std::shared_ptr<LoaderChannel> channel;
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
    LoaderBatch() = default;
    LoaderBatch(const LoaderBatch&) = delete;
    LoaderBatch& operator=(const LoaderBatch&) = delete;
    ~LoaderBatch()
    {
        if (strip)
            ::DeleteObject(strip);
    }

    Kind kind = kBegin;
    int count = 0;  // kBegin: the items to come
    int maxCharWidth = 0;
    int lineHeight = 0;
    int first = 0;                  // kInsert, kImages: the first item's index
    std::vector<CString> captions;  // kInsert: fitted
    std::vector<CString> keys;      // kInsert
    size_t applied = 0;             // kInsert: items the view has inserted so far
    bool lastInserts = false;       // kInsert: the last of the first screen's or of the rest
    // kImages: the images of items first.. side by side, one call's worth
    // for the image list; an item whose picture did not load stays white.
    HBITMAP strip = nullptr;
    int images = 0;
    int select = 0;  // kEnd
    // The batch's place in the order the loader queued them.
    uint64_t order = 0;
};

// What the loader and the view share. The view takes batches from the
// front; only the loader adds at the back.
struct CListViewEx::LoaderChannel {
    LoaderChannel() : progress(::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
    ~LoaderChannel()
    {
        if (progress)
            ::CloseHandle(progress);
        for (const SpareStrip& spare : spareStrips)
            ::DeleteObject(spare.strip);
    }

    std::atomic<bool> stop{false};
    std::mutex lock;
    // Items and the start and end of the run, in order; the images in
    // order beside them (only their queue is bounded). The view takes
    // them in the order they were queued (`queued` counts them).
    std::deque<std::unique_ptr<LoaderBatch>> batches;
    std::deque<std::unique_ptr<LoaderBatch>> images;
    uint64_t queued = 0;
    // A message is on its way to the view, or the view will come back by
    // itself: the loader need not post another.
    bool notified = false;
    // Set by the view each time it has taken batches.
    HANDLE progress;
    // Strips the image list has copied, for the loader to fill again: a
    // fresh section for every batch costs more than the pictures in it (its
    // pages are mapped, faulted in and unmapped each time). Batches come in
    // a few widths only (powers of two), so one of the right width is
    // nearly always there.
    struct SpareStrip {
        int images;
        HBITMAP strip;
    };
    std::vector<SpareStrip> spareStrips;
};

namespace {

// The item's picture file and its format, or an empty path when the grid
// does not read the file: not a picture it knows, or a path longer than the
// system's limit (not formed at all).
CString PictureFileOf(const CListViewEx::LoaderJob& job, int item, int* format)
{
    const CString& name = job.fileNames[static_cast<size_t>(item)];
    *format = CListViewEx::GetPictureFormat(name);
    if (*format <= 0 || job.folder.GetLength() + 1 + name.GetLength() >= MAX_PATH)
        return CString();
    return job.folder + "\\" + name;
}

// Reads the items' picture files ahead of the loader, in item order, on a
// thread of its own. Under Wine, opening, reading and closing a thumbnail's
// file costs about four times decoding it (each is a request to the Wine
// server): with the files read ahead, the loader decodes one picture while
// the next ones are opened. It runs only where the process has a third
// processor for it: on two, the reader, the loader and the view share them,
// and the fill took longer than with the loader reading each file itself.
class CFileReadAhead {
public:
    // Files read and not yet taken, at most, and their bytes: enough that
    // the reader goes on while the loader waits for the view to take its
    // pictures. A file larger than kMaxBytes is left to the loader.
    static const size_t kAhead = 512;
    static const size_t kMaxHeldBytes = 16u << 20;
    static const DWORD kMaxBytes = 4u << 20;

    // True when the process may run on three processors or more.
    static bool Worthwhile()
    {
        DWORD_PTR process = 0, system = 0;
        if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
            return false;
        int processors = 0;
        for (; process; process &= process - 1)
            ++processors;
        return processors >= 3;
    }

    struct File {
        int item = -1;
        bool read = false;  // false: the loader opens the file itself
        std::vector<unsigned char> bytes;
    };

    CFileReadAhead(const CListViewEx::LoaderJob& job, int count, const std::atomic<bool>& stop)
        : m_job(job), m_count(count), m_stop(stop)
    {
    }

    ~CFileReadAhead()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_quit = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // False when no thread could be made: the loader then reads each file.
    bool Start()
    {
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    // The file of `item`, items taken in increasing order; a file the
    // reader left (or has not reached when asked to stop) comes back not
    // read.
    void Take(int item, File* file)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            while (!m_ready.empty() && m_ready.front().item < item) {
                m_heldBytes -= m_ready.front().bytes.size();
                m_ready.pop_front();
            }
            if (!m_ready.empty() || m_next > item || m_stop.load() || m_quit)
                break;
            m_changed.wait_for(hold, std::chrono::milliseconds(20));
        }
        if (!m_ready.empty() && m_ready.front().item == item) {
            *file = std::move(m_ready.front());
            m_ready.pop_front();
            m_heldBytes -= file->bytes.size();
            hold.unlock();
            m_changed.notify_all();
        } else {
            file->item = item;
            file->read = false;
        }
    }

private:
    void Run()
    {
        for (int item = 0; item < m_count; ++item) {
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_changed.wait(hold, [this] {
                    return (m_ready.size() < kAhead && m_heldBytes < kMaxHeldBytes) || m_quit || m_stop.load();
                });
                if (m_quit || m_stop.load())
                    return;
            }
            File file;
            file.item = item;
            Read(item, &file);
            {
                std::lock_guard<std::mutex> hold(m_lock);
                m_heldBytes += file.bytes.size();
                m_ready.push_back(std::move(file));
                m_next = item + 1;
            }
            m_changed.notify_all();
        }
    }

    void Read(int item, File* file) const
    {
        int format = 0;
        const CString path = PictureFileOf(m_job, item, &format);
        if (path.IsEmpty())
            return;
        HANDLE handle = ::CreateFileA(path, GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return;
        const DWORD size = ::GetFileSize(handle, nullptr);
        if (size != INVALID_FILE_SIZE && size > 0 && size <= kMaxBytes) {
            file->bytes.resize(size);
            DWORD got = 0;
            file->read = ::ReadFile(handle, file->bytes.data(), size, &got, nullptr) && got == size;
            if (!file->read)
                file->bytes.clear();
        }
        ::CloseHandle(handle);
    }

    const CListViewEx::LoaderJob& m_job;
    const int m_count;
    const std::atomic<bool>& m_stop;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<File> m_ready;
    size_t m_heldBytes = 0;
    int m_next = 0;  // the first item not yet in m_ready or taken
    bool m_quit = false;
    std::thread m_thread;
};

class CLoaderRun {
public:
    explicit CLoaderRun(CListViewEx::LoaderJob& job) : m_job(job), m_channel(*job.channel) {}

    void Run()
    {
        m_dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ oldFont = ::SelectObject(m_dc, m_job.font ? m_job.font : ::GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICA metrics = {};
        ::GetTextMetricsA(m_dc, &metrics);
        m_charWidth = metrics.tmMaxCharWidth;
        const int count = static_cast<int>(
            std::min({m_job.fileNames.size(), m_job.captions.size(), m_job.keys.size()}));
        auto begin = std::make_unique<CListViewEx::LoaderBatch>();
        begin->kind = CListViewEx::LoaderBatch::kBegin;
        begin->count = count;
        begin->maxCharWidth = m_charWidth;
        begin->lineHeight = metrics.tmAscent + 1;
        if (Queue(std::move(begin))) {
            // The first screen comes first, pictures and all; the rest of
            // the items follow, then their pictures.
            const int firstScreen = std::min(count, std::max(1, m_job.firstScreen));
            if (CFileReadAhead::Worthwhile()) {
                m_reader = std::make_unique<CFileReadAhead>(m_job, count, m_channel.stop);
                if (!m_reader->Start())
                    m_reader.reset();
            }
            if (Insert(0, firstScreen) && Load(0, firstScreen) && Insert(firstScreen, count) && Load(firstScreen, count)) {
                auto end = std::make_unique<CListViewEx::LoaderBatch>();
                end->kind = CListViewEx::LoaderBatch::kEnd;
                end->select = m_found ? m_select : 0;
                // The finished message is sent, and a sent message overtakes
                // posted ones: it goes only once the view has applied all.
                if (Queue(std::move(end)) && WaitUntil([this] { return Queued() == 0; }))
                    ::SendMessageA(m_job.window, UWM_THUMBNAILS_LOADED, 0, 0);
            }
        }
        m_reader.reset();
        ::SelectObject(m_dc, oldFont);
        ::DeleteDC(m_dc);
    }

private:
    bool Stopped() const { return m_channel.stop.load(); }

    size_t Queued()
    {
        std::lock_guard<std::mutex> hold(m_channel.lock);
        return m_channel.batches.size() + m_channel.images.size();
    }

    size_t QueuedImages()
    {
        std::lock_guard<std::mutex> hold(m_channel.lock);
        return m_channel.images.size();
    }

    // Waits until `done` holds; false when asked to stop meanwhile.
    template <typename Done>
    bool WaitUntil(Done done)
    {
        while (!Stopped() && !done())
            ::WaitForSingleObject(m_channel.progress, kStopPollMs);
        return !Stopped();
    }

    bool Queue(std::unique_ptr<CListViewEx::LoaderBatch> batch)
    {
        const bool images = batch->kind == CListViewEx::LoaderBatch::kImages;
        if (images && !WaitUntil([this] { return QueuedImages() < kMaxQueuedImages; }))
            return false;
        bool post = false;
        {
            std::lock_guard<std::mutex> hold(m_channel.lock);
            batch->order = ++m_channel.queued;
            (images ? m_channel.images : m_channel.batches).push_back(std::move(batch));
            post = !m_channel.notified;
            m_channel.notified = true;
        }
        if (post)
            ::PostMessageA(m_job.window, CListViewEx::kLoaderMessage, m_job.generation, 0);
        return !Stopped();
    }

    bool Insert(int from, int to)
    {
        char selectText[16];
        wsprintfA(selectText, "%d", m_job.uidToSelect);
        for (int start = from; start < to;) {
            auto batch = std::make_unique<CListViewEx::LoaderBatch>();
            batch->kind = CListViewEx::LoaderBatch::kInsert;
            batch->first = start;
            const int end = std::min(to, start + static_cast<int>(kInsertBatch));
            for (int i = start; i < end; ++i) {
                if (Stopped())
                    return false;
                batch->captions.push_back(
                    CListViewEx::FitCaption(m_dc, CListViewEx::kCaptionWidth, m_job.captions[i], m_charWidth));
                const CString& key = m_job.keys[i];
                batch->keys.push_back(key);
                CString rest = key;
                if (rest.GetLength() >= 4)
                    rest.Replace(key.Right(4), "");
                if (rest == selectText) {
                    m_select = i;
                    m_found = true;
                }
            }
            batch->lastInserts = end == to;
            if (!Queue(std::move(batch)))
                return false;
            start = end;
        }
        return true;
    }

    // A strip of the first `images` squares of the scratch strip, side by
    // side: one call's worth for the image list.
    HBITMAP MakeStrip(int images)
    {
        HBITMAP spare = nullptr;
        {
            std::lock_guard<std::mutex> hold(m_channel.lock);
            auto& spares = m_channel.spareStrips;
            using Spare = CListViewEx::LoaderChannel::SpareStrip;
            auto found =
                std::find_if(spares.begin(), spares.end(), [images](const Spare& s) { return s.images == images; });
            if (found != spares.end()) {
                spare = found->strip;
                spares.erase(found);
            }
        }
        if (spare) {
            DIBSECTION section = {};
            if (::GetObjectA(spare, sizeof(section), &section) == sizeof(section) && section.dsBm.bmBits) {
                ::GdiFlush();
                CopyScratch(static_cast<unsigned char*>(section.dsBm.bmBits), images);
                return spare;
            }
            ::DeleteObject(spare);
        }
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kSize * images;
        info.bmiHeader.biHeight = -kSize;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* pixels = nullptr;
        HBITMAP strip = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (!strip)
            return nullptr;
        CopyScratch(static_cast<unsigned char*>(pixels), images);
        return strip;
    }

    void CopyScratch(unsigned char* pixels, int images) const
    {
        const size_t stride = StrideOf(images);
        for (int row = 0; row < kSize; ++row)
            std::memcpy(pixels + stride * row, &m_scratch[kScratchStride * row], static_cast<size_t>(kSize) * images * 3);
    }

    static size_t StrideOf(int images)
    {
        return (static_cast<size_t>(kSize) * images * 3 + 3) & ~static_cast<size_t>(3);
    }

    // Renders the pictures of items from..to-1 in order and queues them in
    // strips: every item gets its image (white when its picture does not
    // load), so image i stays item i.
    bool Load(int from, int to)
    {
        m_scratch.resize(kScratchStride * kSize);
        // Squares rendered and not yet queued, for items start.. on.
        int ready = 0;
        int start = from;
        DWORD batchStart = ::GetTickCount();
        for (int next = from; next < to || ready > 0;) {
            if (next < to) {
                if (Stopped())
                    return false;
                if (ready == 0)
                    batchStart = ::GetTickCount();
                unsigned char* square = &m_scratch[static_cast<size_t>(ready) * kSize * 3];
                for (int row = 0; row < kSize; ++row)
                    std::memset(square + kScratchStride * row, 0xFF, static_cast<size_t>(kSize) * 3);
                RenderInto(next, square);
                ++ready;
                ++next;
                // A slow picture shows what is ready rather than hold it.
                if (ready < static_cast<int>(kImageBatch) && next < to &&
                    ::GetTickCount() - batchStart < kImageBatchMs)
                    continue;
            }
            // A power of two of them goes (the strips' few widths can be
            // used again); the rest stays for the next batch.
            const int n = FloorPowerOfTwo(ready);
            auto batch = std::make_unique<CListViewEx::LoaderBatch>();
            batch->kind = CListViewEx::LoaderBatch::kImages;
            batch->first = start;
            batch->images = n;
            batch->strip = MakeStrip(n);
            if (!batch->strip || !Queue(std::move(batch)))
                return false;
            start += n;
            ready -= n;
            if (ready > 0) {
                for (int row = 0; row < kSize; ++row) {
                    unsigned char* line = &m_scratch[kScratchStride * row];
                    const size_t sent = static_cast<size_t>(n) * kSize * 3;
                    std::memmove(line, line + sent, static_cast<size_t>(ready) * kSize * 3);
                }
            }
        }
        return true;
    }

    void RenderInto(int item, unsigned char* at)
    {
        int format = 0;
        const CString path = PictureFileOf(m_job, item, &format);
        if (path.IsEmpty())
            return;
        CPixImage image;
        CFileReadAhead::File file;
        if (m_reader) {
            m_reader->Take(item, &file);
            if (!file.read && Stopped())
                return;
        }
        bool loaded = false;
        if (file.read) {
            // As a load from the file: the named format, else any.
            BYTE* bytes = file.bytes.data();
            const uint32_t size = static_cast<uint32_t>(file.bytes.size());
            loaded = image.Decode(bytes, size, static_cast<uint32_t>(format)) ||
                     image.Decode(bytes, size, PIXIMAGE_FORMAT_UNKNOWN);
        } else {
            loaded = image.Load(path, static_cast<uint32_t>(format));
        }
        if (loaded)
            m_canvas.RenderTo(image, at, kScratchStride);
    }

    CListViewEx::LoaderJob& m_job;
    CListViewEx::LoaderChannel& m_channel;
    HDC m_dc = nullptr;
    int m_charWidth = 0;
    int m_select = 0;
    bool m_found = false;
    CThumbnailCanvas m_canvas;
    std::unique_ptr<CFileReadAhead> m_reader;
    // One batch of images side by side, as wide as the largest batch.
    std::vector<unsigned char> m_scratch;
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
    m_pLoaderChannel = std::make_shared<LoaderChannel>();
    job->channel = m_pLoaderChannel;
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
        m_pLoaderChannel.reset();
        return nullptr;
    }
    job.release();
    m_hLoaderThread = thread;
    m_nLoaderThreadId = id;
    return thread;
}

bool CListViewEx::StopLoader(DWORD timeoutMs)
{
    StopTouchingImagePages();
    if (m_hWnd) {
        KillTimer(kLoaderTimer);
        EndQuietInserts();
    }
    if (!m_hLoaderThread) {
        m_bLoaderRunning = false;
        m_pLoaderChannel.reset();
        return true;
    }
    if (m_pLoaderChannel)
        m_pLoaderChannel->stop.store(true);
    // Whatever the old loader still queues is for an earlier generation.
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
        // Only sent messages: the loader may be waiting in its finished
        // message. Posted input stays queued, so no new fill starts inside
        // this wait.
        MSG msg;
        ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    ::CloseHandle(m_hLoaderThread);
    m_hLoaderThread = nullptr;
    m_nLoaderThreadId = 0;
    m_bLoaderRunning = false;
    // The queued batches go with the last of the loader and the view to
    // let go of the channel.
    m_pLoaderChannel.reset();
    return true;
}

LRESULT CListViewEx::OnLoaderBatch(WPARAM wParam, LPARAM)
{
    if (static_cast<uint32_t>(wParam) != m_nLoaderGeneration || !m_pLoaderChannel)
        return 0;
    ApplyQueuedBatches();
    return 1;
}

void CListViewEx::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kLoaderTimer) {
        Default();
        return;
    }
    KillTimer(kLoaderTimer);
    if (m_pLoaderChannel)
        ApplyQueuedBatches();
}

void CListViewEx::ApplyQueuedBatches()
{
    const std::shared_ptr<LoaderChannel> channel = m_pLoaderChannel;
    const DWORD start = ::GetTickCount();
    for (;;) {
        LoaderBatch* batch = nullptr;
        std::deque<std::unique_ptr<LoaderBatch>>* from = nullptr;
        {
            std::lock_guard<std::mutex> hold(channel->lock);
            // In the order the loader queued them: the first screen's
            // pictures, then the rest of the items, all of them before their
            // pictures, since the grid's scroll range is set once, after the
            // last item (see EndQuietInserts).
            const bool image = !channel->images.empty() &&
                               (channel->batches.empty() ||
                                channel->images.front()->order < channel->batches.front()->order);
            from = image ? &channel->images : &channel->batches;
            if (from->empty()) {
                channel->notified = false;
                return;
            }
            batch = from->front().get();
        }
        const bool done = ApplyBatch(*batch, start);
        if (done) {
            std::lock_guard<std::mutex> hold(channel->lock);
            from->pop_front();
        }
        ::SetEvent(channel->progress);
        // The batch may have ended this loader's run (or a handler called
        // from it started another).
        if (channel != m_pLoaderChannel)
            return;
        if (::GetTickCount() - start >= kApplyBudgetMs) {
            // The rest comes on another turn: at once when nobody waits to
            // type or click, else after the input and the painting.
            if (::GetInputState())
                SetTimer(kLoaderTimer, 1, nullptr);
            else
                PostMessage(kLoaderMessage, m_nLoaderGeneration, 0);
            return;
        }
    }
}

void CListViewEx::InvalidateShownItems(int first, int last)
{
    // The control's own redraw of a range invalidates item by item, a trip
    // to the window server each under Wine, on the screen or not. The items
    // of a range fill the rows from the first's to the last's: one
    // rectangle of those rows, cut to the window, or nothing.
    CListCtrl& list = GetListCtrl();
    CRect client, from, to;
    GetClientRect(&client);
    if (!list.GetItemRect(first, &from, LVIR_BOUNDS) || !list.GetItemRect(last, &to, LVIR_BOUNDS))
        return;
    CRect rows(client.left, std::min(from.top, to.top), client.right, std::max(from.bottom, to.bottom));
    if (from.top == to.top)
        rows = CRect(std::min(from.left, to.left), from.top, std::max(from.right, to.right), from.bottom);
    CRect shown;
    if (shown.IntersectRect(rows, client))
        InvalidateRect(&shown, FALSE);
}

void CListViewEx::StartTouchingImagePages()
{
    // The image list is made at the album's full size, some 30 kB of
    // pixels an item, and the first write to each of its pages costs a
    // fault. Taken on the view's thread batch by batch, those faults were
    // three quarters of adding the images (1.9 s of an album of 10,000 on
    // our virtual machines under Wine); a thread of their own takes them
    // ahead of the images while the view answers. Each page gets a locked
    // add of 0: it changes no byte, so a picture the view copies there
    // meanwhile stays as it is.
    StopTouchingImagePages();
    m_touchedImages = m_thumbnails.GetSafeHandle();
    IMAGEINFO info = {};
    DIBSECTION section = {};
    if (!m_touchedImages || !::ImageList_GetImageInfo(m_touchedImages, 0, &info) || !info.hbmImage ||
        ::GetObjectA(info.hbmImage, sizeof(section), &section) != sizeof(section) || !section.dsBm.bmBits)
        return;
    unsigned char* pixels = static_cast<unsigned char*>(section.dsBm.bmBits);
    const size_t bytes =
        static_cast<size_t>(section.dsBm.bmWidthBytes) * static_cast<size_t>(std::abs(section.dsBm.bmHeight));
    SYSTEM_INFO system = {};
    ::GetSystemInfo(&system);
    const size_t page = system.dwPageSize ? system.dwPageSize : 4096;
    m_bStopTouching.store(false);
    try {
        m_pageToucher = std::thread([this, pixels, bytes, page] {
            for (size_t at = 0; at < bytes && !m_bStopTouching.load(std::memory_order_relaxed); at += page)
                __atomic_fetch_add(pixels + at, static_cast<unsigned char>(0), __ATOMIC_RELAXED);
        });
    } catch (const std::system_error&) {
        // No thread to spare: the view's own copies take the faults.
    }
}

void CListViewEx::StopTouchingImagePages()
{
    // A list made after this one (perhaps at the same handle) is touched
    // afresh.
    m_touchedImages = nullptr;
    if (!m_pageToucher.joinable())
        return;
    m_bStopTouching.store(true);
    m_pageToucher.join();
}

void CListViewEx::EndQuietInserts()
{
    if (!m_bInsertingQuietly)
        return;
    m_bInsertingQuietly = false;
    ModifyStyle(LVS_NOSCROLL, 0);
    Invalidate(FALSE);
}

bool CListViewEx::ApplyBatch(LoaderBatch& batch, DWORD turnStart)
{
    CListCtrl& list = GetListCtrl();
    switch (batch.kind) {
    case LoaderBatch::kBegin:
        m_bFollowSelection = false;
        list.EnsureVisible(0, FALSE);
        list.DeleteAllItems();
        m_itemKeys.clear();
        Invalidate();
        // A new list as large as the album, so adding images never grows
        // (and copies) it.
        StopTouchingImagePages();
        m_thumbnails.DeleteImageList();
        m_thumbnails.Create(kThumbSize, kThumbSize, ILC_COLOR24, std::max(batch.count, 1), 1);
        list.SetImageList(&m_thumbnails, LVSIL_NORMAL);
        FitItemsToThePitch();
        SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(batch.count), 0);
        m_nInsertsToCome = batch.count;
        m_nMaxCharWidth = batch.maxCharWidth;
        m_nCaptionLineHeight = batch.lineHeight;
        m_nArrangeX = 8;
        m_nArrangeY = 0;
        {
            CRect client;
            GetClientRect(&client);
            m_nArrangedColumns = ColumnsFor(client.Width());
        }
        return true;
    case LoaderBatch::kInsert: {
        CRect client;
        GetClientRect(&client);
        if (!m_bInsertingQuietly) {
            // Under Wine every change of the scroll range costs tens of
            // milliseconds (the scroll bar and the window's frame are drawn
            // again), and an inserted item changes it: the scroll bars are
            // held until the last item is in.
            ModifyStyle(0, LVS_NOSCROLL);
            m_bInsertingQuietly = true;
        }
        // Each insert and each placing has the control invalidate the grid
        // or the item, a trip to the window server apiece under Wine, and
        // repainting for items below the window slows the fill: redrawing is
        // off for the turn (one invalidation when it comes back on), and what
        // was waiting to be painted before the inserts is kept, and only
        // that painted, when none of this turn's items shows.
        // The rest's items come after the first screen's pictures: from
        // here on, the image list's pages are touched ahead of the images
        // to come (not while the first screen is made).
        if (batch.first > 0 && batch.applied == 0 && m_thumbnails.GetImageCount() > 0 &&
            m_touchedImages != m_thumbnails.GetSafeHandle())
            StartTouchingImagePages();
        HRGN pending = ::CreateRectRgn(0, 0, 0, 0);
        const int pendingKind = pending ? ::GetUpdateRgn(m_hWnd, pending, FALSE) : ERROR;
        const int firstThisTurn = batch.first + static_cast<int>(batch.applied);
        SetRedraw(FALSE);
        while (batch.applied < batch.captions.size()) {
            const size_t k = batch.applied++;
            const int index = batch.first + static_cast<int>(k);
            const CString& key = batch.keys[k];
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
            PlaceNextItem(index, client.Width());
            // Every 4 items: a long batch is finished on another turn.
            if ((k & 3) == 3 && ::GetTickCount() - turnStart >= kApplyBudgetMs)
                break;
        }
        SetRedraw(TRUE);
        const int lastThisTurn = batch.first + static_cast<int>(batch.applied) - 1;
        CRect firstRect;
        if (list.GetItemRect(firstThisTurn, &firstRect, LVIR_BOUNDS) && firstRect.top >= client.bottom) {
            if (pending && pendingKind != ERROR) {
                ::ValidateRect(m_hWnd, nullptr);
                if (pendingKind != NULLREGION)
                    ::InvalidateRgn(m_hWnd, pending, FALSE);
            }
        } else if (lastThisTurn >= firstThisTurn) {
            // Not every list view repaints when redrawing comes back on.
            InvalidateShownItems(firstThisTurn, lastThisTurn);
        }
        if (pending)
            ::DeleteObject(pending);
        const bool done = batch.applied >= batch.captions.size();
        // The rows show as they come; the scroll range follows once, after
        // the last item.
        if (done && batch.lastInserts && batch.first + static_cast<int>(batch.captions.size()) >= m_nInsertsToCome)
            EndQuietInserts();
        return done;
    }
    case LoaderBatch::kImages: {
        if (batch.images <= 0)
            return true;
        // Image i is item i: the images arrive in item order.
        if (m_thumbnails.GetImageCount() != batch.first) {
            StopTouchingImagePages();
            m_thumbnails.SetImageCount(static_cast<UINT>(batch.first));
        }
        ::ImageList_Add(m_thumbnails, batch.strip, nullptr);
        if (m_pLoaderChannel) {
            std::lock_guard<std::mutex> hold(m_pLoaderChannel->lock);
            auto& spares = m_pLoaderChannel->spareStrips;
            // The longest unused goes first.
            if (spares.size() >= kMaxSpareStrips) {
                ::DeleteObject(spares.front().strip);
                spares.erase(spares.begin());
            }
            spares.push_back({batch.images, batch.strip});
            batch.strip = nullptr;
        }
        const int last = std::min(list.GetItemCount(), batch.first + batch.images) - 1;
        if (last >= batch.first)
            InvalidateShownItems(batch.first, last);
        return true;
    }
    case LoaderBatch::kEnd:
        StopTouchingImagePages();
        EndQuietInserts();
        m_nItemToSelect = batch.select;
        m_bLoaderRunning = false;
        if (batch.select < list.GetItemCount()) {
            list.SetItemState(batch.select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            list.EnsureVisible(batch.select, FALSE);
            m_bFollowSelection = true;
        }
        return true;
    }
    return true;
}
