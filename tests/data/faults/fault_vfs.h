#pragma once

// A VFS over the engine's default one that counts the calls which reach the disk and makes
// a chosen one fail, or cuts the power at a chosen write: what was not synced by then is
// lost, and nothing reaches the disk afterwards. Registered as the default VFS inside the
// test program only, so every connection the program's code opens goes through it.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvr::testing {

enum class FaultCall { Write, Sync, Truncate, FileSize };
inline constexpr std::array kFaultCalls{FaultCall::Write, FaultCall::Sync, FaultCall::Truncate, FaultCall::FileSize};
const char* faultCallName(FaultCall call);

class FaultVfs {
public:
    // Registers the shim as the default VFS (once) and returns it.
    static FaultVfs& install();

    // Counts from zero with nothing armed; forgets what the power cut tracked.
    void reset();
    // The n-th call (1-based, counted from reset()) of that kind fails with `code`; with
    // `persistent`, every later call of that kind fails too (a disk that stays full).
    void failAt(FaultCall call, int n, int code, bool persistent);
    // The n-th write goes nowhere and the power is cut: from then on every write, sync,
    // truncate and delete fails. restoreAfterPowerCut() puts back what the disk held.
    void cutPowerAt(int n);
    // Whether the armed fault or cut has happened since reset().
    bool triggered() const { return m_triggered; }
    int calls(FaultCall call) const { return m_calls[size_t(call)]; }

    // Rewinds every file written since the power cut was armed to its last synced image;
    // with a seed, each unsynced write survives or not at random, as a disk's write cache
    // may leave them. Call when no connection is open any more. Disarms the shim.
    void restoreAfterPowerCut(uint32_t seed = 0);

    // Shim internals, reached from the VFS callbacks.
    struct Undo {
        int64_t offset;
        std::string bytes; // what lay at offset before the write (up to the old end)
        int64_t size; // the file's size before the write or truncate
    };
    // Returns the error to report instead of making the call, or 0.
    int before(FaultCall call);
    bool tracking() const { return m_cutAt > 0; }
    bool powerIsOff() const { return m_powerOff; }
    void remember(const std::string& path, Undo undo) { m_unsynced[path].push_back(std::move(undo)); }
    void synced(const std::string& path) { m_unsynced.erase(path); }

private:
    FaultVfs() = default;

    std::array<int, 4> m_calls{};
    FaultCall m_failCall = FaultCall::Write;
    int m_failAt = 0;
    int m_failCode = 0;
    bool m_persistent = false;
    int m_cutAt = 0;
    bool m_powerOff = false;
    bool m_triggered = false;
    std::map<std::string, std::vector<Undo>> m_unsynced;
};

} // namespace qvr::testing
