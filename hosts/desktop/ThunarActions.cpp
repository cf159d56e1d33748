/*
 * Edits Thunar's action list as an XML tree: load() reads and checks the file, merge() or remove()
 * changes the tree, and save() writes the whole of it back. Our actions are recognised by the
 * prefix of their unique id, so merge() must write ids that isOurs() accepts. A comment placed in
 * a newly created file lets remove() tell later whether the file itself may go.
 */
#include "hosts/desktop/ThunarActions.h"

#include "hosts/desktop/CommandQuoting.h"
#include "imaging/io/AtomicFile.h"
#include "platform/fs/RegularFile.h"

#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

namespace hosts {

namespace {

// Left in a file this program created, so that removing our actions may
// remove the file too. Thunar drops comments when it saves the file, and by
// then the user has made it theirs.
constexpr const char* kCreatedMark = " created by quorvix register ";

// Missing is kept apart from Failed because it is no error: merge() then starts a new list and
// remove() has nothing to do. Failed stops both before anything is saved.
enum class Loaded { Missing, Ok, Failed };

// Sets `error` only when it returns Failed. An empty file counts as Failed too, since pugixml
// reports a document without a root element as an error.
Loaded load(const std::string& path, pugi::xml_document& doc, std::string& error) {
    std::string bytes;
    const platform::FileError e = platform::readRegularFile(path, ThunarActions::kMaxFileSize, bytes);
    if (e == platform::FileError::NotFound)
        return Loaded::Missing;
    if (e != platform::FileError::None) {
        error = path + ": " + platform::describe(e);
        return Loaded::Failed;
    }
    // pugixml expands no entity beyond the predefined ones and reads no DTD.
    const pugi::xml_parse_result result =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_comments);
    if (!result) {
        error = path + ": not readable as XML (" + result.description() + "); left as it is";
        return Loaded::Failed;
    }
    if (std::strcmp(doc.document_element().name(), "actions") != 0) {
        error = path + ": not a list of custom actions; left as it is";
        return Loaded::Failed;
    }
    return Loaded::Ok;
}

// A missing unique-id reads as an empty string and so is not ours. The search is tied to position
// 0, so "lumetra-pro-crop" matches but "my-lumetra-pro-crop" does not.
bool isOurs(const pugi::xml_node& action) {
    const std::string id = action.child_value("unique-id");
    return id.rfind(ThunarActions::kIdPrefix, 0) == 0;
}

// Removes our actions; true when one was there.
bool removeOurs(pugi::xml_node actions) {
    bool removed = false;
    for (pugi::xml_node a = actions.child("action"); a;) {
        // Fetched before the removal, because remove_child destroys the node and its links.
        const pugi::xml_node next = a.next_sibling("action");
        if (isOurs(a)) {
            actions.remove_child(a);
            removed = true;
        }
        a = next;
    }
    return removed;
}

// Looks at the top level of the document, where merge() puts the mark beside the root element. The
// comparison is exact, including the blanks at both ends of the mark.
bool createdByUs(const pugi::xml_document& doc) {
    for (const pugi::xml_node n : doc.children())
        if (n.type() == pugi::node_comment && std::strcmp(n.value(), kCreatedMark) == 0)
            return true;
    return false;
}

// Takes plain text: pugixml escapes characters such as "&" and "<" when the document is saved, so
// callers must not escape them first.
void addText(pugi::xml_node action, const char* name, const std::string& text) {
    action.append_child(name).text().set(text.c_str());
}

bool save(const pugi::xml_document& doc, const std::string& path, std::string& error) {
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    const std::string bytes = out.str();
    std::error_code ec;
    // The result in `ec` is not looked at; if the folder could not be made, the write below fails
    // and reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!imaging::AtomicFile::writeAll(
            path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace

bool ThunarActions::merge(const std::string& ucaPath, const std::string& quorvix,
                          const std::vector<MenuEntry>& entries, std::string& error) {
    pugi::xml_document doc;
    const Loaded loaded = load(ucaPath, doc, error);
    if (loaded == Loaded::Failed)
        return false;
    if (loaded == Loaded::Missing) {
        // Order matters here: an XML declaration has to come first, and the mark has to stand
        // outside the "actions" element to be found by createdByUs().
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        doc.append_child(pugi::node_comment).set_value(kCreatedMark);
        doc.append_child("actions");
    }
    pugi::xml_node actions = doc.document_element();
    // Taking out the old actions first keeps a repeated merge from leaving duplicates. The new
    // ones then go after whatever the user has.
    removeOurs(actions);

    const std::string program = CommandQuoting::shellArgument(quorvix);
    for (const MenuEntry& e : entries) {
        if (e.separator)
            continue;
        pugi::xml_node a = actions.append_child("action");
        addText(a, "icon", e.icon.empty() ? MenuEntries::kSubmenuIcon : e.icon);
        addText(a, "name", e.text);
        addText(a, "submenu", MenuEntries::kSubmenuText);
        // For "rotate" this gives "lumetra-pro-rotate", the form isOurs() looks for.
        addText(a, "unique-id", kIdPrefix + e.key);
        addText(a, "command", program + " invoke " + std::to_string(e.offset) + " %F");
        addText(a, "description", std::string(MenuEntries::kSubmenuText) + ": " + e.text);
        addText(a, "range", "");
        addText(a, "patterns", "*");
        // An empty element is enough: its presence makes Thunar offer the action for image files,
        // while the pattern "*" above accepts any file name.
        a.append_child("image-files");
    }
    return save(doc, ucaPath, error);
}

bool ThunarActions::remove(const std::string& ucaPath, std::string& error) {
    pugi::xml_document doc;
    const Loaded loaded = load(ucaPath, doc, error);
    if (loaded == Loaded::Missing)
        return true;
    if (loaded == Loaded::Failed)
        return false;
    pugi::xml_node actions = doc.document_element();
    // With none of our actions in it, the file is not rewritten at all.
    if (!removeOurs(actions))
        return true;
    // Both conditions are needed: the mark shows that the file began with us, and the missing
    // "action" child shows that the user has added none of their own.
    if (createdByUs(doc) && !actions.child("action")) {
        std::error_code ec;
        std::filesystem::remove(ucaPath, ec);
        // If the file cannot be deleted, control goes on to save(), which still writes the list
        // without our actions.
        if (!ec)
            return true;
    }
    return save(doc, ucaPath, error);
}

} // namespace hosts
