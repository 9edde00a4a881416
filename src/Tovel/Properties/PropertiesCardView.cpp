/*
 * Edits a note's frontmatter as a card of typed rows or as raw YAML. The note comes in through
 * storeChanged() and setNote() and becomes an outline and a map of pending texts, from which
 * refresh() builds rows whose control follows from each text. Typing changes only m_draftValues;
 * leaving a field, pressing Return or making a pick ends in commit(), which writes to the store. A
 * set m_sourceDraft means source mode, a set m_newKey an open add row. Refreshes after store
 * changes and commits wait for the event loop, because controls call into the card while they may
 * be replaced.
 */
#include "Tovel/Properties/PropertiesCardView.h"

#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Inspector/InspectorWidgets.h"
#include "Tovel/Properties/PropertyCardWidgets.h"
#include "Tovel/Properties/PropertyDateFormats.h"
#include "TovelCore/Daily/DateFormat.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/PropertyVocabulary.h"

#include <algorithm>
#include <utility>
#include <QApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

// Marks a row key as nested and also separates the parts of its path; top-level keys are used as
// they stand. A row key splits back into its path only as long as no part contains this character.
const QString PropertiesCardView::nestedPrefix = QString(QChar(0x1F));

// What a row should show, worked out anew from the outline at each refresh. `leaf` is set for a
// nested value, `listing` for a value that is shown read-only line by line.
struct PropertiesCardView::RowSpec {
    QString key;
    QString label;
    std::optional<FrontmatterCodec::NestedLeaf> leaf;
    bool listing = false;

    // Decides whether refresh() may keep an existing row. Changes of label or value do not count,
    // since updateRow() deals with those in place.
    bool sameShape(const RowSpec &other) const
    {
        return leaf.has_value() == other.leaf.has_value() && listing == other.listing
            && (!leaf || leaf->isEditable == other.leaf->isEditable);
    }
};

// The record of a row on screen. m_rows owns it and removeRow() or the destructor deletes it,
// while its widgets belong to their Qt parents.
struct PropertiesCardView::Row {
    RowSpec spec;
    QWidget *widget = nullptr;
    QHBoxLayout *line = nullptr;
    SymbolLabel *symbol = nullptr;
    ElidedLabel *keyLabel = nullptr;
    QWidget *control = nullptr;
    // Names the kind of control and, for kinds that cannot be updated in place, their content as
    // well. updateRow() builds a new control whenever this changes.
    QString signature;
    // Set only while the control is a text editor, as is `strip`; null tells the other methods
    // that there is nothing to type in.
    QLineEdit *field = nullptr;
    SuggestionStrip *strip = nullptr;
    SymbolButton *remove = nullptr;
};

namespace {

QFont cardFont(qreal size, QFont::Weight weight = QFont::Normal, bool monospaced = false)
{
    return InspectorWidgets::systemFont(size, weight, monospaced);
}

QLabel *plainLabel(const QString &text, const QFont &f, std::function<Color()> role)
{
    QLabel *label = InspectorWidgets::label(text, f, std::move(role), 1, nullptr);
    // Beside a stretch, a label that may shrink to nothing would.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return label;
}

// A row whose whole rectangle reports the pointer coming and going.
class HoverBox : public QWidget {
public:
    explicit HoverBox(std::function<void(bool)> hover) : m_hover(std::move(hover)) { setAttribute(Qt::WA_Hover); }

protected:
    void enterEvent(QEnterEvent *) override { m_hover(true); }
    void leaveEvent(QEvent *) override { m_hover(false); }

private:
    std::function<void(bool)> m_hover;
};

// Spaces and tabs only: a name is a single line, and other blanks are the store's to judge.
QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    // Text made only of blanks moves start up to end and gives an empty result, which
    // commitNewKey() treats as giving up.
    return text.mid(start, end - start);
}

QDateTime pickerMoment(const QString &text, const DateFormat::Formatter &formatter)
{
    // A date-time written the short way ("2024-01-02 10:30") still names its moment; only text that
    // names none shows the current moment, and nothing is written until a pick.
    if (const std::optional<QDateTime> parsed = formatter.parse(text))
        return parsed->toLocalTime();
    return PropertyDateFormats::writtenMoment(text).value_or(QDateTime::currentDateTime()).toLocalTime();
}

} // namespace

// The path {"a", "b"} becomes the separator, "a", the separator, "b". Dropping the first character
// and splitting at the separator gives the path back, as originalValue() and commit() do.
QString PropertiesCardView::separatorKey(const QStringList &path)
{
    return nestedPrefix + path.join(nestedPrefix);
}

