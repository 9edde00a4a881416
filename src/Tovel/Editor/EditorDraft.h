#pragma once

#include <QString>
#include <functional>
#include <utility>

// An editor pane's unsaved text of its note. While the pane's text view holds the text, it is read
// from the view whenever asked for: a copy kept between keys would share the view's text, and the
// view's next key would then copy the whole note instead of changing it in place. Before the view
// takes a text (the note just opened, or replaced under the view) the draft holds that text.
// Shared with the store's live draft, which reads the newest text through it, also after the
// pane went: the pane holds its last text before its view goes.
class EditorDraft {
public:
    explicit EditorDraft(QString text) : m_held(std::move(text)) {}

    QString text() const { return m_view ? (m_built.isNull() ? m_view() : m_built) : m_held; }
    bool followsView() const { return bool(m_view); }
    // The view holds the text from now on; `read` gives it. `built`, when given, is the text as
    // the view built it for the pane rather than its own (a note showing pictures, their sources
    // put back): it shares nothing with the view, and is kept until the view's next change so
    // that each reader does not build it again.
    void followView(std::function<QString()> read, QString built = QString())
    {
        m_view = std::move(read);
        m_built = std::move(built);
        m_held = QString();
    }
    // The draft is `text` until the view takes it.
    void hold(const QString &text)
    {
        m_view = nullptr;
        m_built = QString();
        m_held = text;
    }

private:
    std::function<QString()> m_view;
    QString m_built;
    QString m_held;
};
