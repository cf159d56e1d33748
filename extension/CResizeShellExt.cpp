/*
 * Puts a submenu of picture commands into the file manager's context menu and runs the chosen one.
 * The host first calls Initialize, which keeps the supported pictures of the selection in
 * pictures_; QueryContextMenu then builds the submenu from kLayout, and InvokeCommand hands the
 * chosen offset and the same pictures to CommandDispatcher. Identity and lifetime rest with Inner,
 * which holds the object's own reference methods, while the public ones forward to an outer object
 * if there is one. The automation methods pass their calls on to helpers.
 */
#include "extension/CResizeShellExt.h"

#include "extension/CommandDispatcher.h"
#include "extension/MenuBitmaps.h"
#include "extension/automation/AutomationDispatch.h"
#include "imaging/FormatCode.h"
#include "settings/LoadLocalizedString.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace extension {

namespace {

using platform::HRESULT;
namespace strings = settings::strings;

// Offset, text of a command (0 for a separator), bitmap index (0 for none),
// in menu order: an entry's position is its place in the table.
struct MenuEntry {
    std::uint32_t offset;
    int text;
    int bitmap;
};

// Offsets identify commands and need not match positions: the strip entry stands at position 8
// with its own offset, so the separator after it still has offset 8 and the upload entry, at
// position 10, offset 9.
constexpr MenuEntry kLayout[] = {
    {0, strings::kRotateMenu, 1},
    {1, strings::kResizeMenu, 2},
    {2, strings::kCaptionFrameMenu, 3},
    {3, strings::kEffectsMenu, 4},
    {4, strings::kRenameMenu, 5},
    {5, strings::kConvertMenu, 6},
    {6, 0, 0},
    {7, strings::kCropMenu, 7},
    {CommandDispatcher::kStrip, strings::kStripMenu, 9},
    {8, 0, 0},
    {9, strings::kUploadMenu, 8},
    {10, 0, 0},
    {11, strings::kAboutMenu, 0},
    {12, strings::kHelpMenu, 0},
};
// QueryContextMenu returns this count as the number of ids used, and separators take ids too, so a
// new row of either kind must be counted.
static_assert(std::size(kLayout) == CommandDispatcher::kIdentifierCount);

// Copies `text` into a buffer of `capacity` units, cut to fit with its
// terminator, as the desktop's bounded string copy does.
template <class Char>
void copyBounded(const std::basic_string<Char>& text, Char* buffer, std::uint32_t capacity) {
    // Without this, capacity - 1 would wrap round to a huge length. With capacity 5, a text of 10
    // units gives 4 and the terminator.
    if (capacity == 0)
        return;
    const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = Char{};
}

} // namespace

// The object owns itself through its reference count: Release deletes it.
CResizeShellExt* CResizeShellExt::create(ShellExtServices services) {
    return new CResizeShellExt(std::move(services), nullptr);
}

platform::IUnknown* CResizeShellExt::createAggregated(ShellExtServices services, platform::IUnknown* outer) {
    // The outer object gets the inner unknown because the object's other interfaces forward to the
    // outer one; only inner_ reaches the object's own count and can free it.
    return &(new CResizeShellExt(std::move(services), outer))->inner_;
}

CResizeShellExt::CResizeShellExt(ShellExtServices services, platform::IUnknown* outer)
    : outer_(outer), services_(std::move(services)), bitmaps_(MenuBitmaps::load()) {}

CResizeShellExt::~CResizeShellExt() = default;

HRESULT CResizeShellExt::QueryInterface(const platform::IID& iid, void** object) noexcept {
    // Guards against a caller that passed a null pointer where the signature has a reference.
    if (platform::isMissing(&iid)) {
        if (object)
            *object = nullptr;
        return platform::E_POINTER;
    }
    // Forwarding keeps one identity: whichever interface is asked, an aggregate answers as its
    // outer object.
    return outer_ ? outer_->QueryInterface(iid, object) : inner_.QueryInterface(iid, object);
}

std::uint32_t CResizeShellExt::AddRef() noexcept {
    return outer_ ? outer_->AddRef() : inner_.AddRef();
}

std::uint32_t CResizeShellExt::Release() noexcept {
    return outer_ ? outer_->Release() : inner_.Release();
}

