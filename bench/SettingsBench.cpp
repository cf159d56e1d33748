// Costs of the settings layer as dialogs and the batch meet them: fetching
// texts by number (with and without a language pack), a dialog reading its
// values, one confirmed write, and a hive with a very large key.

#include "platform/registry/RegistryFile.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryStore.h"
#include "settings/CMyRegistry.h"
#include "settings/LoadLocalizedString.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace strings = settings::strings;

// A throwaway user with a settings root of typical size (every value of
// every dialog), files old enough to be reused between calls.
struct Fixture {
    std::string dir;
    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumetra-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        ::setenv("HOME", dir.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        ::setenv("LUMETRA_PRO_CONFIG_DIR", (dir + "/config/lumetra-pro").c_str(), 1);
        settings::CMyRegistry reg;
        reg.openForWriting();
        for (int id = 2000; id < 2095; ++id)
            reg.writeNumber(std::to_string(id), id);
        reg.writeText(strings::kValueCustomPath, dir + "/out");
        std::ofstream pack(dir + "/de.lang");
        for (int id = 100; id < 500; ++id)
            pack << id << "=Text " << id << "\n";
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
    void useLanguagePack(bool on) {
        auto key =
            platform::RegistryKey::openForWriting(platform::Hive::CurrentUser, "Software\\Norvane\\Language");
        key->writeText("lang", on ? dir + "/de.lang" : "");
        // Files changed in the last two seconds are read on every call.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LoadLocalizedString(benchmark::State& state) {
    fixture().useLanguagePack(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(settings::LoadLocalizedString(strings::kResizeMenu));
}
BENCHMARK(BM_LoadLocalizedString)->Arg(0)->Arg(1)->ArgName("pack");

// A dialog opening: the root opened, 30 values read by name.
void BM_DialogReadsItsValues(benchmark::State& state) {
    fixture().useLanguagePack(false);
    for (auto _ : state) {
        settings::CMyRegistry reg;
        reg.openForReading();
        std::uint32_t v = 0;
        for (int id = 2000; id < 2030; ++id)
            reg.readNumber(strings::StringId(id), v);
        benchmark::DoNotOptimize(reg.readCustomPath());
    }
}
BENCHMARK(BM_DialogReadsItsValues)->Unit(benchmark::kMicrosecond);

// One value written: lock, read, change, write, fsync, rename.
void BM_WriteOneValue(benchmark::State& state) {
    settings::CMyRegistry reg;
    reg.openForWriting();
    std::uint32_t n = 0;
    for (auto _ : state)
        reg.writeNumber(strings::kValueJpegQuality, ++n);
}
BENCHMARK(BM_WriteOneValue)->Unit(benchmark::kMillisecond);

// A hive whose settings root holds `count` numbers: loading it and one
// change against it must grow with the file, not with its square. 100,000
// values (about 4 MB) should load well under a second.
std::string hiveWithValues(int count) {
    std::string text = "Windows Registry Editor Version 5.00\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\n";
    for (int i = 0; i < count; ++i)
        text += "\"Value" + std::to_string(i) + "\"=dword:0000002a\n";
    return text;
}

void BM_ParseHiveWithManyValues(benchmark::State& state) {
    const std::string text = hiveWithValues(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::RegistryFile::parse(platform::Hive::CurrentUser, text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseHiveWithManyValues)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("values")
    ->Unit(benchmark::kMillisecond);

// One settings change against that hive: lock, read, parse, change, write.
void BM_ChangeInHiveWithManyValues(benchmark::State& state) {
    fixture();
    std::ofstream(platform::RegistryStore::hivePath(platform::Hive::CurrentUser), std::ios::trunc)
        << hiveWithValues(static_cast<int>(state.range(0)));
    std::uint32_t n = 0;
    for (auto _ : state)
        platform::RegistryStore::modify(platform::Hive::CurrentUser, [&n](platform::RegistryFile& file) {
            return file.setValue("Software\\Norvane\\Lumetra Pro\\2.5",
                                 platform::RegistryValue{"Value7", platform::ValueKind::Number, ++n, {}});
        });
    // The other benchmarks expect the typical hive again.
    std::filesystem::remove(platform::RegistryStore::hivePath(platform::Hive::CurrentUser));
}
BENCHMARK(BM_ChangeInHiveWithManyValues)->Arg(100000)->ArgName("values")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
