#pragma once

#include "Shared/MermaidReading/MermaidPicture.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

// A Mermaid code block on the reading page: the diagram's picture, never wider than drawn and
// scaled down to the column, at the leading edge; or, for a diagram that is not drawn, a notice
// and the selectable source.
class TovelMermaidBlockView : public QWidget {
    Q_OBJECT
public:
    // Source, theme key and dark flag to the picture; the shared picture cache by default.
    using PictureSource = std::function<std::optional<MermaidPicture>(const QString &, const QString &, bool)>;

    TovelMermaidBlockView(const QString &source, const QString &themeKey, bool dark, PictureSource pictures = {},
                          QWidget *parent = nullptr);

    // Asks for the picture again when the source, theme or appearance differ from the shown ones.
    void show(const QString &source, const QString &themeKey, bool dark);

    bool hasPicture() const { return m_picture.has_value(); }
    // The picture's drawn size at a column width.
    QSizeF drawnSize(qreal width) const;
    QLabel *notice() const { return m_notice; }
    QLabel *sourceText() const { return m_sourceText; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    PictureSource m_pictures;
    QString m_source;
    QString m_themeKey;
    bool m_dark = false;
    std::optional<MermaidPicture> m_picture;
    QWidget *m_fallback = nullptr;
    QLabel *m_notice = nullptr;
    QLabel *m_sourceText = nullptr;
};
