// The module LorimelSecretService: libsecret's asynchronous password calls behind the
// entry of SecretServiceModule.h.

#include <libsecret/secret.h>

#include "SecretServiceModule.h"

namespace {

// The schema's name is stored with each item and matched in searches, so changing it or an
// attribute's name would leave earlier secrets unfound. The entry with a null name ends the list.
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

// Hands the outcome to the caller's function, which travelled through libsecret as the user data.
// The secret and the message are freed after the call, so the function must copy what it keeps.
void answer(gpointer done, bool succeeded, const char* secret, GError* error) {
    reinterpret_cast<SecretServiceEntry::Done>(done)(succeeded, secret, error ? error->message : nullptr);
    if (error) {
        g_error_free(error);
    }
}

void storeDone(GObject*, GAsyncResult* result, gpointer done) {
    GError* error = nullptr;
    const bool succeeded = secret_password_store_finish(result, &error);
    answer(done, succeeded, nullptr, error);
}

void lookupDone(GObject*, GAsyncResult* result, gpointer done) {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_finish(result, &error);
    // No error and no secret means nothing is stored under these attributes: the call then
    // succeeds with a null secret.
    answer(done, error == nullptr, found, error);
    if (found) {
        // Overwrites the password before freeing it, which g_free() would not do.
        secret_password_free(found);
    }
}

void removeDone(GObject*, GAsyncResult* result, gpointer done) {
    GError* error = nullptr;
    secret_password_clear_finish(result, &error); // false without an error: nothing was stored
    answer(done, error == nullptr, nullptr, error);
}

gpointer asData(SecretServiceEntry::Done done) { return reinterpret_cast<gpointer>(done); }

// Returns at once; the outcome comes later through done. The returned handle is the caller's
// reference and has to be given to release(). A secret already stored under the same three
// attributes is replaced.
void* store(const char* scope, const char* service, const char* account, const char* label, const char* secret,
            SecretServiceEntry::Done done) {
    GCancellable* cancellable = g_cancellable_new();
    secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label, secret, cancellable, &storeDone, asData(done),
                          "application", scope, "service", service, "account", account, nullptr);
    return cancellable;
}

void* lookup(const char* scope, const char* service, const char* account, SecretServiceEntry::Done done) {
    GCancellable* cancellable = g_cancellable_new();
    secret_password_lookup(schema(), cancellable, &lookupDone, asData(done), "application", scope, "service", service,
                           "account", account, nullptr);
    return cancellable;
}

void* remove(const char* scope, const char* service, const char* account, SecretServiceEntry::Done done) {
    GCancellable* cancellable = g_cancellable_new();
    // Without an account the search has only two attributes, so it matches the service's secrets
    // whatever their account.
    if (account) {
        secret_password_clear(schema(), cancellable, &removeDone, asData(done), "application", scope, "service",
                              service, "account", account, nullptr);
    } else {
        secret_password_clear(schema(), cancellable, &removeDone, asData(done), "application", scope, "service",
                              service, nullptr);
    }
    return cancellable;
}

// The pending call still finishes, normally with a cancellation error, so done is called even
// then.
void cancel(void* request) { g_cancellable_cancel(static_cast<GCancellable*>(request)); }

// Drops the caller's reference only; a call still running keeps its own and is not cancelled by
// this.
void release(void* request) { g_object_unref(static_cast<GCancellable*>(request)); }

} // namespace

// C linkage and default visibility let the entry be looked up in the module by this plain name.
extern "C" __attribute__((visibility("default"))) const SecretServiceEntry* lorimelSecretService() {
    static const SecretServiceEntry entry{&store, &lookup, &remove, &cancel, &release};
    return &entry;
}
