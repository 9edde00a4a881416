#pragma once

#include <QString>
#include <memory>

// Serialises the writers of one file: a read-modify-write (appending to a note, saving an edited
// note over what is on disk) holds a WriteLock on the file's path for its whole length, so two of
// them never interleave and neither loses the other's text. The lock holds within this process
// (one mutex per path) and across the application's processes (a lock file per path in the
// support folder, so that a headless `tovel intent` run and the open window take turns).
namespace FileCoordinator {

class WriteLock {
public:
    // Blocks until the file is free. Throws FileError when another writer (of this process or
    // another) has held it for longer than `timeoutMs` (a hung writer); a lock left by a process
    // that died is taken over.
    explicit WriteLock(const QString &path, int timeoutMs = 30000);
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace FileCoordinator
