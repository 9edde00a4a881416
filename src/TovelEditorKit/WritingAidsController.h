#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "TovelText/TextView.h"

// The writing aids of the editor's text view: analysis of the text and the marks it paints. This
// plain form analyses nothing; it follows the view and counts the changes it is told about, so
// that the editor's calls have somewhere to go.
class WritingAidsController {
public:
    WritingAidsController() = default;

    std::optional<QString> documentKey;

    void attach(TextView *textView) { m_textView = textView; }
    TextView *textView() const { return m_textView; }
    // Marks the analysis stale.
    void textDidChange() { ++m_textChanges; }
    void selectionDidChange() {}
    int textChanges() const { return m_textChanges; }

private:
    QPointer<TextView> m_textView;
    int m_textChanges = 0;
};
