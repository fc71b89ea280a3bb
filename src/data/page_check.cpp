#include "page_check.h"

#include "data/engine/connection.h"
#include "data/engine/engine_error.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <fcntl.h>
// The low-level digest calls are kept on purpose: with the code key's two padded blocks
// hashed once, each page costs only its own bytes, where the MAC interface copies
// contexts for every page and takes several times as long.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sqlcipher/sqlite3.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qvr::data {

namespace {

// The engine's page layout: the first page begins with the key's salt; every page ends in
// a reserve that holds the initialisation vector, then the code over the page's encrypted
// bytes, that vector and the page number (four bytes, little-endian).
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kIvBytes = 16;
constexpr int kCodeBytes = 20; // HMAC-SHA1
constexpr int kReserveBytes = 48; // vector and code, in whole cipher blocks
constexpr int kCodeKeyRounds = 2;
constexpr unsigned char kCodeSaltMask = 0x3a;

struct CodecSettings {
    int pageSize = 0;
    int rounds = 0;
};

// The settings the file was opened with; the password opening it is the proof that they fit.
CodecSettings settingsOf(const QString& path, const QString& password)
{
    auto db = Connection::open(path, password);
    const CodecSettings settings{db->scalar(QStringLiteral("PRAGMA cipher_page_size")).toInt(),
                                 db->scalar(QStringLiteral("PRAGMA kdf_iter")).toInt()};
    const bool usual = db->scalar(QStringLiteral("PRAGMA cipher_use_hmac")).toInt() == 1
        && db->scalar(QStringLiteral("PRAGMA cipher_hmac_pgno")).toString() == QLatin1String("le")
        && db->scalar(QStringLiteral("PRAGMA cipher_hmac_salt_mask")).toString() == QLatin1String("3a")
        && db->scalar(QStringLiteral("PRAGMA fast_kdf_iter")).toInt() == kCodeKeyRounds
        && db->scalar(QStringLiteral("PRAGMA cipher"))
                .toString()
                .compare(QLatin1String("aes-256-cbc"), Qt::CaseInsensitive)
            == 0;
    if (!usual || settings.pageSize < 512 || settings.rounds < 1)
        throw EngineError(QStringLiteral("数据库的加密设置不是本系统的"), SQLITE_NOTADB);
    return settings;
}

// The file read with a descriptor of its own, closed with the object. Only for a file no
// connection of this program has open: closing it would drop the engine's locks there.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd < 0)
            throw EngineError(QStringLiteral("无法读取文件 %1").arg(path), SQLITE_CANTOPEN);
    }
    ~ReadOnlyFile() { ::close(m_fd); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int descriptor() const { return m_fd; }

private:
    int m_fd;
};

bool readFully(int fd, unsigned char* to, size_t amount, off_t offset)
{
    while (amount > 0) {
        const ssize_t got = ::pread(fd, to, amount, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        amount -= size_t(got);
        offset += got;
    }
    return true;
}

// The rounds of key derivation a connection opened now uses.
int defaultRounds()
{
    sqlite3* db = nullptr;
    int rounds = 0;
    if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA cipher_default_kdf_iter", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            rounds = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rounds;
}

// The key of the page codes: the database key derived from the password and the file's
// salt, then the code key from that key and the salt masked.
bool deriveCodeKey(const QString& password, const unsigned char (&salt)[kSaltBytes], int rounds,
                   unsigned char (&codeKey)[kKeyBytes])
{
    if (rounds < 1)
        return false;
    const QByteArray secret = password.toUtf8();
    unsigned char key[kKeyBytes];
    unsigned char codeSalt[kSaltBytes];
    for (int i = 0; i < kSaltBytes; ++i)
        codeSalt[i] = salt[i] ^ kCodeSaltMask;
    const bool done
        = PKCS5_PBKDF2_HMAC_SHA1(secret.constData(), int(secret.size()), salt, kSaltBytes, rounds, kKeyBytes, key) == 1
        && PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(key), kKeyBytes, codeSalt, kSaltBytes, kCodeKeyRounds,
                                  kKeyBytes, codeKey)
            == 1;
    OPENSSL_cleanse(key, sizeof key);
    return done;
}

// HMAC-SHA1 under one key, its inner and outer padded keys hashed once.
class PageCode {
public:
    explicit PageCode(const unsigned char* key)
    {
        unsigned char inner[SHA_CBLOCK];
        unsigned char outer[SHA_CBLOCK];
        std::memset(inner, 0x36, sizeof inner);
        std::memset(outer, 0x5c, sizeof outer);
        for (int i = 0; i < kKeyBytes; ++i) {
            inner[i] ^= key[i];
            outer[i] ^= key[i];
        }
        SHA1_Init(&m_inner);
        SHA1_Update(&m_inner, inner, sizeof inner);
        SHA1_Init(&m_outer);
        SHA1_Update(&m_outer, outer, sizeof outer);
        OPENSSL_cleanse(inner, sizeof inner);
        OPENSSL_cleanse(outer, sizeof outer);
    }
    ~PageCode()
    {
        OPENSSL_cleanse(&m_inner, sizeof m_inner);
        OPENSSL_cleanse(&m_outer, sizeof m_outer);
    }
    PageCode(const PageCode&) = delete;
    PageCode& operator=(const PageCode&) = delete;

