#pragma once
// ICC profiles made in code: a small but complete matrix/curve display
// profile (header, tag table, description, white point, primaries, curves,
// copyright), told apart by its description, optionally padded with a
// private tag so it needs several JPEG segments. exiftool, independent of
// our code, reads profiles back out of files.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace icc_fixtures {

namespace detail {

inline void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

inline void append32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.resize(b.size() + 4);
    put32(b, b.size() - 4, v);
}

inline void appendText(std::vector<std::uint8_t>& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}

inline std::uint32_t s15(double v) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 65536.0 + 0.5));
}

inline std::vector<std::uint8_t> xyz(double x, double y, double z) {
    std::vector<std::uint8_t> t;
    appendText(t, "XYZ ");
    append32(t, 0);
    append32(t, s15(x));
    append32(t, s15(y));
    append32(t, s15(z));
    return t;
}

} // namespace detail

/// A profile of colour space `space` ("RGB " or "GRAY"); `padding` bytes of
/// a private tag make it as large as a test needs.
inline std::vector<std::uint8_t> makeProfile(const std::string& description, const char* space = "RGB ",
                                             std::size_t padding = 0) {
    using namespace detail;
    struct Tag {
        const char* sig;
        std::vector<std::uint8_t> data;
    };
    std::vector<Tag> tags;
    std::vector<std::uint8_t> desc;
    appendText(desc, "desc");
    append32(desc, 0);
    append32(desc, static_cast<std::uint32_t>(description.size() + 1));
    appendText(desc, description);
    desc.push_back(0);
    desc.resize(desc.size() + 4 + 4 + 2 + 1 + 67, 0); // no Unicode or ScriptCode text
    tags.push_back({"desc", desc});
    tags.push_back({"wtpt", xyz(0.9642, 1.0, 0.8249)});
    const bool gray = std::string(space) == "GRAY";
    if (!gray) {
        tags.push_back({"rXYZ", xyz(0.4361, 0.2225, 0.0139)});
        tags.push_back({"gXYZ", xyz(0.3851, 0.7169, 0.0971)});
        tags.push_back({"bXYZ", xyz(0.1431, 0.0606, 0.7141)});
    }
    std::vector<std::uint8_t> curve;
    appendText(curve, "curv");
    append32(curve, 0);
    append32(curve, 1);
    curve.insert(curve.end(), {0x02, 0x33, 0, 0}); // gamma 2.2, padded to four bytes
    for (const char* sig :
         gray ? std::vector<const char*>{"kTRC"} : std::vector<const char*>{"rTRC", "gTRC", "bTRC"})
        tags.push_back({sig, curve});
    std::vector<std::uint8_t> cprt;
    appendText(cprt, "text");
    append32(cprt, 0);
    appendText(cprt, "No copyright, use freely");
    cprt.push_back(0);
    while (cprt.size() % 4)
        cprt.push_back(0);
    tags.push_back({"cprt", cprt});
    if (padding > 0) {
        std::vector<std::uint8_t> data;
        appendText(data, "data");
        append32(data, 0);
        append32(data, 1); // binary
        for (std::size_t i = 0; i < padding; ++i)
            data.push_back(static_cast<std::uint8_t>(i * 7 + description.size()));
        while (data.size() % 4)
            data.push_back(0);
        tags.push_back({"zzzz", data});
    }

    std::vector<std::uint8_t> p(128, 0);
    append32(p, static_cast<std::uint32_t>(tags.size()));
    const std::size_t tableAt = p.size();
    p.resize(p.size() + 12 * tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) {
        while (p.size() % 4) // tags start on four-byte boundaries
            p.push_back(0);
        const std::size_t at = p.size();
        p.insert(p.end(), tags[i].data.begin(), tags[i].data.end());
        for (int k = 0; k < 4; ++k)
            p[tableAt + 12 * i + k] = static_cast<std::uint8_t>(tags[i].sig[k]);
        put32(p, tableAt + 12 * i + 4, static_cast<std::uint32_t>(at));
        put32(p, tableAt + 12 * i + 8, static_cast<std::uint32_t>(tags[i].data.size()));
    }
    put32(p, 0, static_cast<std::uint32_t>(p.size()));
    put32(p, 8, 0x02100000);                // version 2.1
    std::copy_n("mntr", 4, p.begin() + 12); // display class
    std::copy_n(space, 4, p.begin() + 16);  // colour space
    std::copy_n("XYZ ", 4, p.begin() + 20); // connection space
    put32(p, 24, (2024u << 16) | 1);        // date: 2024-01-01
    put32(p, 28, (1u << 16) | 0);
    std::copy_n("acsp", 4, p.begin() + 36);
    put32(p, 68, s15(0.9642)); // D50 illuminant
    put32(p, 72, s15(1.0));
    put32(p, 76, s15(0.8249));
    return p;
}

/// The ICC profile exiftool finds in the file at `path`; empty when none.
/// Paths come from test folders only.
inline std::vector<std::uint8_t> profileInFile(const std::string& path) {
    const std::string command = "exiftool -b -ICC_Profile '" + path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::vector<std::uint8_t> out;
    if (!pipe)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0)
        out.insert(out.end(), buf, buf + n);
    return out;
}

} // namespace icc_fixtures
