// Image XObjects and inline images in every general filter, decoded through the layer, against
// poppler's pdfimages; and the checks on what a file may claim.
#include "ImageData.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <zlib.h>

#include "../support/LayerFixtures.h"
#include "DecodeFixtures.h"
#include "cos/internal/CosInternal.h"

namespace {

using namespace decodetest;

const std::string kImages = std::string(VOZIVO_TEST_DATA) + "/pdflib/decode/images.pdf";

// Our samples as pdfimages writes them: 8-bit grey or RGB (each sample scaled from its bit depth),
// or for one-bit grey the PBM's bits (one is black).
std::string AsPnm(const ImageSamples& s, bool pbm) {
  if (pbm) {
    std::string bits = s.data;
    for (char& c : bits) c = char(~uint8_t(c));
    return bits;
  }
  std::string out;
  int max = (1 << s.bitsPerComponent) - 1;
  size_t rowBytes = size_t(ImageRowBytes(uint64_t(s.width), uint64_t(s.components), uint64_t(s.bitsPerComponent)));
  for (int y = 0; y < s.height; ++y) {
    const uint8_t* row = reinterpret_cast<const uint8_t*>(s.data.data()) + size_t(y) * rowBytes;
    for (int x = 0; x < s.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int k = x * s.components + (s.components == 1 ? 0 : c);
        int v;
        if (s.bitsPerComponent == 16) {
          v = row[2 * k];
        } else {
          int bit = k * s.bitsPerComponent;
          v = (row[bit / 8] >> (8 - s.bitsPerComponent - bit % 8)) & max;
          v = (v * 255 + max / 2) / max;
        }
        out.push_back(char(v));
      }
    }
  }
  return out;
}

int MaxDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
  return worst;
}

// The inline images of a page: dictionary (as written) and data, in content order.
class InlineImages : public QPDFObjectHandle::ParserCallbacks {
 public:
  void handleObject(QPDFObjectHandle obj) override {
    if (obj.isOperator() && obj.getOperatorValue() == "BI") {
      operands_.clear();
    } else if (obj.isOperator() && obj.getOperatorValue() == "ID") {
      QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
      for (size_t i = 0; i + 1 < operands_.size(); i += 2) dict.replaceKey(operands_[i].getName(), operands_[i + 1]);
      dicts.push_back(dict);
    } else if (obj.isInlineImage()) {
      data.push_back(obj.getInlineImageValue());
    } else if (!obj.isOperator()) {
      operands_.push_back(obj);
    }
  }
  void handleEOF() override {}
  std::vector<QPDFObjectHandle> dicts;
  std::vector<std::string> data;

 private:
  std::vector<QPDFObjectHandle> operands_;
};

TEST(ImageData, EveryFilterAgreesWithPdfimages) {
  TempFolder dir;
  ASSERT_EQ(fixtures::Run("pdfimages " + fixtures::Quote(kImages) + " " + fixtures::Quote(dir / "im")), 0);
  layer::DocHolder doc(layer::OpenDoc(kImages));
  PDPage page = PDDocAcquirePage(doc.get(), 0);
  CosObj xobjects = CosDictGetKeyString(PDPageGetCosResources(page), "XObject");
  const char* names[] = {"Flate1", "Flate2", "Flate4", "Flate8", "Flate16", "FlateRGB", "FlatePNG", "FlatePNG4",
                         "FlateTIFF", "LZW", "LZWLate", "RunLength", "Hex", "A85Flate", "Raw", "JPEG"};
  int index = 0;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    CosObj stream = CosDictGetKeyString(xobjects, name);
    CosObj space = CosDictGetKeyString(stream, "ColorSpace");
    int comps = std::string(ASAtomGetString(CosNameValue(space))) == "DeviceGray" ? 1 : 3;
    ImageSamples s = DecodeImageStream(stream, comps);
    EXPECT_FALSE(s.truncated);
    EXPECT_EQ(s.width, 23);
    EXPECT_EQ(s.height, 9);
    char file[32];
    bool pbm = s.bitsPerComponent == 1;
    std::snprintf(file, sizeof file, "im-%03d.%s", index++, pbm ? "pbm" : "ppm");
    EXPECT_LE(MaxDifference(AsPnm(s, pbm), PnmRows(dir / file)), 1);
  }
  PDPageRelease(page);

  // The inline images, their dictionaries as written (abbreviated names).
  QPDF q;
  q.processFile(kImages.c_str());
  InlineImages inlines;
  QPDFPageDocumentHelper(q).getAllPages()[0].parseContents(&inlines);
  ASSERT_EQ(inlines.dicts.size(), 3u);
  int comps[] = {1, 3, 1};
  for (size_t i = 0; i < 3; ++i) {
    ImageSamples s = DecodeImageData(CosWrap(inlines.dicts[i]), inlines.data[i], comps[i]);
    bool pbm = s.bitsPerComponent == 1;
    char file[32];
    std::snprintf(file, sizeof file, "im-%03d.%s", index++, pbm ? "pbm" : "ppm");
    std::string theirs = PnmRows(dir / file);
    // pdfimages writes a stencil mask with its /Decode [1 0] applied.
    if (pbm) {
      for (char& c : theirs) c = char(~uint8_t(c));
    }
    EXPECT_LE(MaxDifference(AsPnm(s, pbm), theirs), 1) << "inline image " << i;
  }
}

