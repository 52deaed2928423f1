#pragma once

#include <QString>
#include <QStringList>

// The Secret Service is reached through libsecret, which brings GIO and GObject with it:
// some twelve milliseconds of every start spent loading them before the first window,
// which reads no secret. They live in a module, LorimelSecretService, that the store
// loads on a worker once the first window is up (or when the first secret is asked for
// before that). The module binds to nothing of the program: its requests run on GLib's
// default main context, which the main thread's event loop runs, and answer once through
// the done function.
struct SecretServiceEntry {
    // succeeded, the secret found (lookups; nullptr when none), the error text (nullptr
    // when none); the texts are valid during the call only.
    using Done = void (*)(bool succeeded, const char* secret, const char* errorText);
    // Each starts one request and returns its handle for cancel and release; done comes
    // once, also after a cancel (with the cancellation as its error).
    void* (*store)(const char* scope, const char* service, const char* account, const char* label, const char* secret,
                   Done done);
    void* (*lookup)(const char* scope, const char* service, const char* account, Done done);
    // A null account removes every secret of the service.
    void* (*remove)(const char* scope, const char* service, const char* account, Done done);
    void (*cancel)(void* request);
    void (*release)(void* request);
};

// The module's one exported function.
using SecretServiceEntryFunction = const SecretServiceEntry* (*)();
inline constexpr char SecretServiceEntryName[] = "lorimelSecretService";

namespace SecretServiceModule {
inline const QString ClassName = QStringLiteral("SecretStore");
// Loads the module on a worker of the thread pool (once); once the load has ended,
// found or not, the store's waiting requests go on, on the main thread.
void loadInBackground();
// The module's entry once a load has ended (nullptr before, or when it failed); with the
// reason of the failure.
const SecretServiceEntry* entry(QString* failure = nullptr);
// Whether a load has ended.
bool tried();
// Where the next load looks for the module, in order, in place of the program's own
// places (beside the program, its modules folder, the build's copy), which an empty list
// restores; forgets the load that has ended (a loaded module stays mapped), so that the
// next request loads again. For runs that must find another module or none; not while a
// load or a request is under way.
void searchIn(const QStringList& paths);
} // namespace SecretServiceModule
