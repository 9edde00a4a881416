/*
 * Builds a header for a note's file and, below it, a padded PDF reader, a placeholder, or
 * converted pages in the placeholder's position. The constructor and setNote both go through
 * buildContent, which clears the old content and then chooses by the file's extension. For
 * anything but a PDF the placeholder goes up first, then a converter is started if one can be
 * made, and its finished signal leads to showConverted. The header button and a double-click on
 * the placeholder or the converted pages end in openFile.
 */
#include "Tovel/Pdf/TovelDocumentPreviewView.h"

#include "Tovel/Pdf/PdfPageView.h"
#include "Tovel/Pdf/TovelPDFReaderView.h"
#include "Tovel/Workspace/DesktopEntry.h"
#include "Tovel/Workspace/Workspace.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelCore/Vault/DocumentFileKind.h"
#include "TovelText/Font.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Goes by the last suffix of the name alone, so "report.v2.pdf" is looked up as "pdf"; the file's
// contents are not read.
std::optional<DocumentFileKind> kindOf(const TovelNote &note)
{
    return DocumentFileKind::fromPathExtension(QFileInfo(note.fileUrl).suffix());
}

// Sets the WindowText role because MiddleElidedLabel's own painting reads that same role.
void setTextColour(QWidget *widget, const Color &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour.resolved());
    widget->setPalette(palette);
}

// One line of text, shortened in the middle when it does not fit, so the extension stays.
class MiddleElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;
    QString shown() const { return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width()); }
    // A zero minimum width lets the layout make the label narrower than its text; with QLabel's
    // own hint the name would keep its full width and never be elided.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    // Draws the elided string while text() keeps the full name, so the label can show more again
    // when it is widened.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown());
    }
};

class Divider final : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ZanthTheme::dividerColor().resolved()); }
};

} // namespace

// The store is held by reference and handed to each reader that buildContent makes, so it must
// outlive this view.
TovelDocumentPreviewView::TovelDocumentPreviewView(VaultStore &store, const TovelNote &note, ConverterMaker converters,
                                                   QWidget *parent)
    : QWidget(parent), m_store(store), m_note(note), m_converters(std::move(converters))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 8);
    header->setSpacing(8);
    m_symbol = new QLabel(this);
    header->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_name = new MiddleElidedLabel(this);
    m_name->setFont(Font::systemFont(13, QFont::Medium).qfont());
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTextColour(m_name, ZanthTheme::textPrimary());
    header->addWidget(m_name, 0, Qt::AlignVCenter);
    m_kind = new QLabel(this);
    m_kind->setFont(Font::systemFont(11).qfont());
    setTextColour(m_kind, ZanthTheme::textSecondary());
    header->addWidget(m_kind, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_open = new QPushButton(this);
    m_open->setToolTip(openHelpTag());
    connect(m_open, &QPushButton::clicked, this, &TovelDocumentPreviewView::openFile);
    header->addWidget(m_open, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new Divider(this));

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_content, 1);
    // Comes last because buildContent fills the header labels and the button and adds to
    // m_content, which must all exist by then.
    buildContent();
}

TovelDocumentPreviewView::ConverterMaker TovelDocumentPreviewView::systemConverters()
{
    // The program is looked up at each call, not when the maker is created. A null result leaves
    // the placeholder standing.
    return []() -> std::unique_ptr<DocumentConverter> {
        const std::optional<QString> soffice = SofficeConverter::program();
        if (!soffice)
            return nullptr;
        return std::make_unique<SofficeConverter>(*soffice);
    };
}

QString TovelDocumentPreviewView::openButtonTitle(const QString &fileUrl)
{
    const std::optional<QString> application = Desktop::workspace().defaultApplicationToOpen(fileUrl);
    if (!application)
        return QStringLiteral("Open in Default App");
    QString name = DesktopEntry::displayName(*application);
    // "Viewer.app" becomes "Viewer", giving "Open in Viewer"; other names are used whole.
    if (name.endsWith(QStringLiteral(".app")))
        name.chop(4);
    return QStringLiteral("Open in ") + name;
}

QString TovelDocumentPreviewView::kindLabel() const
{
    return m_kind->text();
}

QString TovelDocumentPreviewView::shownName() const
{
    // The header declares m_name as a plain QLabel since the eliding class is local to this file.
    // The cast holds because the constructor only puts a MiddleElidedLabel there.
    return static_cast<MiddleElidedLabel *>(m_name)->shown();
}

void TovelDocumentPreviewView::setNote(const TovelNote &note)
{
    // Redrawing the same document keeps its preview (and its conversion) as it is.
    if (note.fileUrl == m_note.fileUrl && note.relativePath == m_note.relativePath)
        return;
    m_note = note;
    buildContent();
}

