/*
 * Jobs pass through a bounded queue to worker threads, which download each file, store it and
 * leave one result for the caller to collect. One mutex guards the queue, the results, the busy
 * count and the quit flag, while downloads and disk work run with it released. A single condition
 * variable serves the waits for room, for work and for idleness. Results come in the order of
 * finishing, not of queueing.
 */
#include "web/SynchFileWorkers.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <memory>

#include "library/PhotoStore.h"
#include "picture/PictureHelpers.h"
#include "web/HttpClient.h"

namespace {

bool WriteWholeFile(const char* path, const std::string& data)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < data.size()) {
        // WriteFile counts in a DWORD, so the data goes out in pieces of at most 64 MB: 150 MB
        // takes 64, 64 and 22. Empty data skips the loop and leaves an empty file.
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(data.size() - done, 64u << 20));
        DWORD written = 0;
        ok = WriteFile(file, data.data() + done, piece, &written, nullptr) && written == piece;
        done += written;
    }
    return CloseHandle(file) && ok;
}

}  // namespace

CSynchFileWorkers::CSynchFileWorkers(Connector connect, int threads) : m_connect(std::move(connect))
{
    if (threads <= 0) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        // One processor gives 2 threads, four give 3 and sixteen give 8.
        threads = std::min(8, std::max(2, static_cast<int>(info.dwNumberOfProcessors) - 1));
    }
    m_queueLimit = 4 * static_cast<size_t>(threads);
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back(&CSynchFileWorkers::Run, this);
}

CSynchFileWorkers::~CSynchFileWorkers()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_jobs.clear();
        m_quit = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void CSynchFileWorkers::Add(const Job& job)
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return m_jobs.size() < m_queueLimit; });
    m_jobs.push_back(job);
    guard.unlock();
    // Workers, other callers of Add and a waiting Take share this condition variable, so waking
    // just one thread could wake the wrong one.
    m_changed.notify_all();
}

void CSynchFileWorkers::Cancel()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_jobs.clear();
    }
    m_changed.notify_all();
}

std::vector<CSynchFileWorkers::Result> CSynchFileWorkers::Take(bool waitForAll)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (waitForAll)
        m_changed.wait(guard, [this] { return m_jobs.empty() && m_busy == 0; });
    std::vector<Result> results;
    results.swap(m_done);
    return results;
}

void CSynchFileWorkers::Run()
{
    // The client's reply parser is a COM object of this thread's.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::unique_ptr<CHttpClient> client;
    // One buffer for all the files of this thread: under Wine every new
    // page of memory costs microseconds when first touched, and a fresh
    // buffer per photo took as long as the fetch itself.
    std::string data;
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this] { return m_quit || !m_jobs.empty(); });
        if (m_jobs.empty())
            break;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Counted under the same lock that removed the job; otherwise Take(true) could see an
        // empty queue and no busy worker while this job is still in hand.
        ++m_busy;
        guard.unlock();
        m_changed.notify_all();

        Result result;
        result.photoId = job.photoId;
        for (int attempt = 0; attempt < 2 && !result.fetched; ++attempt) {
            if (!client)
                client.reset(m_connect(job.url));
            result.fetched = client && client->DownloadData(job.url, data);
            // Dropping the client makes the next attempt, or the next job, connect afresh; after a
            // success it is kept for later jobs.
            if (!result.fetched)
                client.reset();
        }
        if (result.fetched)
            Store(job, data, result);

        guard.lock();
        // The result goes in before the busy count falls, so a Take that waited for all finds it.
        m_done.push_back(result);
        --m_busy;
        m_changed.notify_all();
    }
    guard.unlock();
    if (client)
        client->Close();
    // The client must go before CoUninitialize, because its parser is a COM object of this thread.
    client.reset();
    CoUninitialize();
}

void CSynchFileWorkers::Store(const Job& job, const std::string& data, Result& result)
{
    // Both files are made beside their places first and moved in only when
    // both are good: a bad picture leaves the photo's old files alone.
    const CString temp = job.target + ".jpg";
    const CString newThumb = job.thumb + ".jpg";
    if (data.size() > 0xFFFFFFFFu ||
        !MakeThumbnailFromJpegData(reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size()),
                                   newThumb, &result.width, &result.height) ||
        !WriteWholeFile(temp, data) || !MoveStoreFile(temp, job.target) || !MoveStoreFile(newThumb, job.thumb)) {
        RemoveStoreFile(newThumb);
        RemoveStoreFile(temp);
        return;
    }
    result.stored = true;
    result.fileSize = static_cast<int64_t>(data.size());
}
