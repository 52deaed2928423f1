#pragma once

#include <QTextEdit>

#include <functional>

// The composer's text input: plain text that grows with its content. Return asks the
// owner to send (the key is always taken); Shift+Return breaks the line. A paste whose
// clipboard holds a file or a picture the owner can attach goes to the owner instead
// of becoming text. Drops are the pane's, not the input's.
class VQX3InputChatTextView : public QTextEdit {
public:
    explicit VQX3InputChatTextView(QWidget* parent = nullptr);

    // Return without Shift.
    void setReturnHandler(std::function<void()> handler) { m_return = std::move(handler); }
    // Whether the clipboard's content is an attachment, and what to do with it.
    void setAttachablePasteboardTest(std::function<bool(const QMimeData*)> test) { m_attachable = std::move(test); }
    void setPasteFileHandler(std::function<void()> handler) { m_pasteFile = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    std::function<void()> m_return;
    std::function<bool(const QMimeData*)> m_attachable;
    std::function<void()> m_pasteFile;
};
