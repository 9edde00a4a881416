#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "TovelCore/Support/TextRange.h"
#include "TovelText/Color.h"
#include "TovelText/TextView.h"

#include <QList>
#include <QPointF>

class QAction;
class QWidget;

// The colours the writing aids paint with, made from the page they sit on.
struct WritingAidsPalette {
    Color page;
    Color ink;
    Color accent;
    Color quiet;
    bool dark = false;

    static WritingAidsPalette make(const Color &page, const Color &ink, const Color &accent, const Color &quiet, bool dark)
    {
        return {page, ink, accent, quiet, dark};
    }
    friend bool operator==(const WritingAidsPalette &, const WritingAidsPalette &) = default;
};

// The writing aids of the editor's text view: analysis of the text and the marks it paints. This
// plain form analyses nothing; it follows the view and counts the changes it is told about, so
// that the editor's calls have somewhere to go.
class WritingAidsController {
public:
    WritingAidsController() = default;

    std::optional<QString> documentKey;
    // Ranges of a text that are never analysed (the note's math).
    std::function<QList<TextRange>(const QString &text)> extraExclusions;
    // Told the readability summary, or nothing when there is none.
    std::function<void(const std::optional<QString> &summary)> onReadability;
    WritingAidsPalette palette;

    void attach(TextView *textView) { m_textView = textView; }
    TextView *textView() const { return m_textView; }
    // Marks the analysis stale.
    void textDidChange() { ++m_textChanges; }
    void selectionDidChange() {}
    int textChanges() const { return m_textChanges; }
    // Suggestions for the word under a right click, placed first in the editor's context menu.
    QList<QAction *> menuItems(QPointF /*viewportPoint*/, QWidget * /*parent*/) const { return {}; }

private:
    QPointer<TextView> m_textView;
    int m_textChanges = 0;
};
