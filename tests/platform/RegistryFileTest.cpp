/*
 * Tests a registry hive held in memory and its text form, the .reg export format. setValue(),
 * setStoredValue() and createKey() fill the tree, serialize() writes it out, and parse() rebuilds
 * a tree from text, so many tests compare what comes back with what went in. Names are matched
 * without regard to case, while the first spelling and the order of values are kept. Data that is
 * neither text nor number survives as raw bytes. Unusable lines are skipped and counted in
 * skippedLines(), and the lines after them are still read.
 */
#include "platform/registry/RegistryFile.h"

#include <gtest/gtest.h>
#include <string>

using platform::Hive;
using platform::RegistryFile;
using platform::RegistryValue;
using platform::ValueKind;

namespace {

// Path below the hive, without the HKEY_ name, which serialize() adds. It has four levels, so a
// file that holds only this key shows four section headers.
constexpr const char* kRoot = "Software\\Norvane\\Lumetra Pro\\2.5";

RegistryValue number(std::string name, std::uint32_t n) {
    RegistryValue v;
    v.name = std::move(name);
    v.kind = ValueKind::Number;
    v.number = n;
    return v;
}

RegistryValue text(std::string name, std::string t) {
    RegistryValue v;
    v.name = std::move(name);
    v.kind = ValueKind::Text;
    v.text = std::move(t);
    return v;
}

// ASSERT returns from this helper only, which keeps an empty optional from being dereferenced; the
// calling test goes on. Names are compared with their exact spelling, and only the field that
// belongs to the kind is looked at.
void expectSame(const std::optional<RegistryValue>& got, const RegistryValue& want) {
    ASSERT_TRUE(got.has_value()) << want.name;
    EXPECT_EQ(got->name, want.name);
    EXPECT_EQ(got->kind, want.kind) << want.name;
    if (want.kind == ValueKind::Number)
        EXPECT_EQ(got->number, want.number) << want.name;
    else
        EXPECT_EQ(got->text, want.text) << want.name;
}

// Ends with a blank line, as the serialized form does. The parse tests put their own sections
// behind it.
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

} // namespace

TEST(RegistryFileWrite, ExportFormatAsTheRegistryEditorWritesIt) {
    RegistryFile file(Hive::CurrentUser);
    // Values are written in the order they were set, so the unnamed one, shown as "@", stays in
    // third place and is not moved to the front.
    ASSERT_TRUE(file.setValue(kRoot, number("Overwrite", 10)));
    ASSERT_TRUE(file.setValue(kRoot, text("CustomPath", "C:\\Out \"new\"")));
    ASSERT_TRUE(file.setValue(kRoot, text("", "default")));
    // A quoted text has to fit on one line, so a text with a line break is written as UTF-16LE
    // bytes: 41,00 for A, 0a,00 for the break, 42,00 for B and 00,00 as terminator.
    ASSERT_TRUE(file.setValue(kRoot, text("Note", "A\nB")));
    EXPECT_EQ(file.serialize(), kHeader + "[HKEY_CURRENT_USER\\Software]\n\n"
                                          "[HKEY_CURRENT_USER\\Software\\Norvane]\n\n"
                                          "[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro]\n\n"
                                          "[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\n"
                                          "\"Overwrite\"=dword:0000000a\n"
                                          "\"CustomPath\"=\"C:\\\\Out \\\"new\\\"\"\n"
                                          "@=\"default\"\n"
                                          "\"Note\"=hex(1):41,00,0a,00,42,00,00,00\n\n");

    RegistryFile classes(Hive::ClassesRoot);
    classes.setValue("HTTP\\shell", text("", "open"));
    EXPECT_NE(classes.serialize().find("[HKEY_CLASSES_ROOT\\HTTP\\shell]\n@=\"open\"\n"), std::string::npos);
    EXPECT_EQ(RegistryFile(Hive::CurrentUser).serialize(), kHeader);
}

