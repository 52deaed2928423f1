// libsecret's GLib headers use "signals" as a name, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <glib.h>
#pragma pop_macro("signals")

#include "SecretStore.h"
#include "SecretServiceModule.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/ProgramModule.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/KXU/VQX3Log.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace {

std::mutex& scopeMutex() {
    static std::mutex mutex;
    return mutex;
}

QByteArray& scopeValue() {
    static QByteArray value = "Lorimel";
    return value;
}

QByteArray currentScope() {
    std::lock_guard<std::mutex> lock(scopeMutex());
    return scopeValue();
}

struct Outcome {
    bool succeeded = false;
    std::optional<QString> secret;
    QString errorText;
};

enum class Operation { Store, Lookup, Remove };

struct Request {
    Operation operation = Operation::Lookup;
    QByteArray scope;
    QByteArray service;
    QByteArray account; // null: every account of the service (removal only)
    QByteArray secret;
    std::function<void(const Outcome&)> completion;
};

// The requests in the order they were made; one is with the Service at a time. It
// lives on the main thread, where libsecret's callbacks arrive: Qt's event loop runs
// GLib's default main context there (when Qt runs without GLib, a timer runs it while
// a request is out).
class RequestQueue {
public:
    static RequestQueue& shared() {
        static RequestQueue* queue = new RequestQueue(); // lives until the process ends
        return *queue;
    }

    void enqueue(Request request) {
        m_waiting.push_back(std::move(request));
        if (!m_running && !m_waitingForModule) {
            startNext();
        }
    }

private:
    RequestQueue() {
        m_pump.setInterval(10);
        QObject::connect(&m_pump, &QTimer::timeout, &m_pump, [] {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
        });
    }

    struct Running {
        Request request;
        void* handle = nullptr; // the module's request
        std::unique_ptr<QTimer> timeout = std::make_unique<QTimer>();
        bool timedOut = false;
        ~Running() {
            if (const SecretServiceEntry* service = handle ? SecretServiceModule::entry() : nullptr) {
                service->release(handle);
            }
        }
    };

    static void done(bool succeeded, const char* secret, const char* errorText) {
        Outcome outcome;
        outcome.succeeded = succeeded;
        if (secret) {
            outcome.secret = QString::fromUtf8(secret);
        }
        if (errorText) {
            outcome.errorText = QString::fromUtf8(errorText);
        }
        shared().finish(std::move(outcome));
    }

    void startNext() {
        if (m_waiting.empty()) {
            m_running.reset();
            m_pump.stop();
            return;
        }
        if (!SecretServiceModule::tried()) {
            // The requests wait for the module, loaded off the main thread.
            if (!m_waitingForModule) {
                m_waitingForModule = true;
                SecretServiceModule::loadInBackground();
            }
            return;
        }
        m_running = std::make_unique<Running>();
        m_running->request = std::move(m_waiting.front());
        m_waiting.pop_front();
        Running& running = *m_running;
        QString failure;
        const SecretServiceEntry* service = SecretServiceModule::entry(&failure);
        if (!service) {
            Outcome outcome;
            outcome.errorText = QStringLiteral("The Secret Service cannot be reached: %1").arg(failure);
            finish(std::move(outcome));
            return;
        }
        running.timeout->setSingleShot(true);
        QObject::connect(running.timeout.get(), &QTimer::timeout, running.timeout.get(), [this] {
            if (m_running && m_running->handle) {
                m_running->timedOut = true;
                // Its answer still comes, with the cancellation.
                if (const SecretServiceEntry* service = SecretServiceModule::entry()) {
                    service->cancel(m_running->handle);
                }
            }
        });
        running.timeout->start(SecretStore::TimeoutMs);
        if (!dispatcherRunsGLib() && !m_pump.isActive()) {
            m_pump.start();
        }
        const Request& r = running.request;
        const char* scope = r.scope.constData();
        const char* serviceName = r.service.constData();
        switch (r.operation) {
        case Operation::Store: {
            const QByteArray label = "Lorimel: " + r.service + " (" + r.account + ")";
            running.handle = service->store(scope, serviceName, r.account.constData(), label.constData(),
                                            r.secret.constData(), &done);
            break;
        }
        case Operation::Lookup:
            running.handle = service->lookup(scope, serviceName, r.account.constData(), &done);
            break;
        case Operation::Remove:
            running.handle =
                service->remove(scope, serviceName, r.account.isNull() ? nullptr : r.account.constData(), &done);
            break;
        }
    }

    void finish(Outcome outcome) {
        if (!m_running) {
            return;
        }
        const std::unique_ptr<Running> done = std::move(m_running);
        if (done->timedOut && !outcome.errorText.isEmpty()) {
            outcome = Outcome();
            outcome.errorText = QStringLiteral("The Secret Service did not answer in time.");
        }
        // The answer goes through the event loop, after libsecret's callback has returned.
        dispatchMain([completion = std::move(done->request.completion), outcome = std::move(outcome)] {
            if (completion) {
                completion(outcome);
            }
        });
        startNext();
    }

