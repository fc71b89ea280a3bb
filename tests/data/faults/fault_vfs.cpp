/*
 * Wraps the engine's default VFS in a shim whose files count their writes, syncs, truncates and
 * size queries through the one FaultVfs, which decides before each call whether it fails instead.
 * install() copies the default VFS, swaps in the shim's callbacks and registers the copy as the
 * default, once per process. Each shim file carries the real file just after it in the same
 * allocation. While a power cut is armed, each write or truncate of a named file first saves the
 * bytes and size it replaces; a successful sync or a delete drops that file's saved undos, and
 * restoreAfterPowerCut() replays what is left with plain POSIX calls.
 */
#include "fault_vfs.h"

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

namespace qvr::testing {

namespace {

// Set once by install(); every pass-through callback forwards to it.
sqlite3_vfs* realVfs = nullptr;

// An open file of the shim: the default VFS's file follows it in the same allocation.
struct ShimFile {
    // Must stay the first member: the engine hands out this address, and every callback casts it
    // back to ShimFile.
    sqlite3_file base;
    // Points just past this struct, into the extra bytes that install() adds to szOsFile for the
    // default VFS's file.
    sqlite3_file* real;
    std::string path; // empty for the engine's nameless temporaries, which vanish anyway
};

FaultVfs& shim()
{
    return FaultVfs::install();
}

sqlite3_file* real(sqlite3_file* file)
{
    return reinterpret_cast<ShimFile*>(file)->real;
}

// Asks the real file directly, so this size query is not counted by before() and cannot be failed;
// gives -1 when the query fails.
int64_t fileSize(sqlite3_file* file)
{
    sqlite3_int64 size = 0;
    return file->pMethods->xFileSize(file, &size) == SQLITE_OK ? size : -1;
}

// The path was built with placement new in shimOpen, so it has to be destroyed by hand here; the
// real file is closed only if it still has methods.
int shimClose(sqlite3_file* file)
{
    auto* self = reinterpret_cast<ShimFile*>(file);
    const int rc = self->real->pMethods ? self->real->pMethods->xClose(self->real) : SQLITE_OK;
    self->path.~basic_string();
    return rc;
}

// Reads are neither counted nor failed: they leave the disk unchanged.
int shimRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

// The count and any fault come before anything is saved, so a refused write leaves no undo behind.
int shimWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    if (const int rc = shim().before(FaultCall::Write))
        return rc;
    auto* self = reinterpret_cast<ShimFile*>(file);
    if (shim().tracking() && !self->path.empty()) {
        const int64_t size = fileSize(self->real);
        std::string old(size_t(amount), '\0');
        self->real->pMethods->xRead(self->real, old.data(), amount, offset);
        // Keeps only the old bytes that existed. For example, writing 1024 bytes at offset 3584
        // into a 4096-byte file keeps 512 bytes, and a write at or past the end keeps none; the
        // saved size of 4096 lets the restore cut the file back.
        old.resize(size_t(std::clamp<int64_t>(size - offset, 0, amount)));
        shim().remember(self->path, {offset, std::move(old), size});
    }
    return self->real->pMethods->xWrite(self->real, data, amount, offset);
}

// Only a shrinking truncate saves anything. For example, going from 8192 to 4096 bytes saves the
// 4096-byte tail at offset 4096 with size 8192, which the restore writes back before setting the
// size.
int shimTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    if (const int rc = shim().before(FaultCall::Truncate))
        return rc;
    auto* self = reinterpret_cast<ShimFile*>(file);
    if (shim().tracking() && !self->path.empty()) {
        const int64_t oldSize = fileSize(self->real);
        if (oldSize > size) {
            std::string tail(size_t(oldSize - size), '\0');
            self->real->pMethods->xRead(self->real, tail.data(), int(tail.size()), size);
            shim().remember(self->path, {size, std::move(tail), oldSize});
        }
    }
    return self->real->pMethods->xTruncate(self->real, size);
}

// Only a sync that succeeds makes the file's earlier writes durable, so only then are its undos
// dropped.
int shimSync(sqlite3_file* file, int flags)
{
    if (const int rc = shim().before(FaultCall::Sync))
        return rc;
    auto* self = reinterpret_cast<ShimFile*>(file);
    const int rc = self->real->pMethods->xSync(self->real, flags);
    if (rc == SQLITE_OK && !self->path.empty())
        shim().synced(self->path);
    return rc;
}

int shimFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    if (const int rc = shim().before(FaultCall::FileSize))
        return rc;
    return real(file)->pMethods->xFileSize(real(file), size);
}

