#pragma once

#include <QFrame>
#include <QPointer>

class QScrollArea;
class QVBoxLayout;
class VQX3ChatInputContainerAttachmentView;
class VQX3InputChatTextView;

inline const QString VQX3AutomationQIBChatInputContainerIdentifier =
    QStringLiteral("VQX3AutomationQIBChatInputContainerIdentifier");

// The composer's input area: one vertically scrolling document holding, from top to
// bottom, the thumbnail of the file that waits (50 wide, 4 from the left, no height
// without a file) and the text input, 6 apart while a file waits. The host sets both
// heights. A click anywhere in the area puts the keyboard focus into the input.
class VQX3ChatInputContainer : public QFrame {
public:
    static constexpr int ObjectsMargin = 6;
    static constexpr int MaxImageSize = 50;
    static constexpr int AttachmentImageLeftMargin = 4;

    explicit VQX3ChatInputContainer(QWidget* parent = nullptr);

    VQX3InputChatTextView* inputTextView() const { return m_inputTextView; }
    VQX3ChatInputContainerAttachmentView* attachmentImageView() const { return m_attachmentImageView; }
    // The thumbnail's place in the document (it carries the thumbnail).
    QWidget* attachmentHolder() const { return m_attachmentHolder; }
    // The heights the host gives the text input and the thumbnail.
    void setHeightOfInputTextView(int height);
    int heightOfAttachmentImage() const { return m_heightOfAttachmentImage; }
    void setHeightOfAttachmentImage(int height);
    // The document's vertical layout: with the gap under a waiting file's thumbnail, or
    // without one.
    void setupAttachmentConstraint();
    // The input's least height: only the first call counts.
    void setMinHeightForInputTextView(int height);
    void scrollToTop();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QScrollArea> m_scrollView;
    QPointer<QWidget> m_documentView;
    QPointer<QVBoxLayout> m_documentLayout;
    QPointer<QWidget> m_attachmentHolder;
    VQX3ChatInputContainerAttachmentView* m_attachmentImageView = nullptr;
    VQX3InputChatTextView* m_inputTextView = nullptr;
    int m_heightOfAttachmentImage = 0;
    bool m_minimumHeightSet = false;
};
