/*
 * Keeps a document as one flat list of character colours, with a list of underline colours beside
 * it. Add grows both and returns the span of the new characters, which the caller can put into the
 * links, marks or sentences. The overridden methods look up a span by its number, counted from 1,
 * and read or write the colours in place, so a colour set through a link also shows in a bookmark
 * or sentence over the same characters.
 */
#pragma once
// A document for the hyperlink recolouring held in memory: one colour per character, links and
// bookmarks as character spans, one sentence per span given.
#include <stdexcept>
#include <string>
#include <vector>

#include "LinkDocModel.h"

struct FakeLinkDocument : LinkDocModel {
  struct Span {
    int start = 0;
    int length = 0;
  };
  struct Link {
    Hyperlink info;
    Span span;
  };
  struct Mark {
    std::u16string name;
    Span span;
  };

  // Indexed by character position, like underlines; the two must stay equally long, because the
  // link setters write both at one index.
  std::vector<int32_t> colors;
  std::vector<int32_t> underlines;
  std::vector<Link> links;
  std::vector<Mark> marks;
  std::vector<Span> sentences;
  std::vector<int32_t> shadows;
  int bookmarkPaints = 0;
  bool failSave = false;
  bool failLinks = false;
  std::vector<std::string> saved;

  // Appends text of one colour; returns its span.
  Span Add(const std::u16string& text, int32_t color) {
    // The start is read before the loop grows the list: with 5 characters held, adding 3 gives
    // start 5 and length 3.
    Span span{static_cast<int>(colors.size()), static_cast<int>(text.size())};
    for (size_t i = 0; i < text.size(); ++i) {
      colors.push_back(color);
      underlines.push_back(-1);
    }
    return span;
  }

  // One differing character makes the span mixed: 7, 7, 9 gives WORD_COLOR_MIXED, while 7, 7, 7
  // gives 7. An empty span gives 0 without reading a character.
  int32_t Color(Span span) const {
    if (span.length == 0) return 0;
    int32_t first = colors.at(span.start);
    for (int i = 1; i < span.length; ++i)
      if (colors.at(span.start + i) != first) return WORD_COLOR_MIXED;
    return first;
  }

  int HyperlinkCount() override {
    if (failLinks) throw std::runtime_error("no links");
    return static_cast<int>(links.size());
  }
  Hyperlink GetHyperlink(int link) override { return links.at(link - 1).info; }
  int HyperlinkCharCount(int link) override { return links.at(link - 1).span.length; }
  int32_t HyperlinkColor(int link) override { return Color(links.at(link - 1).span); }
  int32_t HyperlinkCharColor(int link, int character) override {
    // Both numbers count from 1: in a span starting at 5, character 1 is index 5 + 1 - 1 = 5.
    return colors.at(links.at(link - 1).span.start + character - 1);
  }
  void SetHyperlinkColor(int link, int32_t color, int32_t underline) override {
    Span span = links.at(link - 1).span;
    for (int i = 0; i < span.length; ++i) {
      colors.at(span.start + i) = color;
      underlines.at(span.start + i) = underline;
    }
  }
  void SetHyperlinkCharColor(int link, int character, int32_t color, int32_t underline) override {
    int at = links.at(link - 1).span.start + character - 1;
    colors.at(at) = color;
    underlines.at(at) = underline;
  }
  int BookmarkCount() override { return static_cast<int>(marks.size()); }
  std::u16string BookmarkName(int bookmark) override { return marks.at(bookmark - 1).name; }
  int BookmarkCharCount(int bookmark) override { return marks.at(bookmark - 1).span.length; }
  int32_t BookmarkCharColor(int bookmark, int character) override {
    return colors.at(marks.at(bookmark - 1).span.start + character - 1);
  }
  void SetBookmarkCharColor(int bookmark, int character, int32_t color) override {
    colors.at(marks.at(bookmark - 1).span.start + character - 1) = color;
    // Counts painted characters, not bookmarks; underlines stay as they were.
    ++bookmarkPaints;
  }
  std::vector<int32_t> ShapeShadowColors() override { return shadows; }
  int SentenceCount() override { return static_cast<int>(sentences.size()); }
  int32_t SentenceColor(int sentence) override { return Color(sentences.at(sentence - 1)); }
  int WordCount(int sentence) override { return sentences.at(sentence - 1).length; }
  // Every character is a word of its own here.
  int32_t WordColor(int sentence, int word) override { return colors.at(sentences.at(sentence - 1).start + word - 1); }
  int WordCharCount(int, int) override { return 1; }
  int32_t WordCharColor(int sentence, int word, int) override { return WordColor(sentence, word); }
  void SaveCopy(const std::string& path) override {
    // Thrown before the file is opened, so a failed save leaves no file and no entry in saved.
    if (failSave) throw std::runtime_error("disk full");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot save");
    std::fputs("copy", file);
    std::fclose(file);
    saved.push_back(path);
  }
};
