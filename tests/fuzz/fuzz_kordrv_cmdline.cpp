// Fuzz target: the monitor's command line. The input is split at zero bytes into the
// arguments after the program name. Checked: a parse either succeeds with values inside
// their ranges and a terminated log name, or fails with the defaults and the index of an
// argument that exists; parsing is repeatable; the number and address readers never read
// past an argument's end (each argument lies in a heap buffer of exactly its size).
#include "kordrv/core/kordrv_cmdline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool SameLine(const kordrv::CommandLine& a, const kordrv::CommandLine& b)
{
    return a.instance == b.instance && a.logRequested == b.logRequested &&
           std::strcmp(a.logFileName, b.logFileName) == 0 && a.hasBindIp == b.hasBindIp &&
           std::memcmp(a.bindIp, b.bindIp, 4) == 0 && a.adapter == b.adapter &&
           a.debug == b.debug && a.pValue == b.pValue && a.tValue == b.tValue &&
           a.sCount == b.sCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::vector<std::unique_ptr<char[]>> owned;
    auto add = [&owned](const uint8_t* p, size_t n) {
        owned.emplace_back(new char[n + 1]);
        std::memcpy(owned.back().get(), p, n);
        owned.back()[n] = '\0';
    };
    add(reinterpret_cast<const uint8_t*>("KorDrv.exe"), 10);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            if (i > start || i < size)
                add(data + start, i - start);
            start = i + 1;
        }
    }
    std::vector<const char*> argv;
    for (auto& arg : owned)
        argv.push_back(arg.get());
    const int argc = static_cast<int>(argv.size());

    kordrv::CommandLine line;
    int bad = 12345;
    const bool ok = kordrv::ParseCommandLine(argc, argv.data(), &line, &bad);
    if (ok) {
        check(bad == -1);
        check(line.instance >= 0 && line.instance <= 9);
        check(std::memchr(line.logFileName, '\0', sizeof line.logFileName) != nullptr);
    } else {
        check(bad >= 1 && bad < argc);
        check(SameLine(line, kordrv::CommandLine()));
    }
    kordrv::CommandLine again;
    check(kordrv::ParseCommandLine(argc, argv.data(), &again, nullptr) == ok);
    check(SameLine(line, again));

    for (int i = 1; i < argc; ++i) {
        kordrv::ReadLeadingNumber(argv[i]);
        std::uint32_t address = 0;
        if (!kordrv::ConvertIpv4Text(argv[i], &address))
            check(address == 0xFFFFFFFFu);
    }
    return 0;
}
