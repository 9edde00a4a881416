#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The block styles a line or block of a note can have. The eleven line formats are written as a
// prefix after the line's leading spaces; code block, divider and table are inserted instead.
class BlockFormat {
public:
    enum Case {
        paragraph,
        heading1,
        heading2,
        heading3,
        heading4,
        heading5,
        heading6,
        bulletList,
        numberedList,
        task,
        quote,
        codeBlock,
        divider,
        table,
    };

    // What a block format inserts, with the caret's offset from the start of the inserted text.
    struct Insertion {
        QString text;
        int caretOffset = 0;
        friend bool operator==(const Insertion &, const Insertion &) = default;
    };

    constexpr BlockFormat(Case value) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    // The raw value is the case name; only an exact case name converts back.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    static std::optional<BlockFormat> fromRawValue(const QString &rawValue);

    QString title() const;
    QString symbol() const;
    // The mark written at the start of a line after its leading spaces; empty for body text,
    // absent for the inserted blocks.
    std::optional<QString> linePrefix() const;
    std::optional<int> headingLevel() const;
    std::optional<Insertion> insertion() const;
    QStringList searchKeywords() const;

    static const QList<BlockFormat> &allCases();
    static const QList<BlockFormat> &paragraphStyles();
    // Every prefix, longest first (ties in declaration order), the empty one last.
    static const QStringList &allLinePrefixes();
    // The heading format of a level from 1 to 6.
    static std::optional<BlockFormat> heading(int level);

    // The format a single line (without its break) has by its prefix; never body text or an
    // inserted block.
    static std::optional<BlockFormat> of(const QString &line);
    // The line with `format`'s prefix set, replaced or removed (applying a line's own format removes it).
    static QString apply(BlockFormat format, const QString &line);

    // `rest` (a line after its leading spaces) without the mark of `current`, its own format:
    // the prefix when it begins the rest, else any number marker ("12. ").
    static QString removingMark(BlockFormat current, const QString &rest);
    // The number of U+0020 spaces that begin `line` (a tab is not one).
    static qsizetype leadingSpaces(const QString &line);
    // The length of the "digits, full stop, space" marker that begins `rest`, or 0.
    static qsizetype numberedMarkerLength(const QString &rest);

    friend constexpr bool operator==(BlockFormat a, BlockFormat b) { return a.m_case == b.m_case; }
    friend constexpr bool operator==(BlockFormat a, Case b) { return a.m_case == b; }

private:
    Case m_case;
};

inline size_t qHash(BlockFormat format, size_t seed = 0) { return qHash(format.rawValue(), seed); }
void PrintTo(BlockFormat format, std::ostream *os);
