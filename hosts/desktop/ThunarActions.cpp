#include "hosts/desktop/ThunarActions.h"

#include "hosts/desktop/CommandQuoting.h"
#include "imaging/io/AtomicFile.h"
#include "platform/fs/RegularFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <string_view>
#include <system_error>

namespace hosts {

namespace {

// Left in a file this program made, so that removing our actions may remove
// the file too. Thunar drops comments when it saves the file, and by then
// the user has made it theirs.
constexpr std::string_view kCreatedMark = "<!-- created by quorvix register -->";

constexpr std::size_t npos = std::string_view::npos;

// The file is changed as text: our actions are cut out of it and new ones
// go in before "</actions>", so every other byte (prolog, DOCTYPE, entity
// references, layout) stays as the user had it. The parser only reads.

// One child element of the root.
struct Child {
    std::size_t begin = 0;
    std::size_t end = 0;
    /// An <action> whose unique id starts with ours.
    bool ourId = false;
    /// The program our action starts; empty when it is not ours.
    std::string program;
    /// The unique id, kept only when it starts with ours.
    std::string id;
};

// Where the root element and its child elements lie in `xml`, and how deep
// elements nest, found without building anything; the scan stops once
// `limit` is passed.
struct Outline {
    int deepest = 0;
    std::size_t rootBegin = npos;
    /// Just after the root's start tag.
    std::size_t rootOpenEnd = npos;
    /// Where "</actions>" starts; npos for a root written as "<actions/>".
    std::size_t rootCloseBegin = npos;
    std::size_t rootEnd = npos;
    /// The child elements of the root.
    std::vector<Child> children;
};

Outline outline(std::string_view xml, int limit) {
    Outline o;
    int depth = 0;
    std::size_t childBegin = npos;
    std::size_t i = 0;
    const auto skipPast = [&](std::string_view end) {
        const std::size_t at = xml.find(end, i);
        i = at == npos ? xml.size() : at + end.size();
    };
    // Past the tag's closing ">", honouring quoted values; the character
    // before it.
    const auto skipTag = [&] {
        char quote = 0;
        char last = 0;
        for (++i; i < xml.size(); ++i) {
            const char c = xml[i];
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                ++i;
                return last;
            }
            last = c;
        }
        return char(0);
    };
    while (i < xml.size() && o.deepest <= limit && o.rootEnd == npos) {
        if (xml[i] != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = xml.substr(i);
        const std::size_t start = i;
        if (rest.starts_with("<!--")) {
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            skipPast("?>");
        } else if (rest.starts_with("<!")) {
            // A DOCTYPE with its internal subset: brackets and quotes nest.
            int brackets = 0;
            char quote = 0;
            for (++i; i < xml.size(); ++i) {
                const char c = xml[i];
                if (quote) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++brackets;
                } else if (c == ']') {
                    --brackets;
                } else if (c == '>' && brackets <= 0) {
                    ++i;
                    break;
                }
            }
        } else if (rest.starts_with("</")) {
            skipTag();
            --depth;
            if (depth == 1 && childBegin != npos) {
                o.children.push_back(Child{childBegin, i, false, {}, {}});
                childBegin = npos;
            } else if (depth == 0) {
                o.rootCloseBegin = start;
                o.rootEnd = i;
            }
        } else {
            const bool empty = skipTag() == '/';
            if (depth == 0 && o.rootBegin == npos) {
                o.rootBegin = start;
                o.rootOpenEnd = i;
                if (empty)
                    o.rootEnd = i;
            } else if (depth == 1) {
                if (empty)
                    o.children.push_back(Child{start, i, false, {}, {}});
                else
                    childBegin = start;
            }
            if (!empty)
                o.deepest = std::max(o.deepest, ++depth);
        }
    }
    return o;
}

std::string escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// A uca.xml as read: its bytes and where its actions are.
struct UcaFile {
    std::string bytes;
    Outline outline;
};

// Missing is kept apart from Failed because it is no error: merge() then starts a new list and
// remove() has nothing to do. Failed stops both before anything is saved.
enum class Loaded { Missing, Ok, Failed };

// Reads the actions of `file.bytes`; `path` names it in `error`. The reader
// streams, so memory follows the nesting depth, not the number of elements;
// it reads no external DTD and expands entities only within its limit.
bool parse(const std::string& path, UcaFile& file, std::string& error) {
    file.outline = outline(file.bytes, ThunarActions::kMaxDepth);
    if (file.outline.deepest > ThunarActions::kMaxDepth) {
        error = path + ": nested more than " + std::to_string(ThunarActions::kMaxDepth) +
                " levels deep, which no list of custom actions is; left as it is";
        return false;
    }
    QXmlStreamReader xml(QByteArray::fromRawData(file.bytes.data(), static_cast<qsizetype>(file.bytes.size())));
    xml.setNamespaceProcessing(false);
    int depth = 0;
    bool matches = true;
    bool inAction = false;
    QString fieldName;
    QString fieldText;
    QString id;
    QString command;
    std::vector<Child>& children = file.outline.children;
    std::size_t index = 0;
    const auto finishAction = [&](Child& c) {
        c.ourId = id.startsWith(QLatin1String(ThunarActions::kIdPrefix));
        if (!c.ourId)
            return;
        c.id = id.toStdString();
        if (const auto parsed = CommandQuoting::parseMenuCommand(command.toStdString(), false))
            c.program = parsed->program;
    };
    while (matches && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                matches = xml.name() == QLatin1String("actions");
            } else if (depth == 2) {
                if (index >= children.size()) {
                    matches = false;
                    break;
                }
                ++index;
                inAction = xml.name() == QLatin1String("action");
                id.clear();
                command.clear();
            } else if (depth == 3) {
                fieldName = xml.name().toString();
                fieldText.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            if (depth == 3)
                fieldText += xml.text();
            break;
        case QXmlStreamReader::EntityReference:
            if (depth == 3)
                fieldText += QLatin1Char('&') + xml.name().toString() + QLatin1Char(';');
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 3 && inAction) {
                if (fieldName == QLatin1String("unique-id"))
                    id = fieldText;
                else if (fieldName == QLatin1String("command"))
                    command = fieldText;
            } else if (depth == 2 && inAction) {
                finishAction(children[index - 1]);
                inAction = false;
            }
            --depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        error = path + ": not readable as XML (" + xml.errorString().toStdString() + "); left as it is";
        return false;
    }
    if (!matches || file.outline.rootEnd == npos || index != children.size()) {
        error = path + ": not a list of custom actions; left as it is";
        return false;
    }
    return true;
}

