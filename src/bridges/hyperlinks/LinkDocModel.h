#pragma once
// A word-processing document as the hyperlink recolouring sees it: its links, bookmarks, the
// colours of its sentences, words and characters, and a way to save a copy. Colours are 0x00BBGGRR
// integers; a range of several colours reports WORD_COLOR_MIXED. Indexes count from 1. Any call may
// throw when the document cannot answer.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t WORD_COLOR_MIXED = 9999999;

class LinkDocModel {
 public:
  struct Hyperlink {
    std::u16string name;
    std::u16string address;
    std::u16string subAddress;
    std::u16string textToDisplay;
  };

  virtual ~LinkDocModel() = default;

  virtual int HyperlinkCount() = 0;
  virtual Hyperlink GetHyperlink(int link) = 0;
  virtual int HyperlinkCharCount(int link) = 0;
  virtual int32_t HyperlinkColor(int link) = 0;
  virtual int32_t HyperlinkCharColor(int link, int character) = 0;
  virtual void SetHyperlinkColor(int link, int32_t color, int32_t underlineColor) = 0;
  virtual void SetHyperlinkCharColor(int link, int character, int32_t color, int32_t underlineColor) = 0;

  virtual int BookmarkCount() = 0;
  virtual std::u16string BookmarkName(int bookmark) = 0;
  virtual int BookmarkCharCount(int bookmark) = 0;
  virtual int32_t BookmarkCharColor(int bookmark, int character) = 0;
  virtual void SetBookmarkCharColor(int bookmark, int character, int32_t color) = 0;

  // The shadow colours of the pictures and shapes that sit in the text.
  virtual std::vector<int32_t> ShapeShadowColors() = 0;

  virtual int SentenceCount() = 0;
  virtual int32_t SentenceColor(int sentence) = 0;
  virtual int WordCount(int sentence) = 0;
  virtual int32_t WordColor(int sentence, int word) = 0;
  virtual int WordCharCount(int sentence, int word) = 0;
  virtual int32_t WordCharColor(int sentence, int word, int character) = 0;

  // Writes the document as it is now, in Word's format, to path.
  virtual void SaveCopy(const std::string& path) = 0;
};
