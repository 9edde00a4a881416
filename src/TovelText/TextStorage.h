#pragma once

#include "TovelText/AttributedString.h"

#include <QObject>

class LayoutManager;

// The text of an editor: an attributed string that reports its changes. Changes made between
// beginEditing() and endEditing() form one batch; a change outside a batch is a batch of its own.
// When a batch ends the storage emits willProcessEditing and didProcessEditing (slots may still
// change attributes, which joins the batch) and then tells its layout managers what to lay out
// again.
class TextStorage : public QObject, public AttributedString {
    Q_OBJECT
public:
    enum EditActions { editedAttributes = AttributedString::editedAttributes, editedCharacters = AttributedString::editedCharacters };

    explicit TextStorage(QObject *parent = nullptr);
    explicit TextStorage(const QString &string, const TextAttributes &attributes = {}, QObject *parent = nullptr);
    ~TextStorage() override;

    void beginEditing();
    void endEditing();
    bool isEditing() const { return m_editingDepth > 0; }

    // The batch being processed (or gathered): what changed, the changed range in the new text,
    // and the change in length. Zero mask when nothing is pending.
    int editedMask() const { return m_editedMask; }
    TextRange editedRange() const { return m_editedRange; }
    qsizetype changeInLength() const { return m_changeInLength; }

    void addLayoutManager(LayoutManager *layoutManager);
    void removeLayoutManager(LayoutManager *layoutManager);
    const QList<LayoutManager *> &layoutManagers() const { return m_layoutManagers; }

signals:
    void willProcessEditing();
    void didProcessEditing();
    // The characters of `range` are about to be replaced: the last moment they can be read.
    void charactersWillChange(TextRange range);
    // Characters were replaced: `newRange` holds them in the text now, which is `changeInLength`
    // longer. Each replacement is told at once, whether or not a batch is open.
    void charactersChanged(TextRange newRange, qsizetype changeInLength);

protected:
    void edited(int mask, TextRange newRange, qsizetype changeInLength) override;
    void willReplaceCharacters(TextRange range) override { emit charactersWillChange(range); }

private:
    friend class LayoutManager;
    void processEditing();

    int m_editingDepth = 0;
    bool m_processing = false;
    int m_editedMask = 0;
    TextRange m_editedRange;
    qsizetype m_changeInLength = 0;
    QList<LayoutManager *> m_layoutManagers;
};
