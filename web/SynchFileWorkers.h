// The file work of a download, on threads of their own: each worker fetches
// a photo's file over its own kept connection, checks it by decoding it at
// its thumbnail's scale, writes the thumbnail and the file beside their
// places in the store and moves them in. Under Wine one fetch and one
// decode each take longer than curl needs for a whole photo, so several
// photos are under way at once. The database stays with the
// synchronisation thread, which hands out the jobs and writes the rows from
// the results.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/CString.h"

class CHttpClient;

class CSynchFileWorkers {
public:
    struct Job {
        int32_t photoId = 0;
        CString url;     // the file on the service
        CString target;  // the photo's place in the store
        CString thumb;   // its thumbnail's place
    };
    struct Result {
        int32_t photoId = 0;
        // False when the file did not arrive (twice: over the kept
        // connection, then over a new one).
        bool fetched = false;
        // False also when the file is not a JPEG picture or the store
        // refused a file; the photo's old files (if any) are then as they
        // were.
        bool stored = false;
        int32_t width = 0;
        int32_t height = 0;
        int64_t fileSize = 0;
    };
    // Makes a connected client for a URL, or null.
    typedef std::function<CHttpClient*(const char* url)> Connector;

    // threads not above 0: one fewer than the processors (the fetching
    // and decoding keep each busy), at least two and at most eight.
    explicit CSynchFileWorkers(Connector connect, int threads = 0);
    // Drops the jobs not yet started, finishes the others, ends the threads.
    ~CSynchFileWorkers();

    // Queues a job; waits while four jobs per thread are waiting.
    void Add(const Job& job);
    // Drops the jobs not yet started (a stop, a failure).
    void Cancel();
    // The results of the jobs done so far; with waitForAll, of every job
    // given and not dropped. Each result is handed out once.
    std::vector<Result> Take(bool waitForAll);

    // The picture work of a fetched file, on the calling thread: fills
    // stored, width, height and fileSize.
    static void Store(const Job& job, const std::string& data, Result& result);

private:
    CSynchFileWorkers(const CSynchFileWorkers&) = delete;
    CSynchFileWorkers& operator=(const CSynchFileWorkers&) = delete;

    void Run();

    Connector m_connect;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    std::vector<Result> m_done;
    int m_busy = 0;
    bool m_quit = false;
    size_t m_queueLimit = 8;
    std::vector<std::thread> m_threads;
};
