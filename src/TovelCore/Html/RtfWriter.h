#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// A stretch of text with the character formatting RTF carries for the editor's copies.
struct RtfRun {
    struct Colour {
        int red = 0;
        int green = 0;
        int blue = 0;
        friend bool operator==(const Colour &, const Colour &) = default;
    };
    QString text;
    QString fontFamily; // empty: the reader's default font
    double pointSize = 0; // 0 or less: the reader's default size
    std::optional<Colour> colour;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    QString link; // empty: no link
};

// Writes runs as a small RTF document: a font and a colour table gathered from the runs, sizes in
// half points, links as HYPERLINK fields and line endings as paragraph breaks. Text and addresses
// are escaped so that no run can close a group or a field early or slip in a control word.
namespace RtfWriter {

// The same document gathered one run at a time, for a caller whose runs would be costly to hold
// in a list. `finish` gives the document and leaves an empty one.
class Document {
public:
    Document();
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // Room for runs of about this much text, to spare growing the document.
    void reserve(qsizetype textSize, qsizetype runs);
    void add(const RtfRun &run);
    QByteArray finish();

private:
    struct State;
    std::unique_ptr<State> d;
};

QByteArray write(const QList<RtfRun> &runs);

} // namespace RtfWriter
