// Drives the automation interface as a hostile caller would: IDispatch::Invoke
// by dispatch id and by name, and the methods themselves, with argument lists
// made from the input (any count, types, by-reference values that point at
// something or at nothing, arrays made by the library or by the caller, null
// pointers, null interface ids). Every call must return, whatever it is
// given; the dialogs and batches are played by a runner that only records.
#include "extension/CClient.h" // tests/extension
#include "extension/CResizeShellExt.h"
#include "extension/OperationRunner.h"
#include "extension/automation/IResizeShellExtPro.h"
#include "platform/com/Variant.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::VARIANT;

// Stands in for the dialogs and the batch without opening a window or touching a picture. Its
// three flags are set from the first bits of each input and then hold for all calls of that run.
class RecordingRunner final : public extension::OperationRunner {
public:
    // A confirmed dialog may also hand back new names, one per picture: three pictures give three
    // entries, all the same name, so the caller also meets duplicates. An unconfirmed dialog
    // leaves the job as it was.
    bool showOptions(engine::BatchJob& job) override {
        if (confirm && renames)
            job.newNames.assign(job.pictures.size(), "renamed.jpg");
        return confirm;
    }
    void runBatch(const engine::BatchJob&) override {}
    // Reports a result path that differs from the picture passed in, so code that hands the new
    // path back to its caller has something to hand back. An empty job has no front() to
    // overwrite, hence the check.
    void runBatchAndReport(engine::BatchJob& job) override {
        if (!job.pictures.empty())
            job.pictures.front() = "/results/first.jpg";
        job.leaveUnchanged = leaveUnchanged;
    }
    bool confirm = false;
    bool renames = false;
    bool leaveUnchanged = false;
};

// The surroundings shared by all inputs of one process. `services` keeps a pointer to `runner`, so
// an Environment must stay at the address where it was built.
struct Environment {
    std::filesystem::path folder;
    RecordingRunner runner;
    extension::ShellExtServices services;

    Environment() {
        // The process id keeps fuzzers that run side by side out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("automation-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ::setenv("LUMETRA_PRO_CONFIG_DIR", folder.c_str(), 1);
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // schema is complete on disk before any object is made.
        std::ofstream(folder / "Schema.xml")
            << "<?xml version=\"1.0\"?><b xmlns:dt=\"urn:schemas-microsoft-com:datatypes\">"
               "<c><i/><n>One</n><p dt:dt=\"bin.base64\">AAEC</p></c><c><i/><n>Two</n><p>x</p></c></b>";
        services.operations = &runner;
        // path::string() gives no closing slash here, so it is added. The folder is the one that
        // holds Schema.xml.
        services.moduleFolder = folder.string() + "/";
    }
};

// Built on the first call and kept until the process ends, so the folder and the schema are not
// written again for each input.
Environment& environment() {
    static Environment env;
    return env;
}

// Everything one call's arguments point at; freed after the call the way
// the caller owns it.
class Arguments {
public:
    explicit Arguments(FuzzedDataProvider& in) : in_(in) {}
    // Strings behind VT_BYREF need their own loop: under COM rules, clearing a by-reference
    // variant leaves what it points at alone. Numbers and hand-built arrays are plain deque memory
    // and go with the members.
    ~Arguments() {
        for (VARIANT& v : owned_)
            platform::VariantClear(&v);
        for (platform::BSTR& s : strings_)
            platform::SysFreeString(s);
    }