// Locks, file controls and shared-memory calls pass straight through, uncounted.
int shimLock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}

int shimUnlock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}

int shimCheckReservedLock(sqlite3_file* file, int* out)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}

int shimFileControl(sqlite3_file* file, int op, void* arg)
{
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}

int shimSectorSize(sqlite3_file* file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int shimDeviceCharacteristics(sqlite3_file* file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

int shimShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out)
{
    return real(file)->pMethods->xShmMap(real(file), page, pageSize, extend, out);
}

int shimShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}

void shimShmBarrier(sqlite3_file* file)
{
    real(file)->pMethods->xShmBarrier(real(file));
}

int shimShmUnmap(sqlite3_file* file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

// No memory-mapped pages: every write has to pass through xWrite to be counted.
int shimFetch(sqlite3_file*, sqlite3_int64, int, void** out)
{
    *out = nullptr;
    return SQLITE_OK;
}

int shimUnfetch(sqlite3_file*, sqlite3_int64, void*)
{
    return SQLITE_OK;
}

// Version 3 makes the engine use the shared-memory and fetch entries too; the order of the entries
// must follow the fields of sqlite3_io_methods.
const sqlite3_io_methods shimMethods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

// The engine passes szOsFile raw bytes: self + 1 is where the default VFS builds its own file. A
// null name, used for the engine's temporaries, gives an empty path that is never tracked.
int shimOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* self = reinterpret_cast<ShimFile*>(file);
    self->real = reinterpret_cast<sqlite3_file*>(self + 1);
    new (&self->path) std::string(name ? name : "");
    const int rc = realVfs->xOpen(realVfs, name, self->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        self->path.~basic_string();
        // With no methods set, the engine does not call xClose on a file whose open failed, so the
        // path is destroyed here instead.
        self->base.pMethods = nullptr;
        return rc;
    }
    self->base.pMethods = &shimMethods;
    return rc;
}

// After the cut a delete fails like every other write; before it, the deleted file's undos are
// dropped, because a removal reaches the disk.
int shimDelete(sqlite3_vfs*, const char* name, int syncFolder)
{
    if (shim().powerIsOff())
        return SQLITE_IOERR_DELETE;
    shim().synced(name);
    return realVfs->xDelete(realVfs, name, syncFolder);
}

// The remaining VFS methods forward unchanged to the default VFS.
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return realVfs->xAccess(realVfs, name, flags, out);
}

int shimFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return realVfs->xFullPathname(realVfs, name, size, out);
}

void* shimDlOpen(sqlite3_vfs*, const char* name)
{
    return realVfs->xDlOpen(realVfs, name);
}

void shimDlError(sqlite3_vfs*, int size, char* out)
{
    realVfs->xDlError(realVfs, size, out);
}

void (*shimDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return realVfs->xDlSym(realVfs, handle, symbol);
}

void shimDlClose(sqlite3_vfs*, void* handle)
{
    realVfs->xDlClose(realVfs, handle);
}

int shimRandomness(sqlite3_vfs*, int size, char* out)
{
    return realVfs->xRandomness(realVfs, size, out);
}

int shimSleep(sqlite3_vfs*, int microseconds)
{
    return realVfs->xSleep(realVfs, microseconds);
}

int shimCurrentTime(sqlite3_vfs*, double* out)
{
    return realVfs->xCurrentTime(realVfs, out);
}

int shimGetLastError(sqlite3_vfs*, int size, char* out)
{
    return realVfs->xGetLastError(realVfs, size, out);
}

int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return realVfs->xCurrentTimeInt64(realVfs, out);
}

int shimSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call)
{
    return realVfs->xSetSystemCall(realVfs, name, call);
}

sqlite3_syscall_ptr shimGetSystemCall(sqlite3_vfs*, const char* name)
{
    return realVfs->xGetSystemCall(realVfs, name);
}

const char* shimNextSystemCall(sqlite3_vfs*, const char* name)
{
    return realVfs->xNextSystemCall(realVfs, name);
}

// Static storage: the engine keeps the registered pointer for the rest of the process.
sqlite3_vfs shimVfs = {};

} // namespace

// The names of the matching VFS methods, for reports; "?" only for a value outside the enum.
const char* faultCallName(FaultCall call)
{
    switch (call) {
    case FaultCall::Write:
        return "xWrite";
    case FaultCall::Sync:
        return "xSync";
    case FaultCall::Truncate:
        return "xTruncate";
    case FaultCall::FileSize:
        return "xFileSize";
    }
    return "?";
}

