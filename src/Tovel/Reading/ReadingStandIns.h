#pragma once

// Plain stand-ins for the reading views another change builds: the link text view, the heading-link
// model, the callout card, the details disclosure, the table view and the embedded-note view. Each
// keeps the constructor shape the reading view calls, so the real ones replace this file whole.

#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "TovelCore/Editing/MarkdownTable.h"
#include "TovelText/AttributedString.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QLabel>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;
class VaultStore;

namespace ReadingStandIn {

// Reading prose with links (and math): read-only, selectable; a click on a link calls `onOpen`.
class ReadingTextView : public QLabel {
    Q_OBJECT
public:
    using Math = std::function<AttributedString(const AttributedString &)>;

    ReadingTextView(const AttributedString &text, const Font &font, qreal lineSpacing, const Color &textColor,
                    Math math, std::function<void(const QUrl &)> onOpen, QWidget *parent = nullptr);

    const AttributedString &text() const { return m_text; }
    const Font &font() const { return m_font; }

private:
    AttributedString m_text;
    Font m_font;
};

// Scroll requests for fragment links: "#name" names an anchor or a heading's slug.
class MarkdownHeadingLinks : public QObject {
    Q_OBJECT
public:
    struct Request {
        int blockID = 0;
        QUuid token;
        friend bool operator==(const Request &, const Request &) = default;
    };

    using Blocks = std::function<QList<MarkdownRenderer::PlacedBlock>()>;

    explicit MarkdownHeadingLinks(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<Request> &request() const { return m_request; }
    // A fragment-only link scrolls (or does nothing when it names nothing); any other goes to `fallback`.
    void open(const QUrl &url, const Blocks &blocks, const std::function<void(const QUrl &)> &fallback);
    static std::optional<int> destination(const QUrl &url, const QList<MarkdownRenderer::PlacedBlock> &blocks);

signals:
    void requestChanged();

private:
    std::optional<Request> m_request;
};

// A callout card: header with the kind's symbol and title, the body below while expanded.
class CalloutBlockView : public QWidget {
    Q_OBJECT
public:
    CalloutBlockView(const MarkdownRenderer::Callout &callout,
                     std::function<QWidget *(const AttributedString &body)> bodyView, bool expanded,
                     QWidget *parent = nullptr);
    bool isExpanded() const { return m_expanded; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    MarkdownRenderer::Callout m_callout;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    bool m_expanded = true;
};

// A disclosure header over content that shows while expanded.
class ReferenceDetailsDisclosure : public QWidget {
    Q_OBJECT
public:
    ReferenceDetailsDisclosure(bool isExpanded, QWidget *label, QWidget *content, QWidget *parent = nullptr);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *m_triangle = nullptr;
    QWidget *m_content = nullptr;
    bool m_expanded = false;
};

// A pipe table as a grid of selectable cells.
class MarkdownTableView : public QWidget {
    Q_OBJECT
public:
    using Restyle = std::function<AttributedString(const AttributedString &)>;
    using LinkedCell = std::function<QWidget *(const AttributedString &cell, bool isHeader, Qt::Alignment alignment)>;

    MarkdownTableView(const MarkdownTable &table, const Color &ink, const Font &font, Restyle restyle = {},
                      bool allowsRelativeLinks = false, LinkedCell linkedCell = {}, QWidget *parent = nullptr);
};

} // namespace ReadingStandIn
