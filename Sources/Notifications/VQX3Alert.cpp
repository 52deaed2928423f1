#include "VQX3Alert.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Tells the alert when its host window is about to close.
class HostCloseWatcher : public QObject {
public:
    HostCloseWatcher(QObject* host, std::function<void()> onClose) : QObject(host), m_onClose(std::move(onClose)) {
        host->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Close && m_onClose) {
            auto run = m_onClose;
            run();
        }
        return false;
    }

private:
    std::function<void()> m_onClose;
};

constexpr int PanelWidth = 380;

} // namespace

VQX3Alert::VQX3Alert(QString title, QString message, QString emblemImage, QList<VQX3AlertButtonModel> buttonModels,
                     DontShowAgainHandler dontShowAgainHandler, ButtonHandler buttonHandler)
    : m_title(std::move(title)), m_message(std::move(message)), m_emblemImage(std::move(emblemImage)),
      m_buttonModels(std::move(buttonModels)), m_dontShowAgainHandler(std::move(dontShowAgainHandler)),
      m_buttonHandler(std::move(buttonHandler)) {}

VQX3Alert::~VQX3Alert() {
    delete m_hostWatcher.data();
    delete m_panel.data();
}

void VQX3Alert::buildPanel(QWidget* host) {
    auto* panel = new QFrame(host);
    panel->setObjectName(m_identifier);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    if (!m_backgroundColorKey.isEmpty())
        palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(m_backgroundColorKey));
    else
        palette.setColor(QPalette::Window, Qt::transparent);
    panel->setPalette(palette);
    if (m_cornerRadius > 0)
        panel->setProperty("cornerRadius", m_cornerRadius);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    if (!m_title.isEmpty()) {
        auto* title = new QLabel(m_title, panel);
        title->setObjectName(QStringLiteral("alertTitle"));
        QFont bold = QApplication::font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() + 1);
        title->setFont(bold);
        title->setWordWrap(true);
        layout->addWidget(title);
    }
    if (!m_message.isEmpty()) {
        auto* message = new QLabel(m_message, panel);
        message->setObjectName(QStringLiteral("alertMessage"));
        message->setWordWrap(true);
        message->setTextFormat(Qt::PlainText);
        layout->addWidget(message);
    }
    if (m_progress) {
        auto* spinner = new QLabel(QStringLiteral("…"), panel);
        spinner->setObjectName(QStringLiteral("alertProgress"));
        spinner->setAlignment(Qt::AlignCenter);
        layout->addWidget(spinner);
    }
    if (m_dontShowAgainHandler) {
        auto* check =
            new QCheckBox(VQX3LocalizedString("VQX3AlertView.dontShowAgain.title", "Don't show me this again"), panel);
        QObject::connect(check, &QCheckBox::toggled, panel, [this](bool on) { m_dontShowAgain = on; });
        layout->addWidget(check);
    }
    if (!m_buttonModels.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        for (int i = 0; i < m_buttonModels.size(); ++i) {
            const auto& model = m_buttonModels[i];
            auto* button = new QPushButton(model.title, panel);
            button->setObjectName(cocoaFormat(VQX3AutomationAlertViewIdentifierFormat, model.title));
            button->setEnabled(model.enabled);
            button->setDefault(model.mainButton);
            std::weak_ptr<VQX3Alert> weak = weak_from_this();
            QObject::connect(button, &QPushButton::clicked, panel, [weak, i] {
                if (auto alert = weak.lock())
                    alert->pressButton(i);
            });
            row->addWidget(button);
        }
        layout->addLayout(row);
    }
    const int width = std::min(PanelWidth, std::max(200, host->width() - 40));
    panel->setFixedWidth(width);
    panel->adjustSize();
    panel->move((host->width() - width) / 2, 0);
    panel->raise();
    m_panel = panel;
}

void VQX3Alert::showInWindow(QWidget* window) {
    if (!window || m_closed)
        return;
    m_host = window;
    if (auto delegate = m_delegate.lock())
        delegate->alertWillAppear(*this);
    delete m_panel.data();
    buildPanel(window);
    m_panel->show();
    m_selfWhileShown = shared_from_this();
    delete m_hostWatcher.data();
    std::weak_ptr<VQX3Alert> weak = weak_from_this();
    m_hostWatcher = new HostCloseWatcher(window, [weak] {
        if (auto alert = weak.lock())
            alert->hostWillClose();
    });
}

void VQX3Alert::hostWillClose() {
    if (!isShown())
        return;
    delete m_hostWatcher.data();
    m_panel->hide();
    m_panel->deleteLater();
    m_panel = nullptr;
    auto delegate = m_delegate.lock();
    if (delegate)
        delegate->alertDidDisappear(*this);
    auto self = shared_from_this();
    m_selfWhileShown = nullptr;
    if (m_restore && delegate)
        delegate->alertParentWindowWillClose(self);
    else
        close(ClosedByProgramIndex); // its caller still hears back
}

bool VQX3Alert::isShown() const { return !m_closed && m_panel && m_panel->isVisible(); }

void VQX3Alert::pressButton(int index) {
    if (m_closed || index < 0 || index >= m_buttonModels.size() || !m_buttonModels[index].enabled)
        return;
    const bool dontShowAgain = m_dontShowAgain;
    auto handler = m_dontShowAgainHandler;
    if (close(index) && handler)
        handler(index, dontShowAgain);
}

bool VQX3Alert::close(qint64 index) {
    if (m_closed)
        return false;
    m_closed = true;
    auto keep = weak_from_this().lock(); // the handler may release the last owner
    delete m_hostWatcher.data();
    const bool wasShown = m_panel != nullptr;
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    if (wasShown)
        if (auto delegate = m_delegate.lock())
            delegate->alertDidDisappear(*this);
    auto handler = std::move(m_buttonHandler);
    m_buttonHandler = nullptr;
    m_selfWhileShown = nullptr;
    if (handler)
        handler(index);
    return true;
}
