/*
 * Stores, finds and clears one secret through libsecret's blocking calls. The item picks the
 * schema and label, while product, version and user are the attributes that identify the entry.
 * Each call must pass the same three, or a stored secret would not be found again. A GError from
 * the library becomes Unavailable.
 */
#include "uploader/SecretServiceVault.h"

#include <libsecret/secret.h>
#include <memory>

namespace tessaport {

namespace {

SecretSchema makeSchema(const char* name) {
    // The entry with a null name ends the attribute list; the fields after it are reserved by
    // libsecret and stay zero.
    return {
        name,
        SECRET_SCHEMA_NONE,
        {
            {"product", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"version", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
}

const SecretSchema* schemaOf(SecretServiceVault::Item item) {
    // Static, so each schema is built once and the pointer handed out stays valid after the
    // return.
    static const SecretSchema token = makeSchema("com.norvane.LumetraPro.UploadToken");
    static const SecretSchema credentials = makeSchema("com.norvane.LumetraPro.ApiCredentials");
    return item == SecretServiceVault::Item::UploadToken ? &token : &credentials;
}

const char* labelOf(SecretServiceVault::Item item) {
    return item == SecretServiceVault::Item::UploadToken ? "Lumetra Pro upload token"
                                                         : "Lumetra Pro API key and secret";
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct PasswordFree {
    // Passwords need libsecret's own function, which wipes the memory before freeing it.
    void operator()(gchar* password) const { secret_password_free(password); }
};
using PasswordPtr = std::unique_ptr<gchar, PasswordFree>;

} // namespace

SecretServiceVault::SecretServiceVault(std::string product, std::string version, std::string user, Item item)
    : product_(std::move(product)), version_(std::move(version)), user_(std::move(user)), item_(item) {}

std::optional<std::string> SecretServiceVault::Lookup(Outcome& outcome) const {
    GError* raw = nullptr;
    // The attributes are name and value pairs closed by a null pointer. Their names must be those
    // declared in makeSchema.
    PasswordPtr password(secret_password_lookup_sync(schemaOf(item_), nullptr, &raw, "product",
                                                     product_.c_str(), "version", version_.c_str(), "user",
                                                     user_.c_str(), nullptr));
    ErrorPtr error(raw);
    // No error and no password means that the service answered but holds no such entry: Done
    // together with nullopt.
    outcome = error ? Outcome::Unavailable : Outcome::Done;
    if (!password)
        return std::nullopt;
    // Copied out before PasswordPtr frees the library's buffer.
    return std::string(password.get());
}

SecretServiceVault::Outcome SecretServiceVault::Store(const std::string& token) const {
    GError* raw = nullptr;
    const gboolean stored = secret_password_store_sync(
        schemaOf(item_), SECRET_COLLECTION_DEFAULT, labelOf(item_), token.c_str(), nullptr, &raw, "product",
        product_.c_str(), "version", version_.c_str(), "user", user_.c_str(), nullptr);
    ErrorPtr error(raw);
    return stored && !error ? Outcome::Done : Outcome::Unavailable;
}

SecretServiceVault::Outcome SecretServiceVault::Clear() const {
    GError* raw = nullptr;
    // The returned flag is left aside because it is also false when nothing matched; the error
    // alone decides.
    secret_password_clear_sync(schemaOf(item_), nullptr, &raw, "product", product_.c_str(), "version",
                               version_.c_str(), "user", user_.c_str(), nullptr);
    ErrorPtr error(raw);
    return error ? Outcome::Unavailable : Outcome::Done;
}

} // namespace tessaport
