// The automation interface of the menu object, called the way an
// automation client calls it: through the interface's methods and through
// IDispatch, with the dialogs and batches played by a recording runner.

#include "ShellExtHarness.h"
#include "engine/BuildNewNames.h"
#include "engine/RenameProcessor.h"
#include "extension/CResizeShellExt.h"
#include "extension/automation/IResizeShellExtPro.h"
#include "settings/CMyRegistry.h"

#include <gtest/gtest.h>

namespace {

using extension::IResizeShellExtPro;
using platform::ComPtr;
using platform::VARIANT;

// A variant holding a string; freed with the variant.
struct StringVariant {
    // Zero-initialised, so a variant whose string is not set yet is VT_EMPTY with a null payload,
    // which VariantClear can take.
    VARIANT v{};
    explicit StringVariant(const char* text) {
        v.vt = platform::VT_BSTR;
        v.bstrVal = platform::SysAllocString(text);
    }
    // Frees whatever the variant holds at the end of the test. When ShowDlgItem has put its result
    // in place of the first string, it is the result that is freed here.
    ~StringVariant() { platform::VariantClear(&v); }
    // Building a std::string from a null pointer is undefined, so a null string is given a visible
    // marker that a failing comparison can print.
    std::string text() const { return v.bstrVal ? v.bstrVal : "<null>"; }
};

// A VT_ARRAY | VT_VARIANT of strings with the given lower bound.
struct StringArray {
    VARIANT v{};
    // The lower bound changes only the indices by which the array is addressed, not its storage.
    // With lower = 1 and two items the valid indices are 1 and 2, while pvData still starts with
    // the first item, so the loop below counts from 0.
    StringArray(const std::vector<std::string>& items, std::int32_t lower = 0) {
        v.vt = platform::VT_ARRAY | platform::VT_VARIANT;
        v.parray = platform::SafeArrayCreateVector(platform::VT_VARIANT, lower,
                                                   static_cast<std::uint32_t>(items.size()));
        auto* elements = static_cast<VARIANT*>(v.parray->pvData);
        for (std::size_t i = 0; i < items.size(); ++i) {
            elements[i].vt = platform::VT_BSTR;
            elements[i].bstrVal = platform::SysAllocString(items[i].c_str());
        }
    }
    // Clearing a variant that holds an array destroys the array together with its elements, so the
    // strings allocated in the constructor need no loop of their own.
    ~StringArray() { platform::VariantClear(&v); }
};

class AutomationServerTest : public testing_support::ShellExtHarness {
protected:
    void SetUp() override {
        extension::ShellExtServices s = services();
        // The object looks for Schema.xml in its module folder. Pointing that at the test's
        // directory makes it read the file that writeSchema puts there, or find none when a test
        // writes none.
        s.moduleFolder = dir.str() + "/";
        object_ = extension::CResizeShellExt::create(s);
    }
    // Gives back the reference that create() handed out. A test that obtains further references
    // through QueryInterface has to release those itself.
    void TearDown() override { object_->Release(); }

    IResizeShellExtPro& automation() { return *object_; }
    // Makes the runner's dialog answer yes and installs what the batch does to the job. A null
    // function stands for a confirmed run that alters nothing. onOptions, which plays the choices
    // made in the dialog, is not touched here and is set separately.
    void confirmWith(std::function<void(engine::BatchJob&)> run) {
        runner.confirm = true;
        runner.onRun = std::move(run);
    }
    void writeSchema(const std::string& xml) { writeFile(dir.file("Schema.xml"), xml); }

