/*
 * Replaces the colours of a document's links with freshly drawn marker colours and saves the
 * result as a copy. GetHyperlinksFromDoc drives one run: it reads the link count and the bookmark
 * names, gathers the colours in use, then takes the links in order, settling a bookmark target
 * before recolouring the link's text. The list of used colours is handed from step to step and
 * grows with each marker drawn, so two markers of a run cannot be equal. Bookmark state starts
 * fresh with a run, while records_ and the carried target pair outlive it.
 */
#include "CDocHyperlinksManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <unistd.h>

#include "TextEncoding.h"
#include "PrivateFolder.h"

namespace {

// In the model's 0x00BBGGRR order this value is full blue. It stands in where text reports no
// single colour.
constexpr int32_t PRESET_RED = 0xFF0000;
constexpr int32_t PRESET_WHITE = 0xFFFFFF;

// Drops the top byte, so 0xFF000000 becomes 0 and compares equal to plain black. The mixed
// sentinel passes through unchanged.
int32_t Low24(int32_t color) { return color == WORD_COLOR_MIXED ? color : (color & 0xFFFFFF); }

void AddOnce(std::vector<int32_t>& list, int32_t color) {
  if (std::find(list.begin(), list.end(), color) == list.end()) list.push_back(color);
}

// Compares unit by unit with towlower, so the result for letters outside ASCII follows the C
// locale in force.
bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

std::string Utf8(const std::u16string& text) { return win::Utf16ToUtf8(text); }

}  // namespace

CDocHyperlinksManager::CDocHyperlinksManager(ModelOpener opener, HyperlinkHooks hooks)
    : opener_(std::move(opener)), hooks_(std::move(hooks)) {
  // The engine sits behind a shared_ptr because a std::function must be copyable, and its copies
  // then draw from one sequence. The mask keeps a draw non-negative, which the % 256 in
  // PickUniqueColor needs.
  if (!hooks_.random) {
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    hooks_.random = [engine] { return static_cast<int>((*engine)() & 0x7FFFFFFF); };
  }
}

