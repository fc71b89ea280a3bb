#include "upload_sink.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <openssl/evp.h>
#include <unistd.h>

namespace qvr::server {

namespace {

constexpr size_t kBlock = size_t(1) << 20;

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

UploadSink::UploadSink(int fd) : m_fd(fd), m_digest(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(m_digest, EVP_sha256(), nullptr);
    m_filling.reserve(kBlock);
    m_worker = std::thread([this] { work(); });
}

UploadSink::~UploadSink()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    EVP_MD_CTX_free(m_digest);
}

void UploadSink::work()
{
    std::vector<char> block;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_hasPending || m_closing; });
            if (!m_hasPending)
                return;
            block.swap(m_pending);
            m_hasPending = false;
        }
        m_changed.notify_all();
        EVP_DigestUpdate(m_digest, block.data(), block.size());
        const bool written = writeAll(m_fd, block.data(), block.size());
        block.clear();
        if (!written) {
            std::lock_guard lock(m_mutex);
            m_failed = true;
        }
    }
}

void UploadSink::handOver()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_hasPending; });
    m_pending.swap(m_filling);
    m_hasPending = true;
    lock.unlock();
    m_changed.notify_all();
    m_filling.clear();
    m_filling.reserve(kBlock);
}

bool UploadSink::add(const char* data, size_t length)
{
    while (length > 0) {
        const size_t take = std::min(length, kBlock - m_filling.size());
        m_filling.insert(m_filling.end(), data, data + take);
        data += take;
        length -= take;
        if (m_filling.size() == kBlock)
            handOver();
    }
    std::lock_guard lock(m_mutex);
    return !m_failed;
}

bool UploadSink::finish()
{
    if (!m_filling.empty())
        handOver();
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_worker.join();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_digest, digest, &length);
    m_sha256 = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
    return !m_failed;
}

} // namespace qvr::server
