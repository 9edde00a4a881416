/*
 * Measures word counts against targets, for a note's goal and for a timed sprint. A goal is found
 * in the frontmatter by its key, parsed to a bounded number and paired with the current count in a
 * progress value. A sprint holds its start, length, target and baseline but no running clock:
 * callers pass the current count and time, and the answers are worked out from those.
 */
#include "TovelCore/Daily/WritingGoal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

WritingGoalProgress::WritingGoalProgress(int current, int target)
    : current(std::max(0, current)), target(std::max(0, target))
{
}

double WritingGoalProgress::fraction() const
{
    // Without a target there is nothing to divide by, and the fraction stays 0 however many words
    // there are.
    if (target <= 0)
        return 0;
    return std::min(1.0, double(current) / double(target));
}

int WritingGoalProgress::remaining() const
{
    return std::max(0, target - current);
}

bool WritingGoalProgress::isReached() const
{
    return target > 0 && current >= target;
}

QString WritingGoalProgress::label() const
{
    const QLocale locale;
    const QString words = locale.toString(current) + QStringLiteral(" of ") + locale.toString(target)
        + QStringLiteral(" words");
    return isReached() ? QStringLiteral("Goal reached: ") + words : words;
}

namespace WritingGoals {

std::optional<int> target(const QHash<QString, QString> &frontmatter)
{
    for (auto it = frontmatter.constBegin(); it != frontmatter.constEnd(); ++it) {
        // The first matching key decides, even when its value gives no goal.
        if (it.key().compare(frontmatterKey, Qt::CaseInsensitive) == 0)
            return parse(it.value());
    }
    return std::nullopt;
}

std::optional<int> parse(const QString &text)
{
    QString digits;
    // Going by code points keeps a numeral outside the BMP whole; a lone surrogate would not be
    // seen as a number.
    for (const char32_t c : text.toUcs4()) {
        // Numerals of other kinds are gathered too, so that the loop below can refuse them: "1½"
        // is no goal, not 1.
        if (QChar::isNumber(c))
            digits += QString::fromUcs4(&c, 1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : std::as_const(digits)) {
        if (c < u'0' || c > u'9')
            return std::nullopt; // numerals of other scripts, fractions, Roman numerals
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, as value * 10 + digit must fit in 64 bits.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt; // too large to be a number at all
        value = value * 10 + digit;
    }
    if (value < 1)
        return std::nullopt;
    // Capped while still 64 bits wide, so the narrowing to int loses nothing.
    return int(std::min<qint64>(value, maximumTarget));
}

WritingGoalProgress progress(int current, int target)
{
    return WritingGoalProgress(current, target);
}

} // namespace WritingGoals

// The clamp comes before the conversion to seconds: 200 minutes become 180, stored as 10800.
WritingSprint::WritingSprint(const QDateTime &started, int minutes, int targetWords, int baselineWords)
    : started(started)
    , duration(double(std::clamp(minutes, minimumMinutes, maximumMinutes)) * 60.0)
    , targetWords(std::max(0, targetWords))
    , baselineWords(std::max(0, baselineWords))
{
}

QDateTime WritingSprint::ends() const
{
    return started.addMSecs(qint64(std::llround(duration * 1000.0)));
}

double WritingSprint::remaining(const QDateTime &at) const
{
    return std::max(0.0, double(at.msecsTo(ends())) / 1000.0);
}

bool WritingSprint::isOver(const QDateTime &at) const
{
    return at >= ends();
}

int WritingSprint::wordsWritten(int current) const
{
    // Deleting below the baseline gives 0, not a negative count.
    return std::max(0, current - baselineWords);
}

WritingGoalProgress WritingSprint::progress(int current) const
{
    return WritingGoalProgress(wordsWritten(current), targetWords);
}

QString WritingSprint::clock(const QDateTime &at) const
{
    // Rounded down, so 59.9 seconds show as 0:59. Minutes are not carried into hours: 90 minutes
    // show as 90:00.
    const qint64 seconds = qint64(std::floor(remaining(at)));
    return QString::asprintf("%d:%02d", int(seconds / 60), int(seconds % 60));
}

QString WritingSprint::label(int current, const QDateTime &at) const
{
    const QLocale locale;
    QString words = locale.toString(wordsWritten(current));
    if (targetWords >= 1)
        words += QStringLiteral(" of ") + locale.toString(targetWords);
    words += QStringLiteral(" words");
    if (isOver(at))
        return QStringLiteral("Sprint over: ") + words;
    return clock(at) + QStringLiteral(" · ") + words;
}
