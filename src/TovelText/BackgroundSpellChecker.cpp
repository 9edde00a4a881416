// A spell checker whose dictionary loads on a worker: opening one takes tens of milliseconds,
// which the first key typed in a session would otherwise wait for on the window's thread.
#include "TovelText/SpellChecker.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

class BackgroundSpellChecker final : public SpellChecker {
public:
    explicit BackgroundSpellChecker(std::function<std::shared_ptr<SpellChecker>()> load)
    {
        QCoreApplication *application = QCoreApplication::instance();
        if (!application) {
            // No event loop to bring the dictionary back through.
            m_state->loaded = loadedOrNull(load);
            return;
        }
        // The application waits for its pool's workers before it goes, so the answer always has
        // somewhere to go; the checker itself may be gone by then.
        QThreadPool::globalInstance()->start([load = std::move(load), state = std::weak_ptr<State>(m_state), application] {
            std::shared_ptr<SpellChecker> loaded = loadedOrNull(load);
            QMetaObject::invokeMethod(
                application, [state, loaded = std::move(loaded)]() mutable {
                    if (const std::shared_ptr<State> alive = state.lock())
                        adopt(*alive, std::move(loaded));
                },
                Qt::QueuedConnection);
        });
    }

    QString language() const override { return m_state->loaded ? m_state->loaded->language() : QString(); }
    bool isMisspelled(const QString &word) override { return m_state->loaded && m_state->loaded->isMisspelled(word); }
    bool isReady() const override { return m_state->loaded != nullptr; }
    void whenReady(QObject *context, std::function<void()> ready) override
    {
        if (!m_state->loaded)
            m_state->waiting.append({QPointer<QObject>(context), std::move(ready)});
    }

private:
    // Touched on the window's thread only: the worker hands its dictionary over through the
    // application's event queue.
    struct State {
        std::shared_ptr<SpellChecker> loaded;
        QList<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
    };

    static std::shared_ptr<SpellChecker> loadedOrNull(const std::function<std::shared_ptr<SpellChecker>()> &load)
    {
        std::shared_ptr<SpellChecker> loaded = load();
        return loaded ? loaded : SpellChecker::null();
    }

    static void adopt(State &state, std::shared_ptr<SpellChecker> loaded)
    {
        state.loaded = std::move(loaded);
        for (const auto &[context, ready] : std::exchange(state.waiting, {}))
            if (context)
                ready();
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

std::shared_ptr<SpellChecker> SpellChecker::loadedInBackground(std::function<std::shared_ptr<SpellChecker>()> load)
{
    return std::make_shared<BackgroundSpellChecker>(std::move(load));
}
