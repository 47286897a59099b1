#pragma once
// Before a document is printed, every hyperlink's text gets a colour found nowhere else in it (its
// marker colour), and the first character of each bookmark an internal link points to gets one too.
// The records tie each marker colour to its link; the printer side reads them from the hyperlink
// file and turns the coloured text back into links. The document itself is never changed: the
// recoloured copy goes to a private folder that the manager removes when it ends.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HyperlinkColorRecord.h"
#include "LinkDocModel.h"

struct HyperlinkHooks {
  std::function<bool()> stopRequested;
  std::function<void(const std::string&)> log;
  // Starts the word processor before the document is opened and keeps it running while the
  // returned handle lives; throws when it cannot. Left empty, opening the document starts it.
  std::function<std::shared_ptr<void>()> startApplication;
  // One draw of a random number, as rand() gives it; a random engine when left empty.
  std::function<int()> random;
};

class CDocHyperlinksManager {
 public:
  // Opens the document (read-only) as a model; throws when it cannot.
  using ModelOpener = std::function<std::shared_ptr<LinkDocModel>(const std::u16string& path)>;

  explicit CDocHyperlinksManager(ModelOpener opener, HyperlinkHooks hooks = HyperlinkHooks());
  ~CDocHyperlinksManager();
  CDocHyperlinksManager(const CDocHyperlinksManager&) = delete;
  CDocHyperlinksManager& operator=(const CDocHyperlinksManager&) = delete;

  // The recoloured copy's path; "" when the document has no links, the user stopped, or a step that
  // ends the run failed. Records made before a failure stay. Never throws.
  std::string GetHyperlinksFromDoc(const std::u16string& path);
  const std::vector<HyperlinkColorRecord>& GetHyperlinksInfo();
  int GetCount();
  // Draws until the colour is in no list entry, appends it and returns it.
  int32_t PickUniqueColor(std::vector<int32_t>& used);

 private:
  bool Stopped() const;
  void Log(const std::string& text) const;
  bool CollectUsedColors(LinkDocModel& model, std::vector<int32_t>& used);
  void MarkBookmarkTarget(LinkDocModel& model, HyperlinkColorRecord& record, std::vector<int32_t>& used);
  void RecolourLinkText(LinkDocModel& model, int link, HyperlinkColorRecord& record, std::vector<int32_t>& used);
  std::string CopyPath();

  ModelOpener opener_;
  HyperlinkHooks hooks_;
  int count_ = 0;
  std::vector<HyperlinkColorRecord> records_;
  std::vector<std::u16string> bookmarkNames_;
  std::vector<bool> bookmarkHandled_;
  std::vector<int32_t> assignedTargets_;
  int32_t carriedTargetColor_ = 0;
  int32_t carriedTargetMarker_ = 0;
  std::string folder_;
};