FaultVfs& FaultVfs::install()
{
    // A static local runs this lambda once, even when install() is called from every callback.
    static FaultVfs* installed = [] {
        sqlite3_initialize();
        realVfs = sqlite3_vfs_find(nullptr);
        shimVfs = *realVfs;
        shimVfs.iVersion = 3;
        // Room for the shim's own fields plus the default VFS's file, which shimOpen places right
        // after them.
        shimVfs.szOsFile = int(sizeof(ShimFile)) + realVfs->szOsFile;
        shimVfs.zName = "qvr-faults";
        shimVfs.pAppData = nullptr;
        shimVfs.pNext = nullptr;
        shimVfs.xOpen = shimOpen;
        shimVfs.xDelete = shimDelete;
        shimVfs.xAccess = shimAccess;
        shimVfs.xFullPathname = shimFullPathname;
        shimVfs.xDlOpen = shimDlOpen;
        shimVfs.xDlError = shimDlError;
        shimVfs.xDlSym = shimDlSym;
        shimVfs.xDlClose = shimDlClose;
        shimVfs.xRandomness = shimRandomness;
        shimVfs.xSleep = shimSleep;
        shimVfs.xCurrentTime = shimCurrentTime;
        shimVfs.xGetLastError = shimGetLastError;
        shimVfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
        shimVfs.xSetSystemCall = shimSetSystemCall;
        shimVfs.xGetSystemCall = shimGetSystemCall;
        shimVfs.xNextSystemCall = shimNextSystemCall;
        // The 1 makes the shim the default, so connections that name no VFS use it.
        sqlite3_vfs_register(&shimVfs, 1);
        // Never deleted: the shim stays registered until the process ends.
        return new FaultVfs;
    }();
    return *installed;
}

// m_failCall is left as it was; with m_failAt at 0 it is never looked at.
void FaultVfs::reset()
{
    m_calls = {};
    m_failAt = 0;
    m_failCode = 0;
    m_persistent = false;
    m_cutAt = 0;
    m_powerOff = false;
    m_triggered = false;
    m_unsynced.clear();
}

// Arming resets first, so the n counts from this call on.
void FaultVfs::failAt(FaultCall call, int n, int code, bool persistent)
{
    reset();
    m_failCall = call;
    m_failAt = n;
    m_failCode = code;
    m_persistent = persistent;
}

void FaultVfs::cutPowerAt(int n)
{
    reset();
    m_cutAt = n;
}

// Every call is counted, even the ones refused, so a run's counts show how many points it reached.
int FaultVfs::before(FaultCall call)
{
    const int n = ++m_calls[size_t(call)];
    // After the cut, size queries still answer (0 means pass), while every other counted call
    // reports a plain I/O error.
    if (m_powerOff)
        return call == FaultCall::FileSize ? 0 : SQLITE_IOERR;
    // cutPowerAt(3): writes 1 and 2 reach the disk, the third is refused and turns the power off,
    // and every later write fails through the branch above.
    if (m_cutAt > 0 && call == FaultCall::Write && n == m_cutAt) {
        m_powerOff = true;
        m_triggered = true;
        return SQLITE_IOERR_WRITE;
    }
    // failAt(Sync, 2, code, true): the first sync passes; the second and every later one return
    // code. Without persistent, only the second fails.
    if (m_failAt > 0 && call == m_failCall && (n == m_failAt || (m_persistent && n > m_failAt))) {
        m_triggered = true;
        return m_failCode;
    }
    return 0;
}

// Each file's undos are applied newest first, so the oldest saved image lands last and the file
// ends as it was at its last sync. With a nonzero seed, each undo is skipped with even odds,
// keeping that write; seed 0 undoes them all. A failing pwrite or ftruncate stops that file's
// rewind.
void FaultVfs::restoreAfterPowerCut(uint32_t seed)
{
    std::mt19937 random(seed);
    for (auto& [path, undos] : m_unsynced) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue; // removed since: removals reach the disk
        for (auto undo = undos.rbegin(); undo != undos.rend(); ++undo) {
            if (seed != 0 && random() % 2 == 0)
                continue; // this write made it to the disk before the power went
            if (::pwrite(fd, undo->bytes.data(), undo->bytes.size(), off_t(undo->offset)) < 0
                || ::ftruncate(fd, off_t(undo->size)) != 0)
                break;
        }
        ::close(fd);
    }
    // The counts outlive the reset, so the sweep can still read how far the run got, while the
    // fault and the undos are dropped.
    const std::array<int, 4> counted = m_calls;
    reset();
    m_calls = counted;
}

} // namespace qvr::testing
