#include "MarvoxTools.h"

#include "ToolWindow.h"

namespace {
const ToolDescription kWatermark{"Watermark Pages", "Adds a text or picture watermark to the pages of a PDF document.",
                                 0x2E6DA4};
const ToolDescription kBookmark{"Bookmark Pages", "Adds bookmarks that lead to pages of a PDF document.", 0x4E9A06};
const ToolDescription kStamp{"Stamp Pages", "Places a stamp on the pages of a PDF document.", 0xC4A000};
const ToolDescription kAttachment{"Attach Files", "Attaches files to a PDF document.", 0x75507B};
const ToolDescription kSign{"Sign Document", "Places a signature on a page of a PDF document.", 0xCC0000};
}  // namespace

void WatermarkTool(MarvoxToolParams& params) { ShowToolWindow(kWatermark, params.headerPicture); }
void BookmarkTool(MarvoxToolParams& params) { ShowToolWindow(kBookmark, params.headerPicture); }
void StampTool(MarvoxToolParams& params) { ShowToolWindow(kStamp, params.headerPicture); }
void AttachmentTool(MarvoxToolParams& params) { ShowToolWindow(kAttachment, params.headerPicture); }
void SignTool(MarvoxToolParams& params) { ShowToolWindow(kSign, params.headerPicture); }
