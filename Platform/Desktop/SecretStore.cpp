// libsecret's GLib headers use "signals" as a name, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "SecretStore.h"

#include "Platform/Foundation/Dispatch.h"

#include <QByteArray>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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

QString takeError(GError* error) {
    if (!error) {
        return {};
    }
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    return text;
}

// Runs one libsecret call on its own thread and waits for it at most the time-out.
// A call that overruns is cancelled; its thread ends on its own and its late result
// is dropped.
Outcome runWithTimeout(std::function<Outcome(GCancellable*)> call, int timeoutMs) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        Outcome outcome;
        GCancellable* cancellable = g_cancellable_new();
        ~Shared() { g_object_unref(cancellable); }
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, call = std::move(call)] {
        Outcome outcome = call(shared->cancellable);
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->outcome = std::move(outcome);
        shared->finished = true;
        shared->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (!shared->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return shared->finished; })) {
        g_cancellable_cancel(shared->cancellable);
        Outcome timedOut;
        timedOut.errorText = QStringLiteral("The Secret Service did not answer in time.");
        return timedOut;
    }
    return shared->outcome;
}

Outcome storeCall(const QByteArray& scope, const QByteArray& service, const QByteArray& account,
                  const QByteArray& secret, GCancellable* cancellable) {
    GError* error = nullptr;
    const QByteArray label = "Lorimel: " + service + " (" + account + ")";
    Outcome outcome;
    outcome.succeeded = secret_password_store_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), cancellable, &error, "application",
        scope.constData(), "service", service.constData(), "account", account.constData(), nullptr);
    outcome.errorText = takeError(error);
    return outcome;
}

Outcome lookupCall(const QByteArray& scope, const QByteArray& service, const QByteArray& account,
                   GCancellable* cancellable) {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(schema(), cancellable, &error, "application", scope.constData(),
                                               "service", service.constData(), "account", account.constData(), nullptr);
    Outcome outcome;
    outcome.errorText = takeError(error);
    outcome.succeeded = outcome.errorText.isEmpty();
    if (found) {
        outcome.secret = QString::fromUtf8(found);
        secret_password_free(found);
    }
    return outcome;
}

Outcome removeCall(const QByteArray& scope, const QByteArray& service, const QByteArray& account,
                   GCancellable* cancellable) {
    GError* error = nullptr;
    if (account.isNull()) {
        secret_password_clear_sync(schema(), cancellable, &error, "application", scope.constData(), "service",
                                   service.constData(), nullptr);
    } else {
        secret_password_clear_sync(schema(), cancellable, &error, "application", scope.constData(), "service",
                                   service.constData(), "account", account.constData(), nullptr);
    }
    Outcome outcome;
    outcome.errorText = takeError(error);
    outcome.succeeded = outcome.errorText.isEmpty();
    return outcome;
}

void setError(QString* target, const QString& text) {
    if (target) {
        *target = text;
    }
}

// The asynchronous forms give the Service more time than an interactive caller would wait.
constexpr int BackgroundTimeoutMs = 15000;

// Every exchange with the Service runs on one worker, in the order it was asked for,
// so that a removal asked for after a store (a wipe after sign-in) is never overtaken
// by it and a secret cannot come back after it was deleted.
QThreadPool& serialQueue() {
    static QThreadPool* queue = [] {
        auto* made = new QThreadPool();
        made->setMaxThreadCount(1);
        return made;
    }();
    return *queue;
}

void inBackground(std::function<Outcome()> work, std::function<void(const Outcome&)> completion) {
    serialQueue().start([work = std::move(work), completion = std::move(completion)] {
        Outcome outcome = work();
        dispatchMain([outcome, completion] {
            if (completion) {
                completion(outcome);
            }
        });
    });
}

