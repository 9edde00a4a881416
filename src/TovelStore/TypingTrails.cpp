/*
 * Tells a caller which single edit leads from the text it last saw, named by a serial, to the text
 * now. since() starts or reuses a trail, and changed() adds a step with a new serial or, without
 * an edit, starts the chain afresh.
 */
#include "TovelStore/TypingTrails.h"

bool TypingTrails::isCurrent(const Trail &trail, Typed now)
{
    // A draft the store did not stamp is never known again.
    if (now.draft)
        return !trail.body && trail.stamp != 0 && now.draft->stamp() == trail.stamp;
    // Compares buffers, not characters: the copy held by the trail forces a writer to detach, so a
    // shared buffer means unchanged text.
    return trail.body && now.body && now.body->isSharedWith(*trail.body);
}

TypingTrails::Since TypingTrails::since(const QString &id, quint64 serial, Typed now)
{
    // Only the note asked about keeps its trail; changed() ignores the others.
    for (auto other = m_trails.begin(); other != m_trails.end();)
        other = other.key() == id ? std::next(other) : m_trails.erase(other);
    Trail &trail = m_trails[id];
    if (trail.serial == 0 || !isCurrent(trail, now)) {
        trail = Trail{};
        trail.serial = trail.base = ++m_lastSerial;
        if (now.draft)
            trail.stamp = now.draft->stamp();
        else
            trail.body = now.body ? *now.body : QString();
    }
    if (serial == trail.serial)
        return {trail.serial, true, std::nullopt};
    qsizetype from = -1;
    // `base` is the serial just before the first step. With base 5 and steps 6, 7, 8, a caller at
    // 6 gets 7 and 8 merged.
    if (serial == trail.base) {
        from = 0;
    } else {
        for (qsizetype i = 0; i < trail.steps.size() && from < 0; ++i) {
            if (trail.steps[i].serial == serial)
                from = i + 1;
        }
    }
    if (from < 0)
        return {trail.serial, false, std::nullopt};
    TextEdit edit = trail.steps[from].edit;
    for (qsizetype i = from + 1; i < trail.steps.size(); ++i)
        edit = followedBy(edit, trail.steps[i].edit);
    return {trail.serial, false, edit};
}

bool TypingTrails::follows(const QString &id, quint64 before, Typed now) const
{
    const auto trail = m_trails.constFind(id);
    return trail != m_trails.constEnd() && before == trail->stamp && isCurrent(*trail, now);
}

void TypingTrails::changed(const QString &id, quint64 stamp, const QString *body, std::optional<TextEdit> edit)
{
    const auto found = m_trails.find(id);
    if (found == m_trails.end())
        return;
    Trail &trail = *found;
    trail.serial = ++m_lastSerial;
    if (edit) {
        trail.steps.append({trail.serial, *edit});
        // The dropped step's serial becomes the base, so callers older than it get no edit.
        if (trail.steps.size() > keptSteps)
            trail.base = trail.steps.takeFirst().serial;
    } else {
        trail.steps.clear();
        trail.base = trail.serial;
    }
    trail.stamp = stamp;
    trail.body = body ? std::optional<QString>(*body) : std::nullopt;
}