TEST(RegistryFileWrite, RoundTripKeepsEveryValueExactly) {
    // Used twice in the value "Long" with a line break between, which forces the hex form: 601
    // characters and a terminator make 602 units or 1204 bytes, so the data must wrap over many
    // lines.
    const std::string longText(300, 'x');
    // The set covers the limits of a number, escapes, characters beyond 16 bits, control
    // characters, bytes that are not valid UTF-8, blanks at the ends, and names that contain the
    // format's own punctuation.
    const RegistryValue values[] = {
        number("Zero", 0),
        number("Max", 0xFFFFFFFF),
        text("Empty", ""),
        text("Escapes", "back\\slash \"quote\" \\\\ end\\"),
        text("Unicode", "Gr\xC3\xBC\xC3\x9F"
                        "e \xF0\x9F\x93\xB7 \xE6\x97\xA5"),
        text("Controls", "tab\there\r\nline\x01\x7F"),
        text("NotUtf8", "caf\xE9 \xFF\xC3"),
        text("NotUtf8WithBreak", "caf\xE9\n\xFF"),
        text("Long", longText + "\n" + longText),
        text("TrailingBlank ", "  blanks  "),
        text("", "the default"),
        text("name with = and ] and \\ and \"", "v"),
    };
    RegistryFile file(Hive::CurrentUser);
    for (const auto& v : values)
        ASSERT_TRUE(file.setValue(kRoot, v)) << v.name;
    // Stands for a type the class does not interpret. The type tag and the bytes have to come back
    // as they were, and 200 bytes are enough to need continuation lines.
    RegistryFile::StoredValue raw;
    raw.value.name = "Expand";
    raw.raw = true;
    raw.rawType = "hex(2)";
    raw.rawBytes.assign(200, 0x41);
    ASSERT_TRUE(file.setStoredValue(kRoot, raw));
    // A key without values, created along with its missing parent. Nothing but its section header
    // can carry it through the file.
    file.createKey(std::string(kRoot) + "\\Empty\\Deep");

    const std::string written = file.serialize();
    // pos stands on a line break, so the line behind it has next - pos - 1 characters: breaks at
    // 10 and 15 enclose 4. The very first line has no break before it and is not measured.
    for (std::size_t pos = 0; (pos = written.find('\n', pos)) != std::string::npos; ++pos) {
        const std::size_t next = written.find('\n', pos + 1);
        EXPECT_LE((next == std::string::npos ? written.size() : next) - pos - 1, 80u)
            << "wrapped like the editor";
    }
    const RegistryFile back = RegistryFile::parse(Hive::CurrentUser, written);
    EXPECT_EQ(back.skippedLines(), 0u);
    for (const auto& v : values)
        expectSame(back.value(kRoot, v.name), v);
    const auto stored = back.storedValues(kRoot);
    // The extra entry is the raw value. It was set last, so back() finds it.
    ASSERT_EQ(stored.size(), std::size(values) + 1);
    EXPECT_TRUE(stored.back().raw);
    EXPECT_EQ(stored.back().rawType, "hex(2)");
    EXPECT_EQ(stored.back().rawBytes, raw.rawBytes);
    EXPECT_TRUE(back.hasKey(std::string(kRoot) + "\\Empty\\Deep"));
    EXPECT_EQ(back.serialize(), written);
}

namespace {

// One value line and what becomes of it. With present, value() returns it; with keptRaw, only
// storedValues() shows it, as bytes; with neither, the line is skipped. The kind, number and text
// are compared only when present is true.
struct ParseCase {
    const char* name;
    const char* line;
    bool present;
    ValueKind kind;
    std::uint32_t number;
    const char* text;
    bool keptRaw;
};

class RegistryFileParse : public ::testing::TestWithParam<ParseCase> {};

} // namespace

