#pragma once
// What the groups of the layer share about objects and documents: the qpdf handle behind a CosObj,
// and the document record with its own warnings.
#include "CosObj.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct CosObjAccess {
  static QPDFObjectHandle Handle(const CosObj& obj);
  static CosObj Wrap(QPDFObjectHandle handle);
};

inline QPDFObjectHandle CosHandle(const CosObj& obj) { return CosObjAccess::Handle(obj); }
inline CosObj CosWrap(QPDFObjectHandle handle) { return CosObjAccess::Wrap(std::move(handle)); }

// One qpdf document. Warnings (repairs, damage skipped, content skipped at a limit) are kept with the
// document they concern, so documents read at once on several threads never mix them.
struct CosDocRec : std::enable_shared_from_this<CosDocRec> {
  std::unique_ptr<QPDF> qpdf;  // null while locked
  CosDocRec();
  virtual ~CosDocRec();

  // Sets the qpdf document and makes the record findable from objects of it.
  void SetQpdf(std::unique_ptr<QPDF> q);

  QPDF& Q();
  void AddWarning(std::string text);
  // Moves what qpdf warned of into the document's list, in plain words, leaving out what it says of
  // objects whose damage the layer told of itself (Told).
  void CollectQpdfWarnings();
  void Told(QPDFObjGen og) { told_.insert(og); }
  std::vector<std::string> TakeWarnings();
  int64_t WarningCount() const { return warningCount_; }

  // Reads an object whose text is damaged as far as it goes, for objects of qpdf that it could not
  // read (set by the document layer); null when it cannot.
  std::function<QPDFObjectHandle(QPDFObjGen)> salvage;
  // value; or, when it refers to an object that could not be read, that object as salvage reads it
  // (tried once an object), from then on in its place.
  QPDFObjectHandle Salvaged(QPDFObjectHandle value);

  // What the content elements of the document share (colour spaces, fonts), kept by that group,
  // and the fonts as the interpreter lays them out.
  std::shared_ptr<void> elementCache;
  std::shared_ptr<void> contentFonts;
  // Function objects read into evaluators, kept by the function group.
  std::shared_ptr<void> functions;

 private:
  std::vector<std::string> warnings_;
  int64_t warningCount_ = 0;
  std::set<QPDFObjGen> salvageTried_;
  std::set<QPDFObjGen> told_;
  std::set<std::string> said_;
  bool toldRebuilt_ = false;
};

// The document record of objects of q (null when it is gone).
std::shared_ptr<CosDocRec> DocOfQpdf(QPDF* q);
// value, or what the document's salvage reads of the object it refers to when that could not be read.
QPDFObjectHandle SalvagedValue(QPDFObjectHandle value);

// Decoded stream data with the layer's size limit; raises for undecodable filters.
std::string ReadStreamData(QPDFObjectHandle stream, bool decode);

// Biggest decoded stream the layer accepts (content, fonts, profiles, images before decoding).
size_t MaxStreamBytes();
// Tests lower the limit to reach it cheaply; 0 restores it.
void SetMaxStreamBytesForTest(size_t limit);
