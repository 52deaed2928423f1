#include "VQX3P2PVideoCallWindowController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Windows/VQX3WindowIdentifiers.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VQX3P2PVideoCallWindowController::VQX3P2PVideoCallWindowController(qint64 callId,
                                                                   std::weak_ptr<VQX3CallSession> session)
    : m_callId(callId), m_session(std::move(session)), m_window(std::make_unique<VQX3BaseWindow>()) {
    m_window->setObjectName(VQX3P2PVideoCallWindowIdentifier);
    m_window->setWindowTitle(VQX3LocalizedString("VQX3P2PVideoCallWindow.title", "Video Call"));
    m_window->setAccessibleName(m_window->windowTitle());
    m_window->resize(480, 360);
    auto* layout = new QVBoxLayout(m_window.get());
    auto* title = new QLabel(m_window.get());
    title->setObjectName(QStringLiteral("VQX3P2PVideoCallWindowTitleLabel"));
    title->setAlignment(Qt::AlignCenter);
    if (auto call = m_session.lock()) {
        const QString name = call->remoteDisplayName();
        title->setText(name.isEmpty() ? call->remoteDisplayNumber() : name);
    }
    title->setAccessibleName(title->text());
    layout->addWidget(title);
    // The call's menu: hold, transfer, merge and the call features.
    auto* more =
        new QPushButton(VQX3LocalizedString("VQX3ContactRow.moreButton.tooltip", "More options..."), m_window.get());
    more->setObjectName(QStringLiteral("VQX3P2PVideoCallWindowMoreOptionsButton"));
    more->setAccessibleName(more->text());
    QObject::connect(more, &QPushButton::clicked, this, [this, more] {
        if (const auto& show = VQX3MainWindowHosts::services().showVideoWindowCallMenu) {
            show(m_callId, more);
        }
    });
    layout->addWidget(more, 0, Qt::AlignHCenter);
    m_window->installEventFilter(this);
}

VQX3P2PVideoCallWindowController::~VQX3P2PVideoCallWindowController() {
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

QWidget* VQX3P2PVideoCallWindowController::callWindow() const { return m_window.get(); }

void VQX3P2PVideoCallWindowController::close() {
    m_closing = true;
    m_window->close();
    m_closing = false;
}

bool VQX3P2PVideoCallWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window.get()) {
        return false;
    }
    if (event->type() == QEvent::Move && m_window->isVisible()) {
        // The next video window opens where this one was last put.
        VQX3UserDefaultsUtil::savePreferredVideoWindowPosition(QRectF(m_window->geometry()).center());
    } else if (event->type() == QEvent::Close && !m_closing) {
        // Closing by the user takes the video out of the call; the window closes when
        // the call reports that it is audio only. A call that is gone lets it close.
        auto session = m_session.lock();
        if (session && session->callHasVideo()) {
            VQX3Log::info("[%@] Close of the video window removes video from call %ld", ClassName, m_callId);
            event->ignore();
            session->deescalateCallToAudio();
            return true;
        }
    }
    return false;
}
