/*
 * Loads a shared library at run time, keeps a function pointer for each tool and calls the tools
 * through them. Load comes first: without it the Run methods change the current folder but call
 * nothing, because RunTool skips a null pointer.
 */
#include "PdfToolsLibrary.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "KnownFolders.h"
#include "Log.h"

namespace {

constexpr int32_t kToolValue = 76;
constexpr int32_t kWatermarkHeader = 317;
constexpr int32_t kBookmarkHeader = 318;
constexpr int32_t kStampHeader = 327;
constexpr int32_t kSignHeader = 334;
constexpr int32_t kAttachmentHeader = 333;

}  // namespace

PdfToolsLibrary::~PdfToolsLibrary() {
  // A destructor is noexcept by default, so a throw from Unload here ends in std::terminate.
  if (module_) Unload();
}

void PdfToolsLibrary::Load() { Load((win::GetExecutableFolder() / "libMarvox.so").string()); }

void PdfToolsLibrary::Load(const std::string& utf8Path) {
  module_ = win::LoadLibrary(utf8Path);
  if (!module_) {
    LogLine("Could not load %s: %s", utf8Path.c_str(), win::GetLastLoadError().c_str());
    throw std::runtime_error("Could not load Marvox.dll");
  }
  const std::pair<PdfToolProc*, const char*> entries[] = {
      {&watermarkTool_, "WatermarkTool"}, {&bookmarkTool_, "BookmarkTool"}, {&stampTool_, "StampTool"},
      {&attachmentTool_, "AttachmentTool"}, {&signTool_, "SignTool"}};
  for (const auto& [slot, name] : entries) {
    *slot = reinterpret_cast<PdfToolProc>(win::GetProcAddress(module_, name));
    // module_ stays set when an entry point is missing, so the destructor still releases the
    // library.
    if (!*slot) {
      LogLine("%s has no entry point %s", utf8Path.c_str(), name);
      throw std::runtime_error("Could not load Marvox.dll");
    }
  }
}

void PdfToolsLibrary::Unload() {
  win::HMODULE module = module_;
  // The members are cleared before FreeLibrary can fail, so a throw leaves no pointer into the
  // library and the destructor does not try again.
  module_ = nullptr;
  watermarkTool_ = bookmarkTool_ = stampTool_ = attachmentTool_ = signTool_ = nullptr;
  if (module && !win::FreeLibrary(module)) throw std::runtime_error("Could not free Marvox.dll");
}

void PdfToolsLibrary::RunTool(PdfToolProc tool, int32_t headerPicture) {
  // The tools open and save files starting from the current folder.
  const std::filesystem::path documents = win::GetDocumentsFolder();
  // The current folder belongs to the whole process, so relative paths on other threads are
  // affected too. A failed change is only logged and the tool still runs.
  if (chdir(documents.empty() ? "/" : documents.c_str()) != 0) LogLine("Could not enter %s", documents.c_str());
  PDFToolParams params;
  params.headerPicture = headerPicture;
  params.value = kToolValue;
  if (tool) tool(params);
}

void PdfToolsLibrary::RunWatermarkTool() { RunTool(watermarkTool_, kWatermarkHeader); }
void PdfToolsLibrary::RunBookmarkTool() { RunTool(bookmarkTool_, kBookmarkHeader); }
void PdfToolsLibrary::RunStampTool() { RunTool(stampTool_, kStampHeader); }
void PdfToolsLibrary::RunSignTool() { RunTool(signTool_, kSignHeader); }
void PdfToolsLibrary::RunAttachmentTool() { RunTool(attachmentTool_, kAttachmentHeader); }
