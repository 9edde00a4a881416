#pragma once

#include "TovelCore/Vault/CanvasDigest.h"
#include "TovelStore/VaultStore.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What one write of a board's file found and did. It is made where the file is written (the main
// thread for a save, a background thread for a commit) and settled in the store on the main thread.
struct VaultStore::BoardFileWrite {
    enum class Kind { unchanged, written, conflict, failed };
    Kind kind = Kind::unchanged;
    // written: the file's modification date just after the write, and the board's digest.
    std::optional<QDateTime> modified;
    std::optional<CanvasDigest> digest;
    // conflict: where the user's board went, and whether that file was made now.
    QString copyUrl;
    bool copyCreated = false;
    // failed: the reason.
    QString message;
};

// What a write expects the board's file to be: the store's last write of it, else the date the
// board was read at. A file dated otherwise was changed by another program.
struct VaultStore::BoardFileExpectation {
    std::optional<QDateTime> lastWrite;
    std::optional<QDateTime> loaded;
};