    static bool dispatcherRunsGLib() {
        const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
    }

public:
    // The module's load has ended (on the main thread): the waiting requests go on.
    void moduleLoadEnded() {
        m_waitingForModule = false;
        if (!m_running) {
            startNext();
        }
    }

private:
    std::deque<Request> m_waiting;
    std::unique_ptr<Running> m_running;
    bool m_waitingForModule = false;
    QTimer m_pump;
};

// Requests are made on the main thread; one made elsewhere goes there first.
void submit(Request request) {
    auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        RequestQueue::shared().enqueue(std::move(request));
        return;
    }
    auto shared = std::make_shared<Request>(std::move(request));
    dispatchMain([shared] { RequestQueue::shared().enqueue(std::move(*shared)); });
}

Request newRequest(Operation operation, const QString& service, const QString& account) {
    Request request;
    request.operation = operation;
    request.scope = currentScope();
    request.service = service.toUtf8();
    request.account = account.toUtf8();
    return request;
}

} // namespace

// Where the build put the Secret Service module (written by the build).
extern const char lorimelSecretServiceModulePath[];

namespace SecretServiceModule {

namespace {
BackgroundModule& module() {
    static BackgroundModule instance(QStringLiteral("LorimelSecretService"), lorimelSecretServiceModulePath,
                                     SecretServiceEntryName);
    return instance;
}
} // namespace

void loadInBackground() {
    module().start(
        [](QFunctionPointer entry, const QString& from, const QString& failure) {
            if (entry) {
                VQX3Log::info("[%@] The Secret Service module loaded from %@", ClassName, from);
            } else {
                VQX3Log::error("[%@] Could not load the Secret Service module, no secret can be kept or read: %@",
                               ClassName, failure);
            }
        },
        [] { RequestQueue::shared().moduleLoadEnded(); });
}

bool tried() { return module().ended(); }

void searchIn(const QStringList& paths) {
    if (!module().searchIn(paths)) {
        VQX3Log::error("[%@] The Secret Service module is loading; where it is looked for stays as it was", ClassName);
    }
}

const SecretServiceEntry* entry(QString* failure) {
    const auto function = reinterpret_cast<SecretServiceEntryFunction>(module().entry(failure));
    return function ? function() : nullptr;
}

} // namespace SecretServiceModule

namespace {

std::atomic<bool> failureNoticePosted{false};

} // namespace

void SecretStore::resetFailureNotice() { failureNoticePosted = false; }

void SecretStore::store(const QString& service, const QString& account, const QString& secret, Completion completion) {
    Request request = newRequest(Operation::Store, service, account);
    request.secret = secret.toUtf8();
    request.completion = [completion = std::move(completion)](const Outcome& o) {
        // Remembered for the next start, which asks for the password again: the person
        // hears why there too.
        auto& defaults = UserDefaults::standardUserDefaults();
        if (!o.succeeded) {
            defaults.setObject(NotKeptDefaultsKey, o.errorText.isEmpty() ? QStringLiteral("failed") : o.errorText);
        } else if (defaults.contains(NotKeptDefaultsKey)) {
            defaults.removeObject(NotKeptDefaultsKey);
        }
        if (!o.succeeded && !failureNoticePosted.exchange(true)) {
            NotificationCenter::defaultCenter().post(DidFailToStoreNotification, QVariant(),
                                                     {{ErrorTextKey, o.errorText}});
        }
        if (completion) {
            completion(o.succeeded, o.errorText);
        }
    };
    submit(std::move(request));
}

void SecretStore::lookup(const QString& service, const QString& account, LookupCompletion completion) {
    Request request = newRequest(Operation::Lookup, service, account);
    request.completion = [completion = std::move(completion)](const Outcome& o) {
        if (completion) {
            completion(o.secret, o.errorText);
        }
    };
    submit(std::move(request));
}

void SecretStore::remove(const QString& service, const QString& account, Completion completion) {
    Request request = newRequest(Operation::Remove, service, account);
    request.account = account.isNull() ? QByteArray() : account.toUtf8();
    if (!account.isNull() && request.account.isNull()) {
        request.account = QByteArray(""); // an empty account is one account, not all of them
    }
    request.completion = [completion = std::move(completion)](const Outcome& o) {
        if (completion) {
            completion(o.succeeded, o.errorText);
        }
    };
    submit(std::move(request));
}

void SecretStore::setApplicationScope(const QString& scope) {
    std::lock_guard<std::mutex> lock(scopeMutex());
    scopeValue() = scope.isEmpty() ? QByteArray("Lorimel") : scope.toUtf8();
}

QString SecretStore::applicationScope() { return QString::fromUtf8(currentScope()); }
