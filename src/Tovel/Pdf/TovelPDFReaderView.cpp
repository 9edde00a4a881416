/*
 * Shows one vault PDF with its marks drawn over the pages and a footer that reports on them. The
 * constructor resolves the file through url() and either builds a one-line notice and stops, or
 * builds the page surface, its frame and the footer. The marks are read in load(), which runs on
 * each show event, while a new highlight arrives through add(). Both end in refresh(), which
 * carries the state of m_marks into the footer and the overlays. A null m_surface means the notice
 * is showing, so code that touches the footer tests it first.
 */
#include "Tovel/Pdf/TovelPDFReaderView.h"

#include "Tovel/Pdf/PdfDocumentText.h"
#include "Tovel/Pdf/PdfPageView.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelCore/Vault/Vault.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/Font.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPdfDocument>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 4;

QString vaultRootOf(const VaultStore &store)
{
    return store.vault() ? store.vault()->rootUrl() : QString();
}

QLabel *footerLabel(const Color &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(Font::systemFont(11).qfont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour.resolved());
    label->setPalette(palette);
    return label;
}

// The 1-point outline over the pages, on the same rounded shape the frame is clipped to.
class FrameOutline final : public QWidget {
public:
    explicit FrameOutline(QWidget *parent) : QWidget(parent)
    {
        // The outline lies on top of the page surface, so without this it would take the clicks
        // and drags meant for the pages.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ZanthTheme::dividerColor().resolved(), 1));
        painter.setBrush(Qt::NoBrush);
        // A 1-point pen is centred on its path, so each edge moves in by 0.5: in a widget 100 wide
        // the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    }
};

// Holds the page surface, clipped to rounded corners and outlined.
class ReaderFrame final : public QWidget {
public:
    ReaderFrame(QWidget *content, QWidget *parent) : QWidget(parent), m_outline(new FrameOutline(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        // Adding the content to the layout makes it a child of this frame after the outline, which
        // would put it on top.
        m_outline->raise();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        // The mask depends on the size and so is rebuilt at each resize. The outline is not in the
        // layout and has to be resized by hand along with it.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
        m_outline->setGeometry(rect());
        m_outline->raise();
    }

private:
    FrameOutline *m_outline;
};

} // namespace

TovelPDFReaderView::TovelPDFReaderView(VaultStore &store, QString path, std::optional<int> page,
                                       std::optional<QString> fileUrl, bool fillsPane, QWidget *parent)
    : QWidget(parent),
      m_store(store),
      m_path(std::move(path)),
      m_fileUrl(std::move(fileUrl)),
      m_marks(vaultRootOf(store), [](const QString &url) { return PdfDocumentText::open(url); })
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const std::optional<QString> file = url();
    if (!file) {
        m_missing = new QLabel(QStringLiteral("\u201C") + m_path + QStringLiteral("\u201D is not in this vault."), this);
        m_missing->setFont(Font::systemFont(13).qfont());
        // The path is arbitrary text; left on automatic detection, the label could take parts of
        // it for markup.
        m_missing->setTextFormat(Qt::PlainText);
        QPalette palette = m_missing->palette();
        palette.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
        m_missing->setPalette(palette);
        column->addWidget(m_missing, 0, Qt::AlignLeft | Qt::AlignTop);
        // From here on the surface, frame and footer pointers stay null for the life of this view.
        return;
    }

    m_surface = new PdfPageView(this);
    m_surface->open(*file, page);
    m_surface->setHighlightHandler([this](const TovelPDFAnnotation &mark) { add(mark); });
    m_frame = new ReaderFrame(m_surface, this);
    if (fillsPane) {
        m_frame->setMinimumHeight(minimumPaneHeight);
        m_frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        column->addWidget(m_frame, 1);
    } else {
        m_frame->setFixedHeight(noteHeight);
        column->addWidget(m_frame);
    }

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(10);
    const Color secondary = ZanthTheme::textSecondary();
    const Color orange = SystemColors::systemOrange();
    m_name = footerLabel(secondary, this);
    m_name->setText(QFileInfo(*file).fileName());
    m_name->setTextFormat(Qt::PlainText);
    footer->addWidget(m_name);

