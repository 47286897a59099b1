// Writes one line per call into the file named by MARVOX_RECORD: the entry point, the six fields
// of the record, and the current folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
struct Params {
  int32_t fields[6];
};

void Record(const char* tool, const Params& p) {
  const char* file = getenv("MARVOX_RECORD");
  if (!file) return;
  FILE* out = fopen(file, "a");
  if (!out) return;
  char folder[4096] = "";
  if (!getcwd(folder, sizeof folder)) folder[0] = 0;
  fprintf(out, "%s %d %d %d %d %d %d %s\n", tool, p.fields[0], p.fields[1], p.fields[2], p.fields[3], p.fields[4],
          p.fields[5], folder);
  fclose(out);
}
}  // namespace

extern "C" void WatermarkTool(Params& p) { Record("WatermarkTool", p); }
extern "C" void BookmarkTool(Params& p) { Record("BookmarkTool", p); }
extern "C" void StampTool(Params& p) { Record("StampTool", p); }
extern "C" void AttachmentTool(Params& p) { Record("AttachmentTool", p); }
#ifndef WITHOUT_SIGN_TOOL
extern "C" void SignTool(Params& p) { Record("SignTool", p); }
#endif
