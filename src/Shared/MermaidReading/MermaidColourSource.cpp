#include "Shared/MermaidReading/MermaidColourSource.h"

#include "Shared/MermaidReading/MermaidStyle.h"

#include <QMutex>
#include <QMutexLocker>

namespace MermaidColourSource {

namespace {

struct Installed {
    QMutex mutex;
    Source source;
};

Installed &installed()
{
    static Installed shared;
    return shared;
}

} // namespace

void install(Source source)
{
    Installed &slot = installed();
    const QMutexLocker locker(&slot.mutex);
    slot.source = std::move(source);
}

MermaidColours colours(bool dark)
{
    Installed &slot = installed();
    Source source;
    {
        const QMutexLocker locker(&slot.mutex);
        source = slot.source;
    }
    if (source)
        return source(dark);
    const MermaidStyle &print = MermaidStyle::print();
    return {print.ink, print.secondary, print.page, print.accent};
}

} // namespace MermaidColourSource
