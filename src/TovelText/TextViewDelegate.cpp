/*
 * Supplies the behaviour a text view gets from a delegate that overrides nothing: edits are
 * allowed, proposed selections and completion words pass through unchanged, commands and link
 * clicks count as unhandled, notifications do nothing, and paste text is left to the view.
 */
#include "TovelText/TextViewDelegate.h"

TextViewDelegate::~TextViewDelegate() = default;

bool TextViewDelegate::shouldChangeTextInRange(TextView &, TextRange, const std::optional<QString> &)
{
    return true;
}

void TextViewDelegate::textDidChange(TextView &) {}

QList<TextRange> TextViewDelegate::willChangeSelection(TextView &, const QList<TextRange> &, const QList<TextRange> &newRanges)
{
    return newRanges;
}

void TextViewDelegate::textViewDidChangeSelection(TextView &) {}

bool TextViewDelegate::doCommandBySelector(TextView &, const QString &)
{
    return false;
}

bool TextViewDelegate::clickedOnLink(TextView &, const QUrl &, qsizetype)
{
    return false;
}

std::optional<QString> TextViewDelegate::textForPaste(TextView &, const Pasteboard &)
{
    return std::nullopt;
}

QStringList TextViewDelegate::completions(TextView &, const QStringList &words, TextRange, int &)
{
    return words;
}
