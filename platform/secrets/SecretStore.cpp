/*
 * Keeps secrets in the desktop's keyring through libsecret's blocking calls, with one item per
 * key. Load, Save and Erase look items up with the same schema and pass any failure to Report, so
 * a caller gets an empty result or false, never a GError. Current makes the desktop store on first
 * use and shares it until Use replaces it.
 */
#include "platform/secrets/SecretStore.h"

#include <libsecret/secret.h>

#include <mutex>

#include "engine/core/Log.h"

namespace zv {
namespace {

// The game's items in the Secret Service: one attribute, the key.
const SecretSchema* Schema() {
    // Static because the returned pointer must stay valid after the call. The entry with a null
    // name ends the attribute list.
    static const SecretSchema schema = {
        "org.zorvane.Secret",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// Logs the store's error (its message names no secret) and frees it.
void Report(const char* what, GError* error) {
    // Save and Erase call this without checking, so a null error, meaning success, must be
    // accepted.
    if (!error) return;
    Log::Print(std::string("secret store: ") + what + ": " + error->message);
    g_error_free(error);
}

class LibsecretStore : public SecretStore {
  public:
    std::optional<std::string> Load(const std::string& key) override {
        GError* error = nullptr;
        gchar* found =
            secret_password_lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
        if (error) {
            Report("no answer", error);
            return std::nullopt;
        }
        // No error and no result means that nothing is kept under the key, which is not worth a
        // log line.
        if (!found) return std::nullopt;
        // Copied before the free, because libsecret owns the buffer's allocation and it has to go
        // back through secret_password_free.
        std::string out(found);
        secret_password_free(found);
        return out;
    }
    bool Save(const std::string& key, const std::string& label,
              const std::string& secret) override {
        GError* error = nullptr;
        const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT,
                                                       label.c_str(), secret.c_str(), nullptr,
                                                       &error, "key", key.c_str(), nullptr);
        Report("not kept", error);
        return ok;
    }
    void Erase(const std::string& key) override {
        GError* error = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
        Report("not forgotten", error);
    }
};

std::mutex g_mutex;
std::shared_ptr<SecretStore> g_store;

}  // namespace

std::shared_ptr<SecretStore> SecretStore::Desktop() {
    return std::make_shared<LibsecretStore>();
}

std::shared_ptr<SecretStore> SecretStore::Current() {
    std::lock_guard lock(g_mutex);
    // Also reached after Use(nullptr), which makes the next call build a fresh desktop store.
    if (!g_store) g_store = Desktop();
    // The caller gets its own reference, so a store replaced by Use lives until its last user is
    // done.
    return g_store;
}

void SecretStore::Use(std::shared_ptr<SecretStore> store) {
    std::lock_guard lock(g_mutex);
    g_store = std::move(store);
}

}  // namespace zv
