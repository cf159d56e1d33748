#include "settings/LoadLocalizedString.h"

#include "platform/registry/RegistryStore.h"
#include "platform/registry/Utf16.h"
#include "settings/LanguagePack.h"
#include "settings/StringTable.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace settings {

namespace {

// The file version a cached pack was read from; a new file, an edit in
// place or a different path each make a difference.
struct Identity {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    bool operator==(const Identity&) const = default;
};

struct Cache {
    std::mutex mutex;
    bool valid = false;
    Identity identity;
    std::shared_ptr<const LanguagePack> pack; // null: the file did not load
    std::set<std::string> warned;             // packs said not to load, once each
};

Cache& cache() {
    static Cache c;
    return c;
}

// File times tick in steps of a few milliseconds: a pack changed just
// before it was read could change again unseen, so it is not kept.
constexpr long long kQuietNs = 2'000'000'000;

// The "lang" reader's buffer: 259 characters and the terminator.
constexpr std::size_t kLangCapacity = 260;

long long nowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

std::shared_ptr<const LanguagePack> currentPack() {
    const std::string path = languagePackPath();
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return nullptr;
    const Identity identity{path,
                            st.st_dev,
                            st.st_ino,
                            st.st_size,
                            st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                            st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
    Cache& c = cache();
    {
        const std::lock_guard lock(c.mutex);
        if (c.valid && c.identity == identity)
            return c.pack;
    }
    const long long started = nowNs();
    std::shared_ptr<const LanguagePack> pack;
    std::string whyNot;
    if (auto loaded = LanguagePack::load(path, &whyNot))
        pack = std::make_shared<const LanguagePack>(std::move(*loaded));
    const std::lock_guard lock(c.mutex);
    if (!pack && c.warned.insert(path).second)
        std::fprintf(stderr, "Lumetra Pro: the language pack %s is not used: %s\n", path.c_str(),
                     whyNot.c_str());
    const bool quiet = started - std::max(identity.mtimeNs, identity.ctimeNs) > kQuietNs;
    c.valid = quiet;
    if (quiet) {
        c.identity = identity;
        c.pack = pack;
    }
    return pack;
}

} // namespace

std::string languagePackPath() {
    // Where the pack is found is never itself translated. One look at the
    // hive instead of opening a key and reading it: this runs for every text.
    const auto value =
        platform::RegistryStore::load(platform::Hive::CurrentUser)
            ->value(*StringTable::find(strings::kLanguageKey), *StringTable::find(strings::kValueLang));
    if (!value || value->kind != platform::ValueKind::Text)
        return {};
    std::string path = value->text.substr(0, value->text.find('\0'));
    if (platform::utf16::length(path) >= kLangCapacity)
        return {};
    if (!path.empty() && path.front() != '/')
        path = platform::settingsFolder() + "/" + path;
    return path;
}

std::string LoadLocalizedString(int id) {
    if (const auto pack = currentPack())
        if (const std::string* text = pack->find(id))
            return *text;
    return std::string(StringTable::find(id).value_or(std::string_view()));
}

} // namespace settings