TEST_P(RegistryFileParse, ValueLine) {
    const ParseCase& c = GetParam();
    const std::string input = kHeader + "[HKEY_CURRENT_USER\\K]\n" + c.line + "\n\"after\"=dword:00000001\n";
    const RegistryFile file = RegistryFile::parse(Hive::CurrentUser, input);
    // rfind() with position 0 tests for a prefix. A line that starts with '@' sets the unnamed
    // value, and the others are looked up as "a".
    const std::string valueName = std::string(c.line).rfind("@", 0) == 0 ? "" : "a";
    const auto v = file.value("K", valueName);
    ASSERT_EQ(v.has_value(), c.present);
    if (c.present) {
        EXPECT_EQ(v->kind, c.kind);
        if (c.kind == ValueKind::Number)
            EXPECT_EQ(v->number, c.number);
        else
            EXPECT_EQ(v->text, c.text);
    }
    const auto stored = file.storedValues("K");
    // Stored values keep the order of the file, so the line under test comes first if it was kept.
    // If it was skipped, front() is "after", which is not raw.
    const bool raw = !stored.empty() && stored.front().raw;
    EXPECT_EQ(raw, c.keptRaw);
    // A skipped line counts once. Data kept raw is not a skipped line, even though value() does
    // not return it.
    EXPECT_EQ(file.skippedLines(), (c.present || c.keptRaw) ? 0u : 1u);
    EXPECT_TRUE(file.value("K", "after")) << "a bad line never takes the next one with it";
}