HRESULT CResizeShellExt::Inner::QueryInterface(const platform::IID& iid, void** object) noexcept {
    if (!object)
        return platform::E_POINTER;
    if (platform::isMissing(&iid)) {
        *object = nullptr;
        return platform::E_POINTER;
    }
    // IUnknown must give the same pointer on each request, as callers compare it to tell objects
    // apart. The inner cast picks one of the object's several interface bases.
    if (iid == platform::IID_IUnknown) {
        // Aggregated, the object's own unknown answers for it; alone, the
        // automation interface comes first and stands for the object.
        *object = self_.outer_ ? static_cast<platform::IUnknown*>(this)
                               : static_cast<platform::IUnknown*>(static_cast<IResizeShellExtPro*>(&self_));
        // This is Inner's own AddRef: an aggregate's inner unknown is counted on the object
        // itself, not on the outer one.
        AddRef();
        return platform::S_OK;
    }
    // Each interface sits at its own address within the object, so the pointer must be cast to it
    // before it is stored as void*. The three context menu versions share one pointer, as each
    // extends the one before.
    if (iid == platform::IID_IDispatch || iid == IID_IResizeShellExtPro) {
        *object = static_cast<IResizeShellExtPro*>(&self_);
    } else if (iid == platform::IID_IShellExtInit) {
        *object = static_cast<platform::IShellExtInit*>(&self_);
    } else if (iid == platform::IID_IContextMenu || iid == platform::IID_IContextMenu2 ||
               iid == platform::IID_IContextMenu3) {
        *object = static_cast<platform::IContextMenu3*>(&self_);
    } else {
        *object = nullptr;
        return platform::E_NOINTERFACE;
    }
    // Through the interface, so an aggregate counts on the outer object.
    self_.AddRef();
    return platform::S_OK;
}

std::uint32_t CResizeShellExt::Inner::AddRef() noexcept {
    return self_.refs_.add();
}

std::uint32_t CResizeShellExt::Inner::Release() noexcept {
    // The count is held in a local because inner_ is part of the object: after the delete, no
    // member may be touched.
    const std::uint32_t left = self_.refs_.release();
    if (left == 0)
        delete &self_;
    return left;
}

HRESULT CResizeShellExt::Initialize(const std::string&, const platform::DataObject* data,
                                    const std::string&) noexcept {
    if (!data)
        return platform::E_INVALIDARG;
    try {
        const auto files = data->fileList();
        if (!files)
            return platform::E_INVALIDARG;

        // Sorted by the case-folded path; equal keys keep the host's order.
        std::vector<std::pair<QString, std::string>> kept;
        // Without a format detector no file is kept, and the result is S_FALSE.
        for (const std::string& path : *files) {
            if (path.empty() || !services_.detectFormat)
                continue;
            if (imaging::isSupportedFormat(services_.detectFormat(path)))
                kept.emplace_back(QString::fromStdString(path).toCaseFolded(), path);
        }
        // Compares only the folded keys: "B.jpg" comes after "a.jpg", though plain byte order
        // would put it first, and "A.jpg" and "a.jpg" stay as the host listed them.
        std::stable_sort(kept.begin(), kept.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });

        pictures_.clear();
        pictures_.reserve(kept.size());
        for (auto& entry : kept)
            pictures_.push_back(std::move(entry.second));
        // S_FALSE is still a success code; with no pictures, QueryContextMenu then adds nothing.
        return pictures_.empty() ? platform::S_FALSE : platform::S_OK;
    } catch (const std::exception&) {
        // Drops a list that may be only partly filled.
        pictures_.clear();
        return platform::E_OUTOFMEMORY;
    }
}

HRESULT CResizeShellExt::QueryContextMenu(platform::Menu* menu, std::uint32_t index, std::uint32_t firstId,
                                          std::uint32_t, std::uint32_t flags) noexcept {
    // Zero tells the host that no ids were used. With CMF_DEFAULTONLY it asks only for a default
    // action, and this menu offers none.
    if (pictures_.empty() || (flags & platform::CMF_DEFAULTONLY) != 0)
        return 0;
    if (!menu)
        return platform::E_INVALIDARG;
    try {
        // The submenu is complete before it goes into the host's menu, so a text that fails to
        // load leaves that menu unchanged.
        auto submenu = std::make_shared<platform::Menu>();
        for (std::size_t position = 0; position < std::size(kLayout); ++position) {
            const MenuEntry& entry = kLayout[position];
            // With firstId 100, the rotate entry gets id 100 and the upload entry 109;
            // InvokeCommand later receives the offset without firstId.
            if (entry.text == 0)
                submenu->insertSeparator(position, firstId + entry.offset);
            else
                submenu->insertCommand(position, firstId + entry.offset,
                                       settings::LoadLocalizedString(entry.text));
        }
        const std::size_t position = menu->insertPopup(index, kEntryText, submenu);

        // Every item bitmap is shown only when the entry's own one loaded.
        if (bitmaps_[0]) {
            menu->setItemBitmaps(position, bitmaps_[0], nullptr);
            // Index 0 is the bitmap of the entry itself, which is why 0 in the table can stand for
            // no bitmap.
            for (std::size_t position = 0; position < std::size(kLayout); ++position)
                if (const int bitmap = kLayout[position].bitmap; bitmap != 0)
                    submenu->setItemBitmaps(position, bitmaps_[static_cast<std::size_t>(bitmap)], nullptr);
        }
        // The host may give out ids from firstId plus this count to others, so offsets in kLayout
        // must stay below it.
        return static_cast<HRESULT>(CommandDispatcher::kIdentifierCount);
    } catch (const std::exception&) {
        return platform::E_OUTOFMEMORY;
    }
}

