/*
 * Lays out a heading, a scrolling list of question fields and two buttons. The height of the list
 * is worked out from the window the sheet is shown over, so a long template does not push the
 * buttons away. Edits leave as signals keyed by the question's label. Buttons and keys both end in
 * finish(), which emits a single closing signal; the receiver is the one that closes the sheet.
 */
#include "Tovel/Window/Prompts/TemplateQuestionsSheet.h"

#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Font.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QScrollArea>

#include <algorithm>
#include <utility>

namespace {

// Space kept above and below the sheet, and taken by its heading, buttons and margins.
constexpr int windowMargin = 60;
constexpr int sheetChrome = 130;

// As tall as its questions, but no taller than the window it is shown over leaves room for.
class QuestionsScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        // The scroll bar's width is added so that the bar finds room beside the fields.
        return QSize(content.width() + verticalScrollBar()->sizeHint().width(), std::min(content.height(), room()));
    }
    // A small minimum lets the layout shrink the list below its preferred height.
    QSize minimumSizeHint() const override { return QSize(0, std::min(sizeHint().height(), 60)); }

private:
    int room() const
    {
        // The sheet's own window is a dialog over the main window; before it is shown, the screen.
        const QWidget *over = window() ? window()->parentWidget() : nullptr;
        const int height = over ? over->window()->height() : screen() ? screen()->availableGeometry().height() : 600;
        // For a main window 800 high this leaves 800 - 60 - 130 = 610. For one 250 high the sum
        // gives 60, and the lower bound of 120 applies.
        return std::max(120, height - windowMargin - sheetChrome);
    }
};

} // namespace

TemplateQuestionsSheet::TemplateQuestionsSheet(const QString &templateTitle, const QList<TemplateTokens::Prompt> &questions,
                                               const QHash<QString, QString> &answers, QWidget *parent)
    : QWidget(parent), m_heading(templateTitle)
{
    // The window title is what WindowDialogs copies to the dialog around the sheet.
    setWindowTitle(templateTitle);
    setFixedWidth(360);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    auto *heading = new QLabel(templateTitle, this);
    heading->setObjectName(QStringLiteral("heading"));
    // The title is the user's text, so anything in it that looks like markup is shown as typed.
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(Font::systemFont(14, QFont::DemiBold).qfont());
    layout->addWidget(heading);

    // The questions scroll between the heading and the buttons, so that a template with many of
    // them still gives a sheet that fits the window, its buttons in reach.
    auto *questionsHost = new QWidget;
    auto *questionsLayout = new QVBoxLayout(questionsHost);
    questionsLayout->setContentsMargins(0, 0, 0, 0);
    questionsLayout->setSpacing(14);
    auto *scroll = new QuestionsScroll(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    for (const TemplateTokens::Prompt &question : questions) {
        auto *block = new QVBoxLayout;
        block->setSpacing(4);
        auto *label = new QLabel(question.label, questionsHost);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Font::systemFont(11).qfont());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
        label->setPalette(palette);
        auto *field = new QLineEdit(answers.value(question.label), questionsHost);
        field->setAccessibleName(question.label);
        // textEdited fires for the user's edits but not for text set by code, so the starting
        // answers are not reported back. The label is captured by value because the list of
        // questions may be gone by then.
        connect(field, &QLineEdit::textEdited, this, [this, label = question.label](const QString &text) { emit answerChanged(label, text); });
        m_fields.append(field);
        block->addWidget(label);
        block->addWidget(field);
        questionsLayout->addLayout(block);
    }
    scroll->setWidget(questionsHost);
    // Must follow setWidget(), which turns the background filling of its widget on.
    questionsHost->setAutoFillBackground(false);
    // With no questions the scroll area stays out of the layout; as a child of the sheet it is
    // hidden so that it does not lie over the heading.
    if (!questions.isEmpty())
        layout->addWidget(scroll);
    else
        scroll->hide();

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *create = new QPushButton(QStringLiteral("Create"), this);
    // Without this, Cancel would become the dialog's default button on taking the focus; Create is
    // meant to keep that place.
    cancel->setAutoDefault(false);
    create->setAutoDefault(false);
    create->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(create, &QPushButton::clicked, this, [this] { finish(true); });
    row->addWidget(cancel);
    row->addWidget(create);
    layout->addLayout(row);
    if (!m_fields.isEmpty())
        setFocusProxy(m_fields.first());
}

QString TemplateQuestionsSheet::heading() const
{
    return m_heading;
}

// Keys handled here do not travel on to the dialog. Escape therefore arrives as cancelled(), not
// as the dialog's own closing, which the window treats differently.
void TemplateQuestionsSheet::keyPressEvent(QKeyEvent *event)
{
    // The fields leave Return and Escape to the sheet.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finish(true);
        return;
    case Qt::Key_Escape:
        finish(false);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TemplateQuestionsSheet::finish(bool create)
{
    // The flag is set before the signal goes out, so a receiver that closes the sheet cannot bring
    // about a second answer.
    if (std::exchange(m_finished, true))
        return;
    if (create)
        emit created();
    else
        emit cancelled();
}