// Short numbers are accepted (FF is 255), but nine digits are refused, not cut. A backslash before
// an ordinary letter stands for itself. hex(4) is little-endian: 0a,01,00,00 is 0x10a. The pair
// d83d, dcf7 joins to U+1F4F7, four bytes in UTF-8. Well-formed hex bytes that do not fit their
// type, such as one byte for hex(1) or two for hex(4), are kept raw, while a malformed list such
// as "01,,02" is skipped.
INSTANTIATE_TEST_SUITE_P(
    Lines, RegistryFileParse,
    ::testing::Values(
        ParseCase{"Dword", "\"a\"=dword:0000000a", true, ValueKind::Number, 10, "", false},
        ParseCase{"DwordShortUpper", "\"a\"=DWORD:FF", true, ValueKind::Number, 255, "", false},
        ParseCase{"DwordTooLong", "\"a\"=dword:123456789", false, ValueKind::Number, 0, "", false},
        ParseCase{"DwordEmpty", "\"a\"=dword:", false, ValueKind::Number, 0, "", false},
        ParseCase{"DwordNotHex", "\"a\"=dword:0000000g", false, ValueKind::Number, 0, "", false},
        ParseCase{"Text", "\"a\"=\"hello\"", true, ValueKind::Text, 0, "hello", false},
        ParseCase{"TextEscapes", "\"a\"=\"x\\\\y\\\"z\"", true, ValueKind::Text, 0, "x\\y\"z", false},
        ParseCase{"TextLoneBackslashAsTyped", "\"a\"=\"C:\\Pictures\\Out\"", true, ValueKind::Text, 0,
                  "C:\\Pictures\\Out", false},
        ParseCase{"TextEmpty", "\"a\"=\"\"", true, ValueKind::Text, 0, "", false},
        ParseCase{"TextBlanksAroundEquals", "\"a\" = \"v\"  ", true, ValueKind::Text, 0, "v", false},
        ParseCase{"TextUnterminated", "\"a\"=\"hello", false, ValueKind::Text, 0, "", false},
        ParseCase{"TextTrailingJunk", "\"a\"=\"hello\" junk", false, ValueKind::Text, 0, "", false},
        ParseCase{"Default", "@=\"dflt\"", true, ValueKind::Text, 0, "dflt", false},
        ParseCase{"Hex1", "\"a\"=hex(1):41,00,0a,00,42,00,00,00", true, ValueKind::Text, 0, "A\nB", false},
        ParseCase{"Hex1NoTerminator", "\"a\"=hex(1):41,00,42,00", true, ValueKind::Text, 0, "AB", false},
        ParseCase{"Hex1Continued", "\"a\"=hex(1):41,00,\\\n  42,00,00,00", true, ValueKind::Text, 0, "AB",
                  false},
        ParseCase{"Hex1Surrogates", "\"a\"=hex(1):3d,d8,f7,dc,00,00", true, ValueKind::Text, 0,
                  "\xF0\x9F\x93\xB7", false},
        ParseCase{"Hex1OddSize", "\"a\"=hex(1):41", false, ValueKind::Text, 0, "", true},
        ParseCase{"Hex4", "\"a\"=hex(4):0a,01,00,00", true, ValueKind::Number, 0x10a, "", false},
        ParseCase{"Hex4WrongSize", "\"a\"=hex(4):0a,00", false, ValueKind::Number, 0, "", true},
        ParseCase{"ExpandString", "\"a\"=hex(2):25,00,00,00", false, ValueKind::Text, 0, "", true},
        ParseCase{"Binary", "\"a\"=hex:01,02,03", false, ValueKind::Text, 0, "", true},
        ParseCase{"MultiStringEmpty", "\"a\"=hex(7):", false, ValueKind::Text, 0, "", true},
        ParseCase{"HexBadByte", "\"a\"=hex(1):zz,00", false, ValueKind::Text, 0, "", false},
        ParseCase{"HexBadType", "\"a\"=hex(q):00", false, ValueKind::Text, 0, "", false},
        ParseCase{"HexDoubleComma", "\"a\"=hex:01,,02", false, ValueKind::Text, 0, "", false},
        ParseCase{"DeleteDirective", "\"a\"=-", false, ValueKind::Text, 0, "", false},
        ParseCase{"NoData", "\"a\"", false, ValueKind::Text, 0, "", false},
        ParseCase{"UnquotedName", "a=dword:00000001", false, ValueKind::Text, 0, "", false},
        ParseCase{"UnknownKind", "\"a\"=qword:1", false, ValueKind::Text, 0, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryFileParse, AQuotedTextEndsAtAZeroByteAndReadsBackAsWritten) {
    // A zero byte in a hand-edited file: the text stops there, as hex(1) does,
    // so what is written reads back the same (found by fuzzing).
    const std::string input =
        kHeader + "[HKEY_CURRENT_USER\\K]\n\"a\"=\"ab\x01" + std::string("\0cd", 3) + "\"\n";
    // The explicit length 3 keeps the zero byte in the input; converted without it, the literal
    // would give an empty string. The quoted data is a, b, 0x01, zero, c, d, and only the first
    // three remain.
    const RegistryFile file = RegistryFile::parse(Hive::CurrentUser, input);
    ASSERT_TRUE(file.value("K", "a"));
    EXPECT_EQ(file.value("K", "a")->text, "ab\x01");
    const std::string written = file.serialize();
    EXPECT_EQ(RegistryFile::parse(Hive::CurrentUser, written).serialize(), written);
}

TEST(RegistryFileParse, SectionsCommentsAndEncodings) {
    const std::string input = "REGEDIT4\r\n"
                              "\"orphan\"=dword:00000001\r\n"
                              "; a comment\r\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\X]\r\n"
                              "\"other\"=dword:00000001\r\n"
                              "[-HKEY_CURRENT_USER\\Gone]\r\n"
                              "\"deleted\"=dword:00000001\r\n"
                              "[hkey_current_user\\Software\\App]\r\n"
                              "\"Value\"=dword:00000001\r\n"
                              "garbage line\r\n"
                              "[HKEY_CURRENT_USER\\Software\\app]\r\n"
                              "\"VALUE\"=dword:00000002\r\n"
                              "\"more\"=\"x\"\r\n"
                              "[HKEY_CURRENT_USER\\Bad\\\\Path]\r\n"
                              "\"lost\"=dword:00000001\r\n"
                              "[HKEY_CURRENT_USER\\Unclosed\r\n";
    // A refused header also ends the section before it. The values below it are skipped with it
    // and do not land in the key that was open, until a usable header follows.
    const RegistryFile file = RegistryFile::parse(Hive::CurrentUser, input);
    // orphan, other section header and value, deletion header and value,
    // garbage, bad path header and value, unclosed header.
    EXPECT_EQ(file.skippedLines(), 9u);
    EXPECT_FALSE(file.hasKey("Software\\X"));
    EXPECT_FALSE(file.hasKey("Gone"));
    // Neither the doubled backslash nor the missing bracket leaves part of a path behind, so "Bad"
    // and "Unclosed" are not listed.
    EXPECT_EQ(file.subkeys(""), std::vector<std::string>{"Software"});
    EXPECT_EQ(file.subkeys("SOFTWARE"), std::vector<std::string>{"App"}) << "first spelling kept";
    // The sections "App" and "app" are one key, so it collects the lines of both: "Value", set
    // twice, and "more".
    const auto values = file.values("software\\APP");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, "Value") << "a later duplicate replaces the data, not the spelling";
    EXPECT_EQ(values[0].number, 2u);
    EXPECT_EQ(values[1].text, "x");
}

TEST(RegistryFileParse, ByteOrderMarksAndUtf16Exports) {
    const std::string body = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n"
                             "\"Path\"=\"C:\\\\Bilder \xC3\xBC\"\r\n";
    // The mark stands directly before the header line and must not become part of it.
    const RegistryFile utf8 = RegistryFile::parse(Hive::CurrentUser, "\xEF\xBB\xBF" + body);
    ASSERT_TRUE(utf8.value("K", "Path"));
    EXPECT_EQ(utf8.value("K", "Path")->text, "C:\\Bilder \xC3\xBC");

    // The registry editor exports UTF-16LE with a byte-order mark.
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    const std::u16string units = u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n"
                                 u"\"Path\"=\"C:\\\\Bilder \u00fc\"\r\n\"N\"=dword:00000005\r\n";
    // Writes each 16-bit unit in both byte orders: U+00FC becomes FC 00 in le and 00 FC in be.
    for (const char16_t u : units) {
        le += static_cast<char>(u & 0xFF);
        le += static_cast<char>(u >> 8);
        be += static_cast<char>(u >> 8);
        be += static_cast<char>(u & 0xFF);
    }
    // Whatever the encoding of the file, text is handed out as UTF-8, so U+00FC is expected as C3
    // BC.
    for (const std::string& bytes : {le, be}) {
        const RegistryFile file = RegistryFile::parse(Hive::CurrentUser, bytes);
        ASSERT_TRUE(file.value("K", "Path"));
        EXPECT_EQ(file.value("K", "Path")->text, "C:\\Bilder \xC3\xBC");
        ASSERT_TRUE(file.value("K", "N"));
        EXPECT_EQ(file.value("K", "N")->number, 5u);
    }
    // An odd trailing byte of a UTF-16 file is ignored.
    EXPECT_TRUE(RegistryFile::parse(Hive::CurrentUser, le + "x").value("K", "N"));
}

TEST(RegistryFileParse, TruncatedFileKeepsEveryCompleteLine) {
    RegistryFile file(Hive::CurrentUser);
    file.setValue(kRoot, number("Overwrite", 1));
    file.setValue(kRoot, text("CustomPath", "/home/ann/Pictures/\"out\""));
    // The line break forces the hex form, so this value spans several lines and many cuts fall
    // between its continuation lines.
    file.setValue(kRoot, text("CaptionText", std::string(100, 'c') + "\n" + std::string(100, 'd')));
    file.setValue(std::string(kRoot) + "\\Sub", number("Deep", 7));
    const std::string full = file.serialize();

    // The range includes 0, an empty file, and full.size(), the whole file.
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        const std::string part = full.substr(0, cut);
        const RegistryFile back = RegistryFile::parse(Hive::CurrentUser, part);
        // Every value whose line (and continuation lines) ended before the
        // cut must come back unchanged; a value cut short must not appear
        // with other data, not even a number cut between its digits.
        for (const std::string& key : {std::string(kRoot), std::string(kRoot) + "\\Sub"}) {
            for (const auto& v : file.values(key)) {
                const auto got = back.value(key, v.name);
                // Searching the text for the quoted name works because the four names are unique
                // across both keys and contain nothing that would be escaped.
                const std::size_t at = full.find("\"" + v.name + "\"=");
                std::size_t end = full.find('\n', at);
                // A backslash before the break means that the value goes on, so end moves to the
                // break that really closes it.
                while (full[end - 1] == '\\')
                    end = full.find('\n', end + 1);
                // With end < cut the closing break is part of the input and the value must be
                // there. Otherwise it may be missing, but if it is found it must be right. Short
                // numbers are legal, so dword:00000001 cut after seven digits would read as 0 if
                // the unfinished line were accepted.
                if (end < cut || got)
                    expectSame(got, v);
            }
        }
    }
}

