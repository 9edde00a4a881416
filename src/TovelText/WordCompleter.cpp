/*
 * Supplies the shared completer: one object, built on first use and handed out by shared pointer,
 * that offers no words.
 */
#include "TovelText/WordCompleter.h"

namespace {

class NoWordCompleter final : public WordCompleter {
public:
    QStringList completions(const QString &) const override { return {}; }
};

} // namespace

WordCompleter::~WordCompleter() = default;

std::shared_ptr<WordCompleter> WordCompleter::shared()
{
    static const std::shared_ptr<WordCompleter> completer = std::make_shared<NoWordCompleter>();
    return completer;
}
