#pragma once
// Cuts fuzz input into chunks the way TCP may deliver it: the first byte chooses the chunk size.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<QByteArray> fuzzChunks(const uint8_t *data, size_t size)
{
    std::vector<QByteArray> chunks;
    if (size == 0)
        return chunks;
    const size_t step = data[0] % 16 == 0 ? size : data[0] % 16;
    for (size_t at = 1; at < size; at += step)
        chunks.emplace_back(reinterpret_cast<const char *>(data + at), int(std::min(step, size - at)));
    return chunks;
}
