#pragma once
// The five entry points of the page-tools library. Each receives the caller's record (six 32-bit
// fields: the header picture's resource id, the value 76, four zeros), shows the tool's window
// and returns when it is closed.
#include <cstdint>

struct MarvoxToolParams {
  int32_t headerPicture;
  int32_t value;
  int32_t reserved[4];
};

#define MARVOX_EXPORT extern "C" __attribute__((visibility("default")))

MARVOX_EXPORT void WatermarkTool(MarvoxToolParams& params);
MARVOX_EXPORT void BookmarkTool(MarvoxToolParams& params);
MARVOX_EXPORT void StampTool(MarvoxToolParams& params);
MARVOX_EXPORT void AttachmentTool(MarvoxToolParams& params);
MARVOX_EXPORT void SignTool(MarvoxToolParams& params);
