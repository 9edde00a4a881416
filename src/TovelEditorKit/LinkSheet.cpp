/*
 * Lets the user add or edit a Markdown link and hands back a range with its replacement text.
 * present() opens a dialog whose constructor looks for a link at the selection and fills the
 * fields from it, or from the selected text and the clipboard. On acceptance, result() builds the
 * Markdown through markdown() and the completion receives it. The dialog itself does not change
 * the text, so applying the result is up to the completion.
 */
#include "TovelEditorKit/LinkSheet.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Support/Regex.h"
#include "TovelText/Pasteboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Non-empty link text, no "!" before the bracket, no line breaks.
const Regex &linkPattern()
{
    static const Regex pattern(QStringLiteral(R"((?<!\!)\[([^\]\n]+)\]\(([^)\n]+)\))"));
    return pattern;
}

bool isHorizontalSpace(QChar c)
{
    // Line and paragraph separators count as spaces for isSpace(), so they are ruled out one by
    // one.
    return c.isSpace() && c != u'\n' && c != u'\r' && c != QChar(0x2028) && c != QChar(0x2029) && c != QChar(0x85) &&
           c != u'\v' && c != u'\f';
}

QString trimmedHorizontally(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text[start]))
        ++start;
    while (end > start && isHorizontalSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QLabel *rowLabel(const QString &text, QWidget *parent, int top)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(11);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SystemColors::secondaryLabel().resolved());
    label->setPalette(palette);
    label->setGeometry(0, top, 44, 20);
    return label;
}

} // namespace

namespace LinkSheet {

std::optional<Link> enclosingLink(const QString &text, TextRange selection)
{
    std::optional<Link> found;
    linkPattern().forEachMatch(text, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
        const TextRange range = match.range();
        // Both ends count, so a caret just before "[" or just after ")" is at the link: for
        // "[a](b)" at 0, offsets 0 to 6 match.
        const bool holdsStart = selection.location >= range.location && selection.location <= range.end();
        // Catches a selection that starts before the link and reaches into it: 0 to 5 against a
        // link from 3 to 9 compares 3 < 5. An empty selection cannot pass this test.
        const bool overlaps = std::max(range.location, selection.location) < std::min(range.end(), selection.end());
        if (!holdsStart && !overlaps)
            return true;
        found = Link{range, match.captured(text, 1), match.captured(text, 2)};
        return false;
    });
    return found;
}

std::optional<Result> markdown(const QString &url, const QString &text, TextRange replacing)
{
    QString finalUrl = url.trimmed();
    if (finalUrl.isEmpty())
        return std::nullopt;
    if (!finalUrl.contains(QLatin1String("://")) && !finalUrl.startsWith(QLatin1String("mailto:")))
        finalUrl.prepend(QLatin1String("https://"));
    QString linkText = trimmedHorizontally(text);
    // Comes after the scheme is added, so a link without text shows the complete address.
    if (linkText.isEmpty())
        linkText = finalUrl;
    return Result{replacing, QLatin1Char('[') + linkText + QLatin1String("](") + finalUrl + QLatin1Char(')')};
}

Dialog::Dialog(const QString &text, TextRange selection, const Pasteboard &pasteboard, QWidget *parent) : QDialog(parent)
{
    const std::optional<Link> link = enclosingLink(text, selection);
    m_editing = link.has_value();
    // Editing replaces the whole link, brackets and address included; adding replaces the
    // selection, cut to the text. The range is fixed here, so it fits the text only as it was
    // passed in.
    m_range = link ? link->range : selection.clamped(text.size());
    const QString initialText = link ? link->text : m_range.of(text);
    QString initialUrl;
    if (link) {
        initialUrl = link->url;
    } else if (pasteboard.hasType(Pasteboard::plainText)) {
        const QString pasted = pasteboard.string();
        // Other clipboard text is not offered, as the field is meant for an address.
        if (pasted.startsWith(QLatin1String("http://")) || pasted.startsWith(QLatin1String("https://")))
            initialUrl = pasted.trimmed();
    }

    setWindowTitle(m_editing ? tr("Edit Link") : tr("Add Link"));
    auto *message = new QLabel(m_editing ? tr("Edit Link") : tr("Add Link"), this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto *informative = new QLabel(tr("Written as a standard Markdown link."), this);

    auto *panel = new QWidget(this);
    // Each top is the height minus the bottom offset and the row height. The fields land at 60 -
    // 32 - 24 = 4 and 60 - 2 - 24 = 34, the labels at 6 and 36, so a label 20 high is centred on
    // its field of 24.
    panel->setFixedSize(320, 60);
    // Rows placed as on a panel measured from its bottom-left corner: URL above Text.
    rowLabel(tr("URL"), panel, 60 - 34 - 20);
    m_url = new QLineEdit(initialUrl, panel);
    m_url->setGeometry(48, 60 - 32 - 24, 272, 24);
    m_url->setPlaceholderText(QStringLiteral("https://example.com"));
    rowLabel(tr("Text"), panel, 60 - 4 - 20);
    m_text = new QLineEdit(initialText, panel);
    m_text->setGeometry(48, 60 - 2 - 24, 272, 24);
    m_text->setPlaceholderText(tr("Link text"));

    m_confirm = new QPushButton(m_editing ? tr("Update Link") : tr("Add Link"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Focus goes to the address when it is missing or an existing link is edited; with an address
    // taken from the clipboard, the link text is the next thing to fill in.
    if (m_editing || m_url->text().isEmpty())
        m_url->setFocus();
    else
        m_text->setFocus();
}

std::optional<Result> Dialog::result() const
{
    return markdown(m_url->text(), m_text->text(), m_range);
}

Dialog *present(const QString &text, TextRange selection, QWidget *window, const Pasteboard &pasteboard, Completion then)
{
    auto *dialog = new Dialog(text, selection, pasteboard, window ? window->window() : nullptr);
    // The dialog deletes itself once closed, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Cancelling does not call the completion, nor does accepting with a blank address, though the
    // dialog still closes. Deletion on close is deferred to the event loop, so the fields can
    // still be read here.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, then = std::move(then)] {
        if (const std::optional<Result> result = dialog->result(); result && then)
            then(result->range, result->text);
    });
    // open() always makes the dialog modal to its window; without one it blocks the application.
    if (window) {
        dialog->open();
    } else {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
    return dialog;
}

} // namespace LinkSheet