PropertiesCardView::PropertiesCardView(VaultStore &store, const TovelNote &note, bool showingSourceForTesting, QWidget *parent)
    : QWidget(parent), m_store(&store), m_note(note)
{
    setObjectName(QStringLiteral("PropertiesCard"));
    // With a fixed vertical policy the card is as tall as its size hint, so each change of content
    // has to be announced through updateGeometry().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Takes the focus from a field that turns into another control while being typed in.
    setFocusPolicy(Qt::ClickFocus);
    // The outline comes first because the pending texts are keyed by its rows.
    m_outline = outlineOf(m_note);
    m_draftValues = storedRowValues(m_note, m_outline);
    if (showingSourceForTesting)
        m_sourceDraft = m_note.frontmatterRaw.value_or(QString());

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("PropertiesHeader"));
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(12, 7, 12, 7);
    headerLine->setSpacing(6);
    headerLine->addWidget(new SymbolLabel(QStringLiteral("list.bullet.rectangle"), 12, ZanthTheme::textSecondary));
    auto *title = new QLabel(QStringLiteral("PROPERTIES"));
    zanthLabelStyle(title);
    headerLine->addWidget(title);
    headerLine->addStretch(1);
    m_modeButton = new SymbolButton(QStringLiteral("curlybraces"), 11, ZanthTheme::textSecondary);
    m_modeButton->setObjectName(QStringLiteral("PropertiesModeButton"));
    connect(m_modeButton, &QAbstractButton::clicked, this, &PropertiesCardView::toggleMode);
    headerLine->addWidget(m_modeButton);
    stack->addWidget(header);
    stack->addWidget(InspectorWidgets::divider(1, 0, nullptr));

    m_fields = new QWidget;
    auto *fields = new QVBoxLayout(m_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(0);
    auto *rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    fields->addWidget(rows);
    m_limitNotice = plainLabel(QString(), cardFont(10.5), ZanthTheme::textSecondary);
    m_limitNotice->setObjectName(QStringLiteral("PropertiesLimitNotice"));
    m_limitNotice->setWordWrap(true);
    m_limitNotice->setContentsMargins(12, 6, 12, 6);
    m_limitNotice->hide();
    fields->addWidget(m_limitNotice);
    m_addRow = new QWidget;
    m_addRow->setObjectName(QStringLiteral("PropertiesAddRow"));
    // The layout is made once and stays; buildAddRow() only swaps what is in it.
    new QVBoxLayout(m_addRow);
    m_addRow->layout()->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(m_addRow);
    stack->addWidget(m_fields);

    m_source = new QWidget;
    auto *source = new QVBoxLayout(m_source);
    source->setContentsMargins(12, 10, 12, 10);
    source->setSpacing(8);
    m_sourceEditor = new QPlainTextEdit;
    m_sourceEditor->setObjectName(QStringLiteral("PropertiesSource"));
    m_sourceEditor->setFont(cardFont(12, QFont::Normal, true));
    m_sourceEditor->setFrameShape(QFrame::NoFrame);
    m_sourceEditor->viewport()->setAutoFillBackground(false);
    m_sourceEditor->setAutoFillBackground(false);
    m_sourceEditor->setPlaceholderText(QStringLiteral("---\nkey: value\n---"));
    m_sourceEditor->setMinimumHeight(90);
    m_sourceEditor->setMaximumHeight(260);
    {
        QPalette palette = m_sourceEditor->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::PlaceholderText, ZanthTheme::textSecondary().withAlpha(0.6).resolved());
        palette.setColor(QPalette::Text, ZanthTheme::textPrimary().resolved());
        m_sourceEditor->setPalette(palette);
    }
    connect(m_sourceEditor, &QPlainTextEdit::textChanged, this, [this] {
        // refresh() also sets the editor's text and so fires this signal. The draft must not be
        // created here, because its mere presence switches the card to source mode.
        if (m_sourceDraft)
            m_sourceDraft = m_sourceEditor->toPlainText();
        // For a plain text edit the document's height is counted in lines, not in pixels.
        const int lines = int(m_sourceEditor->document()->size().height());
        const int wanted = lines * m_sourceEditor->fontMetrics().lineSpacing() + 16;
        // With a line spacing of 15, 10 lines give 166; 2 lines give 46, raised to 90, and 20
        // lines give 316, cut to 260.
        m_sourceEditor->setFixedHeight(std::clamp(wanted, 90, 260));
    });
    source->addWidget(m_sourceEditor);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    footer->addWidget(plainLabel(QStringLiteral("Written back exactly as typed."), cardFont(10.5), ZanthTheme::textSecondary));
    footer->addStretch(1);
    auto *revert = new QPushButton(QStringLiteral("Revert"));
    revert->setObjectName(QStringLiteral("PropertiesRevert"));
    revert->setFlat(true);
    revert->setFont(cardFont(11.5));
    revert->setCursor(Qt::PointingHandCursor);
    bindForeground(revert, ZanthTheme::textSecondary);
    connect(revert, &QPushButton::clicked, this, &PropertiesCardView::revertSource);
    auto *apply = new QPushButton(QStringLiteral("Apply"));
    apply->setObjectName(QStringLiteral("PropertiesApply"));
    apply->setFlat(true);
    apply->setFont(cardFont(11.5, QFont::Medium));
    apply->setCursor(Qt::PointingHandCursor);
    bindForeground(apply, ZanthTheme::tovelAccent);
    connect(apply, &QPushButton::clicked, this, &PropertiesCardView::applySource);
    footer->addWidget(revert);
    footer->addWidget(apply);
    source->addLayout(footer);
    stack->addWidget(m_source);

    connect(&store, &VaultStore::changed, this, &PropertiesCardView::storeChanged);
    // The signal of the whole application is needed to hear of focus moving to widgets outside the
    // card; focusChanged() sorts out the moves that matter.
    connect(qApp, &QApplication::focusChanged, this, &PropertiesCardView::focusChanged);
    buildAddRow();
    // Comes last because it sets the visibility and content of the parts made above.
    refresh();
}

PropertiesCardView::~PropertiesCardView()
{
    // Destroying a focused child can still raise focusChanged, which would then walk over rows
    // that are already deleted.
    disconnect(qApp, nullptr, this, nullptr);
    qDeleteAll(m_rows);
}

void PropertiesCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 9, 9);
    painter.fillPath(shape, ZanthTheme::canvasBg().resolved());
    // The header's tint is painted by the card and clipped to the card's shape; otherwise its
    // square top corners would show outside the rounded ones.
    if (const auto *header = findChild<QWidget *>(QStringLiteral("PropertiesHeader"))) {
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(header->geometry(), QColor(0, 0, 0, qRound(255 * 0.045)));
        painter.restore();
    }
    painter.setPen(QPen(ZanthTheme::dividerColor().resolved(), 1));
    // The radius is the card's 9 less the half-point inset.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
}

// ---- The note and its stored values

const TovelNote &PropertiesCardView::storedNote() const
{
    // Falls back to m_note when the store does not hold the note. The result may refer to the
    // store's own entry, so commit() copies it before changing anything.
    const auto stored = m_store->notesByID().constFind(m_note.id());
    return stored != m_store->notesByID().constEnd() ? *stored : m_note;
}

// Gives the stored value that pending texts are measured against. No value means the store lacks
// the row, which is not the same as an empty text: leaveRule() sees a pending "" on a missing key
// as a change.
std::optional<QString> PropertiesCardView::originalValue(const QString &rowKey) const
{
    const TovelNote &note = storedNote();
    if (rowKey.startsWith(nestedPrefix)) {
        // The first character goes before the split, which would otherwise yield an empty first
        // part. The first part then names the top-level key whose leaves are searched.
        const QStringList parts = rowKey.mid(1).split(nestedPrefix);
        const FrontmatterOutline outline = storedOutline();
        if (const FrontmatterOutline::Key *key = outline.find(parts.first()))
            for (const FrontmatterCodec::NestedLeaf &leaf : key->leaves)
                if (leaf.path == parts)
                    return leaf.value;
        return std::nullopt;
    }
    const auto value = note.frontmatter.constFind(rowKey);
    return value != note.frontmatter.constEnd() ? std::optional<QString>(*value) : std::nullopt;
}