TEST(RegistryFileParse, HostileInputIsBounded) {
    // A header nesting far deeper than the registry allows, and names far
    // longer than it allows, are refused instead of building huge trees.
    std::string deep = "[HKEY_CURRENT_USER";
    for (int i = 0; i < 100000; ++i)
        deep += "\\a";
    const RegistryFile a = RegistryFile::parse(Hive::CurrentUser, deep + "]\n\"v\"=dword:1\n");
    EXPECT_TRUE(a.subkeys("").empty());
    // 256 characters is one more than the longest key name that validPath() accepts.
    const RegistryFile b =
        RegistryFile::parse(Hive::CurrentUser, "[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n");
    EXPECT_TRUE(b.subkeys("").empty());
    // The length is given because the data starts with zero bytes. Ten counts the nine characters
    // written and the zero that ends the literal.
    const RegistryFile c = RegistryFile::parse(Hive::CurrentUser, std::string("\0\0\xFF\x01[\"]=\n", 10));
    EXPECT_TRUE(c.subkeys("").empty());
}

TEST(RegistryFileKeys, SubkeysSortCaseInsensitivelyAsTheRegistryDoes) {
    RegistryFile file(Hive::CurrentUser);
    for (const char* name : {"b", "A", "2.3", "10.0", "_x", "B2", "Zeta"})
        ASSERT_TRUE(file.createKey(std::string("P\\") + name));
    // The order is that of upper-case names: '_' (0x5F) comes after 'Z' (0x5A), where comparing in
    // lower case would put it before 'a' (0x61). Digits are compared as characters, so "10.0"
    // precedes "2.3".
    EXPECT_EQ(file.subkeys("p"), (std::vector<std::string>{"10.0", "2.3", "A", "b", "B2", "Zeta", "_x"}));
    // Creating a key that exists succeeds and adds nothing; the count below stays at seven.
    EXPECT_TRUE(file.createKey("P\\B")) << "an existing key in another case";
    EXPECT_EQ(file.subkeys("P").size(), 7u);
    EXPECT_TRUE(file.subkeys("Missing").empty());
}