    void compute(const unsigned char* data, size_t size, const unsigned char (&pageNumber)[4],
                 unsigned char (&code)[kCodeBytes]) const
    {
        SHA_CTX context = m_inner;
        SHA1_Update(&context, data, size);
        SHA1_Update(&context, pageNumber, sizeof pageNumber);
        unsigned char innerDigest[SHA_DIGEST_LENGTH];
        SHA1_Final(innerDigest, &context);
        context = m_outer;
        SHA1_Update(&context, innerDigest, sizeof innerDigest);
        SHA1_Final(code, &context);
    }

private:
    SHA_CTX m_inner;
    SHA_CTX m_outer;
};

// The pages of the file checked by one thread.
class PageRange {
public:
    PageRange(int fd, int pageSize, const PageCode& code) : m_fd(fd), m_pageSize(pageSize), m_code(code) { }

    // The first page that fails in [first, last] (counted from 1), 0 when all pass, -1 when
    // the file cannot be read. Stops early once a page before `first` failed elsewhere.
    qint64 firstFailure(qint64 first, qint64 last, const std::atomic<qint64>& failedBelow) const
    {
        constexpr qint64 kPagesARead = 64;
        std::vector<unsigned char> pages(size_t(m_pageSize * kPagesARead));
        for (qint64 page = first; page <= last && failedBelow.load() >= page; page += kPagesARead) {
            const qint64 count = std::min(kPagesARead, last - page + 1);
            if (!readFully(m_fd, pages.data(), size_t(count * m_pageSize), off_t((page - 1) * m_pageSize)))
                return -1;
            for (qint64 i = 0; i < count; ++i) {
                if (!passes(page + i, pages.data() + i * m_pageSize))
                    return page + i;
            }
        }
        return 0;
    }

private:
    bool passes(qint64 number, const unsigned char* page) const
    {
        const int begin = number == 1 ? kSaltBytes : 0;
        const int covered = m_pageSize - kReserveBytes + kIvBytes;
        const unsigned char pageNumber[4] = {(unsigned char)(number), (unsigned char)(number >> 8),
                                             (unsigned char)(number >> 16), (unsigned char)(number >> 24)};
        unsigned char code[kCodeBytes];
        m_code.compute(page + begin, size_t(covered - begin), pageNumber, code);
        if (std::memcmp(code, page + covered, kCodeBytes) == 0)
            return true;
        // The engine itself takes a page of zeros for one never written (it extends a file so).
        return std::all_of(page, page + m_pageSize, [](unsigned char b) { return b == 0; });
    }

    int m_fd;
    int m_pageSize;
    const PageCode& m_code;
};

} // namespace

QString checkPageCodes(const QString& path, const QString& password)
{
    const ReadOnlyFile file(path);
    unsigned char salt[kSaltBytes];
    if (!readFully(file.descriptor(), salt, kSaltBytes, 0))
        return QStringLiteral("文件的长度不是整页");
    // Both the engine's opening and ours derive the key, which is most of the check's cost
    // on a small file: they run side by side, ours with the rounds new connections use.
    const int usualRounds = defaultRounds();
    unsigned char codeKey[kKeyBytes];
    bool derived = false;
    std::thread derivation([&] { derived = deriveCodeKey(password, salt, usualRounds, codeKey); });
    CodecSettings settings;
    std::exception_ptr failure;
    try {
        settings = settingsOf(path, password);
    } catch (...) {
        failure = std::current_exception();
    }
    derivation.join();
    if (failure)
        std::rethrow_exception(failure);
    if (settings.rounds != usualRounds)
        derived = deriveCodeKey(password, salt, settings.rounds, codeKey);
    if (!derived)
        throw EngineError(QStringLiteral("无法计算密钥"), SQLITE_ERROR);
    const off_t size = ::lseek(file.descriptor(), 0, SEEK_END);
    if (size < settings.pageSize || size % settings.pageSize != 0)
        return QStringLiteral("文件的长度不是整页");

    const qint64 pages = size / settings.pageSize;
    const int threads = int(std::clamp<qint64>(std::thread::hardware_concurrency(), 1, 8));
    const qint64 share = (pages + threads - 1) / threads;
    std::atomic<qint64> failedBelow{pages + 1};
    std::vector<qint64> found(size_t(threads), 0);
    std::vector<std::thread> workers;
    const PageCode code(codeKey);
    OPENSSL_cleanse(codeKey, sizeof codeKey);
    const PageRange range(file.descriptor(), settings.pageSize, code);
    for (int t = 0; t < threads; ++t) {
        const qint64 first = 1 + t * share;
        const qint64 last = std::min(pages, first + share - 1);
        workers.emplace_back([&, t, first, last] {
            if (first > last)
                return;
            found[size_t(t)] = range.firstFailure(first, last, failedBelow);
            if (found[size_t(t)] > 0) {
                qint64 seen = failedBelow.load();
                while (found[size_t(t)] < seen && !failedBelow.compare_exchange_weak(seen, found[size_t(t)])) { }
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    for (const qint64 result : found) {
        if (result < 0)
            throw EngineError(QStringLiteral("无法读取文件 %1").arg(path), SQLITE_IOERR_READ);
    }
    if (failedBelow.load() <= pages)
        return QStringLiteral("第 %1 页已损坏（校验码不符）").arg(failedBelow.load());
    return QString();
}

} // namespace qvr::data
