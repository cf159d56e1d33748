/*
 * Pins the OAuth 1.0 HMAC-SHA1 signature layer by layer: the base string URI, the base string made
 * from method, URI and sorted parameters, and the signature over it. Published examples fix the
 * exact bytes, and the later tests use those building blocks to check what Sign appends. Sign
 * changes the parameter list it is given, adding the protocol parameters and then the signature as
 * the last entry. Nonce and time can be passed in for repeatable results or left out, in which
 * case Sign supplies them.
 */
#include "uploader/OAuthSigner.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using tessaport::FormParams;
using tessaport::OAuthSigner;

// The request for the private photo in RFC 5849, section 1.2, with its
// published signature.
TEST(OAuthSignerTest, SignsThePhotoRequestOfTheRfcExample) {
    // The arguments are consumer key, consumer secret, token and token secret. The two secrets
    // form the HMAC key and never show up among the parameters.
    const OAuthSigner signer("dpf43f3p2l4k3l03", "kd94hf93k423kf44", "nnpp935s01sl7vtp", "pfkkdhi9sl3r4s00");
    const FormParams params = {
        {"file", "vacation.jpg"},
        {"size", "original"},
        {"oauth_consumer_key", "dpf43f3p2l4k3l03"},
        {"oauth_token", "nnpp935s01sl7vtp"},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", "137131202"},
        {"oauth_nonce", "chapoH"},
    };
    EXPECT_EQ(signer.Signature("GET", "http://photos.example.net/photos", params),
              "MdpQcU8iPSUjWoN/UDMsK2sui9I=");
    // The token request of the same example.
    const OAuthSigner temporary("dpf43f3p2l4k3l03", "kd94hf93k423kf44", "hh8y41x9cueuliin",
                                "hdhd0244k9j7ao03");
    // The verifier is signed like any other parameter, so one altered on the way would no longer
    // match the signature.
    EXPECT_EQ(temporary.Signature("POST", "https://photos.example.net/token",
                                  {{"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                                   {"oauth_token", "hh8y41x9cueuliin"},
                                   {"oauth_signature_method", "HMAC-SHA1"},
                                   {"oauth_timestamp", "137131201"},
                                   {"oauth_nonce", "walatlh"},
                                   {"oauth_verifier", "hfdp7dh39dks9884"}}),
              "gKgrFCywp7rO0OXSjdot/IHF7IU=");
}

// RFC 5849, section 3.4.1.1: repeated names, empty values, encoded names
// and values, and a '+' already decoded to a blank.
TEST(OAuthSignerTest, BuildsTheBaseStringOfTheRfcExample) {
    // The order here is deliberately not the sorted one. Sorting works on encoded names and then
    // on values: "c@" becomes "c%40" and precedes "c2" because '%' sorts before '2', and a3 with
    // "2 q" precedes a3 with "a".
    const FormParams params = {
        {"b5", "=%3D"},
        {"a3", "a"},
        {"c@", ""},
        {"a2", "r b"},
        {"oauth_consumer_key", "9djdj82h48djs9d2"},
        {"oauth_token", "kkg2d1bg8f75shh5"},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", "137131201"},
        {"oauth_nonce", "7d8f3e4a"},
        {"c2", ""},
        {"a3", "2 q"},
        {"oauth_signature", "left out"},
    };
    // The method is raised to upper case and the URL's own query is dropped, so b5 appears once,
    // from the parameters. Its value is encoded twice: "=%3D" becomes "%3D%253D" in the parameter
    // text and "%253D%25253D" in the base string.
    EXPECT_EQ(
        OAuthSigner::BaseString("post", "http://example.com/request?b5=%3D%253D", params),
        "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D%"
        "26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26oauth_"
        "signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkg2d1bg8f75shh5");
}

// Scheme and host are lowered while the path keeps its case, and query and fragment go. A port is
// dropped only if it is the default of its own scheme, so 80 stays on an https address; a missing
// path becomes "/". The colons inside a bracketed IPv6 host must not be taken for a port.
TEST(OAuthSignerTest, BaseStringUriKeepsOnlyWhatIdentifiesTheResource) {
    const struct {
        const char* url;
        const char* uri;
    } cases[] = {
        // The two examples of RFC 5849, section 3.4.1.2.
        {"http://EXAMPLE.COM:80/r%20v/X?id=123", "http://example.com/r%20v/X"},
        {"https://www.example.net:8080/?q=1", "https://www.example.net:8080/"},
        {"HTTPS://API.Example.test:443/services/rest/", "https://api.example.test/services/rest/"},
        {"http://127.0.0.1:8080/services/upload/", "http://127.0.0.1:8080/services/upload/"},
        {"https://api.example.test:80/x", "https://api.example.test:80/x"},
        {"http://api.example.test", "http://api.example.test/"},
        {"http://api.example.test/a#part", "http://api.example.test/a"},
        {"http://[::1]:8080/a", "http://[::1]:8080/a"},
        {"http://[::1]/a", "http://[::1]/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OAuthSigner::BaseStringUri(c.url), c.uri) << c.url;
}

TEST(OAuthSignerTest, SignAddsTheProtocolParametersAndASignatureOverAllOfThem) {
    // Blank and '&' in the secrets show whether each one is encoded before they are joined.
    const OAuthSigner signer("key", "secret&1", "token", "token secret");
    FormParams params = {{"method", "flickr.test.login"}};
    ASSERT_TRUE(signer.Sign("GET", "https://api.example.test/services/rest/", params, "n0nce", "1700000000"));
    // The signature cannot cover itself, so the expected value is computed from everything before
    // the last entry.
    FormParams withoutSignature(params.begin(), params.end() - 1);
    // The caller's parameter stays in front, and the added ones follow in alphabetical order.
    EXPECT_EQ(withoutSignature, (FormParams{{"method", "flickr.test.login"},
                                            {"oauth_consumer_key", "key"},
                                            {"oauth_nonce", "n0nce"},
                                            {"oauth_signature_method", "HMAC-SHA1"},
                                            {"oauth_timestamp", "1700000000"},
                                            {"oauth_token", "token"},
                                            {"oauth_version", "1.0"}}));
    ASSERT_EQ(params.back().first, "oauth_signature");
    // Key: both secrets encoded, joined by '&' (the consumer secret's own
    // '&' is encoded, so the two never run together).
    EXPECT_EQ(params.back().second,
              OAuthSigner::HmacSha1("secret%261&token%20secret",
                                    OAuthSigner::BaseString("GET", "https://api.example.test/services/rest/",
                                                            withoutSignature)));

    // Without a token (the temporary credentials' request) there is no
    // oauth_token, and the token secret is empty.
    const OAuthSigner client("key", "secret");
    FormParams first = {{"oauth_callback", "oob"}};
    ASSERT_TRUE(client.Sign("GET", "https://www.example.test/oauth/request_token", first, "n", "1"));
    for (const auto& [name, value] : first)
        EXPECT_NE(name, "oauth_token");
    // The '&' stays in the key even with no token secret after it; a key of just "secret" would
    // give another signature.
    EXPECT_EQ(first.back().second,
              OAuthSigner::HmacSha1(
                  "secret&", OAuthSigner::BaseString("GET", "https://www.example.test/oauth/request_token",
                                                     FormParams(first.begin(), first.end() - 1))));
}

TEST(OAuthSignerTest, EveryRequestGetsAFreshRandomNonceAndTheCurrentTime) {
    std::set<std::string> nonces;
    for (int i = 0; i < 200; ++i) {
        const std::string nonce = OAuthSigner::NewNonce();
        ASSERT_EQ(nonce.size(), 32u);
        EXPECT_EQ(nonce.find_first_not_of("0123456789abcdef"), std::string::npos);
        // The set swallows duplicates, so a size of 200 at the end proves that no nonce came
        // twice.
        nonces.insert(nonce);
    }
    EXPECT_EQ(nonces.size(), 200u);

    const OAuthSigner signer("key", "secret");
    FormParams a, b;
    // Called without nonce and time, Sign has to choose both itself; two otherwise equal requests
    // must still differ.
    ASSERT_TRUE(signer.Sign("GET", "https://x.test/", a));
    ASSERT_TRUE(signer.Sign("GET", "https://x.test/", b));
    EXPECT_NE(tessaport::FormValue(a, "oauth_nonce"), tessaport::FormValue(b, "oauth_nonce"));
    // Allows five seconds either way between signing and this comparison.
    EXPECT_NEAR(std::stoll(tessaport::FormValue(a, "oauth_timestamp")),
                static_cast<long long>(std::time(nullptr)), 5);
}

} // namespace