FrontmatterOutline PropertiesCardView::outlineOf(const TovelNote &note)
{
    return FrontmatterOutline::read(note.frontmatterRaw, note.frontmatter, shownRowLimit);
}

FrontmatterOutline PropertiesCardView::storedOutline() const
{
    const TovelNote &stored = storedNote();
    // Reuses m_outline when the stored frontmatter is what it was read from, which spares reading
    // the text again for each nested lookup.
    if (&stored == &m_note || (stored.frontmatterRaw == m_note.frontmatterRaw && stored.frontmatter == m_note.frontmatter))
        return m_outline;
    return outlineOf(stored);
}

// The pending texts of the rows the card can show; keys past its limit have no row to type in.
QHash<QString, QString> PropertiesCardView::storedRowValues(const TovelNote &note, const FrontmatterOutline &outline)
{
    QHash<QString, QString> values;
    for (const FrontmatterOutline::Key &key : outline.keys) {
        // A key with leaves gets no entry of its own, only its leaves do, in step with the rows
        // that rowSpecs() makes.
        if (key.leaves.isEmpty())
            values.insert(key.key, note.frontmatter.value(key.key));
        for (const FrontmatterCodec::NestedLeaf &leaf : key.leaves)
            values.insert(separatorKey(leaf.path), leaf.value);
    }
    return values;
}

void PropertiesCardView::setNote(const TovelNote &note)
{
    // The store reports `notes` and `notesByID` separately, so the same note can arrive twice; the
    // second time ends here.
    if (note == m_note)
        return;
    FrontmatterOutline outline = outlineOf(note);
    // For the same note, typing in progress survives through followStoredValues(); for another
    // note the pending texts are replaced outright. The old values come from m_note and m_outline,
    // so both must still be the old ones here.
    if (note.id() == m_note.id())
        followStoredValues(storedRowValues(m_note, m_outline), storedRowValues(note, outline));
    else
        m_draftValues = storedRowValues(note, outline);
    m_note = note;
    m_outline = std::move(outline);
    scheduleRefresh();
}

void PropertiesCardView::storeChanged(VaultStore::Prop prop)
{
    if (prop != VaultStore::Prop::notesByID && prop != VaultStore::Prop::notes)
        return;
    const auto stored = m_store->notesByID().constFind(m_note.id());
    // A note that has left the store does not get here, and the card keeps showing its last state.
    if (stored != m_store->notesByID().constEnd())
        setNote(*stored);
}

// A value changed elsewhere replaces the pending text of a row nobody is typing in; otherwise the
// next leave of any field would write the old text back over it. A focused row whose text is still
// the value it showed (nothing typed, or its typing already written) follows too: leaving it would
// otherwise write that older value over the new one.
void PropertiesCardView::followStoredValues(const QHash<QString, QString> &old, const QHash<QString, QString> &now)
{
    // The keys of both sides are needed to notice rows that appeared as well as rows that went
    // away.
    QSet<QString> keys(old.keyBegin(), old.keyEnd());
    keys.unite(QSet<QString>(now.keyBegin(), now.keyEnd()));
    const std::optional<QString> focused = focusedKey();
    for (const QString &key : keys) {
        const auto was = old.constFind(key);
        const auto is = now.constFind(key);
        // The first comparison settles keys present on one side only, so the second dereferences
        // `is` only when both sides have the key.
        const bool changed = (was == old.constEnd()) != (is == now.constEnd()) || (was != old.constEnd() && *was != *is);
        if (!changed)
            continue;
        if (focused == key || m_editingKey == key) {
            const auto pending = m_draftValues.constFind(key);
            // Say the stored value went from "a" to "b": a pending "a" counts as untouched and
            // follows to "b", while a pending "ax" stays.
            const bool typedOver = pending != m_draftValues.constEnd() && (was == old.constEnd() || *pending != *was);
            if (typedOver)
                continue;
        }
        if (is != now.constEnd())
            m_draftValues.insert(key, *is);
        else
            m_draftValues.remove(key);
    }
}

// ---- Rows

QList<PropertiesCardView::RowSpec> PropertiesCardView::rowSpecs() const
{
    QList<RowSpec> specs;
    for (const FrontmatterOutline::Key &key : m_outline.keys) {
        // Tested once per key, so the leaves of a key are not cut apart.
        if (specs.size() >= shownRowLimit)
            break;
        if (key.leaves.isEmpty()) {
            specs.append({key.key, key.key, std::nullopt, key.isUnrepresentable});
            continue;
        }
        for (const FrontmatterCodec::NestedLeaf &leaf : key.leaves)
            specs.append({separatorKey(leaf.path), leaf.dottedKey(), leaf, false});
    }
    return specs;
}

QStringList PropertiesCardView::rowKeys() const
{
    return m_order;
}

// Gives null for an unknown key and for a row that a later turn has still to make; the lookups
// that follow do the same.
QWidget *PropertiesCardView::row(const QString &rowKey) const
{
    const Row *r = m_rows.value(rowKey);
    return r ? r->widget : nullptr;
}

QLineEdit *PropertiesCardView::field(const QString &rowKey) const
{
    const Row *r = m_rows.value(rowKey);
    return r ? r->field : nullptr;
}

QWidget *PropertiesCardView::control(const QString &rowKey) const
{
    const Row *r = m_rows.value(rowKey);
    return r ? r->control : nullptr;
}

SymbolButton *PropertiesCardView::removeButton(const QString &rowKey) const
{
    const Row *r = m_rows.value(rowKey);
    return r ? r->remove : nullptr;
}

SuggestionStrip *PropertiesCardView::suggestions(const QString &rowKey) const
{
    const Row *r = m_rows.value(rowKey);
    return r ? r->strip : nullptr;
}

