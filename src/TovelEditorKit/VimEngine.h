#pragma once

#include "TovelCore/Support/TextRange.h"
#include "TovelEditorKit/VimControlling.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// One key press as the vim engine sees it. With Control held the characters are the key's own,
// ignoring modifiers, so that Control-R arrives as "r".
struct VimKey {
    QString characters;
    bool control = false;
    bool command = false;
    bool option = false;

    VimKey() = default;
    explicit VimKey(QString characters, bool control = false, bool command = false, bool option = false)
        : characters(std::move(characters)), control(control), command(command), option(option)
    {
    }
    static VimKey escape() { return VimKey(QString(QChar(0x1B))); }

    friend bool operator==(const VimKey &, const VimKey &) = default;
};

// A replacement of a range of the text the engine was given.
struct VimEdit {
    TextRange range;
    QString text;
    friend bool operator==(const VimEdit &, const VimEdit &) = default;
};

struct VimEffect {
    std::optional<VimEdit> edit;
    // In the text as it is after the edit.
    TextRange selection;
    std::optional<QString> yanked;
    bool undo = false;
    bool redo = false;
    bool openSearch = false;
    friend bool operator==(const VimEffect &, const VimEffect &) = default;
};

// Either the key is not the engine's (the text view handles it) or it was handled with an effect.
struct VimOutcome {
    static VimOutcome passThrough() { return {}; }
    static VimOutcome handled(VimEffect effect)
    {
        VimOutcome outcome;
        outcome.effect = std::move(effect);
        return outcome;
    }
    bool isHandled() const { return effect.has_value(); }

    std::optional<VimEffect> effect;
    friend bool operator==(const VimOutcome &, const VimOutcome &) = default;
};

// The vim key mode's model: modes, counts, a pending operator, one register and the last change,
// answering each key with the edit and selection the view should show. It never touches a view
// and never alters the text it is given. Positions are UTF-16 offsets.
class VimEngine {
public:
    using Mode = VimMode;

    struct Register {
        QString text;
        // Whole lines, ending in "\n".
        bool linewise = false;
        friend bool operator==(const Register &, const Register &) = default;
    };

    // A line's start, the end of its contents (before the terminator) and its end (after it).
    struct LineBounds {
        qsizetype start = 0;
        qsizetype contentsEnd = 0;
        qsizetype end = 0;
        friend bool operator==(const LineBounds &, const LineBounds &) = default;
    };

    VimEngine() = default;

    // Back to normal mode with nothing pending; the register and the last change stay.
    void reset();
    VimOutcome handle(const VimKey &key, const QString &text, TextRange selection);

    Mode mode() const { return m_mode; }
    qsizetype cursor() const { return m_cursor; }
    // The one unnamed register.
    const Register &unnamedRegister() const { return m_register; }
    // Whether the character at an offset is a hidden Markdown mark; "h" and "l" step over them.
    std::function<bool(qsizetype)> isHidden;

    static LineBounds lineBounds(qsizetype offset, const QString &text);
    // Where the normal-mode block caret rests for a wished position.
    static qsizetype normalized(qsizetype offset, const QString &text);
    static qsizetype firstNonBlank(qsizetype offset, const QString &text);
    // 0 blank, 1 word, 2 punctuation.
    static int wordClass(qsizetype offset, const QString &text);
    static qsizetype wordForward(qsizetype from, const QString &text);
    static qsizetype wordEnd(qsizetype from, const QString &text);
    static std::optional<VimEdit> diff(const QString &from, const QString &to);

    // A put or repeat longer than this many UTF-16 units is refused.
    static constexpr qsizetype maximumPutLength = qsizetype(1) << 24;

private:
    enum class Kind { exclusive, inclusive, linewise };
    struct Motion {
        qsizetype target = 0;
        Kind kind = Kind::exclusive;
        std::optional<qsizetype> column;
        bool vertical = false;
    };

    void synchronise(const QString &text, TextRange selection);
    // Handles a key after synchronising; remembers the selection it asks the view to show.
    VimOutcome dispatch(const VimKey &key, const QString &text);
    VimOutcome insertKey(const VimKey &key, const QString &text);
    VimOutcome commandKey(const VimKey &key, const QString &text);
    VimOutcome tableKey(QChar key, const QString &text);
    void resetPending();
    std::optional<int> combinedCount() const;

    std::optional<Motion> motion(QChar key, std::optional<int> count, bool hasOperator, const QString &text) const;
    VimOutcome perform(QChar key, const QString &text);

    VimOutcome operate(QChar op, QChar motionKey, const QString &text);
    VimOutcome apply(QChar op, Motion motion, const QString &text);
    VimOutcome linewise(QChar op, const QString &text);
    VimOutcome visualOperator(QChar op, const QString &text);
    VimOutcome replaceCharacters(const QString &with, const QString &text);
    VimOutcome paste(bool after, const QString &text);
    VimOutcome openLine(bool below, const QString &text);
    VimOutcome enterInsert(qsizetype at, const QString &text);
    VimOutcome repeatLastChange(const QString &text);
    void recordChange();

    // The selection to show; normalises the cursor (and limits the anchor) as it goes.
    TextRange displaySelection(const QString &text);
    VimOutcome shown(const QString &text, VimEffect effect = {});
    VimOutcome edited(const QString &text, VimEdit edit, std::optional<QString> yanked = std::nullopt);
    // The "d" of an operator or a visual selection: low..high, whole lines when `lines`.
    VimOutcome deleteRange(const QString &text, qsizetype low, qsizetype high, bool lines,
                           const std::optional<QString> &yanked);

    Mode m_mode = Mode::normal;
    qsizetype m_cursor = 0;
    Register m_register;
    qsizetype m_anchor = 0;
    std::optional<qsizetype> m_desiredColumn;
    std::optional<TextRange> m_expectedSelection;
    std::optional<int> m_count1;
    std::optional<int> m_count2;
    std::optional<QChar> m_pendingOperator;
    bool m_gPending = false;
    bool m_replacePending = false;
    QList<VimKey> m_recording;
    bool m_insertRecording = false;
    QList<VimKey> m_lastChange;
    bool m_replaying = false;
};
