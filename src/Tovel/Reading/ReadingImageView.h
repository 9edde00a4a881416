#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

struct ReadingContext;
class TovelNote;
class VaultStore;

// The file of an image reference: the vault root, the attachments folder, then the note's folder;
// never a place outside the vault (a linked folder's target counts as inside). None without a vault.
std::optional<QString> resolveImageUrl(const QString &reference, const VaultStore &store, const TovelNote &note);

// An image file decoded with a memory limit: a null image for a missing, malformed or huge file.
QImage loadReadingImage(const QString &path);

// The picture drawn at most its asked (or own) width keeping its aspect, rounded, opening in the
// desktop's image viewer on a click.
class ReadingImagePicture : public QWidget {
    Q_OBJECT
public:
    ReadingImagePicture(const QImage &image, const QString &fileUrl, std::optional<qreal> askedWidth,
                        std::optional<qreal> askedHeight, QWidget *parent = nullptr);

    // The size drawn at a column width.
    QSizeF drawnSize(qreal width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    QString m_fileUrl;
    qreal m_maxWidth = 1;
    std::optional<qreal> m_maxHeight;
};

// One image block: the picture with its caption, or the "(not found)" look.
QWidget *makeReadingImageView(const QString &path, const QString &alt, std::optional<qreal> askedWidth,
                              std::optional<qreal> askedHeight, const ReadingContext &context);
