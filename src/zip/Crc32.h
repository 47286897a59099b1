#pragma once
// The CRC-32 of the zip format: reflected polynomial 0xEDB88320, initial value all ones, final
// complement. Continue over several blocks by passing the previous result.
#include <cstddef>
#include <cstdint>

uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t length);
// One byte through the table, without the initial and final complement (the zip cipher's step).
uint32_t Crc32Step(uint32_t crc, uint8_t byte);