Loaded load(const std::string& path, UcaFile& file, std::string& error) {
    const platform::FileError e = platform::readRegularFile(path, ThunarActions::kMaxFileSize, file.bytes);
    if (e == platform::FileError::NotFound)
        return Loaded::Missing;
    if (e != platform::FileError::None) {
        error = path + ": " + platform::describe(e) + "; left as it is";
        return Loaded::Failed;
    }
    return parse(path, file, error) ? Loaded::Ok : Loaded::Failed;
}

// The file's text with the children `cut` picks taken out (each with the
// line break after it) and `insert` put in before the root's end.
template <class Pick> std::string splice(const UcaFile& file, Pick cut, const std::string& insert) {
    const std::string_view bytes = file.bytes;
    const Outline& o = file.outline;
    std::string out;
    std::size_t from = 0;
    for (const Child& c : file.outline.children) {
        if (!cut(c))
            continue;
        out.append(bytes.substr(from, c.begin - from));
        std::size_t after = c.end;
        const std::size_t next = bytes.find_first_not_of(" \t\r", after);
        if (next != npos && bytes[next] == '\n')
            after = next + 1;
        from = after;
    }
    if (insert.empty()) {
        out.append(bytes.substr(from));
        return out;
    }
    if (o.rootCloseBegin == npos) {
        // "<actions/>" opens up.
        std::string_view tag = bytes.substr(o.rootBegin, o.rootEnd - o.rootBegin);
        tag.remove_suffix(2);
        out.append(bytes.substr(from, o.rootBegin - from));
        out.append(tag);
        out.append(">\n" + insert + "</actions>");
        out.append(bytes.substr(o.rootEnd));
        return out;
    }
    out.append(bytes.substr(from, o.rootCloseBegin - from));
    if (out.empty() || out.back() != '\n')
        out += '\n';
    out.append(insert);
    out.append(bytes.substr(o.rootCloseBegin));
    return out;
}

