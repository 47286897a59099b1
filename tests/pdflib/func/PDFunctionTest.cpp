// Function objects of a document read and applied through the library call.
#include "PDFunction.h"

#include <gtest/gtest.h>

#include <memory>

#include "../support/LayerFixtures.h"

namespace {

// A one-page document whose page dictionary carries /Fn << name function ... >>, with streams and
// indirect objects made by `edit`.
class FunctionFixture {
 public:
  FunctionFixture(const std::string& functions, const std::function<void(QPDF&, QPDFObjectHandle&)>& edit) {
    path_ = testing::TempDir() + "/functions-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".pdf";
    layer::PageSpec spec;
    spec.content = "";
    spec.edit = [&](QPDF& q, QPDFObjectHandle& page) {
      page.replaceKey("/Fn", QPDFObjectHandle::parse("<< " + functions + " >>"));
      if (edit) edit(q, page);
    };
    layer::WritePages(path_, {spec});
    doc_ = layer::OpenDoc(path_);
    page_ = PDDocAcquirePage(doc_, 0);
  }
  ~FunctionFixture() {
    PDPageRelease(page_);
    PDDocClose(doc_);
    std::remove(path_.c_str());
  }
  CosObj Get(const char* name) { return CosDictGetKeyString(CosDictGetKeyString(PDPageGetCosObj(page_), "Fn"), name); }

