#pragma once

#include <QFrame>

class VQX3InputChatTextView;

inline const QString VQX3AutomationQIBChatInputContainerIdentifier =
    QStringLiteral("VQX3AutomationQIBChatInputContainerIdentifier");

// The composer's input area: the text input in a frame of its own. A click anywhere
// in the area puts the keyboard focus into the input.
class VQX3ChatInputContainer : public QFrame {
public:
    explicit VQX3ChatInputContainer(QWidget* parent = nullptr);

    VQX3InputChatTextView* inputTextView() const { return m_inputTextView; }
    // The input's least height: only the first call counts.
    void setMinHeightForInputTextView(int height);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    VQX3InputChatTextView* m_inputTextView = nullptr;
    bool m_minimumHeightSet = false;
};
