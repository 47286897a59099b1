#pragma once
// The ascent and descent an embedded font program gives itself, read through FreeType.
#include <cstddef>
#include <cstdint>

// Ascent and descent in 1/1000 em (descent negative below the baseline): the face's own line
// metrics (hhea, else OS/2). False when the bytes are not a font FreeType reads or the face gives
// no usable pair.
bool ReadProgramAscentDescent(const uint8_t* data, size_t size, int32_t* ascent, int32_t* descent);