void TovelDocumentPreviewView::clearContent()
{
    // Destroying the converter also drops its connection, so a conversion of the previous document
    // cannot report into the new content.
    m_converter.reset();
    // Deletion is deferred so that a widget whose event is still being handled is not destroyed
    // under it. m_reader is not listed because it is a child of m_readerPadding and goes with it.
    for (QWidget *widget : {m_readerPadding, m_placeholder, static_cast<QWidget *>(m_converted)}) {
        if (widget)
            widget->deleteLater();
    }
    // The pointers are cleared at once, though the widgets live a little longer, so showConverted
    // and eventFilter no longer take them for current content.
    m_readerPadding = nullptr;
    m_reader = nullptr;
    m_placeholder = nullptr;
    m_converted = nullptr;
}

void TovelDocumentPreviewView::buildContent()
{
    clearContent();
    const std::optional<DocumentFileKind> kind = kindOf(m_note);
    // A file of unknown kind gets the general "doc" symbol and no kind label, and goes on to the
    // placeholder below.
    m_symbolName = kind ? kind->symbol() : QStringLiteral("doc");
    m_symbol->setPixmap(QPixmap::fromImage(
        SymbolIcon::named(m_symbolName).image(15, ZanthTheme::textSecondary().resolved(), devicePixelRatioF())));
    m_name->setText(QFileInfo(m_note.fileUrl).fileName());
    m_name->setToolTip(m_name->text());
    m_kind->setText(kind ? kind->label() : QString());
    m_kind->setVisible(kind.has_value());
    m_open->setText(openButtonTitle(m_note.fileUrl));

    // A PDF returns early, so no placeholder or converter exists while the reader is shown.
    if (kind && *kind == DocumentFileKind::pdf) {
        m_readerPadding = new QWidget(this);
        auto *padding = new QVBoxLayout(m_readerPadding);
        padding->setContentsMargins(16, 16, 16, 16);
        m_reader = new TovelPDFReaderView(m_store, m_note.relativePath, std::nullopt, m_note.fileUrl, true, m_readerPadding);
        padding->addWidget(m_reader);
        m_content->addWidget(m_readerPadding, 1);
        return;
    }

    m_placeholder = new QWidget(this);
    m_placeholder->installEventFilter(this);
    auto *lines = new QVBoxLayout(m_placeholder);
    lines->setSpacing(8);
    lines->addStretch(1);
    auto *symbol = new QLabel(m_placeholder);
    symbol->setPixmap(QPixmap::fromImage(
        SymbolIcon::named(m_symbolName).image(40, ZanthTheme::textSecondary().resolved(), devicePixelRatioF())));
    lines->addWidget(symbol, 0, Qt::AlignHCenter);
    auto *name = new QLabel(QFileInfo(m_note.fileUrl).fileName(), m_placeholder);
    // QLabel guesses the format by default, so a file named "<b>a</b>.docx" would otherwise be
    // shown as markup instead of its literal name.
    name->setTextFormat(Qt::PlainText);
    name->setFont(Font::systemFont(13, QFont::Medium).qfont());
    setTextColour(name, ZanthTheme::textPrimary());
    lines->addWidget(name, 0, Qt::AlignHCenter);
    auto *line = new QLabel(noPreviewText(), m_placeholder);
    line->setFont(Font::systemFont(11).qfont());
    setTextColour(line, ZanthTheme::textSecondary());
    lines->addWidget(line, 0, Qt::AlignHCenter);
    lines->addStretch(1);
    m_content->addWidget(m_placeholder, 1);

    if (m_converters) {
        m_converter = m_converters();
        if (m_converter) {
            // Connected before start, with the placeholder already in place, so a result reported
            // from within start would still be handled.
            connect(m_converter.get(), &DocumentConverter::finished, this, &TovelDocumentPreviewView::showConverted);
            m_converter->start(m_note.fileUrl);
        }
    }
}

// Swaps the placeholder for the converted pages. A result for another file, a failed conversion or
// a missing placeholder changes nothing.
void TovelDocumentPreviewView::showConverted(const QString &fileUrl, const std::optional<QString> &pdfPath)
{
    if (fileUrl != m_note.fileUrl || !pdfPath || !m_placeholder)
        return;
    m_converted = new PdfPageView(this);
    m_converted->setReadOnly(true);
    m_converted->open(*pdfPath, std::nullopt);
    // The view has no document when the PDF did not open. It can be deleted directly here, as it
    // has not yet been added to the layout or given an event filter.
    if (!m_converted->document()) {
        delete m_converted;
        m_converted = nullptr;
        return;
    }
    // A scroll area receives mouse events on its viewport, so a filter on the view itself would
    // miss the double-clicks.
    m_converted->viewport()->installEventFilter(this);
    // Hidden rather than deleted: m_placeholder stays valid until clearContent removes both
    // widgets.
    m_placeholder->hide();
    m_content->addWidget(m_converted, 1);
}

bool TovelDocumentPreviewView::eventFilter(QObject *watched, QEvent *event)
{
    // The m_converted check must come before viewport() is called, since there is no converted
    // view until a conversion succeeds.
    const bool preview = watched == m_placeholder || (m_converted && watched == m_converted->viewport());
    if (preview && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openFile();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Opens the note's own file, even when the pages on show come from its converted PDF.
void TovelDocumentPreviewView::openFile()
{
    // The workspace refuses files that opening would run.
    Desktop::workspace().open(m_note.fileUrl);
}
