#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

struct evp_md_ctx_st;

namespace qvr::server {

// Where an upload's bytes go as they arrive: into the file and its SHA-256, in blocks of a
// megabyte on a thread of their own, so that hashing and writing run while the next block
// comes in and the file gets few, large writes.
class UploadSink {
public:
    explicit UploadSink(int fd);
    ~UploadSink();
    UploadSink(const UploadSink&) = delete;
    UploadSink& operator=(const UploadSink&) = delete;

    // False once a write has failed (a full disk): the rest is not worth receiving.
    bool add(const char* data, size_t length);
    // Writes what is left and waits for it; false when a write failed. The hash, in hex,
    // is then sha256().
    bool finish();
    const QString& sha256() const { return m_sha256; }

private:
    void work();
    void handOver();

    int m_fd;
    evp_md_ctx_st* m_digest;
    std::vector<char> m_filling;
    std::vector<char> m_pending;
    bool m_hasPending = false;
    bool m_closing = false;
    bool m_failed = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_worker;
    QString m_sha256;
};

} // namespace qvr::server
