// One installed font file read into catalogue records, one per scalable face.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

#include "CFontEnumerator.h"
#include "FontCatalogueFile.h"
#include "FontFileStream.h"
#include "FontNames.h"
#include "FontWeightNames.h"
#include "SfntNames.h"

namespace {

std::string TrimTrailingBlanks(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Angles in 16.16 become whole degrees; plain degrees stay.
long WholeDegrees(long angle) { return angle / 65536 != 0 ? angle / 65536 : angle; }

void ReadStyleName(FT_Face face, WINDOWS_FONT& rec) {
  const std::string style = sfntstylename(face);
  if (strcasecmp(style.c_str(), "Bold") == 0) {
    rec.bold = true;
  } else if (strcasecmp(style.c_str(), "Bold Italic") == 0) {
    rec.bold = rec.italic = true;
  } else if (strcasecmp(style.c_str(), "Italic") == 0) {
    rec.italic = true;
  }
}

void ReadOs2(FT_Face face, WINDOWS_FONT& rec, long& italicAngle) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF) {
    rec.winAscent = os2->usWinAscent;
    rec.winDescent = -static_cast<int32_t>(os2->usWinDescent);
    // What the Windows ascent and descent leave of the typographic line height.
    rec.lineGap = std::max<int32_t>(0, rec.lineGap + face->ascender - os2->usWinAscent - face->descender -
                                           os2->usWinDescent);
    std::copy(std::begin(os2->panose), std::end(os2->panose), rec.panose);
    rec.weight = os2->usWeightClass;
    rec.widthClass = os2->usWidthClass;
    rec.unicodeRanges[0] = static_cast<uint32_t>(os2->ulUnicodeRange1);
    rec.unicodeRanges[1] = static_cast<uint32_t>(os2->ulUnicodeRange2);
    rec.unicodeRanges[2] = static_cast<uint32_t>(os2->ulUnicodeRange3);
    rec.unicodeRanges[3] = static_cast<uint32_t>(os2->ulUnicodeRange4);
    rec.codePageRanges[0] = static_cast<uint32_t>(os2->ulCodePageRange1);
    rec.codePageRanges[1] = static_cast<uint32_t>(os2->ulCodePageRange2);
    if (os2->version == 0) {
      FT_UInt gid = 0;
      rec.codePageRanges[0] |= FT_Get_First_Char(face, &gid) > 255 ? 0x80000000u : 1u;
    }
  }
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  if (post != nullptr && post->italicAngle != 0) italicAngle = post->italicAngle;
}

int32_t CharsetOfCodePages(uint32_t codePages) {
  int32_t charset = 1;
  for (int bit = 0; bit < 32; ++bit) {
    if ((codePages & (1u << bit)) == 0) continue;
    const int32_t cs = CharsetOfCodePageBit(bit);
    if (bit == 31) {
      charset = 2;
    } else if (cs != 1) {
      charset = cs;
    } else {
      charset = 1;
    }
  }
  return charset;
}

WINDOWS_FONT ReadFace(FT_Face face, const char* path, int32_t faceIndex) {
  WINDOWS_FONT rec;
  rec.path = path;
  rec.faceIndex = faceIndex;
  rec.ascender = face->ascender;
  rec.descender = face->descender;
  rec.unitsPerEm = face->units_per_EM;
  rec.glyphCount = static_cast<int32_t>(face->num_glyphs);
  rec.lineGap = std::max<int32_t>(0, face->height + face->descender - face->ascender);
  const char* ps = FT_Get_Postscript_Name(face);
  rec.postScriptName = ps ? ps : "";
  long italicAngle = 0;
  PS_FontInfoRec info;
  if (FT_Get_PS_Font_Info(face, &info) == 0) {
    rec.weight = CatalogueWeightFromText(TrimTrailingBlanks(info.weight));
    italicAngle = info.italic_angle;
  }
  if (FT_IS_SFNT(face)) {
    rec.familyName = sfntfamilyname(face);
    rec.fullName = sfntfullname(face);
    ReadStyleName(face, rec);
    ReadOs2(face, rec, italicAngle);
  }
  italicAngle = WholeDegrees(italicAngle);
  rec.slanted = italicAngle != 0 && italicAngle >= -45 && italicAngle <= 45;
  if (rec.familyName.empty() && face->family_name) rec.familyName = face->family_name;
  if (rec.winAscent == -1) rec.winAscent = rec.ascender;
  if (rec.winDescent == -1) rec.winDescent = rec.descender;
  rec.charset = CharsetOfCodePages(rec.codePageRanges[0]);
  ApplyNameStyle(rec.postScriptName, rec);
  if (rec.widthClass == 0) rec.widthClass = 5;
  rec.fullNameNoBlanks = WithoutBlanks(rec.fullName);
  return rec;
}

}  // namespace