    // Makes one argument, nested ones included. `v` starts zeroed, so a case that sets only the
    // type leaves a null payload behind it. `depth` counts the nesting and is 0 for the arguments
    // themselves.
    VARIANT make(int depth = 0) {
        VARIANT v{};
        switch (in_.ConsumeIntegralInRange<int>(0, 17)) {
        case 0:
            v.vt = in_.ConsumeIntegral<platform::VARTYPE>(); // anything, with a null payload
            break;
        case 1:
            v.vt = pick({platform::VT_I2, platform::VT_I4, platform::VT_UI4, platform::VT_INT, platform::VT_UINT,
                         platform::VT_UI1, platform::VT_UI2, platform::VT_BOOL});
            v.lVal = in_.ConsumeIntegral<std::int32_t>();
            break;
        case 2:
            v.vt = platform::VT_BSTR;
            v.bstrVal = in_.ConsumeBool() ? nullptr : string();
            break;
        case 3:
            v.vt = pick({platform::VT_BYREF | platform::VT_I4, platform::VT_BYREF | platform::VT_UI4,
                         platform::VT_BYREF | platform::VT_INT, platform::VT_BYREF | platform::VT_UINT});
            v.pulVal = in_.ConsumeBool() ? nullptr : &numbers_.emplace_back(in_.ConsumeIntegral<std::uint32_t>());
            break;
        case 4:
            v.vt = platform::VT_BYREF | platform::VT_VARIANT;
            // The inner variant is complete before its slot in `owned_` is added, so the innermost
            // of a chain is stored first. Beyond depth 2 the pointer is null.
            v.pvarVal = (in_.ConsumeBool() || depth > 2) ? nullptr : &owned_.emplace_back(make(depth + 1));
            break;
        case 5:
            v.vt = platform::VT_BYREF | platform::VT_BSTR;
            if (!in_.ConsumeBool())
                v.pbstrVal = &strings_.emplace_back(in_.ConsumeBool() ? nullptr : string());
            break;
        case 6:
        case 7:
            v.vt = platform::VT_ARRAY | platform::VT_VARIANT;
            v.parray = in_.ConsumeBool() ? nullptr : variantArray(depth);
            break;
        case 8:
            v.vt = platform::VT_ARRAY | platform::VT_BSTR;
            v.parray = stringArray();
            break;
        case 9:
            v.vt = platform::VT_BYREF | platform::VT_ARRAY | platform::VT_VARIANT;
            // Three outcomes: no pointer at all, a pointer to a null array, or a pointer to a real
            // one. The variant itself does not own the array, so keep() registers an owner.
            if (!in_.ConsumeBool())
                v.pparray = &arrays_.emplace_back(in_.ConsumeBool() ? nullptr : keep(variantArray(depth)));
            break;
        case 10:
            // The type is drawn apart from the element size that callersArray() picks, so the two
            // may disagree: variants announced, say, over elements of 1 byte.
            v.vt = pick({platform::VT_ARRAY | platform::VT_VARIANT, platform::VT_ARRAY | platform::VT_BSTR,
                         platform::VT_ARRAY | platform::VT_UI1});
            v.parray = callersArray();
            break;
        case 11:
            v.vt = platform::VT_ARRAY | platform::VT_UI1;
            v.parray = platform::SafeArrayCreateVector(platform::VT_UI1, 0, in_.ConsumeIntegralInRange(0u, 8u));
            break;
        case 12:
            v.vt = pick({platform::VT_UNKNOWN, platform::VT_DISPATCH, platform::VT_NULL, platform::VT_EMPTY});
            break;
        // Values 13 to 17 make chains of references that do lead somewhere. The depth stays at 3
        // once reached, so the input ends the chain: each make() consumes from it, and a used-up
        // provider returns the lowest value, 0, whose case does not recurse.
        default:
            v.vt = platform::VT_BYREF | platform::VT_VARIANT;
            v.pvarVal = &owned_.emplace_back(make(depth + 1 > 2 ? 3 : depth + 1));
            break;
        }
        return v;
    }

