#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class TransclusionText;
class VaultStore;

// An embedded note, or one block of it, inside the reading view: an accent bar beside the text
// (shown as written, never rendered, so embeds never nest) and a link to the source note. A missing
// note or block shows a sentence in place of the text.
class TransclusionView : public QWidget {
    Q_OBJECT
public:
    // What the embed shows.
    struct Resolved {
        enum Kind { found, missingBlock, missingNote };
        Kind kind = missingNote;
        QString text; // found: the text; missingBlock: the block's name
        friend bool operator==(const Resolved &, const Resolved &) = default;
    };

    TransclusionView(VaultStore &store, QString target, QString anchor, QWidget *parent = nullptr);

    const QString &target() const { return m_target; }
    const QString &anchor() const { return m_anchor; }

    Resolved resolved() const;
    static Resolved resolved(const VaultStore &store, const QString &target, const QString &anchor);
    QString sourceLabel() const;
    static QString sourceLabel(const QString &target, const QString &anchor);
    // The sentence or text the content shows for a resolution.
    static QString contentText(const Resolved &resolved, const QString &target);

    // The content as one label; null for a long text, which shows in runs.
    QLabel *contentLabel() const { return m_content; }
    // The long text, shown in runs of lines laid out as they come near the screen; else null.
    TransclusionText *longText() const { return m_longText; }
    QPushButton *sourceButton() const { return m_source; }

    // Selects the source note and pins its tab; nothing when no note matches.
    void openSource();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VaultStore &m_store;
    QString m_target;
    QString m_anchor;
    QLabel *m_content = nullptr;
    TransclusionText *m_longText = nullptr;
    QPushButton *m_source = nullptr;
};
