// What rv-watchdog reads on its standard input: any bytes end as commands or ignored lines;
// a client command always names a pid above 1.
#include "../tools/rv-watchdog/command_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    watchdog::CommandReader reader;
    for (size_t i = 0; i < size; ++i) {
        const auto command = reader.push(char(data[i]));
        if (command && command->kind == watchdog::Command::Kind::client && command->pid <= 1)
            std::abort();
    }
    return 0;
}
