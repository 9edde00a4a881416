/*
 * Joins the window's prompts and its opening notice to the store and to the application's
 * go-to-date signal.
 */
#include "Tovel/Window/Prompts/PromptsLayer.h"

#include "Tovel/Window/Prompts/OpeningNotice.h"
#include "Tovel/Window/Prompts/WindowDialogs.h"
#include "Tovel/Window/Prompts/WindowPrompts.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelStore/VaultStore.h"

PromptsLayer::PromptsLayer(VaultStore &store, std::shared_ptr<Dialogs> dialogs, AppSignals &appSignals, PromptSheetViews sheets,
                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("promptsLayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The fallback can only be made here because it needs this layer as its anchor.
    if (!dialogs)
        dialogs = std::make_shared<WindowDialogs>(this);
    m_prompts = new WindowPrompts(store, std::move(dialogs), std::move(sheets), this);
    connect(&appSignals, &AppSignals::tovelGoToDate, m_prompts, &WindowPrompts::goToDateRequested);

    m_notice = new OpeningNotice(this);
    // The signal below reports later changes only, so the present status is read once first.
    m_notice->setStatus(store.vaultOpeningStatus());
    connect(&store, &VaultStore::changed, m_notice, [this, &store](VaultStore::Prop prop) {
        if (prop == VaultStore::Prop::vaultOpeningStatus)
            m_notice->setStatus(store.vaultOpeningStatus());
    });
}

void PromptsLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The notice is in no layout, so it is placed again after each resize.
    m_notice->place();
}