    // Variants handed over by value are the caller's too, with whatever
    // the call put in them.
    void own(std::vector<VARIANT>& values) {
        // The copies are shallow and pass ownership on: the destructor clears them, so the caller
        // must not clear its own vector as well.
        for (VARIANT& v : values)
            owned_.push_back(v);
    }

private:
    // Takes ints because or-ing type flags gives an int. The list must not be empty, as the
    // highest index is its size less one.
    platform::VARTYPE pick(std::initializer_list<int> kinds) {
        return static_cast<platform::VARTYPE>(
            *(kinds.begin() + in_.ConsumeIntegralInRange<std::size_t>(0, kinds.size() - 1)));
    }
    platform::BSTR string() {
        const std::string text = in_.ConsumeRandomLengthString(64);
        // The length goes along because the text may contain zero bytes.
        return platform::SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
    }
    platform::SAFEARRAY* variantArray(int depth) {
        const std::uint32_t n = in_.ConsumeIntegralInRange(0u, 4u);
        // The lower bound may be any 32-bit value. With 2147483647 and four elements, the last
        // index no longer fits in 32 bits, which puts the callee's bound arithmetic to the test.
        platform::SAFEARRAY* a =
            platform::SafeArrayCreateVector(platform::VT_VARIANT, in_.ConsumeIntegral<std::int32_t>(), n);
        // Elements are written straight to the data from 0, whatever the lower bound. Past depth 2
        // they stay empty, which ends the nesting.
        for (std::uint32_t i = 0; a && i < n; ++i)
            static_cast<VARIANT*>(a->pvData)[i] = depth > 2 ? VARIANT{} : make(depth + 1);
        return a;
    }
    platform::SAFEARRAY* stringArray() {
        const std::uint32_t n = in_.ConsumeIntegralInRange(0u, 4u);
        platform::SAFEARRAY* a = platform::SafeArrayCreateVector(platform::VT_BSTR, 0, n);
        for (std::uint32_t i = 0; a && i < n; ++i)
            static_cast<platform::BSTR*>(a->pvData)[i] = in_.ConsumeBool() ? nullptr : string();
        return a;
    }
    // Wraps the array in an owning variant, so the destructor's VariantClear destroys it. The
    // pointer returned is for the by-reference slot only.
    platform::SAFEARRAY* keep(platform::SAFEARRAY* a) {
        VARIANT holder{};
        holder.vt = platform::VT_ARRAY | platform::VT_VARIANT;
        holder.parray = a;
        owned_.push_back(holder);
        return a;
    }
    // An array the caller built itself, whose fields may say anything; its
    // memory holds what the fields promise, zeroed.
    platform::SAFEARRAY* callersArray() {
        auto& a = callerArrays_.emplace_back();
        // The count of dimensions may be 0 or 2, although only the first bound is filled in below.
        a.cDims = in_.ConsumeIntegralInRange<std::uint16_t>(0, 2);
        // Marks the array as not allocated by the library: descriptor and data belong to the
        // deques and must not be freed through it.
        a.fFeatures = platform::FADF_STATIC;
        a.cbElements = in_.PickValueInArray<std::uint32_t>({0, 1, 4, 8, sizeof(VARIANT), 3});
        a.rgsabound[0].cElements = in_.ConsumeIntegralInRange(0u, 4u);
        a.rgsabound[0].lLbound = in_.ConsumeIntegral<std::int32_t>();
        // Three-byte elements, four of them, give 13 bytes. The extra byte keeps data() a real
        // pointer even when size or count is 0.
        auto& data = callerData_.emplace_back(std::size_t{a.cbElements} * a.rgsabound[0].cElements + 1, 0);
        a.pvData = in_.ConsumeBool() ? nullptr : data.data();
        return &a;
    }

    FuzzedDataProvider& in_;
    // Deques keep every address stable while more are added.
    std::deque<VARIANT> owned_;
    std::deque<std::uint32_t> numbers_;
    std::deque<platform::BSTR> strings_;
    std::deque<platform::SAFEARRAY*> arrays_;
    std::deque<platform::SAFEARRAY> callerArrays_;
    std::deque<std::vector<std::uint8_t>> callerData_;
};

// Two entries differ only in case, as COM callers may spell names either way, and "Invoke" is a
// method of IDispatch itself.
const char* const kNames[] = {"ShowDlgItem", "get_FileOptions", "get_Button", "get_lenght",
                              "ShowDlgItemEx", "showdlgitemex", "Invoke", ""};

} // namespace

