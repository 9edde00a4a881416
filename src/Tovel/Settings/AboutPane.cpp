/*
 * Lays out the about pane once, from the Facts given to its constructor, which installed() can
 * fill from the running application. The facts decide the version text, whether the review row is
 * present and whether the support card has any content. Link rows and the support button both send
 * their clicks to AboutPane::openAddress, which checks the address before passing it to the
 * workspace. Labels and dividers take their colours at construction, while link rows ask for the
 * accent at each paint.
 */
#include "Tovel/Settings/AboutPane.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Menus/TovelDiagnostics.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/Themes/TovelAppIcon.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Url/TovelLinks.h"
#include "TovelText/Font.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr qreal iconSize = 64;
constexpr int sidePadding = 24;
constexpr qreal symbolSize = 12;
constexpr int symbolFrame = 16;
constexpr int symbolGap = 7;
constexpr qreal linkTitleSize = 12.5;

QLabel *quietLabel(const QString &text, qreal size, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps a version or build string that contains markup characters from being read
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Font::systemFont(size).qfont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    label->setPalette(palette);
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // The background is filled as well as the frame drawn, and both palette roles get the same
    // colour, so the one-pixel line looks uniform whichever of them paints a pixel.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ZanthTheme::dividerColor().resolved());
    palette.setColor(QPalette::WindowText, ZanthTheme::dividerColor().resolved());
    line->setPalette(palette);
    return line;
}

// A divider with room above and below it, as the links card spaces its groups.
QWidget *spacedDivider(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 2, 0, 2);
    stack->addWidget(divider(holder));
    return holder;
}

// Insets the line by the same side padding as the support card, links and footer, so its ends line
// up with their content.
QWidget *paddedDivider(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(sidePadding, 0, sidePadding, 0);
    stack->addWidget(divider(holder));
    return holder;
}

QFont linkFont()
{
    return Font::systemFont(linkTitleSize).qfont();
}
} // namespace

AboutLinkRow::AboutLinkRow(const QString &title, const QString &symbol, const QString &address, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_address(address)
{
    // The title is kept as the button's own text, which sizeHint and paintEvent read back through
    // text().
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFont(linkFont());
    // Expanding lets the row, and with it the clickable area, grow past the title, while Fixed
    // holds the height at that of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { AboutPane::openAddress(m_address); });
}

// The width is 16 + 7 = 23 plus the title's advance. The height is at least 16, so a small font
// cannot squeeze the symbol's frame.
QSize AboutLinkRow::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(symbolFrame + symbolGap + metrics.horizontalAdvance(text()), std::max(metrics.height(), symbolFrame));
}

// QAbstractButton draws nothing itself, so the symbol, the title and the pressed look all have to
// be painted here.
void AboutLinkRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = TovelThemeManager::accentNSColor().resolved();
    if (isDown())
        accent.setAlphaF(0.6);
    // Centres the symbol in its frame and in the row: x is (16 - 12) / 2 = 2, and in a row 20 high
    // y is (20 - 12) / 2 = 4.
    const QRectF symbolRect((symbolFrame - symbolSize) / 2.0, (height() - symbolSize) / 2.0, symbolSize, symbolSize);
    SymbolIcon::named(m_symbol).paint(painter, symbolRect, accent);
    painter.setPen(accent);
    painter.setFont(font());
    painter.drawText(QRectF(symbolFrame + symbolGap, 0, width() - symbolFrame - symbolGap, height()),
                     Qt::AlignLeading | Qt::AlignVCenter, text());
}

SupportCard::SupportCard(bool showsDonateLink, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Leaves a card with an empty layout and a null m_support, so callers of supportButton() must
    // allow for null.
    if (!showsDonateLink)
        return;
    QLabel *invitation = quietLabel(QStringLiteral("Tovel is free. If it earns its place, you can keep it going."), 11.5, this);
    invitation->setWordWrap(true);
    // The stretch gives the wrapped sentence the spare width and keeps the button at the far end
    // of the row.
    row->addWidget(invitation, 1);
    row->addSpacing(12);
    m_support = new QPushButton(QStringLiteral("Support"), this);
    connect(m_support, &QPushButton::clicked, this, [] { AboutPane::openAddress(TovelLinks::donate); });
    row->addWidget(m_support);
}