TEST(RegistryFileKeys, InvalidPathsAndNamesAreRefused) {
    std::string deep = "a";
    // The string starts with one level and the loop adds kMaxDepth - 1, so deep is exactly at the
    // limit and one more "\\a" exceeds it.
    for (std::size_t i = 1; i < RegistryFile::kMaxDepth; ++i)
        deep += "\\a";
    struct Case {
        std::string path;
        bool valid;
    } cases[] = {
        {"", true},
        {"Software\\Norvane", true},
        {"with blank \\ and ] [", true},
        {"a\\\\b", false},
        {"\\a", false},
        {"a\\", false},
        {"tab\there", false},
        {std::string(255, 'k'), true},
        {std::string(256, 'k'), false},
        {deep, true},
        {deep + "\\a", false},
    };
    // createKey() and setValue() must agree with validPath() on each path. The empty path is valid
    // and means the hive itself, which can hold values too.
    for (const auto& c : cases) {
        EXPECT_EQ(RegistryFile::validPath(c.path), c.valid) << c.path.substr(0, 40);
        RegistryFile file(Hive::CurrentUser);
        EXPECT_EQ(file.createKey(c.path), c.valid);
        EXPECT_EQ(file.setValue(c.path, number("n", 1)), c.valid);
    }
    RegistryFile file(Hive::CurrentUser);
    // A value's name stands in quotes on its line and has no hex form, so a line break or a zero
    // byte in it is refused. A tab is allowed here, unlike in a key path.
    EXPECT_FALSE(file.setValue("K", number("line\nbreak", 1)));
    EXPECT_FALSE(file.setValue("K", number(std::string("nul\0", 4), 1)));
    EXPECT_TRUE(file.setValue("K", number("tab\tok", 1)));
    EXPECT_EQ(RegistryFile::parse(Hive::CurrentUser, file.serialize()).value("K", "tab\tok")->number, 1u);
}

