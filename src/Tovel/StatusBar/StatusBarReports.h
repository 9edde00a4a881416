#pragma once

#include "TovelCore/Daily/SelectionCount.h"
#include "TovelCore/Editing/BlockFormat.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// Reading the editor's four reports to the status bar. A payload that lacks its key, holds a value
// of another type or names no known block format gives nothing, which hides the matching item.
namespace StatusBarReports {

// "format": a block format's raw value.
std::optional<BlockFormat> blockFormat(const QVariantMap &userInfo);
// "summary": the readability summary.
std::optional<QString> readabilitySummary(const QVariantMap &userInfo);
// "label": the vim mode's label, kept verbatim.
std::optional<QString> vimMode(const QVariantMap &userInfo);
// "words" and "characters", both integers.
std::optional<SelectionCount> selection(const QVariantMap &userInfo);

} // namespace StatusBarReports

// The bar's own texts. Its figures are plain digits, never grouped by the locale.
namespace StatusBarText {

QString noteCount(qsizetype notes);
QString words(int words);
QString characters(qsizetype characters);
QString readingSpeedHelp(qint64 wordsPerMinute);
QString tagRenameNotice(int notes);
inline const QString indexing = QStringLiteral("indexing\u2026");
inline const QString goalHelp = QStringLiteral("Writing goal. Click to change it or start a sprint.");

} // namespace StatusBarText
