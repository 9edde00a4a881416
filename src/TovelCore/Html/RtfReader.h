#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A stretch of rich text with one set of the attributes the editor's conversions read.
struct RichTextRun {
    QString text;
    bool bold = false;
    bool italic = false;
    QString link; // empty: no link
    // Written to Markdown only; the reader leaves them off.
    bool strikethrough = false;
    bool code = false;
    friend bool operator==(const RichTextRun &, const RichTextRun &) = default;
};

// A small reader of RTF as other applications put it on the clipboard: only text, bold and
// italic, HYPERLINK fields and paragraph breaks; every other destination is skipped. RTF arrives
// from outside the application, so the reader is bounded and never fails on bad data.
namespace RtfReader {

// Larger data is not read at all.
inline constexpr qsizetype maximumInputSize = 8 * 1024 * 1024;
// Groups nested deeper than this make the data malformed.
inline constexpr int maximumDepth = 256;

// The runs of `data`, in order; adjacent runs differ in their attributes, and each line feed
// (a paragraph or line break) is a run of its own. Absent when the data does not begin with
// "{\rtf" or is too large. Malformed RTF after that (unbalanced groups, a truncated escape, groups
// nested too deep) gives the text read as one run without formatting.
std::optional<QList<RichTextRun>> read(const QByteArray &data);

} // namespace RtfReader