AboutPane::AboutPane(const Facts &facts, QWidget *parent) : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // Automatic spacing is off, so each gap between the groups comes from an explicit addSpacing
    // or from a holder's margins.
    stack->setSpacing(0);
    stack->addSpacing(24);

    auto *header = new QWidget(this);
    auto *headerStack = new QVBoxLayout(header);
    headerStack->setContentsMargins(0, 0, 0, 0);
    headerStack->setSpacing(8);
    headerStack->addWidget(new TovelAppIcon(iconSize, header), 0, Qt::AlignHCenter);
    m_name = new QLabel(QStringLiteral("Tovel"), header);
    m_name->setFont(Font::systemFont(20, QFont::DemiBold).qfont());
    QPalette primary = m_name->palette();
    primary.setColor(QPalette::WindowText, ZanthTheme::textPrimary().resolved());
    m_name->setPalette(primary);
    headerStack->addWidget(m_name, 0, Qt::AlignHCenter);
    m_version = quietLabel(versionString(facts.shortVersion, facts.build), 13, header);
    headerStack->addWidget(m_version, 0, Qt::AlignHCenter);
    m_tagline = quietLabel(QStringLiteral("Your notes, in plain files you control."), 13, header);
    QFont italic = m_tagline->font();
    italic.setItalic(true);
    m_tagline->setFont(italic);
    headerStack->addWidget(m_tagline, 0, Qt::AlignHCenter);
    stack->addWidget(header);
    stack->addSpacing(20);
    stack->addWidget(paddedDivider(this));

    auto *supportHolder = new QWidget(this);
    auto *supportStack = new QVBoxLayout(supportHolder);
    supportStack->setContentsMargins(sidePadding, 12, sidePadding, 0);
    m_support = new SupportCard(facts.showsDonateLink, supportHolder);
    supportStack->addWidget(m_support);
    stack->addWidget(supportHolder);

    m_links = new QWidget(this);
    m_links->setObjectName(QStringLiteral("aboutLinks"));
    auto *links = new QVBoxLayout(m_links);
    links->setContentsMargins(sidePadding, 12, sidePadding, 12);
    links->setSpacing(11);
    // The review row and its divider are added together, so without the row the card does not open
    // with a stray line.
    if (facts.isOnAppStore) {
        links->addWidget(new AboutLinkRow(QStringLiteral("Write a Review"), QStringLiteral("star"), TovelLinks::review, m_links));
        links->addWidget(spacedDivider(m_links));
    }
    links->addWidget(new AboutLinkRow(QStringLiteral("Tovel Help"), QStringLiteral("questionmark.circle"), TovelLinks::help, m_links));
    links->addWidget(spacedDivider(m_links));
    links->addWidget(new AboutLinkRow(QStringLiteral("Privacy Policy"), QStringLiteral("hand.raised"), TovelLinks::privacy, m_links));
    links->addWidget(new AboutLinkRow(QStringLiteral("Terms"), QStringLiteral("text.book.closed"), TovelLinks::terms, m_links));
    stack->addWidget(m_links);
    stack->addWidget(paddedDivider(this));
    stack->addSpacing(14);

    auto *footer = new QWidget(this);
    auto *footerStack = new QVBoxLayout(footer);
    footerStack->setContentsMargins(sidePadding, 0, sidePadding, 0);
    footerStack->setSpacing(4);
    // The footer widget owns these labels; m_footer only keeps pointers to them, in the order
    // shown.
    for (const QString &line : {QStringLiteral("\u00A9 2026 The Tovel authors."),
                                QStringLiteral("Tovel is provided as is, without warranty of any kind.")}) {
        QLabel *label = quietLabel(line, 11, footer);
        footerStack->addWidget(label, 0, Qt::AlignHCenter);
        m_footer.append(label);
    }
    stack->addWidget(footer);
    stack->addSpacing(20);
    // The stretch takes any height left over, which keeps the content at the top of a tall pane.
    stack->addStretch(1);
}

// An empty version or build leaves its optional unset. versionString tests only for presence, so
// an empty string passed on would show as "Version " with nothing after it.
AboutPane::Facts AboutPane::installed()
{
    Facts facts;
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty())
        facts.shortVersion = version;
    const QString build = TovelDiagnostics::buildIdentifier();
    if (!build.isEmpty())
        facts.build = build;
    facts.isOnAppStore = TovelLinks::isOnAppStore;
    facts.showsDonateLink = TovelLinks::showsDonateLink();
    return facts;
}

// Version "1.2" with build "34" gives "Version 1.2 (34)", and without a build "Version 1.2". A
// build without a version is not shown: the result is then "Version (dev build)".
QString AboutPane::versionString(const std::optional<QString> &shortVersion, const std::optional<QString> &build)
{
    if (!shortVersion)
        return QStringLiteral("Version (dev build)");
    if (build)
        return QStringLiteral("Version ") + *shortVersion + QStringLiteral(" (") + *build + QLatin1Char(')');
    return QStringLiteral("Version ") + *shortVersion;
}

void AboutPane::openAddress(const QString &address)
{
    // Strict parsing makes a malformed address invalid instead of letting QUrl correct it.
    const QUrl url(address, QUrl::StrictMode);
    // The scheme needs its own test because a relative reference such as "help/page" is a valid
    // QUrl, yet names nothing a desktop handler could be chosen for.
    if (address.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return;
    Desktop::workspace().openUrl(url);
}

// Works because the rows are created with m_links as their direct parent, in display order. The
// dividers are skipped by type, and a row placed inside a nested holder would not be found.
QList<AboutLinkRow *> AboutPane::linkRows() const
{
    return m_links->findChildren<AboutLinkRow *>(Qt::FindDirectChildrenOnly);
}
