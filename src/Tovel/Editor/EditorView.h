#pragma once

#include "Tovel/Editor/EditorDraft.h"
#include "Tovel/Editor/TovelFindCapsule.h"
#include "Tovel/Editor/TovelTextView.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelCore/Vault/TovelNote.h"
#include "TovelEditorKit/FindReplaceSession.h"
#include "TovelStore/VaultStore.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class EditorFormattingState;
class EditorPanePopups;
class FormattingBar;
class PropertiesCardView;
class QLabel;
class QLineEdit;

// The editor pane of one note: its path and title, the properties card and the live Markdown text
// view. It owns the user's unsaved text: every change becomes the store's live draft and restarts
// a debounced save; the text is saved at once when the pane goes away or the application quits.
// Editing the title renames the note, and an outside change of the note is taken over while the
// user has no unsaved typing.
class EditorView : public QWidget {
    Q_OBJECT
public:
    // `draft` is the store's live draft of the note, resumed instead of the stored body.
    EditorView(VaultStore &store, const TovelNote &note, const std::optional<QString> &draft, QWidget *parent = nullptr);
    // Saves unsaved text at once and drops the live draft once the store holds exactly that text.
    ~EditorView() override;

    // Preference keys and their defaults.
    static inline const QString spellCheckKey = QStringLiteral("TovelSpellCheck");
    static inline const QString autosaveDelayKey = QStringLiteral("TovelAutosaveDelay");
    static inline const QString editorFaceKey = QStringLiteral("TovelEditorFace");
    static inline const QString customFamilyKey = QStringLiteral("TovelEditorFontFamily");
    static inline const QString showMarkdownSyntaxKey = QStringLiteral("TovelShowMarkdownSyntax");
    static inline const QString autoPairKey = QStringLiteral("TovelAutoPair");
    static inline const QString vimKeysKey = QStringLiteral("TovelVimKeys");
    static inline const QString focusDimSentenceKey = QStringLiteral("TovelFocusDimSentence");
    static inline const QString focusTypewriterKey = QStringLiteral("TovelFocusTypewriter");
    static inline const QString showPropertiesCardKey = QStringLiteral("TovelShowPropertiesCard");
    static inline const QString showFormattingBarKey = QStringLiteral("TovelShowFormattingBar");
    static constexpr double defaultAutosaveDelay = 0.5;
    // Steady typing never pauses for the debounce: it is written all the same once its first
    // unsaved change is this old (or the autosave delay, when that is longer), so that a kill
    // in the middle of a long stretch of writing loses no more than this.
    static constexpr qint64 longestUnsavedMs = 2000;
    static constexpr qreal horizontalMargin = 40;

    const TovelNote &note() const { return m_note; }
    // The unsaved text, read from the text view while the view holds it.
    QString draftBody() const { return m_draft->text(); }
    // The change handler runs as for typing: live draft, autosave, focus typing.
    void setDraftBody(const QString &text);
    QString draftTitle() const;
    bool hasPendingSave() const { return m_saveTask != 0; }

    // The text column's width: the chosen width for the face, family and size; infinite when unlimited.
    qreal measure() const;
    // The inputs the text view gets now.
    TovelTextView inputs();
    // "editor-font-<face>-<family>-<size>-<mode>-<features on>": a new identity builds a fresh text view.
    QString textViewIdentity() const;

    QLineEdit *titleField() const { return m_titleField; }
    QLabel *pathLabel() const { return m_pathLabel; }
    QWidget *header() const { return m_header; }
    PropertiesCardView *propertiesCard() const { return m_propertiesCard; }
    // The slot of the formatting bar along the bottom edge; shown when the bar would be.
    QWidget *formattingBarSlot() const { return m_formattingBarSlot; }
    TovelNSTextView *textView() const;
    // The column holding the text view, and the pane's reserve for the source gutter in it.
    QWidget *textColumn() const { return m_textColumn; }
    EditorFormattingState *formattingState() const { return m_formattingState; }

    // Applies the edited title: trims it, renames the note when it differs from the name.
    void commitRename();

    // The find session the text view handed over, shown in the capsule over the pane.
    FindReplaceSession *findSession() const { return m_findSession; }
    TovelFindCapsule *findCapsule() const { return m_findCapsule; }
    FormattingBar *formattingBar() const { return m_formattingBar; }

    // The completion popups over the pane; the text view's trigger reports and popup keys go here.
    EditorPanePopups *popups() const { return m_popups; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether the window may leave out what lies behind the pane when it repaints the pane.
    void followCanvasOpacity();
    struct Prefs;
    Prefs prefs() const;
    void scheduleSave();
    void saveNow();
    void draftChanged(std::optional<VaultStore::DraftEdit> edit = std::nullopt);
    // The view's text after an edit; `edit`, when known, turned the text it handed over last into it.
    void takeViewText(const QString &text, std::optional<TextEdit> edit);
    // The draft is the text view's text from now on, read from the view when asked for;
    // `handedOver` is that text as the view handed it over last, if it did.
    void followViewText(const QString &handedOver = QString());
    // The draft holds `text` until the view takes it.
    void holdDraft(const QString &text);
    void storeChanged(VaultStore::Prop prop);
    void preferenceChanged(const QString &key);
    void noteStored(const TovelNote &stored);
    void followMovedNote(const TovelNote &moved);
    void refresh();
    // Hands `text` to the store as the note's body.
    void saveOwnText(const QString &text);
    void buildTextView();
    void applyLayout();
    EditorViewMode mode() const;
    bool isFocusing() const;

    QPointer<VaultStore> m_store;
    Scheduler &m_scheduler;
    Preferences &m_defaults;
    TovelNote m_note;
    // Shared with the store's live draft, which reads the text through it.
    std::shared_ptr<EditorDraft> m_draft;
    // The store's stamp of the draft as registered last, which the view's next edit starts from;
    // 0 while the draft is the stored body the pane opened with; none while the pane does not
    // know which state of the store its text is (it opened with a draft).
    std::optional<quint64> m_draftStamp;
    // The note held more links than are styled when it was opened: it shows as plain text, as
    // source mode shows it, for as long as this view lasts.
    bool m_plainForManyLinks = false;
    Scheduler::TaskId m_saveTask = 0;
    // When the oldest change not yet handed to the store was made; none while everything is saved.
    std::optional<QDateTime> m_unsavedSince;
    bool m_refreshing = false;
    // Moves on with each change of the note set that may change how the note's links and embeds
    // show; the store taking this pane's own text is none, and restyling a long note for it would
    // stall each autosave.
    int m_linkRevision = 0;
    bool m_savingOwnText = false;

    EditorFormattingState *m_formattingState = nullptr;
    QWidget *m_header = nullptr;
    QLabel *m_pathLabel = nullptr;
    QLineEdit *m_titleField = nullptr;
    QWidget *m_cardColumn = nullptr;
    PropertiesCardView *m_propertiesCard = nullptr;
    QWidget *m_textColumn = nullptr;
    QWidget *m_formattingBarSlot = nullptr;
    std::unique_ptr<TovelTextViewHost> m_host;
    QPointer<TovelNSTextView> m_textView;
    QMetaObject::Connection m_textViewGoing;
    QString m_identity;
    void setFindSession(FindReplaceSession *session);
    QPointer<FindReplaceSession> m_findSession;
    QPointer<TovelFindCapsule> m_findCapsule;
    EditorPanePopups *m_popups = nullptr;
    FormattingBar *m_formattingBar = nullptr;
};