// Waits at most the time-out for the call, counting the time spent behind earlier
// requests; a call still queued when the caller gives up is skipped.
Outcome inOrder(const std::function<Outcome(GCancellable*)>& call, int timeoutMs) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        Outcome outcome;
    };
    auto shared = std::make_shared<Shared>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    serialQueue().start([shared, call, deadline] {
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->abandoned) {
                return;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        Outcome outcome = runWithTimeout(call, int(std::max<qint64>(left.count(), 1)));
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->outcome = std::move(outcome);
        shared->finished = true;
        shared->done.notify_all();
    });
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (!shared->done.wait_until(lock, deadline, [&] { return shared->finished; })) {
        shared->abandoned = true;
        Outcome timedOut;
        timedOut.errorText = QStringLiteral("The Secret Service did not answer in time.");
        return timedOut;
    }
    return shared->outcome;
}

} // namespace

void SecretStore::store(const QString& service, const QString& account, const QString& secret, Completion completion) {
    const QByteArray scope = currentScope(), s = service.toUtf8(), a = account.toUtf8(), p = secret.toUtf8();
    inBackground(
        [=] {
            return runWithTimeout([=](GCancellable* c) { return storeCall(scope, s, a, p, c); }, BackgroundTimeoutMs);
        },
        [completion](const Outcome& o) {
            if (completion) {
                completion(o.succeeded, o.errorText);
            }
        });
}

void SecretStore::lookup(const QString& service, const QString& account, LookupCompletion completion) {
    const QByteArray scope = currentScope(), s = service.toUtf8(), a = account.toUtf8();
    inBackground(
        [=] {
            return runWithTimeout([=](GCancellable* c) { return lookupCall(scope, s, a, c); }, BackgroundTimeoutMs);
        },
        [completion](const Outcome& o) {
            if (completion) {
                completion(o.secret, o.errorText);
            }
        });
}

void SecretStore::remove(const QString& service, const QString& account, Completion completion) {
    const QByteArray scope = currentScope(), s = service.toUtf8(), a = account.toUtf8();
    inBackground(
        [=] {
            return runWithTimeout([=](GCancellable* c) { return removeCall(scope, s, a, c); }, BackgroundTimeoutMs);
        },
        [completion](const Outcome& o) {
            if (completion) {
                completion(o.succeeded, o.errorText);
            }
        });
}

bool SecretStore::storeSync(const QString& service, const QString& account, const QString& secret, int timeoutMs,
                            QString* errorText) {
    const QByteArray scope = currentScope(), s = service.toUtf8(), a = account.toUtf8(), p = secret.toUtf8();
    const Outcome o = inOrder([=](GCancellable* c) { return storeCall(scope, s, a, p, c); }, timeoutMs);
    setError(errorText, o.errorText);
    return o.succeeded;
}

std::optional<QString> SecretStore::lookupSync(const QString& service, const QString& account, int timeoutMs,
                                               QString* errorText) {
    const QByteArray scope = currentScope(), s = service.toUtf8(), a = account.toUtf8();
    const Outcome o = inOrder([=](GCancellable* c) { return lookupCall(scope, s, a, c); }, timeoutMs);
    setError(errorText, o.errorText);
    return o.secret;
}

bool SecretStore::removeSync(const QString& service, const QString& account, int timeoutMs, QString* errorText) {
    const QByteArray scope = currentScope(), s = service.toUtf8(),
                     a = account.isNull() ? QByteArray("") : account.toUtf8();
    const Outcome o = inOrder([=](GCancellable* c) { return removeCall(scope, s, a, c); }, timeoutMs);
    setError(errorText, o.errorText);
    return o.succeeded;
}

bool SecretStore::removeAllSync(const QString& service, int timeoutMs, QString* errorText) {
    const QByteArray scope = currentScope(), s = service.toUtf8();
    const Outcome o = inOrder([=](GCancellable* c) { return removeCall(scope, s, QByteArray(), c); }, timeoutMs);
    setError(errorText, o.errorText);
    return o.succeeded;
}

void SecretStore::setApplicationScope(const QString& scope) {
    std::lock_guard<std::mutex> lock(scopeMutex());
    scopeValue() = scope.isEmpty() ? QByteArray("Lorimel") : scope.toUtf8();
}

QString SecretStore::applicationScope() { return QString::fromUtf8(currentScope()); }
