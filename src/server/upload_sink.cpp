/*
 * Writes an upload to a file descriptor in 256 KB blocks while a second thread reads the written
 * bytes back with pread and feeds them to SHA-256. The writer publishes its progress through the
 * atomic m_written and wakes the hasher through m_moved. finishWriting() sets m_ended so the
 * hasher drains the tail and stops, and sha256() joins the hasher to collect the hex digest. The
 * destructor sets m_abandoned first, so the hasher stops at its next check without reaching the
 * end.
 */
#include "upload_sink.h"

#include <QByteArray>

#include <cerrno>
#include <openssl/evp.h>
#include <unistd.h>

namespace qvr::server {

namespace {

// 256 << 10 = 262144 bytes, the fill level at which add() writes a block out.
constexpr size_t kBlock = size_t(256) << 10;

// Loops because write() may take fewer bytes than asked; EINTR retries, and any other error or a
// zero-byte write returns false.
bool writeAll(int fd, const char* data, size_t length)
{
    for (size_t done = 0; done < length;) {
        const ssize_t n = ::write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

UploadSink::UploadSink(int fd) : m_fd(fd)
{
    m_block.reserve(kBlock);
    // Started in the body, so every member the hasher reads already exists.
    m_hasher = std::thread([this] { hash(); });
}

UploadSink::~UploadSink()
{
    // Set before m_ended, so the hasher breaks at its top check once woken instead of reading the
    // rest of the file.
    m_abandoned = true;
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so the hasher cannot test its wait predicate and then miss this
        // wake-up.
        m_ended = true;
    }
    m_moved.notify_all();
    if (m_hasher.joinable())
        m_hasher.join();
}

void UploadSink::hash()
{
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    EVP_DigestInit_ex(digest, EVP_sha256(), nullptr);
    std::vector<char> buffer(size_t(1) << 20);
    qint64 hashed = 0;
    for (;;) {
        if (m_abandoned)
            break;
        // A snapshot: each pass reads only up to what had been written when it looked, and later
        // blocks are taken on the next pass.
        const qint64 written = m_written;
        if (hashed == written) {
            std::unique_lock lock(m_mutex);
            // Rechecked under the lock: the end counts only when nothing written is left unhashed.
            if (m_ended && hashed == m_written)
                break;
            m_moved.wait(lock, [&] { return m_ended || m_written != hashed; });
            continue;
        }
        // The bytes come back from the page cache the writer just filled.
        const ssize_t got = ::pread(m_fd, buffer.data(),
                                    size_t(std::min<qint64>(written - hashed, qint64(buffer.size()))), off_t(hashed));
        if (got < 0 && errno == EINTR)
            continue;
        // An error or end of file stops hashing, and the digest is finished over what was read so
        // far.
        if (got <= 0)
            break;
        EVP_DigestUpdate(digest, buffer.data(), size_t(got));
        hashed += got;
    }
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest, value, &length);
    EVP_MD_CTX_free(digest);
    m_sha256 = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(value), int(length)).toHex());
}

bool UploadSink::add(const char* data, size_t length)
{
    while (length > 0 && !m_failed) {
        // With 200 KB already in the block and 100 KB arriving, take is 56 KB and fills the block;
        // the remaining 44 KB start the next block.
        const size_t take = std::min(length, kBlock - m_block.size());
        m_block.insert(m_block.end(), data, data + take);
        data += take;
        length -= take;
        if (m_block.size() == kBlock) {
            m_failed = !writeAll(m_fd, m_block.data(), m_block.size());
            // Advanced only after the write, so the hasher never preads bytes that are not yet in
            // the file.
            m_written += qint64(m_block.size());
            m_block.clear();
            m_moved.notify_one();
        }
    }
    return !m_failed;
}

bool UploadSink::finishWriting()
{
    // The last block, shorter than kBlock, is written here.
    if (!m_failed && !m_block.empty()) {
        m_failed = !writeAll(m_fd, m_block.data(), m_block.size());
        m_written += qint64(m_block.size());
        m_block.clear();
    }
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_moved.notify_all();
    return !m_failed;
}

QString UploadSink::sha256()
{
    // Blocks until the hasher finishes; a later call finds it joined and returns the stored value.
    if (m_hasher.joinable())
        m_hasher.join();
    return m_sha256;
}

} // namespace qvr::server
