/*
 * Checks that MakeApiSig() is plain MD5 written as lowercase hexadecimal, first with the published
 * vectors and then with the texts signed in each exchange. The function gets the finished text and
 * adds nothing to it, so the secret and the order of the parameters are up to its caller.
 */
#include "uploader/MakeApiSig.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct DigestCase {
    std::string source;
    const char* digest;
};

// RFC 1321, appendix A.5.
const DigestCase kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// The signature sources of each exchange, with secret f00dfacecafe1234, key
// a1b2c3d4e5f60718293a4b5c6d7e8f90, frob 72157-frob, token 72157-token and
// photo 4000000001.
const DigestCase kSignatureSources[] = {
    {"f00dfacecafe1234api_keya1b2c3d4e5f60718293a4b5c6d7e8f90methodflickr.auth.getFrob",
     "f1660977363fd70b4c0472bc68983624"},
    {"f00dfacecafe1234api_keya1b2c3d4e5f60718293a4b5c6d7e8f90frob72157-frobpermswrite",
     "6729c335b8c2abc5d699adafce646529"},
    {"f00dfacecafe1234api_keya1b2c3d4e5f60718293a4b5c6d7e8f90frob72157-frobmethodflickr.auth.getToken",
     "55ec63eb0065f21f55b6948acb76a6e9"},
    {"f00dfacecafe1234api_keya1b2c3d4e5f60718293a4b5c6d7e8f90auth_token72157-tokenmethodflickr.auth."
     "checkToken",
     "814074fde547f6954ea3a0d3104e452b"},
    {"f00dfacecafe1234api_keya1b2c3d4e5f60718293a4b5c6d7e8f90auth_token72157-token",
     "6b64ee7c04a54c77826e821edb7f566c"},
    {"f00dfacecafe1234api_keya1b2c3d4e5f60718293a4b5c6d7e8f90auth_token72157-tokenmethodflickr.photos."
     "getInfophoto_id4000000001",
     "dd84496f13ace33355417ff38b904e74"},
    // An empty frob still signs.
    {"f00dfacecafe1234api_keya1b2c3d4e5f60718293a4b5c6d7e8f90frobmethodflickr.auth.getToken",
     "bd05d1f36c04d1c0db63f134194ad629"},
};

TEST(MakeApiSigTest, MatchesRfc1321Vectors) {
    for (const auto& c : kRfc1321)
        EXPECT_EQ(MakeApiSig(c.source), c.digest) << '"' << c.source << '"';
}

// Each source is the secret followed by the names and values in alphabetical order of the names,
// with no separators: api_key comes before auth_token, then frob, method, perms or photo_id.
// Another order would give another digest.
TEST(MakeApiSigTest, SignsEachExchangeSource) {
    for (const auto& c : kSignatureSources)
        EXPECT_EQ(MakeApiSig(c.source), c.digest) << c.source;
}

TEST(MakeApiSigTest, IsStableLowercaseHexOfFixedLength) {
    // Signing the same text twice would reveal state left over from the first call.
    const std::string first = MakeApiSig("f00dfacecafe1234api_key");
    EXPECT_EQ(first, MakeApiSig("f00dfacecafe1234api_key"));
    for (const auto& c : kRfc1321) {
        const std::string sig = MakeApiSig(c.source);
        // Sixteen digest bytes make 32 digits only if leading zeros are kept: the digest of "a"
        // starts with 0c and would shrink to 31 without its zero.
        ASSERT_EQ(sig.size(), 32u);
        EXPECT_EQ(sig.find_first_not_of("0123456789abcdef"), std::string::npos) << sig;
    }
}

TEST(MakeApiSigTest, HashesEmbeddedZeroAndHighBytes) {
    // The whole source is hashed, not up to a terminator.
    EXPECT_NE(MakeApiSig(std::string("ab\0c", 4)), MakeApiSig("ab"));
    // Both bytes are above 0x7f, so hashing them as sign-extended characters would change the
    // result.
    EXPECT_EQ(MakeApiSig("\xc3\xa9"), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
}

} // namespace