    // The triangle and its sentence share one container, so refresh() shows or hides both with a
    // single call.
    m_changed = new QWidget(this);
    auto *changedRow = new QHBoxLayout(m_changed);
    changedRow->setContentsMargins(0, 0, 0, 0);
    changedRow->setSpacing(4);
    auto *symbol = new QLabel(m_changed);
    const QImage triangle = SymbolIcon::named(QStringLiteral("exclamationmark.triangle"))
                                .image(11, orange.resolved(), devicePixelRatioF());
    symbol->setPixmap(QPixmap::fromImage(triangle));
    changedRow->addWidget(symbol);
    m_changedText = footerLabel(orange, m_changed);
    m_changedText->setText(QStringLiteral("This PDF changed since these marks were made"));
    changedRow->addWidget(m_changedText);
    footer->addWidget(m_changed);

    m_orphans = footerLabel(orange, this);
    footer->addWidget(m_orphans);
    footer->addStretch(1);
    m_count = footerLabel(secondary, this);
    footer->addWidget(m_count);
    column->addLayout(footer);
    // No marks have been read yet at this point; the first show event does that and refreshes
    // again.
    refresh();
}

// Prefers the caller's file to a lookup of m_path, but puts both through the same test against the
// vault root. The answer is worked out anew on each call, so callers must handle "none" even after
// the view was built with a file.
std::optional<QString> TovelPDFReaderView::url() const
{
    const QString root = vaultRootOf(m_store);
    const std::optional<QString> file = m_fileUrl ? m_fileUrl : m_store.attachmentUrl(m_path);
    if (!file || !PdfVaultFile::isInside(*file, root))
        return std::nullopt;
    return file;
}

void TovelPDFReaderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

void TovelPDFReaderView::load()
{
    // If the file no longer resolves, the marks already in memory stay as they are and are shown
    // again.
    if (const std::optional<QString> file = url())
        m_marks.load(*file);
    refresh();
}

void TovelPDFReaderView::add(const TovelPDFAnnotation &mark)
{
    const std::optional<QString> file = url();
    if (!file)
        return;
    if (std::optional<QString> failure = m_marks.add(*file, mark))
        m_store.setErrorMessage(std::move(failure));
    // Runs after a failure too, so the display follows whatever m_marks now holds.
    refresh();
}

void TovelPDFReaderView::refresh()
{
    if (!m_surface)
        return;
    m_changed->setVisible(m_marks.documentChanged());
    const int orphans = m_marks.orphanCount();
    // With no orphans the label still gets the text "0 marks could not be placed", so it has to be
    // hidden; footerTexts() leaves it out for the same reason.
    m_orphans->setVisible(orphans >= 1);
    m_orphans->setText(orphans == 1 ? QStringLiteral("1 mark could not be placed")
                                    : QString::number(orphans) + QStringLiteral(" marks could not be placed"));
    const qsizetype count = m_marks.annotations().size();
    m_count->setText(count == 0   ? QStringLiteral("Select text to highlight")
                     : count == 1 ? QStringLiteral("1 mark")
                                  : QString::number(count) + QStringLiteral(" marks"));
    // The marks are drawn anew from the sidecar's state after every change.
    const std::optional<QString> file = url();
    // The footer is up to date by now; only the overlays need the file and an open document.
    if (!file || !m_surface->document())
        return;
    const PdfDocumentText pages(*m_surface->document());
    // No result leaves the present overlays in place, whereas an empty list would replace them.
    if (std::optional<QList<PdfOverlay>> overlays = PdfOverlays::build(*file, m_marks.annotations(), pages))
        m_surface->setOverlays(std::move(*overlays));
}

QStringList TovelPDFReaderView::footerTexts() const
{
    QStringList texts;
    if (!m_surface)
        return texts;
    texts << m_name->text();
    // isHidden() looks at this widget's own state. isVisible() would also be false while a parent
    // is not on screen, and the texts would go missing then.
    if (!m_changed->isHidden())
        texts << m_changedText->text();
    if (!m_orphans->isHidden())
        texts << m_orphans->text();
    texts << m_count->text();
    return texts;
}

QString TovelPDFReaderView::missingText() const
{
    return m_missing ? m_missing->text() : QString();
}
