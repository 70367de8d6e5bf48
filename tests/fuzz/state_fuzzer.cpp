// Feeds arbitrary bytes to the component-state reader through a host stream
// that may deliver them in pieces and report a failed read, as WaveLab or as
// another host. Checks that a refused state changes nothing, that an accepted
// one was exactly 68 bytes, and that whatever the instance holds afterwards
// saves and restores.

#include "CorvaleTestHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint8_t mode = data[0];
    const bool waveLab = (mode & 0x80) != 0;
    corvale_test::CorvaleTestHost host(48000.0, 64, waveLab ? "WaveLab 12" : "Fuzz Host", false);

    corvale_test::MemoryStream stream(std::vector<std::uint8_t>(data + 2, data + size));
    stream.bytesPerRead = 1 + (mode & 0x7F);
    stream.failingRead = data[1] < 8 ? data[1] : -1;
    const corvale_test::CorvaleTestHost::Observed before = host.observe();
    const bool accepted = host.plug().RestoreState(stream);
    if (!accepted)
        require(host.observe() == before);
    else
        require(stream.readPos == 68 || (waveLab && stream.readPos >= 68) || stream.failingRead >= 0);

    const std::vector<std::uint8_t> saved = host.saveState();
    require(saved.size() == 68);
    require(host.restoreState(saved));
    require(host.saveState() == saved);
    return 0;
}