HRESULT CResizeShellExt::InvokeCommand(const platform::CommandInfo& info) noexcept {
    // Commands are chosen by position only; a name cannot invoke one.
    const auto* offset = std::get_if<std::uint32_t>(&info.verb);
    // In the shell's convention a verb with a non-zero high word is a pointer to a name, hence the
    // limit of 0xFFFF.
    if (!offset || *offset > 0xFFFF || !CommandDispatcher::isCommand(*offset))
        return platform::E_INVALIDARG;
    try {
        CommandDispatcher(services_).dispatch(*offset, pictures_);
    } catch (const std::exception&) {
        // A command that could not finish has shown what it could; the
        // host must not see an exception.
    }
    return platform::S_OK;
}

HRESULT CResizeShellExt::GetCommandString(std::uintptr_t offset, std::uint32_t kind, std::uint32_t*,
                                          void* buffer, std::uint32_t capacity) noexcept {
    // Only offset 0 has a help text.
    if (offset != 0 || (kind & (platform::GCS_HELPTEXTA | platform::GCS_UNICODE)) == 0)
        return platform::E_INVALIDARG;
    // A null buffer passes with capacity 0, as copyBounded then returns before touching it.
    if (!buffer && capacity != 0)
        return platform::E_POINTER;
    // Tested first, so a kind with both bits set gets UTF-16. Each char of kHelpText becomes one
    // unit, which is right only while the text is ASCII.
    if (kind & platform::GCS_UNICODE)
        copyBounded(std::u16string(kHelpText, kHelpText + std::strlen(kHelpText)),
                    static_cast<char16_t*>(buffer), capacity);
    else
        copyBounded(std::string(kHelpText), static_cast<char*>(buffer), capacity);
    return platform::S_OK;
}

HRESULT CResizeShellExt::HandleMenuMsg(std::uint32_t, std::uintptr_t, std::intptr_t) noexcept {
    // Nothing to draw or measure here: the item bitmaps were set when the menu was built.
    return platform::S_OK;
}

HRESULT CResizeShellExt::HandleMenuMsg2(std::uint32_t, std::uintptr_t, std::intptr_t,
                                        std::intptr_t*) noexcept {
    return platform::S_OK;
}

HRESULT CResizeShellExt::GetTypeInfoCount(std::uint32_t* count) noexcept {
    if (!count)
        return platform::E_POINTER;
    *count = 0;
    // Zero says there is no type information, in line with GetTypeInfo, which refuses any index.
    return platform::S_OK;
}

HRESULT CResizeShellExt::GetTypeInfo(std::uint32_t, std::uint32_t, void** typeInfo) noexcept {
    if (typeInfo)
        *typeInfo = nullptr;
    return platform::DISP_E_BADINDEX;
}

HRESULT CResizeShellExt::GetIDsOfNames(const platform::IID&, const char** names, std::uint32_t count,
                                       std::uint32_t, platform::DISPID* ids) noexcept {
    return AutomationDispatch::getIDsOfNames(names, count, ids);
}

HRESULT CResizeShellExt::Invoke(platform::DISPID id, const platform::IID&, std::uint32_t, std::uint16_t flags,
                                platform::DISPPARAMS* params, platform::VARIANT*, platform::EXCEPINFO*,
                                std::uint32_t* argumentError) noexcept {
    // The helper gets the object itself to call. The interface id, locale, result and exception
    // arguments are not passed on, so a caller's result variant stays as it was.
    return AutomationDispatch::invoke(*this, id, flags, params, argumentError);
}

HRESULT CResizeShellExt::ShowDlgItem(std::uint32_t nID, platform::VARIANT* bstr,
                                     std::int32_t* nIDOK) noexcept {
    // This and the methods below add nothing of their own: automation_ checks the arguments and
    // chooses the result code.
    return automation_.ShowDlgItem(nID, bstr, nIDOK);
}

HRESULT CResizeShellExt::get_FileOptions(std::int32_t* nFileOptions, std::int32_t* nOverwrite) noexcept {
    return automation_.get_FileOptions(nFileOptions, nOverwrite);
}

HRESULT CResizeShellExt::get_Button(platform::VARIANT* varBitmap, platform::VARIANT* varName,
                                    std::uint32_t nID) noexcept {
    return automation_.get_Button(varBitmap, varName, nID);
}

HRESULT CResizeShellExt::get_lenght(std::uint32_t* nLenght) noexcept {
    return automation_.get_lenght(nLenght);
}

HRESULT CResizeShellExt::ShowDlgItemEx(std::uint32_t nID, platform::VARIANT* var,
                                       std::uint32_t* nIDOK) noexcept {
    return automation_.ShowDlgItemEx(nID, var, nIDOK);
}

} // namespace extension
