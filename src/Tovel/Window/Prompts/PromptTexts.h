#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

// What the window itself holds of its prompts: the texts typed into them, the template questions
// being answered and the go-to-date sheet's state. None of it is kept beyond the window's content.
struct PromptTexts {
    QString newTagText;
    QString newFolderText;
    QString renameText;
    QString newCanvasText;
    QString renameTagText;
    QString newFromTemplateName;
    // The template whose questions are asked; the questions sheet shows while it is set.
    std::optional<TovelNote> promptTemplate;
    QString promptTitle;
    QHash<QString, QString> promptAnswers; // question label to answer
    QString newTemplateName;
    bool isGoingToDate = false;
    QDateTime goToDate = QDateTime::currentDateTime();
};