 private:
  std::string path_;
  PDDoc doc_ = nullptr;
  PDPage page_ = nullptr;
  static inline int counter_ = 0;
};

QPDFObjectHandle Stream(QPDF& q, const std::string& dict, const std::string& data) {
  QPDFObjectHandle s = QPDFObjectHandle::newStream(&q, data);
  s.replaceDict(QPDFObjectHandle::parse(&q, dict));
  return s;
}

std::vector<float> Apply(CosObj f, std::vector<float> in, int capacity = 8) {
  std::vector<float> out(size_t(capacity), -7);
  int32_t n = PDApplyFunction(f, in.data(), int32_t(in.size()), out.data(), capacity);
  out.resize(size_t(std::min(n, capacity)));
  return out;
}

void Put(QPDFObjectHandle& page, const char* name, QPDFObjectHandle value) { page.getKey("/Fn").replaceKey(name, value); }

TEST(PDFunction, EveryTypeFromTheDocument) {
  FunctionFixture f("/Exp << /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 0] /N 1 >>",
                    [](QPDF& q, QPDFObjectHandle& page) {
                      Put(page, "/Sampled", Stream(q, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8 >>",
                                                   std::string("\x00\xFF\x00", 3)));
                      Put(page, "/Calc", Stream(q, "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1] >>", "{ mul }"));
                      QPDFObjectHandle half = q.makeIndirectObject(QPDFObjectHandle::parse(
                          "<< /FunctionType 2 /Domain [0 1] /C0 [0.5 0.5] /C1 [0.5 0.5] /N 1 >>"));
                      QPDFObjectHandle stitch = QPDFObjectHandle::parse(
                          "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [null null] >>");
                      stitch.getKey("/Functions").setArrayItem(0, page.getKey("/Fn").getKey("/Exp"));
                      stitch.getKey("/Functions").setArrayItem(1, half);
                      Put(page, "/Stitch", stitch);
                      Put(page, "/Pair", QPDFObjectHandle::parse(
                                             "[<< /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 2 >>]"));
                    });
  EXPECT_EQ(Apply(f.Get("Exp"), {0.25f}), (std::vector<float>{0.25f, 0.75f}));
  EXPECT_EQ(Apply(f.Get("Sampled"), {0.25f}), (std::vector<float>{0.5f}));
  EXPECT_EQ(Apply(f.Get("Calc"), {0.5f, 0.5f}), (std::vector<float>{0.25f}));
  EXPECT_EQ(Apply(f.Get("Stitch"), {0.25f}), (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(Apply(f.Get("Stitch"), {0.75f}), (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(Apply(f.Get("Pair"), {0.5f}), (std::vector<float>{0.5f, 0.75f}));
  PDFunction read = PDFunctionFromCosObj(f.Get("Calc"));
  EXPECT_EQ(PDFunctionGetInputCount(read), 2);
  EXPECT_EQ(PDFunctionGetOutputCount(read), 1);
}

TEST(PDFunction, CountsGivenByTheCaller) {
  FunctionFixture f("/Four << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 2 3 4] /N 1 >>", nullptr);
  // Only as many outputs as the caller has room for; the count of all of them is returned.
  std::vector<float> out(2, -1);
  float in = 1;
  EXPECT_EQ(PDApplyFunction(f.Get("Four"), &in, 1, out.data(), 2), 4);
  EXPECT_EQ(out, (std::vector<float>{1, 2}));
}

TEST(PDFunction, MalformedFunctionsRaise) {
  FunctionFixture f("/NoType << /Domain [0 1] >> /Unknown << /FunctionType 9 /Domain [0 1] >> "
                    "/SampledDict << /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >> "
                    "/BadDomain << /FunctionType 2 /Domain 5 /N 1 >> /Empty []",
                    [](QPDF& q, QPDFObjectHandle& page) {
                      Put(page, "/BadProgram", Stream(q, "<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "{ 1 frob }"));
                      // A stitching function among its own functions, and a chain nested too deeply.
                      QPDFObjectHandle self = q.makeIndirectObject(QPDFObjectHandle::parse(
                          "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [null] >>"));
                      self.getKey("/Functions").setArrayItem(0, self);
                      Put(page, "/Self", self);
                      QPDFObjectHandle deep = QPDFObjectHandle::parse("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
                      for (int i = 0; i < 12; ++i) {
                        QPDFObjectHandle outer = QPDFObjectHandle::parse(
                            "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [null] >>");
                        outer.getKey("/Functions").setArrayItem(0, deep);
                        deep = outer;
                      }
                      Put(page, "/Deep", deep);
                    });
  // A second time too: what is kept of a function that could not be read still raises.
  for (int pass = 0; pass < 2; ++pass) {
    for (const char* name : {"NoType", "Unknown", "SampledDict", "BadDomain", "Empty", "BadProgram", "Self", "Deep", "Missing"}) {
      float in = 0.5f, out[4];
      EXPECT_NE(PDFLTry([&] { PDApplyFunction(f.Get(name), &in, 1, out, 4); }), kASErrNone) << name;
      EXPECT_NE(PDFLTry([&] { PDFunctionFromCosObj(f.Get(name)); }), kASErrNone) << name;
    }
  }
}

// Documents alike but for one sampled function's table: the stream at the same object number, used
// directly, under a second name and inside a stitching function that reverses it.
std::unique_ptr<FunctionFixture> SharedSampled(const std::string& samples) {
  return std::make_unique<FunctionFixture>("", [&](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle sampled =
        Stream(q, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>", samples);
    Put(page, "/Sampled", sampled);
    Put(page, "/Again", sampled);
    QPDFObjectHandle reversed = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [1 0] /Functions [null] >>"));
    reversed.getKey("/Functions").setArrayItem(0, sampled);
    Put(page, "/Reversed", reversed);
    Put(page, "/Short", Stream(q, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [64] /BitsPerSample 8 >>", "ab"));
  });
}

TEST(PDFunction, EachFunctionObjectIsReadOncePerDocument) {
  std::unique_ptr<FunctionFixture> rising = SharedSampled(std::string("\x00\xFF", 2));
  std::unique_ptr<FunctionFixture> falling = SharedSampled(std::string("\xFF\x00", 2));
  // One evaluator for one object however it is reached, whichever reading came first.
  EXPECT_EQ(Apply(rising->Get("Reversed"), {0.25f}), (std::vector<float>{0.75f}));
  const PDFunction first = PDFunctionFromCosObj(rising->Get("Sampled"));
  EXPECT_EQ(PDFunctionFromCosObj(rising->Get("Again")), first);
  EXPECT_EQ(PDFunctionFromCosObj(rising->Get("Sampled")), first);
  EXPECT_EQ(Apply(rising->Get("Again"), {0.25f}), (std::vector<float>{0.25f}));
  // The other document's object of the same number is its own.
  EXPECT_NE(PDFunctionFromCosObj(falling->Get("Sampled")), first);
  EXPECT_EQ(Apply(falling->Get("Sampled"), {0.25f}), (std::vector<float>{0.75f}));
  EXPECT_EQ(Apply(falling->Get("Reversed"), {0.25f}), (std::vector<float>{0.25f}));
  EXPECT_EQ(Apply(rising->Get("Sampled"), {0.25f}), (std::vector<float>{0.25f}));
  for (int pass = 0; pass < 2; ++pass)
    EXPECT_EQ(PDFLTry([&] { PDFunctionFromCosObj(rising->Get("Short")); }), kPDErrBadFile);
}

TEST(PDFunction, FunctionsReadBeforeStillNestNoDeeper) {
  // A chain of stitching functions, each an object of its own: L0 is exponential, Ln stitches Ln-1.
  FunctionFixture f("", [](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle level = q.makeIndirectObject(QPDFObjectHandle::parse("<< /FunctionType 2 /Domain [0 1] /N 1 >>"));
    for (int i = 1; i <= 12; ++i) {
      QPDFObjectHandle outer = q.makeIndirectObject(
          QPDFObjectHandle::parse("<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [null] >>"));
      outer.getKey("/Functions").setArrayItem(0, level);
      level = outer;
      Put(page, ("/L" + std::to_string(i)).c_str(), level);
    }
  });
  // Read from the middle first, then from the top and the middle's neighbours: the top nests too
  // deep however much of it was read already, and a failure from above does not stick to the middle.
  EXPECT_EQ(Apply(f.Get("L6"), {0.5f}), (std::vector<float>{0.5f}));
  EXPECT_NE(PDFLTry([&] { PDFunctionFromCosObj(f.Get("L12")); }), kASErrNone);
  EXPECT_NE(PDFLTry([&] { PDFunctionFromCosObj(f.Get("L9")); }), kASErrNone);
  EXPECT_EQ(Apply(f.Get("L8"), {0.5f}), (std::vector<float>{0.5f}));
  EXPECT_EQ(Apply(f.Get("L7"), {0.5f}), (std::vector<float>{0.5f}));
}

}  // namespace
