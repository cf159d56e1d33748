/*
 * Turns the words after "batch" into an operation, a list of files and a list of option
 * assignments, then checks them. parse() first collects the whole line, holding on to the earliest
 * error, and only afterwards tests the options against the operation, since the operation may
 * follow its options. A request for help or version wins over errors. applyTo() later replays the
 * same assignments into the caller's settings.
 */
#include "extension/batch/BatchCommandLine.h"

namespace extension::batch {

namespace {

std::string quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

std::string optionName(const BatchOption& o) {
    return "--" + std::string(o.name);
}

} // namespace

// These texts are written by hand, apart from the checks in BatchOption::apply(), so a limit
// changed there has to be changed here too. Options without a branch of their own fall through to
// their argument pattern.
std::string allowedValues(const BatchOption& option) {
    const std::string_view n = option.name;
    if (n == "preset")
        return "640x480, 800x600, 1024x768, handheld, custom, or 1 to 5";
    if (n == "width" || n == "height" || n == "long-edge")
        return "1 to 65535";
    if (n == "percent")
        return "1 to 1000";
    if (n == "size") {
        std::string sizes;
        for (const int s : captionFontSizes())
            sizes += (sizes.empty() ? "" : ", ") + std::to_string(s);
        return sizes;
    }
    if (n == "outer" || n == "inner")
        return "off, or WIDTH (0 to 999) with an optional ,#RRGGBB";
    if (n == "margin")
        return "X,Y, two numbers 0 to 65535";
    if (n == "rect")
        return "X,Y,W,H, with W and H at least 1";
    if (n == "channels")
        return "letters of rgb, or \"\" for none";
    if (n == "text")
        return "one line of text";
    if (n == "start")
        return "0 to 99999999";
    if (n == "step")
        return "1 to 99";
    if (n == "jobs")
        return "1 to 1024";
    if (n == "max-size")
        return "off or a number of KB";
    if (n == "font" || n == "graphic" || n == "dest" || n == "files-from")
        return "a non-empty " + std::string(option.argument);
    if (option.argument == "on|off")
        return "on or off; also yes or no, true or false, 1 or 0";
    if (n == "format")
        return "jpg, bmp, tiff, png, pcx, tga, webp, avif; also jpeg, jpe, tif, targa";
    std::string text(option.argument);
    // "a|b|c" becomes "a, b, c". The search resumes at the replaced spot, which is harmless
    // because ", " holds no bar.
    for (std::size_t at = 0; (at = text.find('|', at)) != std::string::npos;)
        text.replace(at, 1, ", ");
    return text;
}

BatchCommandLine BatchCommandLine::parse(const std::vector<std::string>& args) {
    BatchCommandLine line;
    std::string firstError;
    // Later errors are dropped, but the loop goes on, so a --help further along is still found.
    const auto fail = [&firstError](std::string text) {
        if (firstError.empty())
            firstError = std::move(text);
    };
    const auto add = [&line](const BatchOption* option, std::string value) {
        line.assignments.push_back({option, std::move(value)});
    };

    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty word count as operands. The empty test has to come before a[0],
        // and the later a[1] relies on "-" being caught here.
        if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
            if (line.operation) {
                line.files.push_back(a);
            } else if (const BatchOperation* op = findOperation(a)) {
                line.operation = op;
            } else {
                // The operation stays unset, so the next operand is tried as the operation as
                // well. The recorded error still decides the outcome unless help or version is
                // asked for.
                fail("unknown operation " + quoted(a));
                line.files.push_back(a);
            }
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a[1] == '-') {
            const auto eq = a.find('=');
            // For "--width=640" the equals sign is at 7, so the name is the 5 characters from 2
            // on: "width".
            const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            bool ambiguous = false;
            const engine::OperationKind* kind = line.operation ? &line.operation->kind : nullptr;
            const BatchOption* option = findLongOption(name, kind, ambiguous);
            if (!option) {
                fail((ambiguous ? "option " + quoted("--" + name) + " is ambiguous"
                                : "unrecognized option " + quoted("--" + name)));
                continue;
            }
            if (!option->takesValue()) {
                if (eq != std::string::npos)
                    fail("option " + quoted(optionName(*option)) + " doesn't allow an argument");
                else
                    add(option, {});
                continue;
            }
            if (eq != std::string::npos) {
                // Only the first equals sign separates: "--text=a=b" gives "a=b", and "--text="
                // gives an empty value.
                add(option, a.substr(eq + 1));
            } else if (i + 1 < args.size()) {
                // The next word is taken whatever it looks like, even "--" or another option.
                add(option, args[++i]);
            } else {
                fail("option " + quoted(optionName(*option)) + " requires an argument (" +
                     allowedValues(*option) + ")");
            }
            continue;
        }
        // A bundle of short options: "-qr", "-j4", "-nj" "4".
        for (std::size_t k = 1; k < a.size(); ++k) {
            const BatchOption* option = findShortOption(a[k]);
            if (!option) {
                fail("invalid option -- " + quoted(std::string(1, a[k])));
                break;
            }
            if (!option->takesValue()) {
                add(option, {});
                continue;
            }
            // An option with a value ends the bundle: the rest of the word is its value ("-j4"
            // gives "4"), or else the next word is.
            if (k + 1 < a.size())
                add(option, a.substr(k + 1));
            else if (i + 1 < args.size())
                add(option, args[++i]);
            else
                fail("option requires an argument -- " + quoted(std::string(1, a[k])));
            break;
        }
    }

    // The switches count whatever else is wrong, so "--help" always helps.
    BatchSettings scratch;
    // Switches are applied here and again in the checking loop below, so applying one twice must
    // give the same result as once.
    for (const Assignment& s : line.assignments)
        if (!s.option->takesValue())
            s.option->apply(s.value, scratch);
    line.flags = scratch.flags;
    if (line.flags.help) {
        line.outcome = Outcome::Help;
        return line;
    }
    if (line.flags.version) {
        line.outcome = Outcome::Version;
        return line;
    }
    if (!firstError.empty()) {
        // The outcome starts as UsageError, so the error paths set only the text.
        line.error = firstError;
        return line;
    }
    if (!line.operation) {
        line.error = "no operation given";
        return line;
    }

    const engine::OperationKind kind = line.operation->kind;
    for (const Assignment& s : line.assignments) {
        const BatchOption& o = *s.option;
        if (!o.appliesTo(kind)) {
            line.error = "option " + quoted(optionName(o)) + " is not an option of " +
                         std::string(line.operation->name) + " (it is one of " +
                         operationNames(o.operations) + ")";
            return line;
        }
        if (!o.apply(s.value, scratch)) {
            line.error = "invalid value " + quoted(s.value) + " for " + optionName(o) +
                         " (allowed: " + allowedValues(o) + ")";
            return line;
        }
    }
    // Taken a second time, because options with values, such as --files-from, have reached scratch
    // only now.
    line.flags = scratch.flags;
    if (line.files.empty() && line.flags.filesFrom.empty() && !line.flags.printSettings) {
        line.error = "no files given";
        return line;
    }
    if (line.flags.json && line.flags.print0) {
        line.error = "--json and --print0 exclude each other (JSON lines end with a newline)";
        return line;
    }
    line.outcome = Outcome::Run;
    return line;
}

// Results of apply() are ignored here: values are known to be good only after parse() returned
// Run. With Help or Version the list may hold unchecked ones.
void BatchCommandLine::applyTo(BatchSettings& settings) const {
    for (const Assignment& s : assignments)
        s.option->apply(s.value, settings);
}

} // namespace extension::batch