void ApplyNameStyle(const std::string& postScriptName, WINDOWS_FONT& font) {
  std::string name = postScriptName;
  cleanfontname(name, true);
  const size_t comma = name.rfind(',');
  if (comma != std::string::npos) name[comma] = '-';
  const size_t sep = name.find_last_of(",-._");
  if (sep == std::string::npos) return;
  std::string style = name.substr(sep + 1);
  FontStyleProperties props;
  props.weight = font.weight;
  props.widthClass = font.widthClass;
  parsestylewords(style, props);
  font.weight = props.weight;
  font.widthClass = props.widthClass;
  font.slanted |= props.italic;
}

int32_t CharsetOfCodePageBit(int bit) {
  switch (bit) {
    case 0: return 0;     // Latin 1
    case 1: return 238;   // Central Europe
    case 2: return 204;   // Cyrillic
    case 3: return 161;   // Greek
    case 4: return 162;   // Turkish
    case 5: return 177;   // Hebrew
    case 6: return 178;   // Arabic
    case 7: return 186;   // Baltic
    case 8: return 163;   // Vietnamese
    case 16: return 222;  // Thai
    case 17: return 128;  // Japanese
    case 18: return 134;  // Simplified Chinese
    case 19: return 129;  // Korean
    case 20: return 136;  // Traditional Chinese
    case 21: return 130;  // Korean (Johab)
    case 31: return 2;    // Symbol
    default: return 1;
  }
}

bool ReadCatalogueFaces(FT_LibraryRec_* library, const char* path, std::vector<WINDOWS_FONT>* out) {
  FontFileStream file(path);
  // The first face also tells how many the file holds.
  FT_Face face = file.OpenFace(library, 0);
  if (face == nullptr) return false;
  const FT_Long faces = face->num_faces;
  bool added = false;
  for (FT_Long i = 0; i < faces && i < 1024; ++i) {
    if (i > 0 && (face = file.OpenFace(library, i)) == nullptr) continue;
    if (FT_IS_SCALABLE(face)) {
      out->push_back(ReadFace(face, path, static_cast<int32_t>(i)));
      added = true;
    }
    FT_Done_Face(face);
  }
  return added;
}

std::vector<std::vector<WINDOWS_FONT>> ReadCatalogueFilesEach(const std::vector<std::string>& paths) {
  std::vector<std::vector<WINDOWS_FONT>> perFile(paths.size());
  std::atomic<size_t> next{0};
  // Each thread has a FreeType library of its own and takes the next file until none is left.
  auto work = [&] {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    for (size_t i = next++; i < paths.size(); i = next++) {
      try {
        ReadCatalogueFaces(library, paths[i].c_str(), &perFile[i]);
      } catch (const std::exception&) {
        perFile[i].clear();  // out of memory: the file is left out
      }
    }
    FT_Done_FreeType(library);
  };
  const size_t helpers = std::min<size_t>({3, std::thread::hardware_concurrency(), paths.size() / 16});
  std::vector<std::thread> threads;
  for (size_t k = 0; k < helpers; ++k) {
    try {
      threads.emplace_back(work);
    } catch (const std::exception&) {
      break;  // no thread to be had: the files are read on the ones there are
    }
  }
  work();
  for (std::thread& t : threads) t.join();
  return perFile;
}

std::vector<WINDOWS_FONT> ReadCatalogueFiles(const std::vector<std::string>& paths) {
  std::vector<WINDOWS_FONT> all;
  for (std::vector<WINDOWS_FONT>& faces : ReadCatalogueFilesEach(paths))
    std::move(faces.begin(), faces.end(), std::back_inserter(all));
  return all;
}

bool CFontEnumerator::AddFontFile(FT_LibraryRec_* library, const char* path) {
  return ReadCatalogueFaces(library, path, &fonts_);
}
