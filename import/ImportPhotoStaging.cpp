// Staging photos: several threads copy photos and make their thumbnails at
// once (a photo costs a copy and a decode, and the processors are
// otherwise idle), while the import thread enters the staged photos into
// the lists strictly in the list's order, so the staged list, the progress
// and filing see the same run a single thread would have made.
#include "import/ImportManager.h"

#include <comdef.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "base/FileHelpers.h"
#include "picture/PhotoThumbnail.h"

struct CImportManager::PhotoJob {
    CString source;
    CString name;  // the staged name, given when a thread takes the job
    CString thumb;
    // Filled in by the thread that stages it.
    int32_t width = 0;
    int32_t height = 0;
    CString dateTaken;  // the EXIF date text, empty when none
    bool staged = false;
    bool done = false;
};

namespace {

// Unless set, one fewer than the processors: the import thread and the user
// interface keep one for themselves.
size_t PhotoStagingThreads(size_t photos, size_t chosen)
{
    size_t threads = chosen;
    if (threads == 0) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        threads = info.dwNumberOfProcessors > 1 ? info.dwNumberOfProcessors - 1 : 1;
    }
    return (std::max)(static_cast<size_t>(1), (std::min)(threads, photos));
}

}  // namespace

bool CImportManager::StagePhotoFiles(PhotoJob& job) const
{
    const CString staged = JoinPath(m_strTempFolder, job.name);
    if (!CopyFileA(job.source, staged, TRUE))
        return false;
    // The thumbnail step reads the size and the date taken from the header,
    // and its decode (when the camera's own thumbnail does not serve) also
    // proves the picture can be read.
    PhotoFacts facts;
    if (!MakePhotoThumbnail(staged, job.thumb, &facts)) {
        DeleteFileA(staged);
        DeleteFileA(job.thumb);
        return false;
    }
    job.width = facts.width;
    job.height = facts.height;
    job.dateTaken = facts.dateTaken;
    return true;
}

void CImportManager::CommitPhoto(const PhotoJob& job, IXMLDOMElement* element)
{
    if (!job.staged) {
        --m_nStagedTotal;
        AddFailure(job.source);
        return;
    }
    const CString date = GetTakeDate(job.dateTaken);
    CXmlDocumentLock lock;
    SetXMLAttribute(element, "Name", job.name);
    SetXMLAttribute(element, "Date", date);
    SetXMLAttributeInt(element, "W", job.width);
    SetXMLAttributeInt(element, "H", job.height);
    AddToStagedList(element);
}

void CImportManager::StagePhotos(const std::vector<XmlElementPtr>& children, const std::vector<CString>& paths,
                                 int32_t count)
{
    std::vector<PhotoJob> jobs(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        jobs[i].source = paths[i];
    std::mutex lock;  // next, taken and each job's done flag
    std::condition_variable changed;
    size_t next = 0;  // the first job no thread has taken
    // Staged names given in this run: a name is taken before its file is
    // there, and must not be given twice meanwhile. The name of a file that
    // fails stays taken, so that the names never depend on which thread
    // was quicker.
    std::vector<CString> taken;
    bool abandon = false;

    const auto work = [&] {
        for (;;) {
            PhotoJob* job = nullptr;
            bool staged = false;
            try {
                {
                    std::lock_guard<std::mutex> guard(lock);
                    if (abandon || m_bStop || next == jobs.size())
                        return;
                    job = &jobs[next++];
                    // Names are given in the list's order, as one thread would.
                    CString title, ext;
                    SplitSourceName(job->source, &title, &ext);
                    job->name = MakeStagedName(title, ext, &job->thumb, &taken);
                    taken.push_back(job->name);
                }
                staged = StagePhotoFiles(*job);
            } catch (...) {
                // The job fails like a file that cannot be read; the run
                // goes on.
                if (!job)
                    return;
                if (!job->name.IsEmpty()) {
                    DeleteFileA(JoinPath(m_strTempFolder, job->name));
                    DeleteFileA(job->thumb);
                }
            }
            {
                std::lock_guard<std::mutex> guard(lock);
                job->staged = staged;
                job->done = true;
            }
            changed.notify_all();
        }
    };

    // However the entering below ends, every thread is joined and no photo
    // stays staged without its entry in the staged list.
    std::vector<std::thread> threads;
    size_t committed = 0;
    const auto finish = [&] {
        {
            std::lock_guard<std::mutex> guard(lock);
            abandon = true;
        }
        for (std::thread& thread : threads)
            thread.join();
        for (size_t i = committed; i < jobs.size(); ++i) {
            if (jobs[i].staged) {
                DeleteFileA(JoinPath(m_strTempFolder, jobs[i].name));
                DeleteFileA(jobs[i].thumb);
            }
        }
    };
    try {
        try {
            for (size_t n = PhotoStagingThreads(jobs.size(), m_stagingThreads); n > 0; --n)
                threads.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads than asked for still stage everything.
        }
        if (threads.empty())
            work();

        for (size_t i = 0; i < jobs.size(); ++i) {
            {
                std::unique_lock<std::mutex> guard(lock);
                // A stop is a plain flag: look at it now and then. Once it is
                // seen with this job untaken, no thread takes it any more.
                while (!jobs[i].done && !(i >= next && m_bStop))
                    changed.wait_for(guard, std::chrono::milliseconds(50));
                if (!jobs[i].done)
                    break;
            }
            ++m_nProgressIndex;
            CommitPhoto(jobs[i], children[i].Get());
            committed = i + 1;
            ReportProgress(count);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
