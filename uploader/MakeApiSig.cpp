#include "uploader/MakeApiSig.h"

#include <array>
#include <openssl/evp.h>

std::string MakeApiSig(std::string_view source) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // EVP_Digest only fails when the library cannot allocate; the empty
    // result then signs nothing that the service would accept.
    if (EVP_Digest(source.data(), source.size(), digest.data(), &length, EVP_md5(), nullptr) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0x0f]);
    }
    return text;
}