bool write(const std::string& path, const std::string& bytes, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!imaging::AtomicFile::writeAll(
            path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

// The text between the root's tags with the children `cut` picks taken out.
template <class Pick> std::string innerText(const UcaFile& file, Pick cut) {
    const std::string all = splice(file, cut, {});
    const std::size_t removed = file.bytes.size() - all.size();
    const Outline& o = file.outline;
    if (o.rootCloseBegin == npos)
        return {};
    return all.substr(o.rootOpenEnd, o.rootCloseBegin - removed - o.rootOpenEnd);
}

const auto kAnyOfOurs = [](const Child& c) { return c.ourId; };

// A new file: the system's actions, as Thunar starts a user's list from
// them, or an empty list.
std::string startText(const std::string& systemUcaPath) {
    UcaFile system;
    std::string ignored;
    std::string inner = "\n";
    if (!systemUcaPath.empty() && load(systemUcaPath, system, ignored) == Loaded::Ok)
        inner = innerText(system, kAnyOfOurs);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(kCreatedMark) + "\n<actions>" + inner +
           "</actions>\n";
}

std::string field(const char* name, const std::string& text) {
    const std::string value = escape(text);
    return "\t<" + std::string(name) + (value.empty() ? "/>" : ">" + value + "</" + name + ">") + "\n";
}

} // namespace

bool ThunarActions::merge(const std::string& ucaPath, const std::string& quorvix,
                          const std::vector<MenuEntry>& entries, std::string& error,
                          const std::string& systemUcaPath) {
    UcaFile file;
    const Loaded loaded = load(ucaPath, file, error);
    if (loaded == Loaded::Failed)
        return false;
    if (loaded == Loaded::Missing) {
        file = UcaFile{};
        file.bytes = startText(systemUcaPath);
        if (!parse(ucaPath, file, error))
            return false;
    }
    for (const Child& c : file.outline.children) {
        if (c.ourId && c.program.empty()) {
            error = ucaPath + ": the action \"" + c.id + "\" was not written by quorvix register; left as it is";
            return false;
        }
    }

    std::string added;
    const std::string program = CommandQuoting::shellArgument(quorvix);
    for (const MenuEntry& e : entries) {
        if (e.separator)
            continue;
        added += "<action>\n";
        added += field("icon", e.icon.empty() ? MenuEntries::kSubmenuIcon : e.icon);
        added += field("name", e.text);
        added += field("submenu", MenuEntries::kSubmenuText);
        added += field("unique-id", kIdPrefix + e.key);
        added += field("command", CommandQuoting::menuCommand(program, e.offset));
        added += field("description", std::string(MenuEntries::kSubmenuText) + ": " + e.text);
        added += field("range", "");
        added += field("patterns", "*");
        added += field("image-files", "");
        added += "</action>\n";
    }
    // Our actions of any installation go: their ids are ours, and the latest
    // registration is the one the user chose.
    return write(ucaPath, splice(file, kAnyOfOurs, added), error);
}

bool ThunarActions::remove(const std::string& ucaPath, const std::vector<std::string>& programs,
                           std::string& error, const std::string& systemUcaPath) {
    UcaFile file;
    const Loaded loaded = load(ucaPath, file, error);
    if (loaded == Loaded::Missing)
        return true;
    if (loaded == Loaded::Failed)
        return false;
    const auto named = [&](const Child& c) {
        return !c.program.empty() && std::find(programs.begin(), programs.end(), c.program) != programs.end();
    };
    if (std::none_of(file.outline.children.begin(), file.outline.children.end(), named))
        return true;
    if (file.bytes.substr(0, file.outline.rootBegin).find(kCreatedMark) != npos) {
        // What is left is what the file started with: nothing, or the
        // system's actions.
        UcaFile start;
        start.bytes = startText(systemUcaPath);
        std::string ignored;
        if (parse(ucaPath, start, ignored) && innerText(file, named) == innerText(start, kAnyOfOurs)) {
            std::error_code ec;
            std::filesystem::remove(ucaPath, ec);
            if (!ec)
                return true;
        }
    }
    return write(ucaPath, splice(file, named, {}), error);
}

} // namespace hosts
