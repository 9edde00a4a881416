#pragma once

#include "TovelEditorKit/EditorCaretStyle.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QList>
#include <QWidget>

class Preferences;

// A card with a line of sample text in the editor's own font and the caret drawn as the user chose
// it: its shape, thickness and colour, and for the selection, a few words on the selection wash.
// It only reads preferences and redraws whenever one of them changes.
class EditorColourPreview : public QWidget {
    Q_OBJECT
public:
    enum class Kind { caret, selection };

    // The caret as drawn before one sample character, in the card's line box.
    struct CaretGlyph {
        EditorCaretStyle::Shape shape;
        // The frame it takes in the line: the thickness for the bar, the character's width (at
        // least 6 points) for the block and the underline, by the line height.
        QSizeF frame;
        // What is filled in the caret colour, in the frame's coordinates.
        QRectF fill;
        // The character drawn in the frame (none for the bar), reversed on the block.
        QString character;
    };

    // One stretch of the sample line, in order.
    struct Run {
        enum class Kind { text, wash, caret };
        Kind kind;
        QString text;
    };

    EditorColourPreview(Kind kind, Preferences &defaults, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    EditorCaretStyle style() const;
    // The editor font at 17 points: the custom family when installed, else the stored face.
    Font font() const;
    Color caretColour() const;
    Color washColour() const;
    CaretGlyph caret(const QString &before) const;
    QList<Run> runs() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString string(const QString &key, const QString &fallback) const;

    Kind m_kind;
    Preferences &m_defaults;
};
