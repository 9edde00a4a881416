#pragma once

#include "Tovel/Window/Prompts/PromptSheetViews.h"

#include <QWidget>
#include <memory>

class AppSignals;
class Dialogs;
class OpeningNotice;
class VaultStore;
class WindowPrompts;

// The prompts' layer over the main window's content: it presents the store's prompts and the
// window's sheets, answers the go-to-date request, and shows the vault-opening notice. It takes no
// clicks of its own.
class PromptsLayer : public QWidget {
    Q_OBJECT
public:
    // Without `dialogs` the prompts open as window-modal dialogs on this layer's window.
    PromptsLayer(VaultStore &store, std::shared_ptr<Dialogs> dialogs, AppSignals &appSignals, PromptSheetViews sheets,
                 QWidget *parent = nullptr);

    WindowPrompts &prompts() const { return *m_prompts; }
    OpeningNotice *openingNotice() const { return m_notice; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    WindowPrompts *m_prompts = nullptr;
    OpeningNotice *m_notice = nullptr;
};
