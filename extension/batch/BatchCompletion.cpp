/*
 * Builds the bash, zsh and fish completion scripts as strings, mixing fixed shell text with parts
 * generated from batchOptions(), batchOperations() and valueCompletion(). The three scripts follow
 * one scheme: step over options and their values to find the operation, then offer what that
 * operation takes. The helpers at the top quote and join words, and each shell has its own helper
 * that turns one option into that shell's syntax. Nothing is kept between calls, so a new option
 * in the table reaches the scripts by itself, while the host's commands and offsets are tables
 * kept by hand here.
 */
#include "extension/batch/BatchCompletion.h"

#include "extension/batch/BatchOptions.h"

#include <vector>

namespace extension::batch {

namespace {

using Files = ValueCompletion::Files;

// The host program's own commands, beside "batch" (see hosts/quorvix).
struct HostCommand {
    std::string_view name;
    std::string_view summary;
};
// The shell text further down also spells out batch, invoke, register and unregister in its own
// conditions, so renaming a command means changing both places. The bash script uses just the
// names; zsh and fish show the summaries too.
constexpr HostCommand kCommands[] = {
    {"batch", "run an operation over pictures without any window"},
    {"invoke", "run one command of the menu without the menu"},
    {"menu", "print the menu that would be shown for the files"},
    {"register", "add the menu to the file managers"},
    {"unregister", "take the menu out of the file managers again"},
};
// Offsets of `quorvix invoke`, with the command each stands for.
constexpr HostCommand kOffsets[] = {
    {"0", "Rotate"},         {"1", "Resize"},        {"2", "Caption & Frame"},   {"3", "Effects/Filters"},
    {"4", "Rename"},         {"5", "Format conversion"}, {"7", "Crop"},          {"9", "Upload to Flickr"},
    {"11", "About"},         {"12", "Help"},
};

// The first sentence of an option's help, for the shells that show one.
std::string summaryOf(std::string_view help) {
    // The cut is made before the first full stop followed by a space, so "Sets the width. Needs a
    // number." yields "Sets the width". A help text of a single sentence merely loses its final
    // full stop.
    std::size_t end = help.find(". ");
    if (end == std::string_view::npos)
        end = help.size();
    std::string text(help.substr(0, end));
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::string join(const std::vector<std::string>& words, std::string_view between = " ") {
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : std::string(between)) + w;
    return text;
}

std::vector<std::string> words(const ValueCompletion& c) {
    return {c.words.begin(), c.words.end()};
}

// The spellings of the options that take their value as the next word,
// which a scan for the operation must step over.
std::vector<std::string> valueTakers() {
    // Both spellings are listed, "--name" and "-x". The form "--name=value" needs no entry: it is
    // one word, and the scripts' general pattern for options passes over it.
    std::vector<std::string> names;
    for (const BatchOption& o : batchOptions()) {
        if (!o.takesValue())
            continue;
        names.push_back("--" + std::string(o.name));
        if (o.shortName)
            names.push_back(std::string("-") + o.shortName);
    }
    return names;
}

// Text inside single quotes of a shell script.
std::string singleQuoted(std::string_view text) {
    // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote is
    // written and the string is opened again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// ---- bash -------------------------------------------------------------------

std::string bashValueCase(const BatchOption& o) {
    // Writes one branch of the case statement in _quorvix_batch_value. An option with neither
    // words nor files still gets a branch that returns 0, which tells the caller that a value is
    // expected here and keeps it from offering pictures or operations instead.
    const ValueCompletion c = valueCompletion(o);
    std::string pattern = "--" + std::string(o.name);
    if (o.shortName)
        pattern += std::string("|-") + o.shortName;
    // The words must come first: their line assigns COMPREPLY, whereas _filedir appends to it. In
    // the other order the folders or files would be lost.
    std::string body;
    if (!c.words.empty())
        body += "COMPREPLY=($(compgen -W " + singleQuoted(join(words(c))) + " -- \"$cur\")); ";
    if (c.files == Files::Folders)
        body += "_filedir -d; ";
    else if (c.files == Files::Any)
        body += "_filedir; ";
    return "    " + pattern + ") " + body + "return 0 ;;\n";
}

// With `general` set, `ops` is ignored and the General group is listed; otherwise the options that
// are valid for all operations in `ops`. The trailing "=" marks an option that takes a value, and
// the script looks for it when it decides whether to add a space.
std::string bashOptionWords(OperationSet ops, bool general) {
    std::vector<std::string> names;
    for (const BatchOption& o : batchOptions())
        if ((general && o.group == OptionGroup::General) || (!general && (o.operations & ops) == ops))
            names.push_back("--" + std::string(o.name) + (o.takesValue() ? "=" : ""));
    return join(names);
}

// ---- zsh --------------------------------------------------------------------

// Text inside the brackets of an _arguments option.
std::string zshExplanation(std::string_view text) {
    // Square brackets delimit the explanation and colons separate the fields of an _arguments
    // specification, so both are escaped, and the backslash along with them.
    std::string out;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == '\\' || c == ':')
            out += '\\';
        out += c;
    }
    return out;
}

// The function that completes a value that is a folder or one of some words.
std::string zshFolderFunction(const BatchOption& o) {
    // Dashes become underscores: the name files-from would give _quorvix_files_from. The
    // definition written by zshCompletion() and the reference in zshOptionWord() both come from
    // here, so they agree.
    std::string name = "_quorvix_" + std::string(o.name);
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

// Builds one _arguments specification: the spelling, the explanation in brackets and, for an
// option with a value, a description and an action separated by colons.
std::string zshOptionWord(const BatchOption& o) {
    const std::string lname = "--" + std::string(o.name);
    const std::string explanation = "[" + zshExplanation(summaryOf(o.help)) + "]";
    std::string action;
    if (o.takesValue()) {
        const ValueCompletion c = valueCompletion(o);
        std::string what;
        // The argument's name becomes the description field, where a bare colon would end it
        // early.
        for (const char ch : o.argument)
            what += ch == ':' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
        // Folders are tested first because such an option may have words as well, which its own
        // function offers together with the folders. The last branch's action is a single space,
        // with which zsh shows the description but completes nothing.
        if (c.files == Files::Folders)
            action = ":" + what + ":" + zshFolderFunction(o);
        else if (c.files == Files::Any)
            action = ":" + what + ":_files";
        else if (!c.words.empty())
            action = ":" + what + ":(" + join(words(c)) + ")";
        else
            action = ":" + what + ": ";
    }
    // A leading star lets the option be given more than once. It is used only in the branch below
    // for options without a short spelling.
    const std::string repeat = o.name == "files-from" ? "*" : "";
    if (!o.shortName)
        return singleQuoted(repeat + lname + (o.takesValue() ? "=" : "") + explanation + action);
    // The braces must stay outside the quotes, so that zsh expands them into two specifications,
    // one for each spelling. "+" allows the value in the same word or the next ("-j4", "-j 4"),
    // and "=" does the same for the long form.
    const std::string sname = std::string("-") + o.shortName;
    // Either spelling, each excluding the other.
    return singleQuoted("(" + sname + " " + lname + ")") + "{" + sname + (o.takesValue() ? "+" : "") + "," +
           lname + (o.takesValue() ? "=" : "") + "}" + singleQuoted(explanation + action);
}

// ---- fish -------------------------------------------------------------------

std::string fishOption(const BatchOption& o, const std::string& condition) {
    // Each option becomes one complete command, and fish offers it only while `condition`
    // succeeds.
    std::string line = "complete -c quorvix -n " + singleQuoted(condition) + " -l " + std::string(o.name);
    if (o.shortName)
        line += " -s " + std::string(1, o.shortName);
    if (o.takesValue()) {
        const ValueCompletion c = valueCompletion(o);
        // "-r -F" demands a value and offers files. "-x" demands one and turns files off, so the
        // words and folders have to be supplied through -a.
        if (c.files == Files::Any) {
            line += " -r -F";
        } else {
            line += " -x";
            std::string candidates = join(words(c));
            // The command substitution goes into the script inside quotes, so fish runs it when
            // completing and not when it loads the script.
            if (c.files == Files::Folders)
                candidates += (candidates.empty() ? "" : " ") + std::string("(__fish_complete_directories)");
            if (!candidates.empty())
                line += " -a " + singleQuoted(candidates);
        }
    }
    return line + " -d " + singleQuoted(summaryOf(o.help)) + "\n";
}

} // namespace

// The script consists of _quorvix_batch_value, which completes an option's value, and _quorvix,
// which finds the command and operation before the cursor and picks the candidates.
std::string bashCompletion() {
    std::string s;
    s += "# bash completion for quorvix                                -*- shell-script -*-\n"
         "# Written from the option table of quorvix batch, as --help and the manual page are.\n"
         "\n"
         "# Completes the value of option $1 and answers 0, or answers 1 when $1\n"
         "# takes no value.\n"
         "_quorvix_batch_value()\n"
         "{\n"
         "    case $1 in\n";
    // Each branch returns 0 itself, so the "return 1" after the case is reached just for words
    // that take no value.
    for (const BatchOption& o : batchOptions())
        if (o.takesValue())
            s += bashValueCase(o);
    // _init_completion -s splits "--opt=val" into prev and cur and sets split, so both ways of
    // writing a value reach the same branch later. The loop stops before cword, which leaves the
    // word being typed out of the search.
    s += "    esac\n"
         "    return 1\n"
         "}\n"
         "\n"
         "_quorvix()\n"
         "{\n"
         "    local cur prev words cword split\n"
         "    _init_completion -s || return\n"
         "\n"
         "    # The command and, after batch, the operation: the first words that\n"
         "    # are neither options nor their values (after -- every word counts).\n"
         "    local i word command='' operation='' skip='' ended=''\n"
         "    for ((i = 1; i < cword; i++)); do\n"
         "        word=${words[i]}\n"
         "        if [[ -n $skip ]]; then\n"
         "            skip=''\n"
         "            continue\n"
         "        fi\n"
         "        if [[ -z $ended ]]; then\n"
         "            case $word in\n"
         "            --)\n"
         "                ended=1\n"
         "                continue\n"
         "                ;;\n";
    // This branch has to precede "-*", as the first match wins; otherwise a value would pass for
    // the operation. In "quorvix batch -j 4 OP", -j sets skip, 4 is stepped over and OP becomes
    // the operation. The skip applies only after batch, because these are batch's options.
    s += "            " + join(valueTakers(), "|") + ")\n";
    s += "                [[ $command == batch ]] && skip=1\n"
         "                continue\n"
         "                ;;\n"
         "            -*) continue ;;\n"
         "            esac\n"
         "        fi\n"
         "        if [[ -z $command ]]; then\n"
         "            command=$word\n"
         "        elif [[ $command == batch && -z $operation ]]; then\n"
         "            operation=$word\n"
         "        fi\n"
         "    done\n"
         "\n"
         "    case $command in\n"
         "    '')\n"
         "        if [[ $cur == -* ]]; then\n"
         "            COMPREPLY=($(compgen -W '--help --version --' -- \"$cur\"))\n"
         "            return\n"
         "        fi\n";
    std::vector<std::string> commands;
    for (const HostCommand& c : kCommands)
        commands.emplace_back(c.name);
    s += "        COMPREPLY=($(compgen -W " + singleQuoted(join(commands)) + " -- \"$cur\"))\n";
    // Files are offered beside the commands, and _filedir must follow the assignment above because
    // it adds to COMPREPLY.
    s += "        _filedir\n"
         "        return\n"
         "        ;;\n"
         "    register | unregister)\n"
         "        COMPREPLY=($(compgen -W '--user --system' -- \"$cur\"))\n"
         "        return\n"
         "        ;;\n"
         "    invoke)\n"
         "        if [[ $prev == invoke ]]; then\n";
    // Offsets are candidates only for the word straight after invoke; the words after that
    // complete as files.
    std::vector<std::string> offsets;
    for (const HostCommand& o : kOffsets)
        offsets.emplace_back(o.name);
    s += "            COMPREPLY=($(compgen -W " + singleQuoted(join(offsets)) + " -- \"$cur\"))\n";
    // The value of the previous option is tried before anything else, even when the current word
    // starts with a dash. After "--" that step is left out, since every word is then an operand.
    // "$split && return" stops at an "=" whose option has no value to complete.
    s += "            return\n"
         "        fi\n"
         "        _filedir\n"
         "        return\n"
         "        ;;\n"
         "    batch) ;;\n"
         "    *)\n"
         "        _filedir\n"
         "        return\n"
         "        ;;\n"
         "    esac\n"
         "\n"
         "    if [[ -z $ended ]] && _quorvix_batch_value \"$prev\"; then\n"
         "        return\n"
         "    fi\n"
         "    $split && return\n"
         "\n"
         "    if [[ $cur == -* && -z $ended ]]; then\n"
         "        local options\n"
         "        case $operation in\n";
    // One branch for each operation, listing the options whose set includes that operation's bit.
    for (const BatchOperation& op : batchOperations())
        s += "        " + std::string(op.name) + ") options=" +
             singleQuoted(bashOptionWords(operationBit(op.kind), false)) + " ;;\n";
    // Before an operation is named, or after an unknown one, only the general options are offered.
    s += "        *) options=" + singleQuoted(bashOptionWords(kAllOperations, true)) + " ;;\n";
    // The space is held back only when a single candidate is left and it ends in "=", so that the
    // value can be typed right behind it.
    s += "        esac\n"
         "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
         "        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace\n"
         "        return\n"
         "    fi\n"
         "    if [[ -z $operation ]]; then\n";
    std::vector<std::string> operations;
    for (const BatchOperation& op : batchOperations())
        operations.emplace_back(op.name);
    s += "        COMPREPLY=($(compgen -W " + singleQuoted(join(operations)) + " -- \"$cur\"))\n";
    s += "        return\n"
         "    fi\n"
         "    _filedir\n"
         "} &&\n"
         "    complete -F _quorvix quorvix\n"
         "\n"
         "# ex: filetype=sh\n";
    return s;
}

// Writes the folder helpers, then _quorvix_batch for the words after batch, then _quorvix, which
// chooses between the commands.
std::string zshCompletion() {
    std::string s;
    // "#compdef" has to be the first line of the file, since that is where compinit looks for it.
    s += "#compdef quorvix\n"
         "# zsh completion for quorvix, written from the option table of quorvix batch,\n"
         "# as --help and the manual page are.\n"
         "\n";
    for (const BatchOption& o : batchOptions()) {
        const ValueCompletion c = valueCompletion(o);
        // _alternative offers the fixed words and the folders as two groups; "-/" limits _files to
        // folders.
        if (c.files == Files::Folders)
            s += zshFolderFunction(o) + "() {\n  _alternative " + singleQuoted("words:word:(" + join(words(c)) + ")") +
                 " 'folders:folder:_files -/'\n}\n\n";
    }
    s += "_quorvix_batch() {\n"
         "  local -a operations=(\n";
    for (const BatchOperation& op : batchOperations())
        s += "    " + singleQuoted(std::string(op.name) + ":" + std::string(op.summary)) + "\n";
    // The scan starts at 2 because the caller's "*::" specification narrows the words so that
    // words[1] is batch. An op of 0 means that no operation was found.
    s += "  )\n"
         "  # The operation: the first word that is neither an option nor its value.\n"
         "  local i op=0 skip=0\n"
         "  for (( i = 2; i < CURRENT; i++ )); do\n"
         "    if (( skip )); then\n"
         "      skip=0\n"
         "      continue\n"
         "    fi\n"
         "    case $words[i] in\n";
    // As in bash, these patterns must stand ahead of "-*", or the values would be taken for the
    // operation.
    s += "      (" + join(valueTakers(), "|") + ") skip=1 ;;\n";
    s += "      (-*) ;;\n"
         "      (*) op=$i; break ;;\n"
         "    esac\n"
         "  done\n"
         "  local -a general=(\n";
    // General options get an array of their own because they are offered both before and after the
    // operation is known.
    for (const BatchOption& o : batchOptions())
        if (o.group == OptionGroup::General)
            s += "    " + zshOptionWord(o) + "\n";
    // Without an operation, the first operand is completed as one. Otherwise the operation is cut
    // out of words and CURRENT drops by one: with "batch -q OP a.jpg" and the cursor on the fourth
    // word, _arguments sees "batch -q a.jpg" and the third. The quoted (@) form keeps empty words,
    // so the positions still match.
    s += "  )\n"
         "  if (( ! op )); then\n"
         "    _arguments -s -S : $general '1:operation:{_describe -t operations operation operations}'\n"
         "    return\n"
         "  fi\n"
         "  local operation=$words[op]\n"
         "  # Without the operation, the words are options and files only.\n"
         "  words=(\"${(@)words[1,op-1]}\" \"${(@)words[op+1,-1]}\")\n"
         "  (( CURRENT-- ))\n"
         "  local -a own\n"
         "  case $operation in\n";
    // General options are left out here, because $general is passed beside $own and they would
    // otherwise appear twice.
    for (const BatchOperation& op : batchOperations()) {
        s += "    (" + std::string(op.name) + ")\n      own=(\n";
        for (const BatchOption& o : batchOptions())
            if (o.group != OptionGroup::General && o.appliesTo(op.kind))
                s += "        " + zshOptionWord(o) + "\n";
        s += "      ) ;;\n";
    }
    s += "    (*) return 1 ;;\n"
         "  esac\n"
         "  _arguments -s -S : $general $own '*:picture or folder:_files'\n"
         "}\n"
         "\n"
         "_quorvix() {\n"
         "  local curcontext=$curcontext state line\n"
         "  local -a commands=(\n";
    for (const HostCommand& c : kCommands)
        s += "    " + singleQuoted(std::string(c.name) + ":" + std::string(c.summary)) + "\n";
    s += "  )\n"
         "  local -a offsets=(\n";
    for (const HostCommand& o : kOffsets)
        s += "    " + singleQuoted(std::string(o.name) + ":" + std::string(o.summary)) + "\n";
    // "(- *)" makes help and version exclude everything else on the line. The other words go to
    // the states first and rest. The closing call is needed because zsh autoloads the file as the
    // body of _quorvix: the first completion runs the file, which defines the functions and then
    // has to call the real one.
    s += "  )\n"
         "  _arguments -C -S \\\n"
         "    '(- *)'{-h,--help}'[show a short usage text]' \\\n"
         "    '(- *)--version[show the version]' \\\n"
         "    '1: :->first' \\\n"
         "    '*:: :->rest' && return\n"
         "  case $state in\n"
         "    (first)\n"
         "      _alternative 'commands:command:{_describe -t commands command commands}' 'files:file:_files'\n"
         "      ;;\n"
         "    (rest)\n"
         "      case $words[1] in\n"
         "        (batch) _quorvix_batch ;;\n"
         "        (register|unregister) _arguments '(--system)--user[for the current user]' "
         "'(--user)--system[for every user]' ;;\n"
         "        (invoke) _arguments '1:offset:{_describe -t offsets offset offsets}' '*:file:_files' ;;\n"
         "        (*) _files ;;\n"
         "      esac\n"
         "      ;;\n"
         "  esac\n"
         "}\n"
         "\n"
         "_quorvix \"$@\"\n";
    return s;
}

// Writes the helper functions first, then one complete line for each command, offset, operation
// and option, with the helpers as their conditions.
std::string fishCompletion() {
    std::string s;
    s += "# fish completion for quorvix, written from the option table of quorvix batch,\n"
         "# as --help and the manual page are.\n"
         "\n"
         "# The operation after batch: the first word that is neither an option nor\n"
         "# its value.\n"
         "function __quorvix_batch_operation\n"
         "    set -l words (commandline -opc)\n"
         "    test (count $words) -ge 2; and test $words[2] = batch; or return 1\n"
         "    set -l skip 0\n"
         "    for word in $words[3..-1]\n"
         "        if test $skip = 1\n"
         "            set skip 0\n"
         "            continue\n"
         "        end\n"
         "        switch $word\n";
    // Joined with spaces, since fish's case takes a list of patterns where bash and zsh want bars.
    // It also has to come before the '-*' case, because only the first match runs.
    s += "            case " + join(valueTakers()) + "\n";
    // The '-*' case is empty on purpose: options are passed over, and the first other word is
    // printed as the operation. The conditions below read the words before the cursor, where
    // words[1] is quorvix and words[2] the command.
    s += "                set skip 1\n"
         "            case '-*'\n"
         "            case '*'\n"
         "                echo $word\n"
         "                return 0\n"
         "        end\n"
         "    end\n"
         "    return 1\n"
         "end\n"
         "\n"
         "function __quorvix_batch_is\n"
         "    set -l operation (__quorvix_batch_operation); or return 1\n"
         "    contains -- $operation $argv\n"
         "end\n"
         "\n"
         "function __quorvix_batch_needs_operation\n"
         "    set -l words (commandline -opc)\n"
         "    test (count $words) -ge 2; and test $words[2] = batch; and not __quorvix_batch_operation\n"
         "end\n"
         "\n"
         "function __quorvix_in\n"
         "    set -l words (commandline -opc)\n"
         "    test (count $words) -ge 2; and contains -- $words[2] $argv\n"
         "end\n"
         "\n";
    // No -f here, so files stay on offer beside the commands.
    for (const HostCommand& c : kCommands)
        s += "complete -c quorvix -n __fish_use_subcommand -a " + std::string(c.name) + " -d " +
             singleQuoted(c.summary) + "\n";
    s += "complete -c quorvix -n __fish_use_subcommand -s h -l help -d 'show a short usage text'\n"
         "complete -c quorvix -n __fish_use_subcommand -l version -d 'show the version'\n"
         "complete -c quorvix -n '__quorvix_in register unregister' -f -l user -d 'for the current user'\n"
         "complete -c quorvix -n '__quorvix_in register unregister' -f -l system -d 'for every user'\n";
    // A count of 2 means that just "quorvix invoke" stands before the cursor, so offsets are
    // offered for the next word and not later.
    for (const HostCommand& o : kOffsets)
        s += "complete -c quorvix -n '__quorvix_in invoke; and test (count (commandline -opc)) -eq 2' -f -a " +
             std::string(o.name) + " -d " + singleQuoted(o.summary) + "\n";
    s += "\n";
    for (const BatchOperation& op : batchOperations())
        s += "complete -c quorvix -n __quorvix_batch_needs_operation -f -a " + std::string(op.name) + " -d " +
             singleQuoted(op.summary) + "\n";
    s += "\n";
    // fish is given one line for each option, with the operations that take it in the condition,
    // whereas bash and zsh list the options under each operation. General options need only batch
    // as the command.
    for (const BatchOption& o : batchOptions()) {
        if (o.group == OptionGroup::General) {
            s += fishOption(o, "__quorvix_in batch");
            continue;
        }
        std::vector<std::string> ops;
        for (const BatchOperation& op : batchOperations())
            if (o.appliesTo(op.kind))
                ops.emplace_back(op.name);
        s += fishOption(o, "__quorvix_batch_is " + join(ops));
    }
    return s;
}

} // namespace extension::batch