    extension::CResizeShellExt* object_ = nullptr;
};

// Operation 1 is Resize. The path goes into the job as its single picture, the run replaces
// pictures[0], and the call copies that back into the variant. The recorded dialog still has the
// old path because it was shown before the run.
TEST_F(AutomationServerTest, ShowDlgItemHandsBackTheResultOfAConfirmedRun) {
    confirmWith([](engine::BatchJob& job) { job.pictures[0] = "/pics/a_800x533.jpg"; });
    StringVariant file("/pics/a.jpg");
    // Starts at a value the method does not produce, so that both a written 0 and a written 1 can
    // be told from an output left alone. The other tests use 7 in the same way.
    std::int32_t ok = 7;
    ASSERT_EQ(automation().ShowDlgItem(1, &file.v, &ok), platform::S_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(file.text(), "/pics/a_800x533.jpg");
    EXPECT_EQ(file.v.vt, platform::VT_BSTR);
    ASSERT_EQ(runner.shown.size(), 1u);
    EXPECT_EQ(runner.shown[0].operation, engine::OperationKind::Resize);
    EXPECT_EQ(runner.shown[0].pictures, std::vector<std::string>{"/pics/a.jpg"});
    ASSERT_EQ(runner.batches.size(), 1u);
}

TEST_F(AutomationServerTest, ShowDlgItemLeavesTheStringWhenNothingCameOfIt) {
    struct Case {
        const char* label;
        bool confirm;
        bool leaveUnchanged;
    };
    // Two ways to end without a result: the dialog is cancelled, or the run is confirmed but sets
    // leaveUnchanged. In the second the job does carry a new path in pictures[0], and the flag has
    // to outweigh it.
    for (const Case c : {Case{"cancelled", false, false}, Case{"left unchanged", true, true}}) {
        runner.confirm = c.confirm;
        runner.onRun = [&](engine::BatchJob& job) {
            job.pictures[0] = "/elsewhere.jpg";
            job.leaveUnchanged = c.leaveUnchanged;
        };
        StringVariant file("/pics/a.jpg");
        // The pointer is kept, not just the text: the string must be the same allocation
        // afterwards, so freeing it and storing an equal copy would fail the test.
        const platform::BSTR before = file.v.bstrVal;
        std::int32_t ok = 7;
        EXPECT_EQ(automation().ShowDlgItem(0, &file.v, &ok), platform::S_OK) << c.label;
        EXPECT_EQ(ok, 0) << c.label;
        EXPECT_EQ(file.v.bstrVal, before) << c.label;
        EXPECT_EQ(file.text(), "/pics/a.jpg") << c.label;
    }
}

TEST_F(AutomationServerTest, ShowDlgItemRefusesAnOperationBeyondCrop) {
    runner.confirm = true;
    StringVariant file("/pics/a.jpg");
    std::int32_t ok = 7;
    // An operation out of range is an error here and sets the result to 0. A file argument of the
    // wrong type, by contrast, leaves the result as it was, as the refusal cases further down
    // check.
    EXPECT_EQ(automation().ShowDlgItem(7, &file.v, &ok), platform::E_INVALIDARG);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(runner.shown.empty());
    // A null pointer for the variant itself has its own code, E_POINTER. References inside a
    // variant that lead nowhere give E_INVALIDARG instead.
    EXPECT_EQ(automation().ShowDlgItem(1, nullptr, &ok), platform::E_POINTER);
}

TEST_F(AutomationServerTest, RenameHandsBackTheFirstNewNameWithoutFolder) {
    // For operation 4, Rename, the result is taken from newNames rather than from pictures. The
    // dialog fills in full paths, and the folder is cut off on the way out: "/pics/001.jpg" comes
    // back as "001.jpg".
    runner.onOptions = [](engine::BatchJob& job) { job.newNames = {"/pics/001.jpg"}; };
    confirmWith(nullptr);
    StringVariant file("/pics/a.jpg");
    std::int32_t ok = 0;
    ASSERT_EQ(automation().ShowDlgItem(4, &file.v, &ok), platform::S_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(file.text(), "001.jpg");
}

TEST_F(AutomationServerTest, PathsReachTheOperationAsTheyWereGiven) {
    // No detour through an 8-bit code page: every character survives.
    const std::string path = "/pics/Ærø/фото 東京 😀.jpg";
    confirmWith(nullptr);
    StringVariant file(path.c_str());
    std::int32_t ok = 0;
    ASSERT_EQ(automation().ShowDlgItem(3, &file.v, &ok), platform::S_OK);
    ASSERT_EQ(runner.shown.size(), 1u);
    EXPECT_EQ(runner.shown[0].pictures, std::vector<std::string>{path});
}

TEST_F(AutomationServerTest, ShowDlgItemExWorksOnTheArrayLastElementFirst) {
    confirmWith(nullptr);
    // A lower bound of 1 checks that the elements are walked from the array's own bounds. Code
    // that assumed 0 would miss b.jpg at index 2 or ask for an index 0 that does not exist.
    StringArray files({"/pics/a.jpg", "/pics/b.jpg"}, 1);
    std::uint32_t ok = 7;
    ASSERT_EQ(automation().ShowDlgItemEx(4, &files.v, &ok), platform::S_OK);
    EXPECT_EQ(ok, 1u);
    ASSERT_EQ(runner.batches.size(), 1u);
    EXPECT_EQ(runner.batches[0].operation, engine::OperationKind::Rename);
    EXPECT_EQ(runner.batches[0].pictures, (std::vector<std::string>{"/pics/b.jpg", "/pics/a.jpg"}))
        << "b.jpg is renamed first";

    // The list is emptied after each call: the next call sees its own file only.
    StringVariant one("/pics/c.jpg");
    std::int32_t done = 0;
    ASSERT_EQ(automation().ShowDlgItem(1, &one.v, &done), platform::S_OK);
    // Looks at the latest dialog, since the one for the array call above is still in the list.
    EXPECT_EQ(runner.shown.back().pictures, std::vector<std::string>{"/pics/c.jpg"});
}

TEST_F(AutomationServerTest, ShowDlgItemExRenamesTheLastFileFirst) {
    // The rename dialog's part with the mask [C] from 1, the batch's part
    // with the rename processor.
    runner.onOptions = [](engine::BatchJob& job) {
        // The names are dealt out in the order of job.pictures, which is already reversed here.
        // For [b.jpg, a.jpg] the counter therefore gives b.jpg 001 and a.jpg 002.
        job.newNames =
            engine::BuildNewNames(job.pictures, "[C]", engine::RenameCase::Unchanged, {3, "1", "1"}).names;
    };
    // Works on real files, so the order is checked by its effect on disk and not just by the
    // recorded list. The processor reports through the harness's ui, hence the captured this.
    confirmWith([this](engine::BatchJob& job) {
        engine::RenameProcessor rename(ui);
        for (std::size_t i = 0; i < job.pictures.size(); ++i)
            rename.processPicture(job, i);
    });
    // The two contents differ so that, after the renaming, each new name can be traced to the file
    // it came from.
    writeFile(dir.file("a.jpg"), "picture a");
    writeFile(dir.file("b.jpg"), "picture b");
    StringArray files({dir.file("a.jpg"), dir.file("b.jpg")});
    std::uint32_t ok = 0;
    ASSERT_EQ(automation().ShowDlgItemEx(4, &files.v, &ok), platform::S_OK);
    EXPECT_EQ(ok, 1u);
    EXPECT_EQ(readAll(dir.file("001.jpg")), "picture b");
    EXPECT_EQ(readAll(dir.file("002.jpg")), "picture a");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.jpg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.jpg")));
}

TEST_F(AutomationServerTest, ShowDlgItemExCropsTheLastElement) {
    // The crop window keeps the first picture of its list.
    runner.onOptions = [](engine::BatchJob& job) { job.pictures.resize(1); };
    confirmWith(nullptr);
    StringArray files({"/a.jpg", "/b.jpg", "/c.jpg"});
    std::uint32_t ok = 0;
    // Operation 6 is Crop. The list arrives as c, b, a, and cutting it to one picture leaves
    // /c.jpg, the last element of the array.
    ASSERT_EQ(automation().ShowDlgItemEx(6, &files.v, &ok), platform::S_OK);
    ASSERT_EQ(runner.batches.size(), 1u);
    EXPECT_EQ(runner.batches[0].pictures, std::vector<std::string>{"/c.jpg"});
}

TEST_F(AutomationServerTest, ShowDlgItemExSucceedsWithoutDoingAnythingForOtherOperationsOrACancel) {
    StringArray files({"/a.jpg"});
    std::uint32_t ok = 7;
    runner.confirm = true;
    // Unlike ShowDlgItem, which answers E_INVALIDARG to an unknown operation, the array method
    // reports success with a result of 0. Automation clients see the difference, so the two must
    // not be unified casually.
    EXPECT_EQ(automation().ShowDlgItemEx(9, &files.v, &ok), platform::S_OK);
    EXPECT_EQ(ok, 0u);
    EXPECT_TRUE(runner.shown.empty());
    EXPECT_TRUE(ui.messages.empty()) << "nothing is shown";

    runner.confirm = false;
    // The first call has set the result to 0, so it is put back to 7. Otherwise the check after
    // the cancel would pass even if nothing were written.
    ok = 7;
    EXPECT_EQ(automation().ShowDlgItemEx(1, &files.v, &ok), platform::S_OK);
    EXPECT_EQ(ok, 0u);
    EXPECT_TRUE(runner.batches.empty());
}

TEST_F(AutomationServerTest, FileOptionsComeFromTheSettingsRootWhenThereIsOne) {
    // Odd start values show that the call succeeds without writing anything while the settings
    // root does not exist. This relies on the harness starting the test without one.
    std::int32_t naming = 77;
    std::int32_t overwrite = 88;
    ASSERT_EQ(automation().get_FileOptions(&naming, &overwrite), platform::S_OK);
    EXPECT_EQ(naming, 77);
    EXPECT_EQ(overwrite, 88);

    // Opening for writing creates the root. Only one of the two values is then written, so the
    // second call has to treat them separately: naming becomes 2 while overwrite keeps its 88.
    settings::CMyRegistry root;
    ASSERT_TRUE(root.openForWriting());
    ASSERT_TRUE(root.writeNumber(settings::strings::kValueFileName, std::uint32_t{2}));
    ASSERT_EQ(automation().get_FileOptions(&naming, &overwrite), platform::S_OK);
    EXPECT_EQ(naming, 2);
    EXPECT_EQ(overwrite, 88) << "an absent value leaves its output alone";
}

// The pictures cover both encodings: "AAEC/w==" is base64 for 00 01 02 FF, and the hex text mixes
// cases and has spaces between its bytes. The third picture names no binary type; it counts as a
// button but cannot be fetched, which the error test below uses.
const char* kSchema = R"(<?xml version="1.0"?>
<buttons xmlns:dt="urn:schemas-microsoft-com:datatypes">
  <button><id>0</id><name>Web</name><image dt:dt="bin.base64">AAEC/w==</image></button>
  <button><id>1</id><name>Mail &amp; print</name><image dt:dt="bin.hex">0a 0B ff</image></button>
  <button><id>2</id><name>Plain</name><image>not binary</image></button>
</buttons>
)";

TEST_F(AutomationServerTest, SchemaButtonsAreCountedAndDecoded) {
    writeSchema(kSchema);
    std::uint32_t count = 0;
    // The method's name is spelled this way in the interface, and clients find it by that name, so
    // the spelling is part of the contract.
    ASSERT_EQ(automation().get_lenght(&count), platform::S_OK);
    EXPECT_EQ(count, 3u);

    struct Case {
        std::uint32_t id;
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    for (const Case& c :
         {Case{0, "Web", {0x00, 0x01, 0x02, 0xFF}}, Case{1, "Mail & print", {0x0A, 0x0B, 0xFF}}}) {
        VARIANT bitmap{};
        VARIANT name{};
        ASSERT_EQ(automation().get_Button(&bitmap, &name, c.id), platform::S_OK);
        EXPECT_EQ(name.vt, platform::VT_BSTR);
        EXPECT_STREQ(name.bstrVal, c.name);
        // The picture comes back as an array of bytes, not of variants, so its data can be read as
        // plain uint8_t with the length taken from the first bound.
        ASSERT_EQ(bitmap.vt, platform::VT_ARRAY | platform::VT_UI1);
        const auto* data = static_cast<const std::uint8_t*>(bitmap.parray->pvData);
        EXPECT_EQ(std::vector<std::uint8_t>(data, data + bitmap.parray->rgsabound[0].cElements), c.bytes);
        // Both outputs belong to the caller after a successful call, which is why they are cleared
        // on every pass.
        platform::VariantClear(&bitmap);
        platform::VariantClear(&name);
    }
}

TEST_F(AutomationServerTest, SchemaErrorsLeaveTheOutputsUntouched) {
    struct Case {
        const char* label;
        const char* xml; // null: no file
        std::uint32_t button;
    };
    const Case cases[] = {
        {"missing file", nullptr, 0},
        {"malformed", "<buttons><button><a/><b>x</b>", 0},
        {"beyond the last", kSchema, 3},
        {"picture not binary", kSchema, 2},
    };
    // The last case is the telling one: button 2 has a readable name, "Plain", but no usable
    // picture. The name must still not be handed out, so both parts have to be ready before either
    // output is written.
    for (const Case& c : cases) {
        // Clears away the file of the previous case, without which "missing file" would depend on
        // the order of the cases. Removing a file that does not exist is no error.
        std::filesystem::remove(dir.file("Schema.xml"));
        if (c.xml)
            writeSchema(c.xml);
        VARIANT bitmap{};
        bitmap.vt = platform::VT_I4;
        bitmap.lVal = 5;
        VARIANT name{};
        name.vt = platform::VT_I4;
        name.lVal = 6;
        EXPECT_TRUE(platform::FAILED(automation().get_Button(&bitmap, &name, c.button))) << c.label;
        EXPECT_EQ(bitmap.vt, platform::VT_I4) << c.label;
        EXPECT_EQ(bitmap.lVal, 5) << c.label;
        EXPECT_EQ(name.lVal, 6) << c.label;
    }
    // The cast gives both list elements the type const char*. A bare nullptr next to a string
    // literal would leave the loop variable's type undeducible.
    for (const char* broken : {static_cast<const char*>(nullptr), "<buttons><button>"}) {
        std::filesystem::remove(dir.file("Schema.xml"));
        if (broken)
            writeSchema(broken);
        std::uint32_t count = 42;
        EXPECT_TRUE(platform::FAILED(automation().get_lenght(&count)));
        EXPECT_EQ(count, 42u);
    }
}

TEST_F(AutomationServerTest, SchemaEntitiesAreNeverResolved) {
    // One entity refers to a file and one has its text inline, so the inline one tests the rule
    // even on a machine without that file. The element names differ from those in kSchema and the
    // first child is empty, yet button 0 is expected: the lookup goes by position, not by name or
    // id.
    writeSchema("<!DOCTYPE b [<!ENTITY x SYSTEM \"file:///etc/passwd\"><!ENTITY y \"inner\">]>"
                "<b xmlns:dt=\"urn:schemas-microsoft-com:datatypes\"><c><i/><n>&x;&y;</n><p "
                "dt:dt=\"bin.hex\">00</p></c></b>");
    VARIANT bitmap{};
    VARIANT name{};
    // The document is accepted in spite of its entities; they are just not replaced by their
    // contents.
    ASSERT_EQ(automation().get_Button(&bitmap, &name, 0), platform::S_OK);
    EXPECT_EQ(std::string(name.bstrVal).find("root:"), std::string::npos);
    EXPECT_EQ(std::string(name.bstrVal).find("inner"), std::string::npos);
    platform::VariantClear(&bitmap);
    platform::VariantClear(&name);
}

// ---- the same methods through IDispatch ----

VARIANT byRef(std::int32_t* value) {
    // The overloads pick the type tag from the pointer's type, which is why a null argument has to
    // be cast at the call. The variants made here own nothing and need no clearing.
    VARIANT v{};
    v.vt = platform::VT_BYREF | platform::VT_I4;
    v.plVal = value;
    return v;
}
VARIANT byRef(std::uint32_t* value) {
    VARIANT v{};
    // The results of ShowDlgItemEx and get_lenght are unsigned and so need VT_UI4, whereas
    // ShowDlgItem's is signed and uses VT_I4.
    v.vt = platform::VT_BYREF | platform::VT_UI4;
    v.pulVal = value;
    return v;
}
VARIANT byRef(VARIANT* value) {
    VARIANT v{};
    v.vt = platform::VT_BYREF | platform::VT_VARIANT;
    v.pvarVal = value;
    return v;
}
VARIANT number(std::int32_t value) {
    VARIANT v{};
    v.vt = platform::VT_I4;
    v.lVal = value;
    return v;
}

TEST_F(AutomationServerTest, MethodsAreFoundByNameInAnyCase) {
    // The ids are fixed numbers that clients may have stored, so a method must keep its id. The
    // odd casing checks that the lookup ignores case, as IDispatch requires.
    const std::pair<const char*, platform::DISPID> names[] = {{"ShowDlgItem", 2},
                                                              {"get_FileOptions", 3},
                                                              {"GET_BUTTON", 4},
                                                              {"get_lenght", 5},
                                                              {"showdlgitemex", 6}};
    for (const auto& [name, expected] : names) {
        const char* list[] = {name};
        platform::DISPID id = 0;
        EXPECT_EQ(automation().GetIDsOfNames(platform::GUID_NULL, list, 1, 0, &id), platform::S_OK) << name;
        EXPECT_EQ(id, expected) << name;
    }
    // The usual spelling of the word is not an alias. The id is also set to DISPID_UNKNOWN, so a
    // client that ignores the return code does not go on with a stale one.
    const char* unknown[] = {"get_length"};
    platform::DISPID id = 0;
    EXPECT_EQ(automation().GetIDsOfNames(platform::GUID_NULL, unknown, 1, 0, &id),
              platform::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, platform::DISPID_UNKNOWN);
}

TEST_F(AutomationServerTest, InvokeCallsTheMethodsByDispatchId) {
    writeSchema(kSchema);
    std::uint32_t count = 0;
    VARIANT lengthArgs[] = {byRef(&count)};
    platform::DISPPARAMS params{lengthArgs, nullptr, 1, 0};
    ASSERT_EQ(automation().Invoke(5, platform::GUID_NULL, 0, platform::DISPATCH_METHOD, &params, nullptr,
                                  nullptr, nullptr),
              platform::S_OK);
    EXPECT_EQ(count, 3u);

    // ShowDlgItemEx(4, [a, b], &ok): arguments last to first.
    confirmWith(nullptr);
    StringArray files({"/a.jpg", "/b.jpg"});
    std::uint32_t ok = 0;
    // Arguments travel in reverse, so index 0 is the result and index 2 the operation. The array
    // is passed as a reference to a variant, one of the forms the method has to unwrap.
    VARIANT exArgs[] = {byRef(&ok), byRef(&files.v), number(4)};
    platform::DISPPARAMS exParams{exArgs, nullptr, 3, 0};
    ASSERT_EQ(automation().Invoke(6, platform::GUID_NULL, 0, platform::DISPATCH_METHOD, &exParams, nullptr,
                                  nullptr, nullptr),
              platform::S_OK);
    EXPECT_EQ(ok, 1u);
    ASSERT_EQ(runner.batches.size(), 1u);
    EXPECT_EQ(runner.batches[0].pictures, (std::vector<std::string>{"/b.jpg", "/a.jpg"}));

    // ShowDlgItem with the file by reference hands the result back in it.
    runner.onRun = [](engine::BatchJob& job) { job.pictures[0] = "/a_rot.jpg"; };
    StringVariant file("/a.jpg");
    std::int32_t done = 0;
    // The file goes in by reference so that the new path lands in the test's own variant: "/a.jpg"
    // goes in and "/a_rot.jpg" comes back.
    VARIANT showArgs[] = {byRef(&done), byRef(&file.v), number(0)};
    platform::DISPPARAMS showParams{showArgs, nullptr, 3, 0};
    ASSERT_EQ(automation().Invoke(2, platform::GUID_NULL, 0, platform::DISPATCH_METHOD, &showParams, nullptr,
                                  nullptr, nullptr),
              platform::S_OK);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(file.text(), "/a_rot.jpg");
}

TEST_F(AutomationServerTest, InvokeRejectsWhatDoesNotFitAMethod) {
    std::uint32_t count = 0;
    VARIANT one[] = {byRef(&count)};
    VARIANT wrong[] = {number(3)};
    platform::DISPPARAMS ok{one, nullptr, 1, 0};
    platform::DISPPARAMS mismatch{wrong, nullptr, 1, 0};
    platform::DISPPARAMS none{nullptr, nullptr, 0, 0};
    platform::DISPID named = 0;
    platform::DISPPARAMS withName{one, &named, 1, 1};
    std::uint32_t argError = 99;
    // All calls share argError, which starts at 99. It is examined after the type mismatch, the
    // one failure here that concerns a particular argument.
    const auto call = [&](platform::DISPID id, std::uint16_t flags, platform::DISPPARAMS* p) {
        return automation().Invoke(id, platform::GUID_NULL, 0, flags, p, nullptr, nullptr, &argError);
    };
    // The known ids run from 2 to 6, so 7 and 1 lie just outside at either end.
    EXPECT_EQ(call(7, platform::DISPATCH_METHOD, &ok), platform::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(call(1, platform::DISPATCH_METHOD, &ok), platform::DISP_E_MEMBERNOTFOUND);
    // In spite of their get_ names these are methods, and asking for one as a property is refused.
    EXPECT_EQ(call(5, platform::DISPATCH_PROPERTYGET, &ok), platform::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(call(5, platform::DISPATCH_METHOD, &none), platform::DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(call(5, platform::DISPATCH_METHOD, &withName), platform::DISP_E_NONAMEDARGS);
    EXPECT_EQ(call(5, platform::DISPATCH_METHOD, &mismatch), platform::DISP_E_TYPEMISMATCH);
    // The index counts in the order of the argument array, that is from the last argument. With a
    // single argument it can be nothing but 0.
    EXPECT_EQ(argError, 0u);
    std::uint32_t info = 9;
    EXPECT_EQ(automation().GetTypeInfoCount(&info), platform::S_OK);
    // No type information is offered, so clients have to go through GetIDsOfNames and Invoke.
    EXPECT_EQ(info, 0u);
}

TEST_F(AutomationServerTest, EveryInterfaceLeadsBackToTheSameObject) {
    void* unknown = nullptr;
    void* dispatch = nullptr;
    void* pro = nullptr;
    void* init = nullptr;
    ASSERT_EQ(object_->QueryInterface(platform::IID_IUnknown, &unknown), platform::S_OK);
    ASSERT_EQ(object_->QueryInterface(platform::IID_IDispatch, &dispatch), platform::S_OK);
    ASSERT_EQ(object_->QueryInterface(extension::IID_IResizeShellExtPro, &pro), platform::S_OK);
    ASSERT_EQ(object_->QueryInterface(platform::IID_IShellExtInit, &init), platform::S_OK);
    // These three come from the same base and share one address. The pointer for IShellExtInit
    // belongs to another base and may differ, so it is not compared; its identity is checked by
    // asking it for IUnknown.
    EXPECT_EQ(unknown, dispatch);
    EXPECT_EQ(unknown, pro);
    void* again = nullptr;
    ASSERT_EQ(static_cast<platform::IShellExtInit*>(init)->QueryInterface(platform::IID_IUnknown, &again),
              platform::S_OK);
    EXPECT_EQ(again, unknown) << "one identity, whichever interface is asked";
    // Each successful QueryInterface added a reference, five in all, and leaving one out would
    // keep the object alive after TearDown. A void pointer must be cast back to the type it came
    // from before it is converted to a base, so init is released through its own interface.
    for (void* p : {unknown, dispatch, pro, again})
        static_cast<platform::IUnknown*>(static_cast<IResizeShellExtPro*>(p))->Release();
    static_cast<platform::IShellExtInit*>(init)->Release();
}

} // namespace

namespace {

// ---- hostile callers: every wrong argument is refused and changes nothing ----

VARIANT ofType(platform::VARTYPE vt) {
    // Not to be cleared: with an array type the payload is still the number 5, not a real array.
    // Such a variant has to be refused by its type before its pointer is followed.
    VARIANT v{};
    v.vt = vt;
    v.lVal = 5; // a number where a pointer may be read
    return v;
}

struct HostileCase {
    // Also the source of the test's name, so labels must stay distinct after spaces and
    // punctuation are dropped.
    const char* label;
    platform::HRESULT expected;
    // Makes the call; `ok` starts at 7 and must stay so; `argError` is
    // Invoke's, 99 unless set.
    std::function<platform::HRESULT(IResizeShellExtPro&, std::uint32_t& ok, std::uint32_t& argError)> call;
    std::uint32_t argError = 99;
};

// The arguments are given in Invoke's order, last to first. The vector stays alive during the
// call, so params can point straight at its storage.
platform::HRESULT invoke(IResizeShellExtPro& o, platform::DISPID id, std::vector<VARIANT> args,
                         std::uint32_t& argError) {
    platform::DISPPARAMS params{args.data(), nullptr, static_cast<std::uint32_t>(args.size()), 0};
    return o.Invoke(id, platform::GUID_NULL, 0, platform::DISPATCH_METHOD, &params, nullptr, nullptr, &argError);
}

// Takes the variant by value, which copies the tag and the pointer but not the string. The
// original keeps its ownership, and this holds because the calls are expected to fail and so
// replace nothing.
platform::HRESULT showWith(IResizeShellExtPro& o, VARIANT file, std::uint32_t& ok) {
    // The cases share one unsigned result, while this method wants a signed one. Accessing an
    // integer through its signed counterpart is allowed.
    return o.ShowDlgItem(1, &file, reinterpret_cast<std::int32_t*>(&ok));
}
platform::HRESULT showExWith(IResizeShellExtPro& o, VARIANT array, std::uint32_t& ok) {
    return o.ShowDlgItemEx(1, &array, &ok);
}

const HostileCase kHostileCases[] = {
    {"ShowDlgItem with a number for the file", platform::DISP_E_TYPEMISMATCH,
     [](auto& o, auto& ok, auto&) { return showWith(o, ofType(platform::VT_I4), ok); }},
    {"ShowDlgItem with an empty variant", platform::DISP_E_TYPEMISMATCH,
     [](auto& o, auto& ok, auto&) { return showWith(o, ofType(platform::VT_EMPTY), ok); }},
    {"ShowDlgItem with an array for the file", platform::DISP_E_TYPEMISMATCH,
     [](auto& o, auto& ok, auto&) { return showWith(o, ofType(platform::VT_ARRAY | platform::VT_VARIANT), ok); }},
    {"ShowDlgItem with a number and an operation beyond Crop", platform::DISP_E_TYPEMISMATCH,
     [](auto& o, auto& ok, auto&) {
         // Both arguments are wrong here, which fixes the order of the checks: the type of the
         // file is judged first. Otherwise the answer would be E_INVALIDARG and the result would
         // become 0.
         VARIANT file = ofType(platform::VT_I4);
         return o.ShowDlgItem(9, &file, reinterpret_cast<std::int32_t*>(&ok));
     }},
    {"ShowDlgItem with a variant by reference to nothing", platform::E_INVALIDARG,
     [](auto& o, auto& ok, auto&) { return showWith(o, byRef(static_cast<VARIANT*>(nullptr)), ok); }},
    {"ShowDlgItem with a string by reference to nothing", platform::E_INVALIDARG,
     [](auto& o, auto& ok, auto&) {
         VARIANT file{};
         file.vt = platform::VT_BYREF | platform::VT_BSTR;
         return showWith(o, file, ok);
     }},
    {"ShowDlgItem with a reference to a reference", platform::DISP_E_TYPEMISMATCH,
     [](auto& o, auto& ok, auto&) {
         // One level of reference is followed, so byRef(&text.v) alone would be accepted. Wrapped
         // once more, it leads to another reference and is refused.
         StringVariant text("/a.jpg");
         VARIANT inner = byRef(&text.v);
         return showWith(o, byRef(&inner), ok);
     }},
    {"Invoke ShowDlgItem with a number for the file", platform::DISP_E_TYPEMISMATCH,
     [](auto& o, auto& ok, auto& argError) {
         // In reverse order the file is at index 1, which is the argument index this case expects
         // back.
         return invoke(o, 2, {byRef(reinterpret_cast<std::int32_t*>(&ok)), number(12), number(1)}, argError);
     },
     1},
    {"Invoke ShowDlgItem with the result pointing nowhere", platform::E_INVALIDARG,
     [](auto& o, auto&, auto& argError) {
         // The type of the result is right and just its pointer is null, so this is E_INVALIDARG,
         // not a mismatch, and argError keeps its 99.
         StringVariant file("/a.jpg");
         return invoke(o, 2, {byRef(static_cast<std::int32_t*>(nullptr)), byRef(&file.v), number(1)}, argError);
     }},
    {"ShowDlgItemEx with an array by reference to nothing", platform::E_INVALIDARG,
     [](auto& o, auto& ok, auto&) {
         VARIANT array{};
         array.vt = platform::VT_BYREF | platform::VT_ARRAY | platform::VT_VARIANT;
         return showExWith(o, array, ok);
     }},
    {"ShowDlgItemEx with a reference to a null array", platform::E_INVALIDARG,
     [](auto& o, auto& ok, auto&) {
         // One step beyond the previous case: the reference itself is good, but the array pointer
         // it leads to is null.
         platform::SAFEARRAY* none = nullptr;
         VARIANT array{};
         array.vt = platform::VT_BYREF | platform::VT_ARRAY | platform::VT_VARIANT;
         array.pparray = &none;
         return showExWith(o, array, ok);
     }},
    {"ShowDlgItemEx with a null array", platform::E_INVALIDARG,
     [](auto& o, auto& ok, auto&) {
         VARIANT array{};
         array.vt = platform::VT_ARRAY | platform::VT_VARIANT;
         return showExWith(o, array, ok);
     }},
    {"ShowDlgItemEx with a string for the array", platform::DISP_E_TYPEMISMATCH,
     [](auto& o, auto& ok, auto&) {
         StringVariant file("/a.jpg");
         return showExWith(o, file.v, ok);
     }},
    {"ShowDlgItemEx with an array of numbers", platform::DISP_E_TYPEMISMATCH,
     [](auto& o, auto& ok, auto&) { return showExWith(o, ofType(platform::VT_ARRAY | platform::VT_I4), ok); }},
    {"ShowDlgItemEx with a number among the files", platform::DISP_E_TYPEMISMATCH,
     [](auto& o, auto& ok, auto&) {
         StringArray files({"/a.jpg", "/b.jpg"});
         // Frees the string before the element is overwritten, as the array's destructor would no
         // longer find it. One number is enough to refuse the whole array, including the valid
         // path beside it.
         platform::VariantClear(&static_cast<VARIANT*>(files.v.parray->pvData)[1]);
         static_cast<VARIANT*>(files.v.parray->pvData)[1] = number(3);
         return showExWith(o, files.v, ok);
     }},
    {"ShowDlgItemEx with an array that lies about its elements", platform::E_INVALIDARG,
     [](auto& o, auto& ok, auto&) {
         // A caller's own array whose elements are not variants.
         std::int32_t data[2] = {1, 2};
         // One dimension with two 4-byte elements, although the variant's tag promises variants.
         // Reading two variants from these 8 bytes would run past the data, so the element size
         // has to be checked against the tag. The array lives on the stack and must not be
         // cleared.
         platform::SAFEARRAY array{1, 0, sizeof data[0], 0, data, {{2, 0}}};
         VARIANT v{};
         v.vt = platform::VT_ARRAY | platform::VT_VARIANT;
         v.parray = &array;
         return showExWith(o, v, ok);
     }},
    {"ShowDlgItemEx with a two-dimensional array", platform::E_INVALIDARG,
     [](auto& o, auto& ok, auto&) {
         StringArray files({"/a.jpg"});
         files.v.parray->cDims = 2;
         const platform::HRESULT hr = showExWith(o, files.v, ok);
         // The array was created with one dimension and has room for one bound, so the count is
         // put back before the destructor destroys it.
         files.v.parray->cDims = 1;
         return hr;
     }},
    {"Invoke ShowDlgItemEx with an array by reference to nothing", platform::E_INVALIDARG,
     [](auto& o, auto& ok, auto& argError) {
         VARIANT array{};
         array.vt = platform::VT_BYREF | platform::VT_ARRAY | platform::VT_VARIANT;
         return invoke(o, 6, {byRef(&ok), array, number(1)}, argError);
     }},
    {"Invoke ShowDlgItemEx with a number for the array", platform::DISP_E_TYPEMISMATCH,
     [](auto& o, auto& ok, auto& argError) { return invoke(o, 6, {byRef(&ok), number(4), number(1)}, argError); },
     1},
    {"Invoke get_lenght with the count pointing nowhere", platform::E_INVALIDARG,
     [](auto& o, auto&, auto& argError) {
         return invoke(o, 5, {byRef(static_cast<std::uint32_t*>(nullptr))}, argError);
     }},
    {"Invoke get_Button with its name by reference to nothing", platform::E_INVALIDARG,
     [](auto& o, auto&, auto& argError) {
         VARIANT bitmap{};
         // Reversed, these are the button's number, its name and its picture. The name is refused
         // although the other two arguments fit.
         return invoke(o, 4, {number(0), byRef(static_cast<VARIANT*>(nullptr)), byRef(&bitmap)}, argError);
     }},
};

class HostileCallerTest : public AutomationServerTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileCallerTest, IsRefusedWithoutTouchingAnything) {
    // The dialog would be confirmed, so a call that slipped through would run a batch and change
    // the result instead of passing for a cancel.
    runner.confirm = true;
    const HostileCase& c = GetParam();
    std::uint32_t ok = 7;
    std::uint32_t argError = 99;
    EXPECT_EQ(c.call(automation(), ok, argError), c.expected);
    EXPECT_EQ(ok, 7u) << "the result is left as the caller set it";
    EXPECT_EQ(argError, c.argError);
    EXPECT_TRUE(runner.shown.empty()) << "no dialog";
    // The object keeps its list between calls, so paths left over from a refused call could turn
    // up in the next one.
    EXPECT_TRUE(object_->pictures().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileCallerTest, testing::ValuesIn(kHostileCases),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names. The words of the label are joined with capitals:
                             // "ShowDlgItemEx with a null array" becomes
                             // "ShowDlgItemExWithANullArray".
                             std::string name;
                             bool upper = true;
                             for (const char* p = info.param.label; *p; ++p) {
                                 if (*p == ' ') {
                                     upper = true;
                                     continue;
                                 }
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += upper ? static_cast<char>(std::toupper(*p)) : *p;
                                 // Cleared for punctuation as well, so a capital follows a space
                                 // but not a dropped character: "get_lenght" turns into
                                 // "Getlenght".
                                 upper = false;
                             }
                             return name;
                         });

TEST_F(AutomationServerTest, StringsByReferenceAndArraysOfStringsAreTaken) {
    confirmWith([](engine::BatchJob& job) { job.pictures[0] = "/a_800x533.jpg"; });
    platform::BSTR text = platform::SysAllocString("/a.jpg");
    VARIANT file{};
    file.vt = platform::VT_BYREF | platform::VT_BSTR;
    file.pbstrVal = &text;
    std::int32_t ok = 0;
    ASSERT_EQ(automation().ShowDlgItem(1, &file, &ok), platform::S_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(text, "/a_800x533.jpg") << "the result goes where the string was";
    // Frees the result, not the string allocated above: the call has put a new one into text
    // through the reference.
    platform::SysFreeString(text);

    // The second half checks the list as it was handed over, so the handler that rewrites the
    // first path is taken out.
    runner.onRun = nullptr;
    VARIANT strings{};
    strings.vt = platform::VT_ARRAY | platform::VT_BSTR;
    // The elements are string pointers themselves, not variants holding strings, and so have a
    // different size and type from those in StringArray. The order is reversed all the same.
    strings.parray = platform::SafeArrayCreateVector(platform::VT_BSTR, 0, 2);
    static_cast<platform::BSTR*>(strings.parray->pvData)[0] = platform::SysAllocString("/a.jpg");
    static_cast<platform::BSTR*>(strings.parray->pvData)[1] = platform::SysAllocString("/b.jpg");
    std::uint32_t done = 0;
    ASSERT_EQ(automation().ShowDlgItemEx(1, &strings, &done), platform::S_OK);
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(runner.batches.back().pictures, (std::vector<std::string>{"/b.jpg", "/a.jpg"}));
    // Destroys the array and the two strings in it, which ShowDlgItemEx leaves with the caller.
    platform::VariantClear(&strings);
}

} // namespace
