/*
 * Builds the texts the batch command gives about itself: general help, help for one operation, the
 * version, a hint that points to --help, and a man(7) page. Each is returned as one string, and
 * nothing is printed here. The help texts and the manual page walk the same batchOperations() and
 * batchOptions() tables, so an entry added there appears without a change here. Help text goes
 * through wrap, which sets lines to a fixed width; the manual page goes through roff, which
 * escapes the text and leaves line filling to the man formatter. The defaults shown are read from
 * first-run settings that firstRun builds on the spot.
 */
#include "extension/batch/BatchHelp.h"

#include "extension/batch/BatchDefaults.h"
#include "settings/LoadLocalizedString.h"

#include <map>
#include <vector>

namespace extension::batch {

namespace {

// Compared with byte counts in wrap, so text beyond ASCII would break earlier than its width on
// screen needs.
constexpr std::size_t kWidth = 79;
// Zero-based: thirty characters of label and blanks come before the help text, which leaves 49 for
// the text on each line.
constexpr std::size_t kHelpColumn = 30;

// This and the notes below must hold no newlines, since wrap breaks at spaces only and would count
// a newline as part of a word. Where a literal continues on the next source line, its first part
// has to end with the space.
constexpr std::string_view kIntro = "Run one Lumetra Pro operation over picture files, without any window.";

// The promise about first-run values holds for the printed defaults too, because they come from
// loadFirstRunValues, not from loadStoredValues.
constexpr std::string_view kDefaultsNote =
    "Options left out take the values the operation's dialog starts with on a first run, never the ones last "
    "chosen in it (use --stored for those). FILE may also be a FOLDER with -r.";

constexpr std::string_view kOutputNote =
    "Standard output lists each file written, one a line, as soon as it is written; messages go to standard "
    "error. A picture left as it is by the operation's rule (not enlarged, already in the format, nothing to "
    "turn) counts as done; its copy is listed when one was made in the destination.";

constexpr std::string_view kOrientationNote =
    "Pictures are judged as displayed: a photo whose EXIF orientation (or a TIFF's own orientation tag) says "
    "to show it turned is sized, cropped, captioned and flipped as a viewer shows it. A JPEG result keeps "
    "the tag; a result in a format that cannot carry one is written upright.";

constexpr std::string_view kValuesNote =
    "On/off options also take yes/no, true/false and 1/0, and words such as jpg, exif, sepia or top-left "
    "may be written in any case.";

// Used by the manual page only; the general help just points there. The four status words
// correspond to the kinds Written, LeftAsItIs, Refused and Failed of PictureOutcome, so a new kind
// or key needs a description here.
constexpr std::string_view kJsonNote =
    "With --json, standard output holds one JSON object a line for each picture, in the order given (files "
    "that cannot be processed among them), each printed as soon as the picture is finished: source (the "
    "name as given), result (the full path written, or null), status (processed; skipped-by-rule: left as "
    "it is by the operation's rule, which counts as done; left: not written because its result would "
    "replace a file it must not, see --no-clobber; failed), reason (the message, or null), width and "
    "height of the picture written, as displayed (null when nothing was encoded, as for a copy), replaced "
    "(the file that was there and was written over, or null) and removed (the source a conversion took "
    "the place of, or null). Bytes of a name that are not UTF-8 are written as \\udcXX escapes "
    "(Python's surrogateescape), so the name can be got back.";

// Ends in a colon because manPage puts kParallelExample directly after it.
constexpr std::string_view kParallelNote =
    "Several processes, on one machine or many, share the work as GNU parallel hands each a slice of one "
    "list; with --no-clobber a result another process wrote first is never replaced (that picture is "
    "left, exit status 1), the --json lines of the slices can be joined as they are, and each slice's "
    "exit status and standard error say what failed in it:";

// Never passed through wrap: its line breaks and indentation are part of the commands. find ends
// each name with a NUL and parallel cuts its input at NULs, so a slice holds whole names even when
// one contains a newline. In the awk line, NR > 1 skips the heading of the job log.
constexpr std::string_view kParallelExample =
    "cd Photos && find . -name '*.jpg' -print0 |\n"
    "  parallel --pipe --recend '\\0' -N 500 --sshlogin 4/: \\\n"
    "    --joblog ~/slices.log --results ~/slices/{#}/ \\\n"
    "    quorvix batch resize --long-edge 1600 -r --dest /shared/out \\\n"
    "    --no-clobber --json -0 --files-from -\n"
    "cat ~/slices/*/stdout > results.jsonl   # one JSON line a picture\n"
    "awk 'NR > 1 && $7 != 0' ~/slices.log  # failed slices; ~/slices/N/stderr says why";

struct ExitCode {
    int code;
    std::string_view meaning;
};
// Only describes the statuses for the help and the manual page. The values returned are set
// elsewhere, such as the 1 in QuorvixRunBatch, so a change of meaning has to be made in both
// places.
constexpr ExitCode kExitCodes[] = {
    {0, "every picture was processed, or left as it is by the operation's rule"},
    {1, "a picture was not processed: missing, a folder, not a picture, unreadable, not written, left "
        "because its result would replace a file (--no-clobber, or another picture of the batch), too large "
        "for --max-size, not renamed (and rename --dry-run: names refused), or a --files-from list cannot be "
        "read"},
    {2, "the command line is wrong"},
};

// Breaks `text` into lines of at most kWidth characters, the first starting
// after `first`, the others indented by `indent` spaces.
std::string wrap(std::string_view text, std::string first, std::size_t indent) {
    // `first` counts towards the width of the first line, so it must not contain a newline. Empty
    // text gives `first` and a line end.
    std::string out = std::move(first);
    std::size_t column = out.size();
    bool lineEmpty = true;
    while (!text.empty()) {
        const auto space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // Without a further space the word was the last one, and emptying `text` ends the loop.
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // The 1 is the space before the word: at column 70 a word of 8 characters still fits (70 +
        // 1 + 8 = 79), one of 9 goes to the next line. A word wider than the whole line is not
        // split; the lineEmpty test keeps it from producing an empty line first.
        if (!lineEmpty && column + 1 + word.size() > kWidth) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out + '\n';
}

std::string optionLabel(const BatchOption& o) {
    // Both forms are six characters wide, so the long names line up whether or not there is a
    // short one.
    std::string label = o.shortName ? std::string("  -") + o.shortName + ", " : std::string("      ");
    label += "--" + std::string(o.name);
    if (o.takesValue())
        label += "=" + std::string(o.argument);
    return label;
}

BatchSettings firstRun(engine::OperationKind kind) {
    BatchSettings s;
    // Has to be set before the call: loadFirstRunValues resets the job but keeps its operation,
    // and chooses the values by it.
    s.job.operation = kind;
    loadFirstRunValues(s);
    return s;
}

// "(default: X)" for one operation, or "" when the option shows none.
std::string defaultFor(const BatchOption& o, engine::OperationKind kind) {
    if (!o.shown)
        return {};
    // Gives the bare value; the callers add the "(default: ...)" around it.
    return o.shown(firstRun(kind));
}

// The defaults of an option over every operation it belongs to: "X", or
// "X for a and b; Y for c" when they differ.
std::string defaultsOverAll(const BatchOption& o) {
    if (!o.shown)
        return {};
    // A vector rather than a map, so the values keep the order in which the operations first bring
    // them up.
    std::vector<std::pair<std::string, OperationSet>> values;
    for (const BatchOperation& op : batchOperations()) {
        if (!o.appliesTo(op.kind))
            continue;
        const std::string v = o.shown(firstRun(op.kind));
        // Operations with an equal default share one entry. If a and b show X and c shows Y, a
        // adds (X, a), b sets its bit in that entry and c adds (Y, c), which gives "X for a and b;
        // Y for c".
        auto it = std::find_if(values.begin(), values.end(), [&v](const auto& p) { return p.first == v; });
        if (it == values.end())
            values.emplace_back(v, operationBit(op.kind));
        else
            it->second |= operationBit(op.kind);
    }
    // One value for all the operations concerned needs no names. With no value at all the loop
    // below adds nothing and the result is empty.
    if (values.size() == 1)
        return values.front().first;
    std::string text;
    for (const auto& [v, set] : values)
        text += (text.empty() ? "" : "; ") + v + " for " + operationNames(set);
    return text;
}

std::string optionLines(const BatchOption& o, const std::string& deflt) {
    std::string help(o.help);
    if (!deflt.empty())
        help += " (default: " + deflt + ")";
    std::string label = optionLabel(o);
    // At least two blanks must separate label and help. A label of 28 characters still shares the
    // line with its help; one of 29 gets a line of its own, and the help starts below it at the
    // same column.
    if (label.size() + 2 > kHelpColumn)
        return label + '\n' + wrap(help, std::string(kHelpColumn, ' '), kHelpColumn);
    label.resize(kHelpColumn, ' ');
    return wrap(help, label, kHelpColumn);
}

std::string exitStatusText() {
    std::string text = "Exit status:\n";
    // Two blanks, one digit and two blanks make the indent of 5; a code of two digits would put
    // the following lines out of step with the first.
    for (const ExitCode& e : kExitCodes)
        text += wrap(e.meaning, "  " + std::to_string(e.code) + "  ", 5);
    return text;
}

// `op` matters for the Operation group only and may be null. Every title ends in a colon, which
// manPage cuts off by position, so a title without one would lose its last letter there.
std::string groupTitle(OptionGroup g, const BatchOperation* op) {
    switch (g) {
    case OptionGroup::Operation:
        return "Options of " + std::string(op ? op->name : "the operations") + ":";
    case OptionGroup::Output:
        return "Output options:";
    case OptionGroup::General:
        return "General options:";
    }
    return {};
}

// ---- man(7) markup ---------------------------------------------------------

// Text as roff reads it: backslashes and minus signs escaped, no line
// starting with a control character.
std::string roff(std::string_view text) {
    // Apply it once to plain text and add markup outside it: a second pass would turn "\-" into
    // "\e\-", and font changes such as \fB would be printed as text.
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // "\&" prints nothing but keeps the dot or apostrophe from being read as the start of a
    // request. Only the start of the whole text is checked, so later lines of a text such as
    // kParallelExample must not begin with either.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

// Stays on one line because .TP takes just the next line as the tag. The name is bold and the
// argument italic, with the equals sign between them in roman.
std::string manOptionHeader(const BatchOption& o) {
    std::string h;
    if (o.shortName)
        h += "\\fB\\-" + std::string(1, o.shortName) + "\\fR, ";
    h += "\\fB\\-\\-" + roff(o.name) + "\\fR";
    if (o.takesValue())
        h += "=\\fI" + roff(o.argument) + "\\fR";
    return h;
}

} // namespace

std::string generalHelp() {
    std::string text =
        "Usage: quorvix batch OPERATION [OPTION]... FILE...\n" + wrap(kIntro, "", 0) + "\nOperations:\n";
    for (const BatchOperation& op : batchOperations()) {
        std::string label = "  " + std::string(op.name);
        // resize cuts as well as pads: after the two blanks an operation name has room for ten
        // characters, and nine if a blank is to stay before the summary.
        label.resize(12, ' ');
        text += wrap(op.summary, label, 12);
    }
    text += "\n" + groupTitle(OptionGroup::General, nullptr) + "\n";
    // No defaults are passed here, as no operation has been chosen.
    for (const BatchOption& o : batchOptions())
        if (o.group == OptionGroup::General)
            text += optionLines(o, {});
    text += "\n" + wrap("Run 'quorvix batch OPERATION --help' for the options of an operation.", "", 0);
    text += "\n" + wrap(kDefaultsNote, "", 0) + "\n" + wrap(kValuesNote, "", 0) + "\n" + wrap(kOutputNote, "", 0) +
            "\n" + wrap(kOrientationNote, "", 0) + "\n" + exitStatusText();
    text += "\n" + wrap("The manual page (man quorvix-batch) describes the JSON lines and how several processes "
                        "share a batch with GNU parallel.",
                        "", 0);
    return text;
}

std::string operationHelp(const BatchOperation& op) {
    std::string text = "Usage: quorvix batch " + std::string(op.name) + " [OPTION]... FILE...\n" +
                       wrap(op.description, "", 0);
    for (const OptionGroup g : {OptionGroup::Operation, OptionGroup::Output, OptionGroup::General}) {
        // Collected before the title is written, so that a group without options for this
        // operation leaves no bare heading.
        std::string lines;
        for (const BatchOption& o : batchOptions())
            if (o.group == g && o.appliesTo(op.kind))
                lines += optionLines(o, defaultFor(o, op.kind));
        if (!lines.empty())
            text += "\n" + groupTitle(g, &op) + "\n" + lines;
    }
    // The command itself is not wrapped, so it stays on one line whatever its length; only its
    // note is.
    text += "\nExample:\n  quorvix batch " + std::string(op.example) + "\n" + wrap(op.exampleNote, "  ", 2);
    text += "\n" + wrap(kDefaultsNote, "", 0) + "\n" + wrap(kValuesNote, "", 0) + "\n" + wrap(kOutputNote, "", 0) +
            "\n" + wrap(kOrientationNote, "", 0) + "\n" + exitStatusText();
    return text;
}

std::string versionText() {
    // The manual page's heading loads the same string, so both name the same version.
    return "quorvix batch (Lumetra Pro) " + settings::LoadLocalizedString(settings::strings::kVersionNumber) +
           "\n";
}

// A null `op` points to the general help instead of that of one operation.
std::string tryHelpLine(const BatchOperation* op) {
    const std::string command = op ? "quorvix batch " + std::string(op->name) : std::string("quorvix batch");
    return "Try '" + command + " --help' for more information.\n";
}

std::string manPage() {
    std::string m;
    // The empty third argument is the date, so the page text does not change from day to day. Here
    // and below, each piece must end with a newline, since man macros are recognized only at the
    // start of a line.
    m += ".TH QUORVIX\\-BATCH 1 \"\" \"Lumetra Pro " +
         roff(settings::LoadLocalizedString(settings::strings::kVersionNumber)) + "\" \"User Commands\"\n";
    m += ".SH NAME\nquorvix\\-batch \\- run a Lumetra Pro operation over picture files\n";
    m += ".SH SYNOPSIS\n.B quorvix batch\n.I OPERATION\n[\\fIOPTION\\fR]... \\fIFILE\\fR...\n";
    m += ".SH DESCRIPTION\n" + roff(kIntro) + "\n.PP\n" + roff(kDefaultsNote) + "\n.PP\n" + roff(kValuesNote) +
         "\n.PP\n" + roff(kOutputNote) + "\n.PP\n" + roff(kOrientationNote) + "\n";
    m += ".SH OPERATIONS\n";
    for (const BatchOperation& op : batchOperations())
        m += ".TP\n.B " + roff(op.name) + "\n" + roff(op.description) + "\n";
    m += ".SH OPTIONS\n";
    // An option shared by several operations is listed under each of them, with the default it has
    // there.
    for (const BatchOperation& op : batchOperations()) {
        m += ".SS \"Options of " + roff(op.name) + "\"\n";
        for (const BatchOption& o : batchOptions())
            if (o.group == OptionGroup::Operation && o.appliesTo(op.kind)) {
                const std::string d = defaultFor(o, op.kind);
                m += ".TP\n" + manOptionHeader(o) + "\n" + roff(o.help) +
                     (d.empty() ? "" : " (default: " + roff(d) + ")") + "\n";
            }
    }
    // These groups are listed once for all operations, hence the merged defaults of
    // defaultsOverAll.
    for (const OptionGroup g : {OptionGroup::Output, OptionGroup::General}) {
        // Drops the colon that the title carries in the plain help.
        m += ".SS \"" + roff(groupTitle(g, nullptr).substr(0, groupTitle(g, nullptr).size() - 1)) + "\"\n";
        for (const BatchOption& o : batchOptions()) {
            if (o.group != g)
                continue;
            std::string body(o.help);
            // Options that belong to exactly the writing operations need no remark; any other set
            // is spelled out.
            if (g == OptionGroup::Output && o.operations != kWritingOperations)
                body += " Only for " + operationNames(o.operations) + ".";
            const std::string d = defaultsOverAll(o);
            if (!d.empty())
                body += " (default: " + d + ")";
            // `body` is put together as plain text and escaped here in one pass, default included.
            m += ".TP\n" + manOptionHeader(o) + "\n" + roff(body) + "\n";
        }
    }
    m += ".SH \"JSON OUTPUT\"\n" + roff(kJsonNote) + "\n";
    // .EX and .EE turn line filling off, so the commands keep their lines. roff makes the '\0' of
    // the example "\e0", which man shows as \0 again.
    m += ".SH \"SEVERAL PROCESSES\"\n" + roff(kParallelNote) + "\n.PP\n.EX\n" + roff(kParallelExample) +
         "\n.EE\n.PP\n" +
         roff("With -r the folders below the current one are kept (./2019/a.jpg goes to "
              "/shared/out/2019/a.jpg), so pictures of one name in different folders do not meet. Each "
              "slice's line in the job log has its exit status in the seventh column. A machine named with "
              "--sshlogin (4/:,8/server2 adds eight slots on server2) needs quorvix and the same paths, on a "
              "shared folder.") +
         "\n";
    m += ".SH \"EXIT STATUS\"\n";
    for (const ExitCode& e : kExitCodes)
        m += ".TP\n.B " + std::to_string(e.code) + "\n" + roff(e.meaning) + "\n";
    m += ".SH EXAMPLES\n";
    for (const BatchOperation& op : batchOperations())
        m += ".TP\n.B quorvix batch " + roff(op.example) + "\n" + roff(op.exampleNote) + "\n";
    // .TQ adds another tag to the same paragraph, so the three completion files share the one
    // description that follows.
    m += ".SH FILES\n.TP\n.I share/bash\\-completion/completions/quorvix\n.TQ\n.I share/zsh/site\\-functions/_quorvix\n"
         ".TQ\n.I share/fish/vendor_completions.d/quorvix.fish\n" +
         roff("Completion of the commands, operations, options, their values and the files, for bash, zsh and "
              "fish, below the installation's prefix.") +
         "\n";
    m += ".SH \"SEE ALSO\"\n\\fBquorvix\\fR(1), \\fBparallel\\fR(1), \\fBquorvix\\fR \\-\\-help\n";
    return m;
}

} // namespace extension::batch
