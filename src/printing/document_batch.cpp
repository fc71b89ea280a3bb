// Printing many candidates' documents, over one or several LibreOffice processes.
#include "nomination_documents.h"
#include "prepared_document.h"
#include "printable_candidates.h"

#include "office/office_process.h"

#include <QElapsedTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qvr::printing {

namespace {

// A document a job has finished: written, or failed with its error.
struct WrittenDocument {
    qsizetype index = 0;
    QString path;
    double milliseconds = 0;
    std::optional<PrintError> error;
};

// The jobs of one batch: a thread each, with a LibreOffice of its own (the first uses the
// caller's), taking prepared documents in the candidates' order. The database stays on the
// caller's thread, which prepares the documents and is told of each as it is written.
class DocumentJobs {
    using OfficeProcess = office::OfficeProcess;

public:
    DocumentJobs(int jobs, const PrintOptions& options) : m_options(options)
    {
        OfficeProcess* callers = &OfficeProcess::current();
        for (int job = 0; job < jobs; ++job)
            m_threads.emplace_back([this, job, callers] { work(job == 0 ? callers : nullptr); });
    }

    // Waits for the documents being written; those not started are dropped.
    ~DocumentJobs()
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_waiting.clear();
            m_closed = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    DocumentJobs(const DocumentJobs&) = delete;
    DocumentJobs& operator=(const DocumentJobs&) = delete;

    qsizetype waitingCount()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return qsizetype(m_waiting.size());
    }

    void add(qsizetype index, PreparedDocument document)
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_waiting.emplace_back(index, std::move(document));
        }
        m_changed.notify_all();
    }

    // Documents not started yet go; returns how many.
    qsizetype dropWaiting()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        const qsizetype dropped = qsizetype(m_waiting.size());
        m_waiting.clear();
        return dropped;
    }

    // The next document written or failed, waiting for it.
    WrittenDocument next()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return !m_written.empty(); });
        WrittenDocument written = std::move(m_written.front());
        m_written.pop_front();
        return written;
    }

private:
    void work(OfficeProcess* callers)
    {
        // Ended as the thread ends, whatever the documents did; killed with the program.
        std::unique_ptr<OfficeProcess> own;
        if (!callers)
            own = std::make_unique<OfficeProcess>(office::OfficeEnding::Always);
        const office::OfficeBinding binding(callers ? *callers : *own);
        for (;;) {
            std::unique_lock<std::mutex> guard(m_lock);
            m_changed.wait(guard, [this] { return m_closed || !m_waiting.empty(); });
            if (m_waiting.empty())
                return;
            auto [index, document] = std::move(m_waiting.front());
            m_waiting.pop_front();
            guard.unlock();

            WrittenDocument written;
            written.index = index;
            written.path = document.path;
            QElapsedTimer timer;
            timer.start();
            try {
                writePreparedDocument(document, m_options);
            } catch (const PrintError& e) {
                written.error = e;
            } catch (const std::exception& e) {
                written.error = PrintError(QString::fromUtf8(documentInfo(document.kind).errorCaption),
                                           QString::fromUtf8(e.what()));
            }
            written.milliseconds = document.preparingMilliseconds + double(timer.nsecsElapsed()) / 1e6;

            guard.lock();
            m_written.push_back(std::move(written));
            guard.unlock();
            m_changed.notify_all();
        }
    }

    const PrintOptions m_options;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::pair<qsizetype, PreparedDocument>> m_waiting;
    std::deque<WrittenDocument> m_written;
    bool m_closed = false;
    std::vector<std::thread> m_threads;
};

QStringList printOneAtATime(data::Connection& connection, NominationDocument kind, const QList<qint64>& candidateIds,
                            const PrintOptions& options, const DocumentPrinted& printed)
{
    QStringList paths;
    for (qint64 id : candidateIds) {
        QElapsedTimer timer;
        timer.start();
        paths << printNominationDocument(connection, kind, id, options);
        if (printed)
            printed(static_cast<int>(paths.size()), static_cast<int>(candidateIds.size()), paths.last(),
                    double(timer.nsecsElapsed()) / 1e6);
    }
    return paths;
}

} // namespace

QStringList printNominationDocuments(data::Connection& connection, NominationDocument kind,
                                     const QList<qint64>& candidateIds, const PrintOptions& options,
                                     const DocumentPrinted& printed)
{
    refuseDeletedCandidates(connection, candidateIds);
    const int jobs = options.show ? 1 : int(std::clamp<qsizetype>(options.jobs, 1, candidateIds.size()));
    if (jobs <= 1)
        return printOneAtATime(connection, kind, candidateIds, options, printed);

    const auto total = static_cast<int>(candidateIds.size());
    std::map<qsizetype, QString> written; // by the candidates' order
    std::optional<std::pair<qsizetype, PrintError>> failure;
    QSet<QString> taken;
    qsizetype prepared = 0;
    qsizetype outstanding = 0;
    {
        DocumentJobs running(jobs, options);
        for (;;) {
            // A few documents ready ahead keep every job busy without holding the whole batch.
            if (!failure && prepared < candidateIds.size() && running.waitingCount() < jobs) {
                try {
                    PreparedDocument document
                        = prepareDocument(connection, kind, candidateIds[prepared], options.folder, taken);
                    taken.insert(document.path);
                    running.add(prepared, std::move(document));
                    ++outstanding;
                } catch (const PrintError& e) {
                    // Those before it are still written, as one job would have written them.
                    failure.emplace(prepared, e);
                }
                ++prepared;
                continue;
            }
            if (outstanding == 0)
                break;
            WrittenDocument document = running.next();
            --outstanding;
            if (document.error) {
                // Every document not started yet comes after it.
                outstanding -= running.dropWaiting();
                if (!failure || document.index < failure->first)
                    failure.emplace(document.index, *document.error);
                continue;
            }
            written.emplace(document.index, document.path);
            if (printed)
                printed(static_cast<int>(written.size()), total, document.path, document.milliseconds);
        }
    }
    if (failure)
        throw failure->second;
    QStringList paths;
    for (const auto& [index, path] : written)
        paths << path;
    return paths;
}

} // namespace qvr::printing
