#pragma once
// OfficeArt record types and the 8-byte record header (4-bit version, 12-bit instance, 16-bit
// type, 32-bit length), written into a memory stream whose lengths are patched afterwards.
#include <cstdint>

#include "OfficeDrawingMemFile.h"

namespace officeart {

constexpr uint16_t kDggContainer = 0xF000;
constexpr uint16_t kBStoreContainer = 0xF001;
constexpr uint16_t kDgContainer = 0xF002;
constexpr uint16_t kSpgrContainer = 0xF003;
constexpr uint16_t kSpContainer = 0xF004;
constexpr uint16_t kDgg = 0xF006;
constexpr uint16_t kFBSE = 0xF007;
constexpr uint16_t kDg = 0xF008;
constexpr uint16_t kSpgr = 0xF009;
constexpr uint16_t kSp = 0xF00A;
constexpr uint16_t kOPT = 0xF00B;
constexpr uint16_t kClientTextbox = 0xF00D;
constexpr uint16_t kClientAnchor = 0xF010;
constexpr uint16_t kClientData = 0xF011;
constexpr uint16_t kBlipFirst = 0xF018;
constexpr uint16_t kSplitMenuColors = 0xF11E;
constexpr uint16_t kTertiaryOPT = 0xF122;
constexpr uint16_t kContainerVersion = 15;

// Writes a header at the current position with the given length (0 for one patched later by
// EndRecord) and returns where it starts.
int64_t BeginRecord(OfficeDrawingMemFile& out, uint16_t version, uint16_t instance, uint16_t type,
                    uint32_t length = 0);
// Sets the length of the record begun at start to everything written after its header.
void EndRecord(OfficeDrawingMemFile& out, int64_t start);

void WriteU8(OfficeDrawingMemFile& out, uint8_t v);
void WriteU16(OfficeDrawingMemFile& out, uint16_t v);
void WriteU32(OfficeDrawingMemFile& out, uint32_t v);

}  // namespace officeart
