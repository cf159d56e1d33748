/*
 * Turns the arguments after the program name into one filled-in record and runs nothing itself.
 * The first argument alone picks the mode, and each branch then reads the rest by its own rules.
 * Errors leave early as a record in the UsageError mode whose text says what is wrong, so a caller
 * must look at the mode before using the other fields. The help text is kept here too, next to the
 * parsing it describes.
 */
#include "hosts/quorvix/HostCommandLine.h"

namespace hosts {

namespace {

HostCommandLine usageError(std::string error) {
    HostCommandLine line;
    line.mode = HostCommandLine::Mode::UsageError;
    line.error = std::move(error);
    return line;
}

// Reads a plain decimal number from 0 to 65535 and writes `offset` only on success. Signs, spaces
// and hex are refused.
bool parseOffset(const std::string& text, std::uint32_t& offset) {
    // Five digits are enough for 65535 and keep the sum below from overflowing 32 bits; "000012"
    // is refused for its length although its value would fit.
    if (text.empty() || text.size() > 5)
        return false;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    // Five digits can still be too large: "65535" passes, "65536" does not.
    if (value > 0xFFFF)
        return false;
    offset = value;
    return true;
}

// The files from `from` on; a leading "--" is dropped.
std::vector<std::string> filesFrom(const std::vector<std::string>& args, std::size_t from) {
    // Just one "--" is dropped, so in "-- -- a.jpg" the second one counts as a file name.
    if (from < args.size() && args[from] == "--")
        ++from;
    // The clamp keeps the start within the vector when `from` lies beyond the last argument; the
    // result is then empty.
    return std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(std::min(from, args.size())),
                                    args.end());
}

} // namespace

HostCommandLine HostCommandLine::parse(const std::vector<std::string>& args) {
    if (args.empty())
        return usageError("no files given");
    HostCommandLine line;
    // Words are compared exactly and in this place only: "quorvix menu" is the command, "quorvix
    // -- menu" a file of that name.
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        line.mode = Mode::Help;
    } else if (first == "--version") {
        line.mode = Mode::Version;
    } else if (first == "invoke") {
        if (args.size() < 2)
            return usageError("invoke needs a menu offset");
        if (!parseOffset(args[1], line.offset))
            return usageError("invalid menu offset '" + args[1] + "'");
        line.mode = Mode::Invoke;
        // An empty list is accepted here, unlike for menu and the popup.
        line.files = filesFrom(args, 2);
    } else if (first == "menu") {
        line.mode = Mode::Menu;
        line.files = filesFrom(args, 1);
        if (line.files.empty())
            return usageError("menu needs files");
    } else if (first == "register" || first == "unregister") {
        line.mode = first == "register" ? Mode::Register : Mode::Unregister;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // Only unregister knows this option; after register it falls through to the
            // unknown-argument error below.
            if (line.mode == Mode::Unregister && args[i].rfind("--moved-from", 0) == 0) {
                const std::string& arg = args[i];
                // "--moved-from=" is 13 characters with '=' at index 12, so "--moved-from=/opt/a"
                // yields "/opt/a". With nothing after '=' neither form matches and the usage error
                // follows. The two-word form takes the next argument whatever it looks like.
                if (arg.size() > 13 && arg[12] == '=')
                    line.movedFrom = arg.substr(13);
                else if (arg == "--moved-from" && i + 1 < args.size())
                    line.movedFrom = args[++i];
                else
                    return usageError("--moved-from needs the folder the installation was moved from");
                continue;
            }
            const Scope scope = args[i] == "--user"     ? Scope::User
                                : args[i] == "--system" ? Scope::System
                                                        : Scope::Default;
            if (scope == Scope::Default)
                return usageError("unknown argument '" + args[i] + "' for " + first);
            // Repeating the same scope is harmless; only a different second one is an error.
            if (line.scope != Scope::Default && line.scope != scope)
                return usageError("--user and --system exclude each other");
            line.scope = scope;
        }
    } else if (first == "batch") {
        line.mode = Mode::Batch;
        // Passed on untouched, including any "--", for the batch operation to read.
        line.batchArgs.assign(args.begin() + 1, args.end());
    } else if (first.size() > 1 && first[0] == '-' && first != "--") {
        // A lone "-" is too short for this test and counts as a file, and "--" goes on to the
        // popup branch, where filesFrom drops it.
        return usageError("unknown option '" + first + "'");
    } else {
        line.mode = Mode::Popup;
        line.files = filesFrom(args, 0);
        if (line.files.empty())
            return usageError("no files given");
    }
    return line;
}

std::string HostCommandLine::usage() {
    return "Usage: quorvix [--] FILE...               show the Lumetra Pro menu for the files\n"
           "       quorvix invoke OFFSET [--] FILE... run one menu command without the menu\n"
           "       quorvix menu [--] FILE...          print the menu that would be shown\n"
           "       quorvix batch OPERATION [OPTION]... FILE...\n"
           "                                        run an operation without windows;\n"
           "                                        see 'quorvix batch --help'\n"
           "       quorvix register [--user|--system]   add the menu to the file managers\n"
           "       quorvix unregister [--user|--system] [--moved-from=DIR]\n"
           "                                        take it out again\n"
           "       quorvix --help | --version\n"
           "\n"
           "Menu offsets: 0 Rotate, 1 Resize, 2 Caption & Frame, 3 Effects/Filters, 4 Rename,\n"
           "5 Format conversion, 7 Crop, 13 Remove personal data, 9 Upload to Flickr, 11 About,\n"
           "12 Help.\n"
           "Files that are not pictures (by content) are left out.\n"
           "register works for the current user, or with --system (as root, the default\n"
           "for root) for every user. unregister takes back what names this installation:\n"
           "the user's part, and as root also the system's; --moved-from=DIR also what it\n"
           "registered before it was moved here from DIR.\n"
           "Exit status: 0 done, 1 nothing to do or the command could not run, 2 usage error.\n";
}

} // namespace hosts