// Plays one caller: a single object receives up to four calls, so what one call leaves in it is
// there for the next. Mode 3 queries an interface, mode 2 calls the methods directly, and modes 0
// and 1 go through Invoke.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Environment& env = environment();
    FuzzedDataProvider in(data, size);
    // The runner outlives the input, so all its flags are set anew here; otherwise a finding could
    // depend on the inputs run before it.
    env.runner.confirm = in.ConsumeBool();
    env.runner.renames = in.ConsumeBool();
    env.runner.leaveUnchanged = in.ConsumeBool();
    extension::CResizeShellExt* object = extension::CResizeShellExt::create(env.services);
    extension::IResizeShellExtPro& automation = *object;

    for (int call = 0; call < 4 && in.remaining_bytes() > 0; ++call) {
        // Declared ahead of the argument vector and inside the loop, so what the arguments point
        // at outlives the call and is freed before the next one.
        Arguments owner(in);
        const int mode = in.ConsumeIntegralInRange(0, 3);
        if (mode == 3) {
            // A C client's QueryInterface, with an id or none.
            const platform::IID iid = in.ConsumeBool() ? extension::IID_IResizeShellExtPro : platform::GUID_NULL;
            void* out = nullptr;
            // Success hands out a reference of its own, which is released at once. The void
            // pointer is first cast to the very interface that was asked for, and only then to its
            // base.
            if (qv_object_query(object, in.ConsumeBool() ? nullptr : &iid, &out) >= 0 && out)
                static_cast<platform::IUnknown*>(static_cast<extension::IResizeShellExtPro*>(out))->Release();
            continue;
        }
        // Sized before it is filled: the calls below take addresses of its elements, which must
        // not move.
        std::vector<VARIANT> args(in.ConsumeIntegralInRange(0, 4));
        for (VARIANT& v : args)
            v = owner.make();
        std::vector<VARIANT>& passed = args;
        if (mode == 2) {
            std::uint32_t ok = 0;
            std::int32_t signedOk = 0;
            VARIANT* first = passed.empty() ? nullptr : &passed[0];
            VARIANT* second = passed.size() < 2 ? nullptr : &passed[1];
            const std::uint32_t nID = in.ConsumeIntegralInRange(0u, 9u);
            switch (in.ConsumeIntegralInRange(0, 2)) {
            case 0:
                automation.ShowDlgItem(nID, first, in.ConsumeBool() ? nullptr : &signedOk);
                break;
            case 1:
                automation.ShowDlgItemEx(nID, first, in.ConsumeBool() ? nullptr : &ok);
                break;
            default:
                automation.get_Button(first, second, nID);
                break;
            }
        } else {
            platform::DISPID id = in.ConsumeIntegralInRange(-2, 8);
            if (mode == 1) {
                const char* name = in.PickValueInArray(kNames);
                const char* names[] = {name, "extra"};
                // Both ids start as the drawn one, so a lookup that writes nothing still leaves a
                // defined id to invoke.
                platform::DISPID ids[2] = {id, id};
                automation.GetIDsOfNames(platform::GUID_NULL, in.ConsumeBool() ? nullptr : names,
                                         in.ConsumeIntegralInRange(0u, 2u), 0, ids);
                id = ids[0];
            }
            platform::DISPID named = 0;
            // The argument pointer may be withheld although there are arguments; they still lie in
            // `passed` and are freed from there.
            platform::DISPPARAMS params{in.ConsumeBool() && !passed.empty() ? nullptr : passed.data(),
                                        &named, static_cast<std::uint32_t>(passed.size()),
                                        in.ConsumeIntegralInRange(0u, 1u)};
            // Without an array the count is drawn anew, so the callee may be told of three
            // arguments and given none.
            if (params.rgvarg == nullptr)
                params.cArgs = in.ConsumeIntegralInRange(0u, 3u);
            std::uint32_t argError = 0;
            VARIANT result{};
            automation.Invoke(id, platform::GUID_NULL, 0, in.ConsumeIntegral<std::uint16_t>(),
                              in.ConsumeBool() ? nullptr : &params, &result, nullptr, &argError);
            platform::VariantClear(&result);
        }
        // Only after the call, as a shallow copy taken earlier would miss what the call stored in
        // the arguments.
        owner.own(passed);
    }
    object->Release();
    return 0;
}