CDocHyperlinksManager::~CDocHyperlinksManager() {
  // Only the folder this manager made, with the copy in it.
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing out of the destructor. A
  // path returned by GetHyperlinksFromDoc is therefore good for no longer than the manager lives.
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

bool CDocHyperlinksManager::Stopped() const { return hooks_.stopRequested && hooks_.stopRequested(); }

void CDocHyperlinksManager::Log(const std::string& text) const {
  if (hooks_.log) hooks_.log(text);
}

const std::vector<HyperlinkColorRecord>& CDocHyperlinksManager::GetHyperlinksInfo() {
  Log("CDocHyperlinksManager::GetHyperlinksInfo");
  return records_;
}

// Counts links, not records: two links, one of them recoloured as three single characters, give 2
// here but four records.
int CDocHyperlinksManager::GetCount() {
  Log("CDocHyperlinksManager::GetCount");
  return count_;
}

// The first draw fills the low byte: draws of 1, 2 and 3 give 0x030201. The loop has no limit on
// attempts, so the random hook must vary its values enough to reach a free colour.
int32_t CDocHyperlinksManager::PickUniqueColor(std::vector<int32_t>& used) {
  for (;;) {
    int32_t red = hooks_.random() % 256;
    int32_t green = hooks_.random() % 256;
    int32_t blue = hooks_.random() % 256;
    int32_t color = red | (green << 8) | (blue << 16);
    if (std::find(used.begin(), used.end(), color) == used.end()) {
      used.push_back(color);
      return color;
    }
  }
}

std::string CDocHyperlinksManager::CopyPath() {
  // The folder is made on the first call and reused by later ones. A failure throws, which
  // GetHyperlinksFromDoc handles like a failed save.
  if (folder_.empty()) {
    folder_ = win::MakePrivateTempFolder("vozivo-links-");
    if (folder_.empty()) throw std::runtime_error("no private folder");
  }
  static const char hex[] = "0123456789ABCDEF";
  for (;;) {
    std::string name = "__";
    for (int i = 0; i < 8; ++i) name += hex[hooks_.random() & 15];
    name += "__.doc";
    std::string path = folder_ + "/" + name;
    if (access(path.c_str(), F_OK) != 0) return path;
  }
}

// Returns false only for a stop request. An exception ends just the half it occurs in, and the
// colours gathered until then stay in the list.
bool CDocHyperlinksManager::CollectUsedColors(LinkDocModel& model, std::vector<int32_t>& used) {
  Log("Get the inline shapes in the document");
  try {
    std::vector<int32_t> shadows = model.ShapeShadowColors();
    Log("Get colors from all the inline shapes (like wordart). Inline shapes count: " + std::to_string(shadows.size()));
    for (int32_t color : shadows) {
      if (Stopped()) return false;
      AddOnce(used, Low24(color));
    }
  } catch (const std::exception&) {
    Log("Error with the shapes");
  }
  try {
    int sentences = model.SentenceCount();
    Log("Get colors from all the sentences. Sentences count: " + std::to_string(sentences));
    for (int s = 1; s <= sentences; ++s) {
      if (Stopped()) return false;
      int32_t c = Low24(model.SentenceColor(s));
      // A sentence of one colour costs a single query. Words are read only when the sentence is
      // mixed, and characters only when the word is mixed too.
      if (c == WORD_COLOR_MIXED) {
        int words = model.WordCount(s);
        Log("Get colors from all the words in the sentence. Words count: " + std::to_string(words));
        for (int w = 1; w <= words; ++w) {
          if (Stopped()) return false;
          int32_t wordColor = Low24(model.WordColor(s, w));
          if (wordColor == WORD_COLOR_MIXED) {
            int characters = model.WordCharCount(s, w);
            for (int ch = 1; ch <= characters; ++ch) AddOnce(used, Low24(model.WordCharColor(s, w, ch)));
          }
          AddOnce(used, wordColor);
        }
      }
      AddOnce(used, c);
    }
  } catch (const std::exception&) {
    Log("Error with the sentences / words / chars");
  }
  return true;
}

void CDocHyperlinksManager::MarkBookmarkTarget(LinkDocModel& model, HyperlinkColorRecord& record,
                                               std::vector<int32_t>& used) {
  // Hands a marker that is already in the document to the current record. The first earlier
  // bookmark record that matches and still has carriesTarget gives its colour pair and loses the
  // flag. When none matches, the record keeps the pair the caller gave it.
  auto takeOver = [&](auto matches) {
    for (HyperlinkColorRecord& earlier : records_) {
      if (earlier.isBookmarkLink && earlier.carriesTarget && matches(earlier)) {
        record.targetColor = earlier.targetColor;
        record.targetMarkerColor = earlier.targetMarkerColor;
        earlier.carriesTarget = 0;
        return;
      }
    }
  };
  for (size_t b = 0; b < bookmarkNames_.size(); ++b) {
    if (!SameIgnoringCase(bookmarkNames_[b], record.name)) continue;
    int bookmark = static_cast<int>(b) + 1;
    record.isBookmarkLink = 1;
    int characters = model.BookmarkCharCount(bookmark);
    // A bookmark without a character has no place to mark: the record says none rather than the
    // place of the link before it.
    if (characters < 1) record.targetColor = record.targetMarkerColor = 0;
    // A bookmark is recoloured once per run. For a later link the character may already show the
    // marker instead of its own colour, so the pair comes from the earlier record of that name.
    if (bookmarkHandled_[b]) {
      if (characters >= 1) takeOver([&](const HyperlinkColorRecord& r) { return r.name == record.name; });
      record.carriesTarget = 1;
      continue;
    }
    bookmarkHandled_[b] = true;
    if (characters >= 1) {
      // Picks the first character with a single colour: for mixed, 0x0000FF, 0 that is character 2
      // with 0x0000FF. If all are mixed, the last character is marked and PRESET_RED is recorded
      // as its colour.
      int character = characters;
      int32_t color = PRESET_RED;
      for (int ch = 1; ch <= characters; ++ch) {
        int32_t c = Low24(model.BookmarkCharColor(bookmark, ch));
        if (c != WORD_COLOR_MIXED) {
          character = ch;
          color = c;
          break;
        }
      }
      // Two bookmarks can share a character. A colour found among the assigned markers shows that,
      // and recolouring it again would break the earlier record's tie to its place.
      if (std::find(assignedTargets_.begin(), assignedTargets_.end(), color) == assignedTargets_.end()) {
        record.targetColor = color;
        record.targetMarkerColor = PickUniqueColor(used);
        assignedTargets_.push_back(record.targetMarkerColor);
        model.SetBookmarkCharColor(bookmark, character, record.targetMarkerColor);
      } else {
        // The character already carries another link's target marker.
        takeOver([&](const HyperlinkColorRecord& r) { return r.targetMarkerColor == color; });
      }
    }
    record.carriesTarget = 1;
  }
}

void CDocHyperlinksManager::RecolourLinkText(LinkDocModel& model, int link, HyperlinkColorRecord& record,
                                             std::vector<int32_t>& used) {
  int characters = model.HyperlinkCharCount(link);
  int32_t first = WORD_COLOR_MIXED;
  // Stays one past the end when no character has a single colour, so the comparison below has
  // nothing to do and the link counts as one-coloured.
  int firstAt = characters + 1;
  for (int ch = 1; ch <= characters; ++ch) {
    int32_t c = Low24(model.HyperlinkCharColor(link, ch));
    if (c != WORD_COLOR_MIXED) {
      first = c;
      firstAt = ch;
      break;
    }
  }
  bool multiColoured = false;
  for (int ch = firstAt + 1; ch <= characters; ++ch) {
    int32_t c = Low24(model.HyperlinkCharColor(link, ch));
    // Without display text, a black character ends the comparison with the link still counted as
    // one-coloured.
    if (record.displayText.empty() && c == 0) break;
    if (c == first || c == WORD_COLOR_MIXED) continue;
    // A bookmark link's last but one character may differ: it can be the target's own marker.
    if (record.isBookmarkLink && ch == characters - 1) continue;
    multiColoured = true;
    break;
  }
  auto settle = [&](int32_t textColor) {
    if (textColor == WORD_COLOR_MIXED) textColor = record.displayText.empty() ? 0 : PRESET_RED;
    return textColor;
  };
  if (!multiColoured) {
    // One record covers the whole link. The underline is given the original text colour while the
    // text takes the marker, and the record is stored only after the model accepted the change.
    record.textColor = record.displayText.empty() ? Low24(model.HyperlinkColor(link)) : first;
    record.markerColor = PickUniqueColor(used);
    record.textColor = settle(record.textColor);
    model.SetHyperlinkColor(link, record.markerColor, record.textColor);
    records_.push_back(record);
    return;
  }
  // Here a link gives one record per character, each with its own marker and that character's
  // former colour. The colour has to be read before the marker overwrites it.
  for (int ch = 1; ch <= characters; ++ch) {
    record.textColor = Low24(model.HyperlinkCharColor(link, ch));
    record.markerColor = PickUniqueColor(used);
    record.textColor = settle(record.textColor);
    model.SetHyperlinkCharColor(link, ch, record.markerColor, record.textColor);
    records_.push_back(record);
  }
}

std::string CDocHyperlinksManager::GetHyperlinksFromDoc(const std::u16string& path) {
  Log("CDocHyperlinksManager::GetHyperlinksFromDoc with file: " + Utf8(path));
  count_ = 0;
  Log("CreateDispatch Word.Application");
  // Declared before the model, so that on leaving the function the document is released before the
  // application that serves it.
  std::shared_ptr<void> application;
  try {
    if (hooks_.startApplication) application = hooks_.startApplication();
  } catch (const std::exception&) {
    return "";
  }
  std::shared_ptr<LinkDocModel> model;
  try {
    Log("Open MS WORD");
    model = opener_(path);
    if (!model) throw std::runtime_error("no document");
  } catch (const std::exception&) {
    Log("Close DOC file: " + Utf8(path));
    Log("Quit MS WORD");
    return "";
  }
  auto endEmpty = [&] {
    Log("Close DOC file");
    model.reset();
    Log("Quit MS WORD");
    return std::string();
  };
  try {
    Log("Get all the hyperlinks to check if there are any");
    count_ = model->HyperlinkCount();
  } catch (const std::exception&) {
    return endEmpty();
  }
  bookmarkNames_.clear();
  try {
    int bookmarks = model->BookmarkCount();
    // A failure here does not end the run: the names read so far are kept, and links to the other
    // bookmarks get no target of their own.
    for (int b = 1; b <= bookmarks; ++b) bookmarkNames_.push_back(model->BookmarkName(b));
  } catch (const std::exception&) {
    Log("Error getting bookmarks");
  }
  // Runs parallel to bookmarkNames_, index for index, so it must be sized after the names are
  // read.
  bookmarkHandled_.assign(bookmarkNames_.size(), false);
  assignedTargets_.clear();
  if (count_ <= 0) {
    Log("No hyperlinks in this DOC");
    return endEmpty();
  }
  // The mixed value 9999999 is 0x98967F, itself a possible draw. A marker equal to it would read
  // back as "several colours", so it is barred from the start.
  std::vector<int32_t> used{PRESET_RED, PRESET_WHITE, WORD_COLOR_MIXED};
  if (!CollectUsedColors(*model, used)) return endEmpty();
  // Bars the greys as well, from 0 to 0xFFFFFF: i = 128 gives 0x808080.
  for (int32_t i = 0; i <= 255; ++i) used.push_back(i * 0x010101);

  Log("Start changing hyperlinks' text color and get all the info needed. Hyperlinks' count: " +
      std::to_string(count_));
  try {
    for (int h = 1; h <= count_; ++h) {
      if (Stopped()) return endEmpty();
      LinkDocModel::Hyperlink link = model->GetHyperlink(h);
      HyperlinkColorRecord record;
      record.textColor = record.markerColor = PRESET_RED;
      record.carriesTarget = 1;
      record.displayText = link.textToDisplay;
      record.address = Utf8(link.address);
      record.name = link.name;
      // Starts from the target pair of the link before. An ordinary link after a bookmark link
      // thus repeats that pair, with isBookmarkLink still 0.
      record.targetColor = carriedTargetColor_;
      record.targetMarkerColor = carriedTargetMarker_;
      // The target has to be settled before the text is recoloured, because RecolourLinkText
      // stores copies of the record as it stands.
      if (link.address.empty() && SameIgnoringCase(link.subAddress, link.name))
        MarkBookmarkTarget(*model, record, used);
      RecolourLinkText(*model, h, record, used);
      carriedTargetColor_ = record.targetColor;
      carriedTargetMarker_ = record.targetMarkerColor;
    }
  } catch (const std::exception&) {
    Log("Error with changing hyperlinks color");
    return endEmpty();
  }
  // Lives outside the try block so that the handler can delete a partly written copy. It is still
  // empty when CopyPath itself threw.
  std::string copy;
  try {
    Log("Save file in temp folder");
    copy = CopyPath();
    model->SaveCopy(copy);
  } catch (const std::exception&) {
    Log("Error saving the temp DOC file");
    if (!copy.empty()) std::remove(copy.c_str());
    return endEmpty();
  }
  Log("Close DOC file");
  model.reset();
  Log("Quit MS WORD");
  return copy;
}
