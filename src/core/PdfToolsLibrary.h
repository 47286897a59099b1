#pragma once
// The page-tools library "libMarvox.so" beside the executable: watermarks, bookmarks, stamps,
// attachments and signatures. It shows its own windows; each call returns when they are closed.
#include <cstdint>
#include <string>

#include "DynamicLibrary.h"

// The record every tool receives by reference.
struct PDFToolParams {
  PDFToolParams() = default;
  int32_t headerPicture = 0;  // resource id of the PNG the tool shows as its header
  int32_t value = 0;          // 76 for every tool
  int32_t reserved[4] = {};
};
static_assert(sizeof(PDFToolParams) == 24, "the library expects six 32-bit fields");

using PdfToolProc = void (*)(PDFToolParams&);

class PdfToolsLibrary {
 public:
  PdfToolsLibrary() = default;
  // Unloads when loaded; a failure to unload ends the process through the crash reporter.
  ~PdfToolsLibrary();
  PdfToolsLibrary(const PdfToolsLibrary&) = delete;
  PdfToolsLibrary& operator=(const PdfToolsLibrary&) = delete;

  // Loads "libMarvox.so" from the executable's folder and resolves the entry points in the order
  // watermark, bookmark, stamp, attachment, sign. A missing library or entry point throws
  // std::runtime_error("Could not load Marvox.dll"); what was resolved before stays set.
  void Load();
  void Load(const std::string& utf8Path);
  // Throws std::runtime_error("Could not free Marvox.dll") when the library cannot be released.
  void Unload();
  bool IsLoaded() const { return module_ != nullptr; }

  // Each makes the user's documents folder the current folder, then calls its tool.
  void RunWatermarkTool();
  void RunBookmarkTool();
  void RunStampTool();
  void RunSignTool();
  void RunAttachmentTool();

 private:
  void RunTool(PdfToolProc tool, int32_t headerPicture);

  win::HMODULE module_ = nullptr;
  PdfToolProc watermarkTool_ = nullptr;
  PdfToolProc bookmarkTool_ = nullptr;
  PdfToolProc stampTool_ = nullptr;
  PdfToolProc attachmentTool_ = nullptr;
  PdfToolProc signTool_ = nullptr;
};
