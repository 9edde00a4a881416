/*
 * Builds a dialog with a source field, a live preview and two buttons, and shows it without
 * waiting for an answer. Each change of the field runs the render callback and passes the picture
 * to the preview, which fits it to its area. When the dialog finishes, the redraw connection is
 * cut and an accepted, changed text goes to the caller's callback. Since the function returns
 * before that, the lambdas hold their own copies of the callbacks and of the original source.
 */
#include "TovelEditorKit/MathSheet.h"

#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace MathSheet {

namespace {

constexpr int accessoryWidth = 360;
constexpr int accessoryHeight = 170;
constexpr int fieldHeight = 80;
constexpr int previewHeight = 82;
constexpr qreal fieldFontSize = 12;

// The preview: the picture centred, scaled down to fit but never up.
class Preview : public QWidget {
public:
    using QWidget::QWidget;

    // The picture is shared with whoever made it; a null one empties the preview.
    void setPicture(std::shared_ptr<const BlockPicture> picture)
    {
        m_picture = std::move(picture);
        update();
    }
    const std::shared_ptr<const BlockPicture> &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Besides the missing picture, this keeps a zero width or height out of the divisions
        // below.
        if (!m_picture || m_picture->size().isEmpty())
            return;
        const QSizeF natural = m_picture->size();
        // The 1.0 keeps small pictures at their natural size. In a 360 by 82 area, a 720 by 100
        // picture gets min(1, 0.5, 0.82) = 0.5, is shown at 360 by 50 and starts 16 down.
        const qreal scale = std::min({1.0, width() / natural.width(), height() / natural.height()});
        const QSizeF shown = natural * scale;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving before scaling keeps the offset in widget units; the other way round it would
        // shrink with the picture.
        painter.translate((width() - shown.width()) / 2, (height() - shown.height()) / 2);
        painter.scale(scale, scale);
        m_picture->draw(painter, QPointF(0, 0), Color::currentAppearance() == Appearance::dark);
    }

private:
    std::shared_ptr<const BlockPicture> m_picture;
};

} // namespace

void present(const QString &latex, Render render, QWidget *window, const QString &title, const QString &info,
             std::function<void(const QString &)> then)
{
    auto *sheet = new QDialog(window);
    sheet->setObjectName(QString::fromLatin1(sheetName));
    // The dialog deletes itself on closing, and its child widgets go with it, so no pointer to it
    // may be kept past that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(title);
    sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);

    auto *message = new QLabel(title, sheet);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    // Keeps a title that contains markup characters from being read as rich text.
    message->setTextFormat(Qt::PlainText);
    auto *informative = new QLabel(info, sheet);
    informative->setTextFormat(Qt::PlainText);
    informative->setWordWrap(true);

    // The accessory: the field above the preview, which it overlaps by two points as laid out
    // from the bottom.
    auto *accessory = new QWidget(sheet);
    accessory->setFixedSize(accessoryWidth, accessoryHeight);
    auto *field = new QPlainTextEdit(accessory);
    field->setObjectName(QString::fromLatin1(fieldName));
    field->setGeometry(0, 0, accessoryWidth, fieldHeight);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field->setFont(Font::monospacedFont(fieldFontSize).qfont());
    field->setPlainText(latex);
    auto *preview = new Preview(accessory);
    preview->setObjectName(QString::fromLatin1(previewName));
    // The top lies at 170 - 82 = 88, which puts the bottom edge on that of the accessory.
    preview->setGeometry(0, accessoryHeight - previewHeight, accessoryWidth, previewHeight);
    // The first picture is set by hand, because the field was filled before its change signal is
    // connected.
    preview->setPicture(render ? render(latex) : nullptr);

    auto *buttons = new QDialogButtonBox(sheet);
    QPushButton *done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    done->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, sheet, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);

    auto *layout = new QVBoxLayout(sheet);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(accessory);
    layout->addWidget(buttons);

    // Every change draws the preview again, at once.
    const QMetaObject::Connection redraw = QObject::connect(field, &QPlainTextEdit::textChanged, preview, [field, preview, render] {
        preview->setPicture(render ? render(field->toPlainText()) : nullptr);
    });
    QObject::connect(sheet, &QDialog::finished, sheet, [field, redraw, latex, then](int result) {
        // Cut for Cancel as well, so no later change of the field starts a render while the dialog
        // goes away.
        QObject::disconnect(redraw);
        if (result != QDialog::Accepted)
            return;
        // "  x^2 " is handed on as "x^2"; a field with only white space is dropped like a
        // cancelled one.
        const QString edited = field->toPlainText().trimmed();
        if (!edited.isEmpty() && edited != latex && then)
            then(edited);
    });

    field->setFocus();
    sheet->show();
    sheet->activateWindow();
    field->setFocus();
}

} // namespace MathSheet
