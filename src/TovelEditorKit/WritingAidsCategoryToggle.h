#pragma once

#include "Shared/WritingAids/WritingAidCategory.h"
#include "TovelEditorKit/WritingAidsSettings.h"

#include <QSet>
#include <QWidget>

#include <functional>

class Preferences;
class QAbstractButton;
class QLabel;

// One switch row for one writing-aid category, bound to the category's key of a settings prefix:
// the title and its explanation, then the switch. The row is redrawn on every preference change,
// asking again which categories cannot work here; an unavailable category keeps its stored value
// but cannot be switched.
class WritingAidsCategoryToggle : public QWidget {
    Q_OBJECT
public:
    using UnavailableSource = std::function<QSet<WritingAidCategory>()>;

    static QString unavailableText() { return QStringLiteral("Not available on this computer."); }

    // `control` is the host's switch (a check box when none is given); the row owns it. Without a
    // source the unavailable categories are those the writing aids report.
    WritingAidsCategoryToggle(WritingAidCategory category, const WritingAidsSettings &settings, Preferences &defaults,
                              QAbstractButton *control = nullptr, UnavailableSource unavailable = {},
                              QWidget *parent = nullptr);

    WritingAidCategory category() const { return m_category; }
    bool isOn() const;
    QAbstractButton *control() const { return m_control; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *explanationLabel() const { return m_explanation; }

private:
    void refresh();
    void switched(bool on);

    WritingAidCategory m_category;
    QString m_key;
    Preferences &m_defaults;
    UnavailableSource m_unavailable;
    QAbstractButton *m_control;
    QLabel *m_title;
    QLabel *m_explanation;
};
