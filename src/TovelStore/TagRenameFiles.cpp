#include "TovelStore/TagRenameFiles.h"

#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Support/FileCoordinator.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/SnapshotStore.h"
#include "TovelCore/Vault/TextFileEncoding.h"
#include "TovelCore/Vault/Vault.h"

#include <QFileInfo>

namespace TagRenameFiles {

namespace {

// How often a file another program keeps writing is read again before it is given up on.
constexpr int attemptsPerFile = 3;

QString failureFor(const QString &fileUrl, const QString &reason)
{
    return QStringLiteral("Couldn't rewrite ") + QFileInfo(fileUrl).completeBaseName() + QStringLiteral(": ") + reason;
}

enum class Result { untouched, written, failed };

// One file under its write lock: read, renamed, and put in place only over the very bytes read.
Result rewriteFile(const Plan &plan, const File &file, Outcome &outcome, std::optional<FileAccess::FileStamp> &stamp,
                   quint64 &writtenHash)
{
    try {
        const FileCoordinator::WriteLock lock(file.fileUrl, plan.lockWaitMs);
        for (int attempt = 0; attempt < attemptsPerFile; ++attempt) {
            FileAccess::Contents contents;
            std::optional<TextFileEncoding::Decoded> decoded;
            try {
                contents = FileAccess::read(file.fileUrl);
                decoded = TextFileEncoding::decode(contents.bytes);
            } catch (const TovelError &) {
                return Result::untouched; // unreadable files are skipped without a word
            }
            if (!decoded)
                return Result::untouched;
            const QString renamed = TovelParser::renameTag(plan.from, plan.to, decoded->text);
            if (renamed == decoded->text)
                return Result::untouched;
            const QByteArray bytes = decoded->encoding.encode(renamed);
            // The old text is kept before it is replaced (a text already kept is not kept twice).
            if (plan.snapshots)
                plan.snapshots->snapshot(file.id, decoded->text);
            const FileAccess::ExpectedOnDisk asRead{FileAccess::contentHash(contents.bytes), std::nullopt};
            stamp = FileAccess::replaceIfUnchanged(file.fileUrl, bytes, asRead);
            if (stamp) {
                writtenHash = FileAccess::contentHash(bytes);
                return Result::written;
            }
        }
        outcome.failure = failureFor(file.fileUrl, QStringLiteral("another program kept changing it."));
    } catch (const TovelError &error) {
        // Deleted or renamed away since the rename listed it: nothing of it to rewrite.
        if (!FileAccess::exists(file.fileUrl))
            return Result::untouched;
        outcome.failure = failureFor(file.fileUrl, error.message());
    }
    return Result::failed;
}

} // namespace

std::shared_ptr<const ExpectedFile> Progress::expectationFor(const QString &fileUrl, const ExpectedFile &asRead)
{
    const QMutexLocker locker(&m_mutex);
    auto expected = std::make_shared<ExpectedFile>(asRead);
    if (const auto written = m_written.constFind(fileUrl); written != m_written.constEnd())
        *expected = ExpectedFile{std::nullopt, *written, false, std::nullopt};
    else
        m_waiting.insert(fileUrl, expected);
    return expected;
}

void Progress::finished(const QString &fileUrl, std::optional<quint64> writtenHash)
{
    if (!writtenHash)
        return;
    const QMutexLocker locker(&m_mutex);
    m_written.insert(fileUrl, *writtenHash);
    if (const auto waiting = m_waiting.constFind(fileUrl); waiting != m_waiting.constEnd())
        **waiting = ExpectedFile{std::nullopt, *writtenHash, false, std::nullopt};
}

Outcome rewrite(const Plan &plan)
{
    Outcome outcome;
    for (const File &file : plan.files) {
        Result result = Result::untouched;
        std::optional<FileAccess::FileStamp> stamp;
        quint64 writtenHash = 0;
        // A note file that is a link to a file outside the vault is read, never rewritten.
        if (VaultPath::resolvesInside(plan.vaultRoot, file.fileUrl, plan.grantedFolders))
            result = rewriteFile(plan, file, outcome, stamp, writtenHash);
        if (plan.progress)
            plan.progress->finished(file.fileUrl, result == Result::written ? std::optional(writtenHash) : std::nullopt);
        if (result != Result::written)
            continue;
        outcome.written.append({file.fileUrl, *stamp});
        if (std::optional<TovelNote> note = Vault::loadNote(file.fileUrl, plan.vaultRoot))
            outcome.read.append(std::move(*note));
        else
            ++outcome.unreadable;
    }
    return outcome;
}

} // namespace TagRenameFiles
