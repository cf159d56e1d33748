/*
 * Pins down how BuildNewNames turns picture paths, a mask, a letter-case choice and a counter into
 * new file names, and when it refuses them. Two tables feed parameterised tests: one compares
 * whole name lists and the acceptance, the other the refusal recorded for the first picture.
 * Single tests then cover the clock, the photo's own moment and camera, and counting in the order
 * pictures were taken. The clock is passed in as a function wherever a mask prints the current
 * date or time, so the expected names do not depend on when the tests run. The paths are plain
 * text and the capture details are built by hand; the tests write no files.
 */
#include "engine/BuildNewNames.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using engine::BuildNewNames;
using engine::NewNames;
using engine::RenameCase;
using engine::RenameCounter;

namespace {

// 2024-03-07 09:05:02, a moment whose every field needs its padding.
std::tm fixedMoment() {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 2;
    return t;
}

// One row of the table, filled by position, so the order of the fields matters. The label becomes
// part of the test's name: it must be unique and hold only letters, digits and underscores. The
// counter's three values are the digits to pad to, then the start and the step as typed text: {2,
// "5", "5"} counts 05, 10, 15. The expected names stand in the order of the pictures.
struct NamesCase {
    const char* label;
    std::vector<std::string> pictures;
    std::string mask;
    RenameCase caseChoice;
    RenameCounter counter;
    std::vector<std::string> want;
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NamesCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const NamesCase& c, std::ostream* os) {
    *os << c.label;
}

class NewNamesCases : public ::testing::TestWithParam<NamesCase> {};

// Each row runs twice, without and with capture details, and must give the same result both times.
TEST_P(NewNamesCases, GiveTheNamesAndAcceptance) {
    const NamesCase& c = GetParam();
    const NewNames got = BuildNewNames(c.pictures, c.mask, c.caseChoice, c.counter, fixedMoment);
    EXPECT_EQ(got.names, c.want);
    // Acceptance is one answer for the whole list: a single refused picture makes it false even
    // when the others got usable names.
    EXPECT_EQ(got.accepted, c.accepted);
    // What the photos say of themselves changes nothing for a mask without
    // their tokens, even a camera name that looks like a token.
    engine::RenameCaptures captures;
    // Details are matched to pictures by index, so there is one entry for each. The index serves
    // as the seconds, giving every picture a different moment.
    for (std::size_t i = 0; i < c.pictures.size(); ++i)
        captures.details.push_back({engine::CaptureTime{2001, 2, 3, 4, 5, static_cast<int>(i)}, "Cam [N]"});
    const NewNames withDetails = BuildNewNames(c.pictures, c.mask, c.caseChoice, c.counter, captures, fixedMoment);
    EXPECT_EQ(withDetails.names, c.want);
    EXPECT_EQ(withDetails.accepted, c.accepted);
}

// Longer than the 255 bytes a name may have, even before an extension is added.
const std::string kLong(300, 'x');

// `count` CJK characters: three bytes and one UTF-16 unit each.
std::string cjk(int count) {
    // Puts names on both sides of the byte limit. cjk(84) with ".jpg" is 84 * 3 + 4 = 256 bytes
    // and is refused; cjk(83) with "xx.jpg" is 249 + 6 = 255 and passes. A limit counted in
    // characters would accept both.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\xe6\x97\xa5";
    return text;
}

// Rows worth tracing before changing the builder: a start of 5 and a step of 5 over "[N]_[C]_[C]"
// give x 05 and 10, then y 15 and 20, since the count advances at each token and not at each
// picture. A step of "123" is cut to 12, so 1 is followed by 13. The title "a[C]" put in for [N]
// still gets its counter, while "a[N]" keeps its brackets and is refused for them. An overlong
// name shows "Error!" only when no earlier picture has failed; otherwise the computed name stays,
// though the list is refused.
INSTANTIATE_TEST_SUITE_P(
    Masks, NewNamesCases,
    ::testing::Values(
        NamesCase{"CounterKeepsEachExtensionLowerCased",
                  {"/p/a.JPG", "/p/b.png", "/p/c.jpeg"},
                  "Holiday_[C]",
                  RenameCase::Unchanged,
                  {3, "1", "1"},
                  {"Holiday_001.jpg", "Holiday_002.png", "Holiday_003.jpeg"},
                  true},
        NamesCase{"CounterRunsOnAcrossTokensAndPictures",
                  {"/p/x.jpg", "/p/y.jpg"},
                  "[N]_[C]_[C]",
                  RenameCase::Unchanged,
                  {2, "5", "5"},
                  {"x_05_10.jpg", "y_15_20.jpg"},
                  true},
        NamesCase{"ValuesLongerThanTheDigitsAreNotCut",
                  {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg", "/p/e.jpg"},
                  "[C]",
                  RenameCase::Unchanged,
                  {1, "7", "1"},
                  {"7.jpg", "8.jpg", "9.jpg", "10.jpg", "11.jpg"},
                  true},
        NamesCase{"StepReadsItsFirstTwoCharacters",
                  {"/p/a.jpg", "/p/b.jpg"},
                  "[C]",
                  RenameCase::Unchanged,
                  {1, "1", "123"},
                  {"1.jpg", "13.jpg"},
                  true},
        NamesCase{"StartReadsItsFirstEightCharacters",
                  {"/p/a.jpg"},
                  "[C]",
                  RenameCase::Unchanged,
                  {1, "1234567890", "1"},
                  {"12345678.jpg"},
                  true},
        NamesCase{"NoDigitsPadsNothingAndEmptyBoxesCountFromZero",
                  {"/p/a.jpg", "/p/b.jpg"},
                  "n[C]",
                  RenameCase::Unchanged,
                  {0, "", "x"},
                  {"n0.jpg", "n0.jpg"},
                  true},
        NamesCase{"DateAndTimeArePadded",
                  {"/p/a.jpg"},
                  "[YMD]-[HMS]",
                  RenameCase::Unchanged,
                  {},
                  {"20240307-090502.jpg"},
                  true},
        NamesCase{"SameDateNamesAreAcceptedForSeveralPictures",
                  {"/p/a.jpg", "/p/b.jpg"},
                  "[YMD]-[HMS]",
                  RenameCase::Unchanged,
                  {},
                  {"20240307-090502.jpg", "20240307-090502.jpg"},
                  true},
        NamesCase{"TokenlessMaskOverSeveralPicturesIsRefused",
                  {"/p/a.jpg", "/p/b.jpg"},
                  "photo",
                  RenameCase::Unchanged,
                  {},
                  {"Error!Duplicate file names.", "Error!Duplicate file names."},
                  false},
        NamesCase{"TokenlessMaskOverOnePictureIsAccepted",
                  {"/p/a.jpg"},
                  "photo",
                  RenameCase::Unchanged,
                  {},
                  {"photo.jpg"},
                  true},
        NamesCase{"ColonIsRefused", {"/p/a.jpg"}, "a:b", RenameCase::Unchanged, {}, {"Error!"}, false},
        NamesCase{"FirstLetterUpperLowersTheRest",
                  {"/p/MyPic.JPG"},
                  "hELLO [N]",
                  RenameCase::FirstUpper,
                  {},
                  {"Hello mypic.jpg"},
                  true},
        NamesCase{"AllUpperRaisesTheExtensionToo",
                  {"/p/caf\xc3\xa9.Jpg"},
                  "[N]",
                  RenameCase::AllUpper,
                  {},
                  {"CAF\xc3\xa9.JPG"},
                  true},
        NamesCase{"AllLowerLowersAsciiLettersOnly",
                  {"/p/\xc3\x89T\xc3\x89.PNG"},
                  "[N]-X",
                  RenameCase::AllLower,
                  {},
                  {"\xc3\x89t\xc3\x89-x.png"},
                  true},
        NamesCase{"NameWithoutDotEndsInADot",
                  {"/p/README"},
                  "[N]_x",
                  RenameCase::Unchanged,
                  {},
                  {"README_x."},
                  true},
        NamesCase{"CounterTokenArrivingWithTheTitleIsReplaced",
                  {"/p/a[C].jpg"},
                  "[N]",
                  RenameCase::Unchanged,
                  {3, "1", "1"},
                  {"a001.jpg"},
                  true},
        NamesCase{"TitleTokenInsideTheTitleIsNotSearchedAgain",
                  {"/p/a[N].jpg"},
                  "[N]",
                  RenameCase::Unchanged,
                  {},
                  {"Error!"},
                  false},
        NamesCase{"BlankMaskIsRefusedButKeepsTheName",
                  {"/p/a.jpg"},
                  "  ",
                  RenameCase::Unchanged,
                  {},
                  {"  .jpg"},
                  false},
        NamesCase{"EmptyMaskIsRefused", {"/p/a.jpg"}, "", RenameCase::Unchanged, {}, {".jpg"}, false},
        NamesCase{
            "OverlongNameShowsError", {"/p/a.jpg"}, kLong, RenameCase::Unchanged, {}, {"Error!"}, false},
        NamesCase{"OverlongNameAfterAnEarlierFailureStaysAsComputed",
                  {"/p/a:b.jpg", "/p/c.jpg"},
                  "[N]" + kLong,
                  RenameCase::Unchanged,
                  {},
                  {"Error!", "c" + kLong + ".jpg"},
                  false},
        // Linux file systems hold 255 bytes per name, however few characters.
        NamesCase{"NameOfMoreThan255BytesIsRefused",
                  {"/p/a.jpg"},
                  cjk(84), // 252 bytes + ".jpg"
                  RenameCase::Unchanged,
                  {},
                  {"Error!"},
                  false},
        NamesCase{"NameOf255BytesIsAccepted",
                  {"/p/a.jpg"},
                  cjk(83) + "xx", // 251 bytes + ".jpg"
                  RenameCase::Unchanged,
                  {},
                  {cjk(83) + "xx.jpg"},
                  true}),
    [](const ::testing::TestParamInfo<NamesCase>& info) { return std::string(info.param.label); });

TEST(BuildNewNamesTest, RefusedCharactersEachShowError) {
    // A lone bracket is refused like the other characters, because it forms no token and so
    // remains in the finished name. No clock is passed, which is harmless here as none of these
    // masks prints a time.
    for (const char* mask : {"a[b", "a]b", "a\\b", "a/b", "a:b", "a>b", "a<b", "a?b"}) {
        const NewNames got = BuildNewNames({"/p/x.jpg"}, mask, RenameCase::Unchanged, {});
        EXPECT_EQ(got.names, std::vector<std::string>{"Error!"}) << mask;
        EXPECT_FALSE(got.accepted) << mask;
    }
}

TEST(BuildNewNamesTest, EmptyListIsAccepted) {
    // With no pictures there is nothing to refuse, so even a mask without a token is accepted; the
    // same kind of mask over two pictures is not.
    const NewNames got = BuildNewNames({}, "x", RenameCase::Unchanged, {});
    EXPECT_TRUE(got.names.empty());
    EXPECT_TRUE(got.accepted);
}

TEST(BuildNewNamesTest, EachPictureAsksTheClockAnew) {
    int calls = 0;
    // The count is captured by reference, so it carries on even if the function is copied on its
    // way in.
    const auto clock = [&] {
        std::tm t = fixedMoment();
        // The first call adds 0 seconds and the second adds 1, giving 02 and 03. Reading the clock
        // once for the whole list would repeat 02, and reading it twice for each picture would
        // skip ahead.
        t.tm_sec += calls++;
        return t;
    };
    const NewNames got = BuildNewNames({"/p/a.jpg", "/p/b.jpg"}, "[HMS]", RenameCase::Unchanged, {}, clock);
    EXPECT_EQ(got.names, (std::vector<std::string>{"090502.jpg", "090503.jpg"}));
}

// Reading stops at the first character that is not a digit, and a leading space already counts as
// one, so " 12" gives 0. A number too large for long long stops at its maximum instead of wrapping
// round.
TEST(BuildNewNamesTest, LeadingNumberReadsDigitsOnly) {
    EXPECT_EQ(engine::leadingNumber("12ab3"), 12);
    EXPECT_EQ(engine::leadingNumber(" 12"), 0);
    EXPECT_EQ(engine::leadingNumber(""), 0);
    EXPECT_EQ(engine::leadingNumber("99999999999999999999999"), std::numeric_limits<long long>::max());
}

} // namespace

namespace {

// All shots share one day, so only the time of day decides which was taken first.
engine::CaptureDetails shot(int hour, int minute, int second, std::string camera) {
    return {engine::CaptureTime{2024, 6, 1, hour, minute, second}, std::move(camera)};
}

} // namespace

// The photo's own moment and camera; a photo without them gives empty
// texts, and the tokens count as tokens for the duplicate check.
TEST(BuildNewNamesTest, TokensFromThePhotoItself) {
    const std::vector<std::string> pictures = {"/p/IMG_1.JPG", "/p/DSC_7.jpg", "/p/scan.png"};
    engine::RenameCaptures captures;
    // Only two entries for three pictures: the list may be shorter, and scan.png then counts as
    // having no details. Its tokens become empty while the mask's own "-" and "_" remain, which
    // gives "-__scan.png".
    captures.details = {shot(9, 5, 2, "Canon EOS R6"), shot(23, 59, 58, "NIKON D850")};
    // The clock says 7 March and the shots say 1 June, so a photo token filled from the clock by
    // mistake would show up in the names.
    const NewNames got = BuildNewNames(pictures, "[TYMD]-[THMS]_[CAM]_[N]", RenameCase::Unchanged,
                                       RenameCounter{}, captures, fixedMoment);
    EXPECT_EQ(got.names, (std::vector<std::string>{"20240601-090502_Canon EOS R6_IMG_1.jpg",
                                                   "20240601-235958_NIKON D850_DSC_7.jpg", "-__scan.png"}));
    EXPECT_TRUE(got.accepted);
    EXPECT_TRUE(BuildNewNames({"/p/a.jpg", "/p/b.jpg"}, "Trip [CAM]", RenameCase::Unchanged, RenameCounter{},
                              captures, fixedMoment)
                    .accepted)
        << "a token, so not the check's duplicate names";
    // A title holding a new token is not searched for it.
    EXPECT_EQ(BuildNewNames({"/p/x[CAM].jpg"}, "[N]", RenameCase::Unchanged, RenameCounter{}, captures, fixedMoment)
                  .names,
              std::vector<std::string>{"Error!"});
}

// Photos of two cameras, listed camera by camera, are numbered in the order
// they were taken; equal moments keep the list order and a picture without
// a moment comes last. The names stay in list order.
TEST(BuildNewNamesTest, CounterInTheOrderTheyWereTaken) {
    const std::vector<std::string> pictures = {"/trip/A_0001.jpg", "/trip/A_0002.jpg", "/trip/A_0003.jpg",
                                               "/trip/B_0001.jpg", "/trip/B_0002.jpg", "/trip/notes.png"};
    engine::RenameCaptures captures;
    // In order of time: A_0001 (10:00:05) gets 01, B_0001 (10:01) 02, A_0003 and B_0002 (both
    // 10:02) 03 and 04 by their place in the list, A_0002 (10:03) 05, and notes.png, without a
    // moment, 06.
    captures.details = {shot(10, 0, 5, "A"), shot(10, 3, 0, "A"), shot(10, 2, 0, "A"),
                        shot(10, 1, 0, "B"), shot(10, 2, 0, "B"), {std::nullopt, ""}};
    captures.takenOrder = true;
    RenameCounter counter;
    counter.digits = 2;
    const NewNames got = BuildNewNames(pictures, "Trip_[C]", RenameCase::Unchanged, counter, captures, fixedMoment);
    EXPECT_EQ(got.names, (std::vector<std::string>{"Trip_01.jpg", "Trip_05.jpg", "Trip_03.jpg", "Trip_02.jpg",
                                                   "Trip_04.jpg", "Trip_06.png"}));
    // The details stay in place and only the switch changes, so A_0002 goes from 05 back to 02,
    // its place in the list.
    captures.takenOrder = false;
    EXPECT_EQ(BuildNewNames(pictures, "Trip_[C]", RenameCase::Unchanged, counter, captures, fixedMoment).names[1],
              "Trip_02.jpg");
    // Details are needed when counting goes by the moment taken, whatever the mask holds, or when
    // the mask has a token of the photo's own. Clock, title and counter tokens do not need them.
    EXPECT_TRUE(engine::needsCaptureDetails("[N]", true));
    EXPECT_TRUE(engine::needsCaptureDetails("x[THMS]", false));
    EXPECT_FALSE(engine::needsCaptureDetails("[N]_[YMD]_[HMS]_[C]", false));

    // A refusal stays with its own picture when the counter goes by the moment.
    captures.details = {shot(10, 0, 0, "A"), shot(9, 0, 0, "A")};
    // Has to be set again, as it was switched off above for the comparison in list order.
    captures.takenOrder = true;
    const NewNames refused =
        BuildNewNames({"/p/ok.jpg", "/p/x:y.jpg"}, "[N]_[C]", RenameCase::Unchanged, counter, captures, fixedMoment);
    // x:y.jpg was taken an hour earlier, so it is counted first and uses up 01 although it is
    // refused; ok.jpg therefore gets 02. Both results return to their places in the list.
    EXPECT_EQ(refused.names, (std::vector<std::string>{"ok_02.jpg", "Error!"}));
    EXPECT_EQ(refused.refusals, (std::vector<engine::RenameRefusal>{engine::RenameRefusal::None,
                                                                     engine::RenameRefusal::Character}));
}

namespace {

using engine::RenameRefusal;

// The expected name and refusal describe the first picture only; further pictures are there for
// the rule on masks without a token.
struct RefusalCase {
    const char* label;
    std::vector<std::string> pictures;
    std::string mask;
    std::string want;
    RenameRefusal refusal;
};

class RefusedNames : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedNames, SayWhichRuleRefusedThem) {
    const RefusalCase& c = GetParam();
    const NewNames got = BuildNewNames(c.pictures, c.mask, RenameCase::Unchanged, {}, fixedMoment);
    // An ASSERT, so the test ends here if the sizes differ and front() below is not called on an
    // empty list.
    ASSERT_EQ(got.refusals.size(), c.pictures.size());
    EXPECT_EQ(got.names.front(), c.want);
    EXPECT_EQ(got.refusals.front(), c.refusal);
    // Comparing with the first refusal alone is enough because each row has one picture, or two
    // that break the same rule. A row whose second picture alone is refused would not fit this
    // check.
    EXPECT_EQ(got.accepted, c.refusal == RenameRefusal::None);
}

// ".a:b" breaks two rules and must report the character, which fixes the order of the checks.
// "[N]. v2." keeps its last dot and then gains the extension, hence the double dot in "a.
// v2..jpg". The row with accented letters guards the control character check: their bytes lie
// above 0x7f and are negative where char is signed, so a plain "less than 0x20" would refuse them.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedNames,
    ::testing::Values(
        RefusalCase{"HiddenName", {"/p/a.jpg"}, ".hidden", "Error!", RenameRefusal::StartsWithDot},
        RefusalCase{"OneDot", {"/p/a.jpg"}, ".", "Error!", RenameRefusal::StartsWithDot},
        RefusalCase{"TwoDots", {"/p/a"}, "..", "Error!", RenameRefusal::StartsWithDot},
        RefusalCase{"LineBreak", {"/p/a.jpg"}, "a\nb", "Error!", RenameRefusal::ControlCharacter},
        RefusalCase{"Tab", {"/p/a.jpg"}, "[N]\t1", "Error!", RenameRefusal::ControlCharacter},
        RefusalCase{"Delete", {"/p/a.jpg"}, "a\x7f", "Error!", RenameRefusal::ControlCharacter},
        RefusalCase{"RefusedCharacterComesFirst", {"/p/a.jpg"}, ".a:b", "Error!", RenameRefusal::Character},
        RefusalCase{"TooLong", {"/p/a.jpg"}, std::string(300, 'x'), "Error!", RenameRefusal::TooLong},
        RefusalCase{"NoTokenOverTwo", {"/p/a.jpg", "/p/b.jpg"}, "photo", "Error!Duplicate file names.",
                    RenameRefusal::NoToken},
        RefusalCase{"TrailingDotWithoutExtensionIsKept", {"/p/README"}, "[N]_x", "README_x.", RenameRefusal::None},
        RefusalCase{"DotsInsideAreFine", {"/p/a.jpg"}, "[N]. v2.", "a. v2..jpg", RenameRefusal::None},
        RefusalCase{"NonAsciiIsNoControlCharacter", {"/p/a.jpg"}, "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9.jpg",
                    RenameRefusal::None}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.label); });

} // namespace
