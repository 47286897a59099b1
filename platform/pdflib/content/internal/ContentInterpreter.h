#pragma once
// Our content-stream interpreter: runs the operators of a stream, keeps the graphics state, lays
// out text glyph by glyph and tells its sink what is drawn. It never raises for damaged content:
// operators it cannot use are skipped with a warning, and every size it keeps is bounded.
#include "ContentResources.h"
#include "ContentSink.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class ContentInterpreter {
 public:
  using WarningProc = std::function<void(const std::string&)>;

  static constexpr int kMaxStateDepth = 1024;        // q nesting
  static constexpr size_t kMaxPathWords = 3 << 20;   // one path's data
  static constexpr size_t kMaxClipDepth = 4096;      // clip paths in force at once
  static constexpr size_t kMaxDashItems = 64;

  // fonts: the document's font cache; without one the interpreter reads each font once for itself.
  ContentInterpreter(ContentSink& sink, WarningProc warn, ContentFontCache* fonts = nullptr);
  ~ContentInterpreter();
  ContentInterpreter(const ContentInterpreter&) = delete;
  ContentInterpreter& operator=(const ContentInterpreter&) = delete;

  // Runs a whole stream from the given state (a page starts from the default state; a form from the
  // state at the operator that draws it, without its clip).
  void Run(std::string_view data, const ContentResources& resources, const GraphicsState& initial);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The default state of a page.
GraphicsState DefaultGraphicsState();
