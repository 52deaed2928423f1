// libsecret's GLib headers use "signals" as a name, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "SecretStore.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/UserDefaults.h"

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

const SecretSchema* schema() {
    static const SecretSchema value = {"org.lorimel.Secret",
                                       SECRET_SCHEMA_NONE,
                                       {
                                           {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       },
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    return &value;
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

QString takeError(GError* error) {
    if (!error) {
        return {};
    }
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    return text;
}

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
        if (!m_running) {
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
        GCancellable* cancellable = g_cancellable_new();
        std::unique_ptr<QTimer> timeout = std::make_unique<QTimer>();
        bool timedOut = false;
        ~Running() { g_object_unref(cancellable); }
    };

    static void storeDone(GObject*, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        Outcome outcome;
        outcome.succeeded = secret_password_store_finish(result, &error);
        outcome.errorText = takeError(error);
        shared().finish(std::move(outcome));
    }

    static void lookupDone(GObject*, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_finish(result, &error);
        Outcome outcome;
        outcome.errorText = takeError(error);
        outcome.succeeded = outcome.errorText.isEmpty();
        if (found) {
            outcome.secret = QString::fromUtf8(found);
            secret_password_free(found);
        }
        shared().finish(std::move(outcome));
    }

    static void removeDone(GObject*, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        secret_password_clear_finish(result, &error); // false without an error: nothing was stored
        Outcome outcome;
        outcome.errorText = takeError(error);
        outcome.succeeded = outcome.errorText.isEmpty();
        shared().finish(std::move(outcome));
    }

    void startNext() {
        if (m_waiting.empty()) {
            m_running.reset();
            m_pump.stop();
            return;
        }
        m_running = std::make_unique<Running>();
        m_running->request = std::move(m_waiting.front());
        m_waiting.pop_front();
        Running& running = *m_running;
        running.timeout->setSingleShot(true);
        QObject::connect(running.timeout.get(), &QTimer::timeout, running.timeout.get(), [this] {
            if (m_running) {
                m_running->timedOut = true;
                g_cancellable_cancel(m_running->cancellable); // its callback still comes, with the cancellation
            }
        });
        running.timeout->start(SecretStore::TimeoutMs);
        if (!dispatcherRunsGLib() && !m_pump.isActive()) {
            m_pump.start();
        }
        const Request& r = running.request;
        const char* scope = r.scope.constData();
        const char* service = r.service.constData();
        switch (r.operation) {
        case Operation::Store: {
            const QByteArray label = "Lorimel: " + r.service + " (" + r.account + ")";
            secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), r.secret.constData(),
                                  running.cancellable, &RequestQueue::storeDone, nullptr, "application", scope,
                                  "service", service, "account", r.account.constData(), nullptr);
            break;
        }
        case Operation::Lookup:
            secret_password_lookup(schema(), running.cancellable, &RequestQueue::lookupDone, nullptr, "application",
                                   scope, "service", service, "account", r.account.constData(), nullptr);
            break;
        case Operation::Remove:
            if (r.account.isNull()) {
                secret_password_clear(schema(), running.cancellable, &RequestQueue::removeDone, nullptr, "application",
                                      scope, "service", service, nullptr);
            } else {
                secret_password_clear(schema(), running.cancellable, &RequestQueue::removeDone, nullptr, "application",
                                      scope, "service", service, "account", r.account.constData(), nullptr);
            }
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

    std::deque<Request> m_waiting;
    std::unique_ptr<Running> m_running;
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