void PropertiesCardView::scheduleMoreRows()
{
    // A refresh already waiting will make the next rows anyway, and narrowing it to new rows could
    // leave older ones out of date.
    if (m_refreshPending)
        return;
    scheduleRefresh();
    // Set after scheduleRefresh(), which clears it.
    m_onlyNewRows = true;
}

void PropertiesCardView::scheduleRefresh()
{
    // Cleared even when a refresh is already waiting, so a turn planned for new rows only becomes
    // a full one.
    m_onlyNewRows = false;
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that refresh() can ask for another turn.
        m_refreshPending = false;
        refresh();
    });
}

void PropertiesCardView::refresh()
{
    // A call that arrives during a rebuild is put off, because the loops below are working on
    // m_rows and m_order.
    if (m_refreshing) {
        scheduleRefresh();
        return;
    }
    m_refreshing = true;
    // The flag holds for one turn only.
    const bool onlyNewRows = std::exchange(m_onlyNewRows, false);
    const bool source = m_sourceDraft.has_value();
    m_modeButton->setSymbol(source ? QStringLiteral("list.bullet") : QStringLiteral("curlybraces"),
                            source ? ZanthTheme::tovelAccent : ZanthTheme::textSecondary);
    const QString modeHelp = source ? QStringLiteral("Back to the fields") : QStringLiteral("Edit the YAML");
    m_modeButton->setToolTip(modeHelp);
    m_modeButton->setAccessibleName(modeHelp);
    // Setting the text resets the cursor and the undo history. While the user types, the draft
    // already equals the editor's text and nothing is set.
    if (source && m_sourceEditor->toPlainText() != *m_sourceDraft)
        m_sourceEditor->setPlainText(*m_sourceDraft);
    m_source->setVisible(source);
    m_fields->setVisible(!source);

    const QList<RowSpec> specs = rowSpecs();
    updateLimitNotice(specs);
    QStringList order;
    QSet<QString> kept;
    QSet<QString> newRows;
    qsizetype made = 0;
    bool rowsLeft = false;
    for (const RowSpec &spec : specs) {
        kept.insert(spec.key);
        Row *existing = m_rows.value(spec.key);
        // A row of another shape is removed and made anew; the new one counts towards this turn's
        // share.
        if (existing && !existing->spec.sameShape(spec)) {
            removeRow(spec.key);
            existing = nullptr;
        }
        if (!existing) {
            // Limits the rows made in one turn. The loop still runs on, so that keys yet to be
            // made land in `kept` and existing rows get their new spec. With a limit of 20, 50 new
            // rows would take turns of 20, 20 and 10.
            if (made == rowsPerTurn) {
                rowsLeft = true;
                continue;
            }
            existing = createRow(spec);
            newRows.insert(spec.key);
            ++made;
        }
        existing->spec = spec;
        order.append(spec.key);
    }
    // Walks over a copy because removeRow() changes m_order.
    for (const QString &key : QStringList(m_order))
        if (!kept.contains(key))
            removeRow(key);
    if (order != m_order) {
        // Rows made in a later turn come after those already placed: only they are added.
        const bool appended = order.size() > m_order.size() && std::equal(m_order.cbegin(), m_order.cend(), order.cbegin());
        // Going from a, b to a, b, c only adds c. Going to a, c, b takes every row out of the
        // layout and puts all of them back in the new order.
        if (!appended)
            for (const QString &key : order)
                m_rowsLayout->removeWidget(m_rows.value(key)->widget);
        // Shown at once rather than on the layout's later turn, so that the size the card
        // reports to its host below already counts them.
        for (qsizetype i = appended ? m_order.size() : 0; i < order.size(); ++i) {
            m_rowsLayout->addWidget(m_rows.value(order[i])->widget);
            m_rows.value(order[i])->widget->show();
        }
        m_order = order;
    }
    // A turn for further rows skips those that earlier turns have already updated.
    for (const QString &key : order)
        if (Row *r = m_rows.value(key); r && (!onlyNewRows || newRows.contains(key)))
            updateRow(*r);
    m_refreshing = false;
    updateGeometry();
    // The host lays the card out by its size hint and has to be told that this may have changed.
    if (parentWidget())
        parentWidget()->updateGeometry();
    // The next batch waits for the event loop, so input and painting get a turn in between.
    if (rowsLeft)
        scheduleMoreRows();
}

void PropertiesCardView::updateLimitNotice(const QList<RowSpec> &specs)
{
    QStringList sentences;
    const qsizetype keys = m_note.frontmatter.size();
    if (specs.size() >= shownRowLimit && keys > 0)
        sentences.append(QStringLiteral("This note has %1 properties; the card lists the first %2.").arg(keys).arg(shownRowLimit));
    // Finds leaves where reading stopped at the depth limit and deeper content is given as text.
    const bool cut = std::any_of(specs.cbegin(), specs.cend(), [](const RowSpec &spec) { return spec.leaf && spec.leaf->isCutAtDepthLimit; });
    if (cut)
        sentences.append(QStringLiteral("Values nested more than %1 levels deep are shown as text.").arg(FrontmatterCodec::nestingDepthLimit));
    if (!sentences.isEmpty())
        sentences.append(QStringLiteral("Everything stays as written; use the YAML button to see and edit all of it."));
    m_limitNotice->setText(sentences.join(QLatin1Char(' ')));
    m_limitNotice->setVisible(!sentences.isEmpty());
}

