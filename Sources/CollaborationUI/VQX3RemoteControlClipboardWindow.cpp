#include "VQX3RemoteControlClipboardWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3TextViews.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VQX3RemoteControlClipboardWindow::VQX3RemoteControlClipboardWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(VQX3AutomationRemoteControlClipboardWindowIdentifier);
    const QString heading = VQX3LocalizedString("VQX3RemoteControlClipboardWindowTitle", "Paste to remote computer");
    setWindowTitle(heading);
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(heading, this);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    auto* instruction = new QLabel(
        VQX3LocalizedString("VQX3RemoteControlClipboardWindowLabel",
                            "Paste the text into the input below using either shortcut keys or right click menu "
                            "option. Your text will be automatically be sent to the remote computer"),
        this);
    instruction->setWordWrap(true);
    m_textView = new VQX3TextView(this);
    m_textView->setObjectName(VQX3AutomationRemoteControlClipboardWindowClipboardTextViewIdentifier);
    m_textView->setAccessibleName(heading);
    m_textView->setMinimumSize(360, 120);
    auto* cancel = new QPushButton(VQX3LocalizedString("VQX3RemoteControlClipboardWindowCancel", "Cancel"), this);
    cancel->setObjectName(VQX3AutomationRemoteControlClipboardWindowCancelButtonIdentifier);
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    column->addWidget(title);
    column->addWidget(instruction);
    column->addWidget(m_textView, 1);
    column->addWidget(cancel, 0, Qt::AlignRight);
}
