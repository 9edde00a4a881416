#pragma once

#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "Shared/UIComponents/CommandResponder.h"
#include "Tovel/Reading/ReadingContext.h"
#include "Tovel/Reading/ReadingLinkRouter.h"
#include "TovelCore/Vault/TovelNote.h"
#include "TovelStore/VaultStore.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QKeyEvent;

class MarkdownHeadingLinks;
class PropertiesCardView;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ReadingLazyColumn;
class ReadingPage;

// One Markdown note in reading mode: the body drawn as rendered blocks in a column on a card in a
// scroll area, under the note's path, title and properties card. It is the hub of links on the
// page: fragment links scroll within the note, outline requests scroll to a heading, and every
// other link goes to the link router. Reading mode never edits the text; only task boxes write
// the note, through the store. Copying selected text goes through the Edit menu's Copy, whose
// notice puts the copied text's Markdown on the clipboard.
class ReadingView : public QWidget, public CommandResponder {
    Q_OBJECT
public:
    // `copySource` gives what copying rendered text puts on the clipboard (the note's Markdown).
    ReadingView(VaultStore &store, const TovelNote &note, std::function<QString()> copySource = {},
                QWidget *parent = nullptr);
    ~ReadingView() override;

    // Notes of more placed blocks than this build their rows lazily.
    static constexpr int eagerLimit = 400;

    static inline const QString showPropertiesCardKey = QStringLiteral("TovelShowPropertiesCard");

    const TovelNote &note() const { return m_note; }
    // The note body's placed blocks (from the placement cache when the body is unchanged).
    QList<MarkdownRenderer::PlacedBlock> blocks() const;
    // The column's width; infinite when the width is unlimited.
    qreal measure() const;

    // Extra space above a top-level block after a run of list items or tasks.
    static qreal gapAfterListRun(const MarkdownRenderer::Block *previous, const MarkdownRenderer::Block &next);
    // The top-level heading an outline request names in this note, or none.
    static std::optional<int> outlineDestination(const std::optional<VaultStore::OutlineTarget> &target,
                                                 const QString &noteID,
                                                 const QList<MarkdownRenderer::PlacedBlock> &blocks);

    // Opens a clicked URL: a fragment scrolls within the note, anything else goes to the router.
    void handle(const QUrl &url);
    void handleExternalLink(const QUrl &url) const;

    // The keys held at a click; the application's keyboard state unless a test sets its own.
    void setKeyboardModifiers(ReadingLinkRouter::Modifiers modifiers);

    // The row of a block id (built first in a lazy column), or null.
    QWidget *rowForBlock(int id);
    // Scrolls so that the row's point at a fifth of its height meets a fifth of the viewport.
    void scrollToBlock(int id);

    bool isLazy() const { return m_lazy != nullptr; }
    int builtRowCount() const;
    // Eager rows whose text is not laid out yet (laid out a slice at a time after the first frame).
    int waitingRowCount() const;
    // How many times the rows were made anew.
    int rowBuilds() const { return m_rowBuilds; }

    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *page() const;
    QWidget *column() const { return m_column; }
    QWidget *header() const { return m_header; }
    QLabel *pathLabel() const { return m_pathLabel; }
    QLabel *titleLabel() const { return m_titleLabel; }
    // The properties card row (card and its bottom space); null when it is not shown.
    QWidget *propertiesCardRow() const;
    MarkdownHeadingLinks *headingLinks() const { return m_headingLinks; }
    // The rectangle of the card behind the column, in page coordinates.
    QRectF cardRect() const;
    // The Markdown that copying rendered text gives.
    QString readModeCopyText() const { return m_copySource ? m_copySource() : m_note.body; }

    ReadingContext context() const;

    // "copy:" copies the focused text's selection; declined when nothing is selected.
    bool respondToCommand(const QString &command, const QVariant &payload) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void storeChanged(VaultStore::Prop prop);
    void preferenceChanged(const QString &key);
    void refreshChrome();
    void rebuildRows(bool force);
    // Skipped while the view is hidden unless `evenHidden`: a page laid out at the size a widget has
    // before it is placed costs as much as the real one and is thrown away.
    void relayout(bool evenHidden = false);
    void scheduleRelayout();
    void focusChanged(QWidget *now);
    // Page Down, Page Up, Home and End (Ctrl+Home, Ctrl+End) move the page; false for other keys.
    bool scrollByPageKey(const QKeyEvent &key);
    // Eager rows wait with their text unmeasured until they come near the viewport, and the rest are
    // laid out a little at a time once the page is on screen, as a long text document does.
    // Realizes the waiting rows from the top of the column down to `extent` points, for `width`.
    bool realizeRowsTo(int width, int extent);
    // How far down the page rows are realized at the scroll bar's value (or `scrolled`).
    int realizedExtent(std::optional<int> scrolled = std::nullopt) const;
    void realizeEveryRow();
    // Showing a row's content lays out every layout above it, the column's among them: while a
    // batch of rows is shown the column's layout is held, and relayout() places every row once.
    void holdColumnLayout(bool hold, bool changed = false);
    void realizeSomeRows();
    void scheduleRealizing();

    QPointer<VaultStore> m_store;
    TovelNote m_note;
    std::function<QString()> m_copySource;
    ReadingLinkRouter m_router;
    MarkdownHeadingLinks *m_headingLinks = nullptr;

    QScrollArea *m_scroll = nullptr;
    ReadingPage *m_page = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_header = nullptr;
    QLabel *m_pathLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QWidget *m_cardRow = nullptr;
    QWidget *m_column = nullptr;
    ReadingLazyColumn *m_lazy = nullptr;
    QList<QWidget *> m_rows;           // eager rows by block id
    QList<MarkdownRenderer::Block> m_rowBlocks;
    QString m_builtBody;
    bool m_built = false;
    int m_rowBuilds = 0;
    bool m_relayoutPending = false;
    bool m_realizingPending = false;
    bool m_paintWholePage = true; // the next relayout paints the whole page, not only the card's edge
    bool m_inRelayout = false;
};
