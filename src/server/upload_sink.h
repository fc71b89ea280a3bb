#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qvr::server {

// Where an upload's bytes go as they arrive: into the file in blocks of 256 KB, and through
// SHA-256 on a thread of its own that reads the file behind the writer. Hashing is slower
// than a fast network (about 200 MB/s without the processor's SHA instructions), so the
// hash never holds the upload up: what it has not reached when the upload ends is hashed
// while the arrival check runs.
class UploadSink {
public:
    explicit UploadSink(int fd);
    ~UploadSink();
    UploadSink(const UploadSink&) = delete;
    UploadSink& operator=(const UploadSink&) = delete;

    // False once a write has failed (a full disk): the rest is not worth receiving.
    bool add(const char* data, size_t length);
    // Writes what is left; false when a write failed.
    bool finishWriting();
    // The SHA-256 of everything written, in hex; waits for the hash to reach the end.
    QString sha256();

private:
    void hash();

    int m_fd;
    std::vector<char> m_block;
    bool m_failed = false;
    std::atomic<qint64> m_written{0};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_abandoned{false};
    std::mutex m_mutex;
    std::condition_variable m_moved;
    std::thread m_hasher;
    QString m_sha256;
};

} // namespace qvr::server
