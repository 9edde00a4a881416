/*
 * Builds controls tied to one preference key each, plus a plain caption row. A bound control
 * starts with the stored value or its fallback, writes to the store on a user's action and is set
 * again through followPreferences() when the key changes. The handlers hold the store by
 * reference, so it must outlive the controls. The widgets are made without a parent, so the caller
 * has to place them in one or delete them.
 */
#include "Tovel/Settings/SettingsBindings.h"

#include "Tovel/Settings/PreferenceFollower.h"
#include "Tovel/Settings/SettingsCaption.h"
#include "Tovel/Settings/SettingsForm.h"
#include "Tovel/Settings/SettingsStepperRow.h"
#include "TovelCore/Support/Preferences.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

QLineEdit *boundTextField(Preferences &defaults, const QString &key, const QString &fallback)
{
    auto *field = new QLineEdit(defaults.string(key).value_or(fallback));
    field->setMinimumWidth(220);
    // textEdited fires for typing but not for setText(), so following a change from elsewhere does
    // not write it back.
    QObject::connect(field, &QLineEdit::textEdited, field, [&defaults, key](const QString &text) { defaults.setValue(key, text); });
    followPreferences(field, defaults, {key}, [field, &defaults, key, fallback] {
        // Only a different text is set, so that typing keeps its caret.
        const QString stored = defaults.string(key).value_or(fallback);
        if (field->text() != stored)
            field->setText(stored);
    });
    return field;
}

SettingsSwitch *boundSwitch(Preferences &defaults, const QString &key, bool fallback, const QString &label)
{
    auto *control = new SettingsSwitch(label);
    control->setChecked(defaults.boolValue(key).value_or(fallback));
    // clicked, unlike toggled, stays silent on setChecked(), so the follower below does not
    // trigger another write.
    QObject::connect(control, &QCheckBox::clicked, control, [&defaults, key](bool on) { defaults.setValue(key, on); });
    followPreferences(control, defaults, {key},
                      [control, &defaults, key, fallback] { control->setChecked(defaults.boolValue(key).value_or(fallback)); });
    return control;
}

SettingsStepperRow *boundStepper(Preferences &defaults, const QString &key, int fallback,
                                 std::function<QString(int)> label, int minimum, int maximum, int step)
{
    auto *stepper = new SettingsStepperRow(std::move(label), minimum, maximum, step);
    // Holds its own copies of key and fallback, since the follower goes on calling it after this
    // function has returned.
    const auto stored = [&defaults, key, fallback] { return int(defaults.integerValue(key).value_or(fallback)); };
    stepper->setValue(stored());
    QObject::connect(stepper, &SettingsStepperRow::stepped, stepper, [&defaults, key](int value) { defaults.setValue(key, value); });
    followPreferences(stepper, defaults, {key}, [stepper, stored] { stepper->setValue(stored()); });
    return stepper;
}

QWidget *captionBlock(const QString &text)
{
    auto *block = new QWidget;
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    // The caption has the only stretch factor above zero, so it takes the row's width up to its
    // own maximum.
    row->addWidget(settingsCaption(text, block), 1);
    row->addStretch(0);
    return block;
}
