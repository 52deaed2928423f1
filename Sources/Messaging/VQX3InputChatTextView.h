#pragma once

#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <memory>

inline const QString VQX3AutomationQibWindowInputTextViewIdentifier =
    QStringLiteral("VQX3AutomationQibWindowInputTextViewIdentifier");

// Who hears that the user pasted a file or a picture into the input.
class VQX3InputChatTextViewDelegate {
public:
    virtual ~VQX3InputChatTextViewDelegate() = default;
    virtual void didPasteFileFromClipboard() = 0;
};

// The composer's text input, also reused where a short text is typed: plain text that
// grows with its content, with a grey placeholder while it is empty. Return asks the
// owner to send (the key is always taken); Shift+Return breaks the line. A paste whose
// clipboard holds a file or a picture the owner can attach goes to the owner instead
// of becoming text; without an owner's test nothing but text is ever pasted. Drops are
// the pane's, not the input's. In secure mode the text is drawn as one asterisk per
// character and never leaves the field: no copy, cut, drag, undo history or context
// menu, and input methods are told the text is sensitive. A secret that must never be
// seen belongs in a password line edit; secure mode is for the places that reuse this
// input and only need the text masked. Made with a placeholder, it checks the spelling
// as the user types: words the dictionary does not know are underlined in red and its
// context menu offers the dictionary's spellings first (never in secure mode).
class VQX3SpellCheckHighlighter;
class VQX3InputChatTextView : public QTextEdit {
public:
    explicit VQX3InputChatTextView(QWidget* parent = nullptr);
    VQX3InputChatTextView(const QString& placeholder, QWidget* parent);

    void setTextViewPlaceholderString(const QString& placeholder) { setPlaceholderText(placeholder); }
    QString textViewPlaceholderString() const { return placeholderText(); }

    bool secureMode() const { return m_secureMode; }
    void setSecureMode(bool secure);
    // What the field draws: the text, or its mask in secure mode.
    QString displayedText() const;
    // Continuous spell checking; toggling switches it on or off.
    bool isContinuousSpellCheckingEnabled() const { return m_spellChecking; }
    void setContinuousSpellCheckingEnabled(bool enabled);
    void toggleContinuousSpellChecking() { setContinuousSpellCheckingEnabled(!m_spellChecking); }
    // The words of the text underlined as misspelled now, in order.
    QStringList misspelledWords() const;
    // The dictionary's spellings for the word at the position, or none when it is spelled
    // right (or checking is off).
    QStringList spellingSuggestionsAt(int position) const;

    // Return without Shift.
    void setReturnHandler(std::function<void()> handler) { m_return = std::move(handler); }
    // Whether the clipboard's content is an attachment, and what to do with it.
    void setAttachablePasteboardTest(std::function<bool(const QMimeData*)> test) { m_attachable = std::move(test); }
    void setInputChatDelegate(std::weak_ptr<VQX3InputChatTextViewDelegate> delegate) {
        m_inputChatDelegate = std::move(delegate);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void updateSpellChecking();
    bool m_secureMode = false;
    bool m_spellChecking = false;
    QPointer<VQX3SpellCheckHighlighter> m_highlighter;
    std::function<void()> m_return;
    std::function<bool(const QMimeData*)> m_attachable;
    std::weak_ptr<VQX3InputChatTextViewDelegate> m_inputChatDelegate;
};
