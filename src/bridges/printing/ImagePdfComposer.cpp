#include "ImagePdfComposer.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace

struct ImagePdfComposer::Document {
  QPDF pdf;
};

ImagePdfComposer::ImagePdfComposer() : document_(std::make_unique<Document>()) { document_->pdf.emptyPDF(); }

ImagePdfComposer::~ImagePdfComposer() = default;

void ImagePdfComposer::AddPage(float widthMm, float heightMm, const PagePicture& picture, const PageRect& where) {
  QPDF& pdf = document_->pdf;
  QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
  image.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /ColorSpace /DeviceRGB "
                                            "/BitsPerComponent 8 /Width " + std::to_string(picture.width) +
                                            " /Height " + std::to_string(picture.height) + " >>"));
  image.replaceStreamData(picture.rgb, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  const double pageHeight = heightMm * kPointsPerMm;
  const std::string content = "q " + Number(where.width * kPointsPerMm) + " 0 0 " +
                              Number(where.height * kPointsPerMm) + " " + Number(where.x * kPointsPerMm) + " " +
                              Number(pageHeight - (where.y + where.height) * kPointsPerMm) + " cm /Im0 Do Q\n";
  QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 " + Number(widthMm * kPointsPerMm) + " " + Number(pageHeight) +
      "] /Resources << /XObject << >> >> >>"));
  page.getKey("/Resources").getKey("/XObject").replaceKey("/Im0", image);
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
  QPDFPageDocumentHelper(pdf).addPage(page, false);
  ++pages_;
}

std::string ImagePdfComposer::Finish() {
  QPDFWriter writer(document_->pdf);
  writer.setOutputMemory();
  writer.setCompressStreams(true);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}
