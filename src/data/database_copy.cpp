#include "database_copy.h"

#include "data/engine/connection.h"
#include "data/engine/engine_error.h"

#include <QFile>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <sqlcipher/sqlite3.h>
#include <vector>

namespace qvr::data {

namespace {

// The engine's file layer reads and writes less than 128 KB a call.
constexpr int kChunkBytes = 64 * 1024;

[[noreturn]] void fail(int code, const QString& what)
{
    throw EngineError(QStringLiteral("%1（代码 %2）").arg(what).arg(code), code);
}

// The read transaction ends however the copy does.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection& db) : m_db(db)
    {
        db.execute(QStringLiteral("BEGIN"));
        // The first read takes the shared lock (waiting for a writer's commit) and rolls
        // back a journal that a program which ended mid-write left beside the file.
        try {
            db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (...) {
            end();
            throw;
        }
    }
    ~ReadTransaction() { end(); }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    void end() noexcept { sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr); }
    Connection& m_db;
};

// A file opened through the default file layer, closed with the object.
class LayerFile {
public:
    explicit LayerFile(const QString& path) : m_name(QFile::encodeName(path))
    {
        // The layer may look for parameters after the name: it ends in two more zeros.
        m_name.append('\0').append('\0');
        m_vfs = sqlite3_vfs_find(nullptr);
        m_storage.resize((size_t(m_vfs->szOsFile) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
        m_file = reinterpret_cast<sqlite3_file*>(m_storage.data());
        const int rc = m_vfs->xOpen(m_vfs, m_name.constData(), m_file,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MAIN_DB, nullptr);
        if (rc != SQLITE_OK) {
            m_file = nullptr;
            fail(rc, QStringLiteral("无法写入文件 %1").arg(path));
        }
    }
    ~LayerFile()
    {
        if (m_file && m_file->pMethods)
            m_file->pMethods->xClose(m_file);
    }
    LayerFile(const LayerFile&) = delete;
    LayerFile& operator=(const LayerFile&) = delete;
    sqlite3_file* file() const { return m_file; }

private:
    QByteArray m_name; // the layer keeps the pointer while the file is open
    sqlite3_vfs* m_vfs = nullptr;
    std::vector<std::max_align_t> m_storage;
    sqlite3_file* m_file = nullptr;
};

} // namespace

void copyDatabaseFile(Connection& source, const QString& target, const CopyProgress& progress)
{
    const ReadTransaction reading(source);
    sqlite3_file* from = nullptr;
    if (sqlite3_file_control(source.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &from) != SQLITE_OK || !from
        || !from->pMethods)
        fail(SQLITE_ERROR, QStringLiteral("无法读取数据库文件"));
    sqlite3_int64 total = 0;
    if (const int rc = from->pMethods->xFileSize(from, &total); rc != SQLITE_OK)
        fail(rc, QStringLiteral("无法读取数据库文件"));

    LayerFile copy(target);
    sqlite3_file* to = copy.file();
    std::vector<char> buffer(kChunkBytes);
    for (sqlite3_int64 done = 0; done < total;) {
        const int amount = int(std::min<sqlite3_int64>(kChunkBytes, total - done));
        if (const int rc = from->pMethods->xRead(from, buffer.data(), amount, done); rc != SQLITE_OK)
            fail(rc, QStringLiteral("无法读取数据库文件"));
        if (const int rc = to->pMethods->xWrite(to, buffer.data(), amount, done); rc != SQLITE_OK)
            fail(rc, QStringLiteral("无法写入文件 %1").arg(target));
        done += amount;
        if (progress)
            progress(done, total);
    }
    if (const int rc = to->pMethods->xSync(to, SQLITE_SYNC_NORMAL); rc != SQLITE_OK)
        fail(rc, QStringLiteral("无法写入文件 %1").arg(target));
}

} // namespace qvr::data
