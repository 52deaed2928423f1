#include "VQX3Application.h"

#include "Platform/Desktop/WindowIdentity.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/KXULogger.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Toolkit/VQX3Accessibility.h"

#include <QEvent>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Delivers what the event loop left queued, so that the work runs (and lets go of what
// it holds) while everything it may reach is still there.
void deliverQueuedEvents() {
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Drops what is still queued. Qt destroys the events this takes out only after it has
// let go of its queue, so a destructor that queues work again (a deleteLater) finds the
// queue free; the events Qt would destroy itself at its end are destroyed under the
// queue's lock, where such a destructor would wait for ever.
void dropQueuedEvents() {
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::removePostedEvents(nullptr);
    }
}

QtMessageHandler s_qtMessageHandler = nullptr;

// Qt's display plugin says that the connection to the X server broke, on the main
// thread, just before it ends the process.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (s_qtMessageHandler) {
        s_qtMessageHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")) && qApp &&
        QThread::currentThread() == qApp->thread()) {
        if (auto* application = dynamic_cast<VQX3Application*>(qApp)) {
            application->endForLostDisplay();
        }
    }
}

} // namespace

VQX3Application::VQX3Application(int& argc, char** argv)
    : QApplication(argc, argv), m_delegate(std::make_shared<VQX3AppDelegate>()) {
    VQX3AppDelegate::setInstance(m_delegate);
    setQuitOnLastWindowClosed(false);
    s_qtMessageHandler = qInstallMessageHandler(onQtMessage);
    // Docks match the windows to the desktop entry, named after the bundle.
    WindowIdentity::install(Bundle::mainBundle().bundleIdentifier().toLower(), &VQX3AppDelegate::applicationIcon);
    // Before any window: screen readers get the toolkit's interfaces from the first one.
    VQX3Accessibility::installButtonActions();
}

VQX3Application::~VQX3Application() {
    // The event loop has ended: a termination signal no longer waits for it.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(signal, SIG_DFL);
    }
    releaseEverything();
}

void VQX3Application::releaseEverything() {
    // The object graph goes in order while Qt and every library are still whole: the
    // delegate's windows and client, the container with the services, then the shared
    // instances (the stand-ins and the simulation), each after what it served.
    deliverQueuedEvents();
    if (m_delegate) {
        m_delegate->releaseObjectGraph();
    }
    m_delegate.reset();
    deliverQueuedEvents();
    VQX3Container::resetDefaultContainer();
    deliverQueuedEvents();
    resetSharedInstances();
    deliverQueuedEvents();
    dropQueuedEvents();
}

void VQX3Application::endForLostDisplay() {
    static bool ending = false;
    if (std::exchange(ending, true)) {
        return;
    }
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(signal, SIG_DFL);
    }
    VQX3Log::error("[%@] The display is gone: the program ends", QStringLiteral("VQX3Application"));
    // Should anything below run the event loop, Qt ends the process from there: then
    // too no shared object is destroyed by an exit handler.
    std::atexit([] { std::_Exit(1); });
    releaseEverything();
    AtomicFile::savePending();
    AtomicFile::keepUnsaved();
    KXULoggerFactory::logger()->flush();
    std::fflush(nullptr);
    std::_Exit(1);
}