TEST(RegistryFileValues, AKeyWith100000ValuesLoadsWhole) {
    std::string bytes = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n";
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i)
        bytes += "\"Value" + std::to_string(i) + "\"=dword:" + (i % 2 ? "00000001" : "00000002") + "\n";
    // A later line of the same name in another case replaces the first in place.
    bytes += "\"VALUE5\"=\"text now\"\n";
    // Odd numbers hold 1 and even ones 2, which is what the lookups below expect. The added line
    // "VALUE5" replaces "Value5", so the count remains 100000.
    RegistryFile file = RegistryFile::parse(Hive::CurrentUser, bytes);
    EXPECT_EQ(file.skippedLines(), 0u);
    const auto values = file.values("K");
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(values[0].name, "Value0");
    EXPECT_EQ(values[kCount - 1].name, "Value99999");
    EXPECT_EQ(values[5].name, "Value5");
    EXPECT_EQ(values[5].text, "text now");
    EXPECT_EQ(file.value("K", "value77777")->number, 1u);
    EXPECT_EQ(file.value("K", "VALUE12344")->number, 2u);

    // Deleting from the middle keeps every other name findable and the
    // order of the rest as it was.
    EXPECT_TRUE(file.deleteValue("K", "Value50000"));
    EXPECT_FALSE(file.value("K", "Value50000"));
    EXPECT_EQ(file.value("K", "Value50001")->number, 1u);
    // Overwrites Value99999 under another spelling, while "New" is appended. With one value
    // deleted and one added, the total is 100000 again.
    file.setValue("K", number("value99999", 7));
    file.setValue("K", number("New", 8));
    const RegistryFile again = RegistryFile::parse(Hive::CurrentUser, file.serialize());
    const auto after = again.values("K");
    ASSERT_EQ(after.size(), static_cast<std::size_t>(kCount));
    // Everything behind the deleted entry moves up by one: Value50001 now has index 50000, and
    // Value99999 has 99998, which is kCount - 2.
    EXPECT_EQ(after[50000].name, "Value50001");
    EXPECT_EQ(after[kCount - 2].name, "Value99999");
    EXPECT_EQ(after[kCount - 2].number, 7u);
    EXPECT_EQ(after[kCount - 1].name, "New");
}

TEST(RegistryFileKeys, DeleteKeysAndValues) {
    RegistryFile file(Hive::CurrentUser);
    file.setValue("A\\B\\C", number("n", 1));
    file.setValue("A\\B", text("t", "x"));
    file.setValue("A\\B", number("m", 2));

    // Key and value are found in either case. The second call returns false because the value is
    // already gone, and so does a call for a key that does not exist.
    EXPECT_TRUE(file.deleteValue("a\\b", "T"));
    EXPECT_FALSE(file.deleteValue("A\\B", "t"));
    EXPECT_FALSE(file.deleteValue("Missing", "t"));
    ASSERT_EQ(file.values("A\\B").size(), 1u);

    // Deleting a key takes its subkeys along but leaves the parent.
    EXPECT_TRUE(file.deleteKey("a\\B"));
    EXPECT_FALSE(file.hasKey("A\\B\\C"));
    EXPECT_TRUE(file.hasKey("A"));
    // Unlike deleteValue(), deleteKey() also succeeds when there is nothing to delete.
    EXPECT_TRUE(file.deleteKey("A\\Never\\There"));
    EXPECT_FALSE(file.deleteKey("")) << "the hive itself stays";

    // Replacing a value of another kind keeps its place and spelling.
    file.setValue("K", number("First", 1));
    file.setValue("K", text("Second", "s"));
    // Matches "First" without regard to case: number becomes text, while index 0 and the old
    // spelling remain.
    file.setValue("K", text("FIRST", "now text"));
    const auto values = file.values("K");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, "First");
    EXPECT_EQ(values[0].kind, ValueKind::Text);
}

TEST(RegistryFileValues, DataSizeCountsUtf16Bytes) {
    RegistryFile::StoredValue v;
    v.value = number("n", 1);
    EXPECT_EQ(v.dataSize(), 4u);
    // Counted as UTF-16 without a terminator: 1 + 1 + 1 + 2 units of two bytes make 10, although
    // the UTF-8 string has 8 bytes.
    v.value = text("t", "ab\xC3\xBC\xF0\x9F\x93\xB7");
    EXPECT_EQ(v.dataSize(), 10u) << "a, b, u-umlaut one unit each, the camera two";
    // Once raw is set, the size comes from rawBytes and the text in value no longer counts.
    v.raw = true;
    v.rawBytes.assign(600, 0);
    EXPECT_EQ(v.dataSize(), 600u);
}