// Builds the fixed parts of a row: key column, remove button and divider. The control is left to
// updateRow(), which sees the empty signature as a change and so makes one the first time.
PropertiesCardView::Row *PropertiesCardView::createRow(const RowSpec &spec)
{
    auto *r = new Row;
    r->spec = spec;
    // The callbacks capture the key and look the row up again, because the Row can be deleted
    // while its widget still awaits deletion.
    const QString key = spec.key;
    auto *box = new HoverBox([this, key](bool inside) { setHovered(key, inside); });
    box->setObjectName(QStringLiteral("PropertyRow"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    r->line = new QHBoxLayout;
    r->line->setContentsMargins(12, 8, 12, 8);
    r->line->setSpacing(8);
    auto *keyColumn = new QWidget;
    keyColumn->setFixedWidth(104);
    auto *keyLine = new QHBoxLayout(keyColumn);
    keyLine->setContentsMargins(0, 0, 0, 0);
    keyLine->setSpacing(5);
    r->symbol = new SymbolLabel(QStringLiteral("textformat"), 12, ZanthTheme::textSecondary);
    // A nested name loses its beginning when it is too long, so its last part, which tells it from
    // its neighbours, stays readable.
    r->keyLabel = new ElidedLabel(spec.label, cardFont(11.5), ZanthTheme::textSecondary, spec.leaf ? Qt::ElideLeft : Qt::ElideRight);
    r->keyLabel->setObjectName(QStringLiteral("PropertyKey"));
    if (spec.leaf)
        r->keyLabel->setToolTip(spec.label);
    keyLine->addWidget(r->symbol, 0, Qt::AlignVCenter);
    keyLine->addWidget(r->keyLabel, 1);
    r->line->addWidget(keyColumn, 0, Qt::AlignVCenter);
    r->remove = new SymbolButton(QStringLiteral("minus.circle"), 12, ZanthTheme::textSecondary);
    r->remove->setObjectName(QStringLiteral("PropertyRemove"));
    r->remove->setToolTip(QStringLiteral("Remove ") + spec.label);
    r->remove->setAccessibleName(QStringLiteral("Remove ") + spec.label);
    // Not drawn until setHovered() finds the pointer over this row.
    r->remove->setDrawn(false);
    connect(r->remove, &QAbstractButton::clicked, this, [this, key] {
        const Row *target = m_rows.value(key);
        if (!target)
            return;
        if (target->spec.leaf)
            m_store->removeNestedProperty(target->spec.leaf->path, m_note.id());
        else
            m_store->removeProperty(key, m_note.id());
        // A pending text left behind would still be shown by rowText(), and the next leave of the
        // field would write the removed property back.
        m_draftValues.remove(key);
        scheduleRefresh();
    });
    r->line->addWidget(r->remove, 0, Qt::AlignVCenter);
    column->addLayout(r->line);
    column->addWidget(InspectorWidgets::divider(1, 0, nullptr));
    r->widget = box;
    m_rows.insert(key, r);
    return r;
}

// Takes the row out of m_rows before anything else, so the focus change set off below no longer
// finds it and writes nothing for it.
void PropertiesCardView::removeRow(const QString &rowKey)
{
    Row *r = m_rows.take(rowKey);
    if (!r)
        return;
    m_order.removeAll(rowKey);
    if (r->field && r->field->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_rowsLayout->removeWidget(r->widget);
    r->widget->hide();
    // Deleted only once control is back in the event loop, since one of the row's own widgets may
    // be the sender of the signal being handled.
    r->widget->deleteLater();
    if (m_hoveredKey == rowKey)
        m_hoveredKey.reset();
    delete r;
}

// A pending text wins over the note's own value, so a refresh does not undo what is being typed.
QString PropertiesCardView::rowText(const Row &row) const
{
    const auto pending = m_draftValues.constFind(row.spec.key);
    if (pending != m_draftValues.constEnd())
        return *pending;
    if (row.spec.leaf)
        return row.spec.leaf->value;
    return m_note.frontmatter.value(row.spec.key);
}

// Derives the kind from the text at each call and compares signatures: an equal one means the
// control is updated in place, a different one that it is replaced.
void PropertiesCardView::updateRow(Row &row)
{
    const QString text = rowText(row);
    const PropertyKind kind = PropertyKind::infer(text);
    row.symbol->setSymbol(kind.symbol());
    row.keyLabel->setText(row.spec.label);
    // Set by clickChips(), this keeps a text field in the row although its text reads as a list,
    // link or date.
    const bool editing = m_editingKey == row.spec.key;
    QString signature;
    if (row.spec.listing) {
        const FrontmatterOutline::Key *key = m_outline.find(row.spec.key);
        signature = QStringLiteral("listing:") + (key ? key->lines.join(u'\n') : QString());
    } else if (row.spec.leaf && !row.spec.leaf->isEditable) {
        signature = QStringLiteral("fixed:") + row.spec.leaf->value;
    } else {
        // Checkbox, date and text controls can take a new value, so their signature is the bare
        // kind. Chips and links carry their content in it and are rebuilt when it changes.
        switch (kind.kind) {
        case PropertyKind::checkbox: signature = QStringLiteral("checkbox"); break;
        case PropertyKind::date: signature = editing ? QStringLiteral("text") : QStringLiteral("date"); break;
        case PropertyKind::dateTime: signature = editing ? QStringLiteral("text") : QStringLiteral("dateTime"); break;
        case PropertyKind::list:
            // Joined with the separator character, so that one item "a, b" and two items "a" and
            // "b" give different signatures.
            signature = editing ? QStringLiteral("text") : QStringLiteral("chips:") + kind.items.join(nestedPrefix);
            break;
        case PropertyKind::link: signature = editing ? QStringLiteral("text") : QStringLiteral("link:") + kind.value; break;
        case PropertyKind::number:
        case PropertyKind::text: signature = QStringLiteral("text"); break;
        }
    }
    if (signature != row.signature) {
        QWidget *old = row.control;
        // Noted now because row.field is cleared before the leave rule at the end needs to know.
        const bool hadField = row.field != nullptr;
        if (old) {
            if (row.field && row.field->hasFocus())
                setFocus(Qt::OtherFocusReason);
            // Cleared at once, so focusedKey() and focusChanged() do not reach into a widget that
            // is about to be deleted.
            row.field = nullptr;
            row.strip = nullptr;
            row.line->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
        row.control = makeControl(row, text, kind, signature);
        row.signature = signature;
        // A text field takes the row's width, so that a long value shows as much as fits; the other
        // controls keep their own size at the row's start.
        const Qt::Alignment placed = signature == u"text" ? Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
        // Position 1 lies between the key column at 0 and the remove button.
        row.line->insertWidget(1, row.control, 1, placed);
        row.control->show();
        // A field that gives way to another control while typed in is left like any other.
        if (hadField)
            leaveRule(row.spec.key);
        return;
    }
    if (signature == u"checkbox") {
        // The cast holds because makeControl() builds a SymbolButton for this signature; the two
        // methods have to agree on each kind.
        auto *box = static_cast<SymbolButton *>(row.control);
        box->setSymbol(kind.flag ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                       kind.flag ? ZanthTheme::tovelAccent : ZanthTheme::textSecondary);
        box->setProperty("ticked", kind.flag);
    } else if (signature == u"date" || signature == u"dateTime") {
        auto *picker = static_cast<QDateTimeEdit *>(row.control);
        const QDateTime moment = pickerMoment(text, signature == u"date" ? PropertyDateFormats::date() : PropertyDateFormats::dateTime());
        if (picker->dateTime() != moment && !picker->hasFocus()) {
            // Without the blocker, setDateTime() would fire dateTimeChanged, and the card would
            // write a value that nobody picked.
            const QSignalBlocker quiet(picker);
            picker->setDateTime(moment);
        }
    } else if (row.field) {
        // setText() moves the cursor to the end. As this method runs at each keystroke, setting an
        // equal text would make typing in the middle impossible.
        if (row.field->text() != text)
            row.field->setText(text);
        const bool focused = row.field->hasFocus();
        // The vocabulary holds no values under a leaf's key, so leaf fields never show chips.
        row.strip->setEntries(focused ? m_store->propertyVocabulary().values(row.spec.key, m_draftValues.value(row.spec.key), 8)
                                      : QStringList());
    }
}

// Picks the control by signature alone. The link at the end is reached without a test, so a new
// kind needs its own branch before it.
QWidget *PropertiesCardView::makeControl(Row &row, const QString &text, const PropertyKind &kind, const QString &signature)
{
    const QString key = row.spec.key;
    if (signature.startsWith(u"listing:"))
        return readOnlyListing(key);
    if (signature.startsWith(u"fixed:")) {
        auto *value = plainLabel(row.spec.leaf->value, cardFont(12.5), ZanthTheme::textSecondary);
        value->setToolTip(QStringLiteral("Edit this one in the YAML view"));
        return value;
    }
    if (signature == u"text")
        return textEditor(row);
    if (signature == u"checkbox") {
        auto *box = new SymbolButton(kind.flag ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), 14,
                                     kind.flag ? ZanthTheme::tovelAccent : ZanthTheme::textSecondary);
        box->setObjectName(QStringLiteral("PropertyCheckbox"));
        box->setProperty("ticked", kind.flag);
        connect(box, &QAbstractButton::clicked, this, [this, key] {
            // Reads the current text at the click instead of the flag from when the box was made,
            // since the box is kept while its value changes.
            if (const Row *r = m_rows.value(key))
                commit(key, PropertyKind::infer(rowText(*r)).flag ? QStringLiteral("false") : QStringLiteral("true"));
        });
        return box;
    }
    if (signature == u"date" || signature == u"dateTime") {
        const bool dateOnly = signature == u"date";
        const DateFormat::Formatter &formatter = dateOnly ? PropertyDateFormats::date() : PropertyDateFormats::dateTime();
        QDateTimeEdit *picker = dateOnly ? new QDateEdit : new QDateTimeEdit;
        picker->setObjectName(dateOnly ? QStringLiteral("PropertyDate") : QStringLiteral("PropertyDateTime"));
        picker->setCalendarPopup(true);
        picker->setTimeSpec(Qt::LocalTime);
        picker->setDisplayFormat(dateOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm"));
        picker->setFont(cardFont(12.5));
        picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        picker->setDateTime(pickerMoment(text, formatter));
        // Connected after the first setDateTime(), so that showing the stored value does not count
        // as a pick.
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this, key, dateOnly](const QDateTime &picked) {
            // Only the day of the pick counts for a date; the picker may still carry a time from
            // the moment it was given.
            const QDateTime moment = dateOnly ? QDateTime(picked.date(), QTime(0, 0), QTimeZone::systemTimeZone()) : picked;
            commit(key, (dateOnly ? PropertyDateFormats::date() : PropertyDateFormats::dateTime()).format(moment));
        });
        return picker;
    }
    if (signature.startsWith(u"chips:")) {
        auto *chips = new ClickBox([this, key] { clickChips(key); });
        chips->setObjectName(QStringLiteral("PropertyChips"));
        chips->setToolTip(QStringLiteral("Click to edit"));
        auto *line = new QHBoxLayout(chips);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        for (const QString &item : kind.items) {
            auto *chip = new CapsuleChip(item, cardFont(11), 8, 2);
            // Lets clicks on a chip through to the box around it, which opens the text field.
            chip->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(chip);
        }
        line->addStretch(1);
        return chips;
    }
    // A link.
    const QString target = kind.value;
    // The target can be captured because it is part of the signature: a changed link gets a new
    // control.
    auto *link = new ClickBox([this, key, target] { clickLink(key, target); });
    link->setObjectName(QStringLiteral("PropertyLink"));
    auto *line = new QHBoxLayout(link);
    line->setContentsMargins(0, 0, 0, 0);
    auto *label = plainLabel(QStringLiteral("[[") + target + QStringLiteral("]]"), cardFont(12.5), ZanthTheme::tovelAccent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(label);
    line->addStretch(1);
    return link;
}

QWidget *PropertiesCardView::textEditor(Row &row)
{
    const QString key = row.spec.key;
    auto *editor = new QWidget;
    editor->setObjectName(QStringLiteral("PropertyTextEditor"));
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto *field = new ElidingLineEdit(rowText(row));
    field->setObjectName(QStringLiteral("PropertyField"));
    field->setFrame(false);
    field->setFont(cardFont(12.5));
    field->setAutoFillBackground(false);
    {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(palette);
    }
    bindForeground(field, ZanthTheme::textPrimary);
    // textEdited fires for typing but not for setText(), so updateRow() can set the field's text
    // without ending up here again.
    connect(field, &QLineEdit::textEdited, this, [this, key](const QString &text) {
        m_draftValues.insert(key, text);
        // The new text may read as another kind, and updateRow() then replaces the very field that
        // sent this signal. That works because the old control is deleted later, not at once.
        if (Row *r = m_rows.value(key))
            updateRow(*r);
    });
    connect(field, &QLineEdit::returnPressed, this, [this, key] { commitDraft(key); });
    column->addWidget(field);
    // A picked suggestion is committed straight away, without waiting for the field to be left.
    auto *strip = new SuggestionStrip([this, key](const QString &value) { commit(key, value); });
    column->addWidget(strip);
    row.field = field;
    row.strip = strip;
    return editor;
}

QWidget *PropertiesCardView::readOnlyListing(const QString &key)
{
    auto *listing = new QWidget;
    listing->setObjectName(QStringLiteral("PropertyListing"));
    listing->setToolTip(QStringLiteral("To change this, use the YAML button at the top of the card"));
    auto *column = new QVBoxLayout(listing);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const FrontmatterOutline::Key *outlined = m_outline.find(key);
    // A key that is no longer in the outline gives an empty listing.
    for (const FrontmatterCodec::Child &child : outlined ? outlined->children : QList<FrontmatterCodec::Child>()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(5);
        if (!child.key.isEmpty())
            line->addWidget(plainLabel(child.key, cardFont(11.5), ZanthTheme::textSecondary));
        auto *value = plainLabel(child.value, cardFont(12, QFont::Normal, child.key.isEmpty()), ZanthTheme::textPrimary);
        value->setObjectName(QStringLiteral("PropertyChildValue"));
        line->addWidget(value);
        line->addStretch(1);
        column->addLayout(line);
        for (const QString &detail : child.details) {
            auto *text = new ElidedLabel(detail, cardFont(12, QFont::Normal, true), ZanthTheme::textSecondary, Qt::ElideRight);
            text->setToolTip(FrontmatterCodec::trimmed(detail));
            column->addWidget(text);
        }
    }
    return listing;
}

void PropertiesCardView::setHovered(const QString &rowKey, bool inside)
{
    if (inside)
        m_hoveredKey = rowKey;
    else if (m_hoveredKey == rowKey)
        m_hoveredKey.reset();
    // Walks over all rows, so the button of the row hovered before is switched off too.
    for (Row *r : std::as_const(m_rows))
        r->remove->setDrawn(m_hoveredKey == r->spec.key);
}

void PropertiesCardView::clickChips(const QString &rowKey)
{
    // Has to be set before updateRow(), which builds a text field instead of chips only for the
    // row being edited; focusField() then needs that field.
    m_editingKey = rowKey;
    if (Row *r = m_rows.value(rowKey))
        updateRow(*r);
    focusField(rowKey);
}

void PropertiesCardView::clickLink(const QString &rowKey, const QString &target)
{
    // A link that resolves to a note selects it; one that does not turns into a text field, so
    // that its target can be corrected.
    if (const std::optional<QString> id = m_store->index().noteId(target, m_note.id())) {
        m_store->setSelectedNoteID(*id);
        return;
    }
    clickChips(rowKey);
}

void PropertiesCardView::focusField(const QString &rowKey)
{
    if (const Row *r = m_rows.value(rowKey); r && r->field)
        r->field->setFocus(Qt::MouseFocusReason);
}

// ---- Focus and commits

std::optional<QString> PropertiesCardView::focusedKey() const
{
    for (const Row *r : m_rows)
        if (r->field && r->field->hasFocus())
            return r->spec.key;
    return std::nullopt;
}

void PropertiesCardView::focusChanged(QWidget *old, QWidget *now)
{
    // Focus moves that neither start nor end inside the card are ignored.
    if (!(old && isAncestorOf(old)) && !(now && isAncestorOf(now)))
        return;
    const std::optional<QString> focused = focusedKey();
    // Collected first and looked up again by key, so that the commits made by leaveRule() do not
    // run in the middle of a walk over m_rows.
    QStringList fieldKeys;
    for (const Row *r : std::as_const(m_rows))
        if (r->field)
            fieldKeys.append(r->spec.key);
    // Applies to each field without the focus, not just the one that lost it; leaveRule() does
    // nothing for those with no change to write.
    for (const QString &key : fieldKeys)
        if (focused != key)
            leaveRule(key);
    for (const QString &key : fieldKeys)
        if (Row *r = m_rows.value(key); r && r->field)
            r->strip->setEntries(focused == key ? m_store->propertyVocabulary().values(key, m_draftValues.value(key), 8)
                                                : QStringList());
}

// A row opened through clickChips() is committed even when unchanged, because commitDraft() also
// ends the editing and so brings its chips or link back. Other rows are written only when their
// pending text differs from the store.
void PropertiesCardView::leaveRule(const QString &rowKey)
{
    if (m_editingKey == rowKey) {
        commitDraft(rowKey);
        return;
    }
    const auto pending = m_draftValues.constFind(rowKey);
    if (pending == m_draftValues.constEnd())
        return;
    if (originalValue(rowKey) != std::optional<QString>(*pending))
        commitDraft(rowKey);
}

// Records the value as pending before writing, so that a change signal from the store finds it in
// place. The refresh is asked for even when there is nothing to write, since the row may still
// have to go back to its usual control.
void PropertiesCardView::commit(const QString &rowKey, const QString &value)
{
    m_draftValues.insert(rowKey, value);
    scheduleRefresh();
    if (originalValue(rowKey) == std::optional<QString>(value))
        return;
    if (rowKey.startsWith(nestedPrefix)) {
        // Undoes separatorKey() to get the path the store expects.
        m_store->setNestedProperty(value, rowKey.mid(1).split(nestedPrefix), m_note.id());
        return;
    }
    // From the store's copy, so that no other key goes back to an older value.
    TovelNote copy = storedNote();
    copy.frontmatter.insert(rowKey, value);
    m_store->save(copy);
}

void PropertiesCardView::commitDraft(const QString &rowKey)
{
    // Editing ends before the commit, so the refresh it schedules builds the control that fits the
    // text.
    m_editingKey.reset();
    const auto pending = m_draftValues.constFind(rowKey);
    // With no pending text the stored value is passed on, which commit() finds unchanged and does
    // not write.
    commit(rowKey, pending != m_draftValues.constEnd() ? *pending : originalValue(rowKey).value_or(QString()));
}

// ---- Source mode

void PropertiesCardView::toggleMode()
{
    // Going back to the fields drops the draft without writing it; only applySource() writes. A
    // note without frontmatter starts with an empty draft.
    if (m_sourceDraft)
        m_sourceDraft.reset();
    else
        m_sourceDraft = m_note.frontmatterRaw.value_or(QString());
    refresh();
}

void PropertiesCardView::revertSource()
{
    // Starts over from the store's text and stays in source mode.
    m_sourceDraft = storedNote().frontmatterRaw.value_or(QString());
    refresh();
}

void PropertiesCardView::applySource()
{
    if (m_sourceDraft) {
        const QString text = *m_sourceDraft;
        m_store->setFrontmatterBlock(text, m_note.id());
    }
    // Reads the note back from the store instead of waiting for its signal. All pending texts are
    // replaced, because one left from before would be written over the applied YAML when its field
    // is next left.
    const auto stored = m_store->notesByID().constFind(m_note.id());
    if (stored != m_store->notesByID().constEnd()) {
        m_note = *stored;
        m_outline = outlineOf(m_note);
        m_draftValues = storedRowValues(m_note, m_outline);
    }
    m_sourceDraft.reset();
    refresh();
}

// ---- Adding a property

void PropertiesCardView::buildAddRow()
{
    // Rebuilds the row for the state of m_newKey: unset gives the "Add property" button, any text,
    // even an empty one, gives the open name field.
    auto *layout = static_cast<QVBoxLayout *>(m_addRow->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // The card takes the focus before the focused field is hidden, since Qt would
            // otherwise pass it on to some other widget.
            if (old->isAncestorOf(QApplication::focusWidget()))
                setFocus(Qt::OtherFocusReason);
            old->hide();
            old->deleteLater();
        }
        // takeAt() hands the item over to the caller; deleting it does not delete the widget,
        // which was dealt with above.
        delete item;
    }
    // The old widgets are waiting for deletion, and eventFilter(), closeAddRow() and
    // updateNewKeySuggestions() go by these pointers.
    m_newKeyField = nullptr;
    m_newKeyStrip = nullptr;
    if (!m_newKey) {
        auto *button = new ClickBox([this] { openAddRow(); });
        button->setObjectName(QStringLiteral("PropertiesAddButton"));
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(12, 7, 12, 7);
        line->setSpacing(5);
        line->addWidget(new SymbolLabel(QStringLiteral("plus"), 10, ZanthTheme::textSecondary), 0, Qt::AlignVCenter);
        line->addWidget(plainLabel(QStringLiteral("Add property"), cardFont(11.5), ZanthTheme::textSecondary), 0, Qt::AlignVCenter);
        line->addStretch(1);
        layout->addWidget(button);
        button->show();
        return;
    }
    auto *open = new QWidget;
    auto *line = new QHBoxLayout(open);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(8);
    auto *plusColumn = new QWidget;
    // The same width as the key column in createRow(), so the name field lines up with the values
    // above it.
    plusColumn->setFixedWidth(104);
    auto *plusLine = new QHBoxLayout(plusColumn);
    plusLine->setContentsMargins(0, 0, 0, 0);
    plusLine->addWidget(new SymbolLabel(QStringLiteral("plus"), 11, ZanthTheme::textSecondary));
    plusLine->addStretch(1);
    line->addWidget(plusColumn, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    m_newKeyField = new QLineEdit(*m_newKey);
    m_newKeyField->setObjectName(QStringLiteral("PropertiesNewKey"));
    m_newKeyField->setPlaceholderText(QStringLiteral("Property name"));
    m_newKeyField->setFrame(false);
    m_newKeyField->setFont(cardFont(12));
    {
        QPalette palette = m_newKeyField->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        m_newKeyField->setPalette(palette);
    }
    // Escape has no signal of its own in a QLineEdit, so eventFilter() catches the key.
    m_newKeyField->installEventFilter(this);
    connect(m_newKeyField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_newKey = text;
        updateNewKeySuggestions();
    });
    connect(m_newKeyField, &QLineEdit::returnPressed, this, &PropertiesCardView::commitNewKey);
    column->addWidget(m_newKeyField);
    // Picking a suggested name adds the property at once.
    m_newKeyStrip = new SuggestionStrip([this](const QString &name) {
        m_newKey = name;
        commitNewKey();
    });
    column->addWidget(m_newKeyStrip);
    line->addLayout(column, 1);
    layout->addWidget(open);
    open->show();
    updateNewKeySuggestions();
}

void PropertiesCardView::updateNewKeySuggestions()
{
    if (!m_newKeyStrip || !m_newKey)
        return;
    const QSet<QString> own(m_note.frontmatter.keyBegin(), m_note.frontmatter.keyEnd());
    m_newKeyStrip->setEntries(m_store->propertyVocabulary().keys(*m_newKey, own, 8));
}

void PropertiesCardView::openAddRow()
{
    // An empty but set text is what marks the row as open. buildAddRow() has to run before the
    // focus is set, because it makes the field.
    m_newKey = QString();
    buildAddRow();
    if (parentWidget())
        parentWidget()->updateGeometry();
    updateGeometry();
    m_newKeyField->setFocus(Qt::OtherFocusReason);
}

void PropertiesCardView::closeAddRow()
{
    // Reset at once, not in the later turn, so a second commitNewKey() arriving before then finds
    // nothing to do.
    m_newKey.reset();
    // The name field may be the sender of what closes the row: it goes once control returns.
    QTimer::singleShot(0, this, [this] {
        // The row may have been opened again in the meantime; m_newKey is then set and the new
        // field must stay.
        if (!m_newKey && m_newKeyField)
            buildAddRow();
        updateGeometry();
        if (parentWidget())
            parentWidget()->updateGeometry();
    });
}

void PropertiesCardView::commitNewKey()
{
    if (!m_newKey)
        return;
    const QString name = trimmedSpacesAndTabs(*m_newKey);
    // A blank name closes the row without adding anything.
    if (name.isEmpty()) {
        closeAddRow();
        return;
    }
    // The pending text equals the empty value just handed to the store, so leaving the new field
    // untouched writes nothing. If the store refuses the name, no entry is made and the row closes
    // all the same.
    if (m_store->addProperty(name, QString(), m_note.id()))
        m_draftValues.insert(name, QString());
    closeAddRow();
}

bool PropertiesCardView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_newKeyField && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        closeAddRow();
        // Reports the key as handled, so Escape does not go on to the field or the widgets around
        // the card.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