CosObj Dict(const std::string& text) { return CosWrap(QPDFObjectHandle::parse(text)); }

std::string Deflate(const std::string& data) {
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()));
  out.resize(size);
  return out;
}

TEST(ImageData, WhatTheFileClaims) {
  const std::string gray = "/Width 10 /Height 10 /BitsPerComponent 8 ";
  std::string pixels(100, '\x7F');
  // Short data: the rows it has, the rest zero, and the caller told.
  ImageSamples shortImage = DecodeImageData(Dict("<< " + gray + " >>"), pixels.substr(0, 55), 1);
  EXPECT_TRUE(shortImage.truncated);
  EXPECT_EQ(shortImage.data, pixels.substr(0, 55) + std::string(45, '\0'));
  // Damaged Flate data: what came out before the damage.
  std::string flate = Deflate(pixels);
  flate[flate.size() / 2] ^= 0x55;
  EXPECT_TRUE(DecodeImageData(Dict("<< " + gray + "/Filter /FlateDecode >>"), flate, 1).truncated);
  // A stream that inflates to 100 MB for an image of 100 bytes is read only as far as needed.
  ImageSamples bomb = DecodeImageData(Dict("<< " + gray + "/Filter /FlateDecode >>"), Deflate(std::string(100 << 20, 'x')), 1);
  EXPECT_EQ(bomb.data, std::string(100, 'x'));
  struct Refused {
    const char* dict;
    ASErrorCode error;
  } refused[] = {
      {"<< /Width 100000 /Height 100000 /BitsPerComponent 8 >>", kASErrLimit},
      {"<< /Width 0 /Height 10 /BitsPerComponent 8 >>", kPDErrBadFile},
      {"<< /Width 10 /Height 10 /BitsPerComponent 3 >>", kPDErrBadFile},
      {"<< /Width 10 /Height 10 /BitsPerComponent 8 /Filter /Frobnicate >>", kPDErrUnsupported},
      {"<< /Width 10 /Height 10 /BitsPerComponent 8 /Filter [/DCTDecode /FlateDecode] >>", kPDErrUnsupported},
      {"<< /Width 10 /Height 10 /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 99 >> >>",
       kPDErrUnsupported},
      {"<< /Width 10 /Height 10 /BitsPerComponent 8 /Filter /DCTDecode >>", kPDErrBadFile},
  };
  for (const Refused& r : refused)
    EXPECT_EQ(PDFLTry([&] { DecodeImageData(Dict(r.dict), Deflate(pixels), 1); }), r.error) << r.dict;
  // Abbreviated names of inline images, an image mask and a Crypt filter of no effect.
  ImageSamples mask = DecodeImageData(Dict("<< /W 16 /H 2 /IM true /F [/Crypt /AHx] >>"), "F00FAA55>", 3);
  EXPECT_EQ(mask.components, 1);
  EXPECT_EQ(mask.data, "\xF0\x0F\xAA\x55");
}

TEST(ImageData, ImageFiltersThroughTheDictionary) {
  std::string data = ReadFile(std::string(VOZIVO_TEST_DATA) + "/pdflib/decode/pattern.g4");
  ImageSamples ccitt = DecodeImageData(
      Dict("<< /Width 100 /Height 37 /ImageMask true /Filter /CCF /DecodeParms << /K -1 /Columns 100 /BlackIs1 true >> >>"),
      data, 1);
  EXPECT_EQ(ccitt.width, 100);
  EXPECT_EQ(ccitt.height, 37);
  EXPECT_FALSE(ccitt.truncated);
  ImageSamples jpx = DecodeImageData(Dict("<< /Width 40 /Height 30 /Filter /JPXDecode /SMaskInData 1 >>"),
                                     ReadFile(std::string(VOZIVO_TEST_DATA) + "/pdflib/decode/alpha.jp2"), 0);
  EXPECT_EQ(jpx.components, 3);
  EXPECT_EQ(jpx.alpha.size(), 40u * 30);
}

}  // namespace
