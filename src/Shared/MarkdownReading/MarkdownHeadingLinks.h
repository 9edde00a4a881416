#pragma once

#include "MarkdownRenderer.h"

#include <QObject>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

// Turns a link that is only a fragment ("#intro") into a request to scroll the note being read to
// the block it names: an explicit anchor first, then a heading by its slug. Every other link goes
// to the fallback. One per reading view; the view scrolls on every new request.
class MarkdownHeadingLinks : public QObject {
    Q_OBJECT
public:
    struct Request {
        int blockID = 0;
        QUuid token; // new for every request, so a repeated click scrolls again
        friend bool operator==(const Request &, const Request &) = default;
    };

    using BlocksProvider = std::function<QList<MarkdownRenderer::PlacedBlock>()>;
    using Fallback = std::function<void(const QUrl &)>;

    explicit MarkdownHeadingLinks(QObject *parent = nullptr);

    // Absent until the first fragment link that reaches a block; never cleared.
    const std::optional<Request> &request() const { return m_request; }

    // The blocks are read only for a fragment link.
    void open(const QUrl &url, const BlocksProvider &blocks, const Fallback &fallback);
    static std::optional<int> destination(const QUrl &url, const QList<MarkdownRenderer::PlacedBlock> &blocks);

signals:
    void requestChanged(const MarkdownHeadingLinks::Request &request);

private:
    static QString slug(const QString &heading);

    std::optional<Request> m_request;
};
