/*
 * Walks a form's field tree, counting its fields into the statistics, and separately converts PDF
 * date strings to local time. CountFormFields makes a fresh Census, which recurses through "Kids"
 * and passes each field's name and type down as the parent of the next level. The date reader
 * shares no state with the census and turns errors raised by the library into a false result.
 */
#include "FormFieldCensus.h"

#include <cstring>
#include <set>

#include "ASDate.h"
#include "ASError.h"
#include "ASText.h"
#include "DocumentContext.h"
#include "ReaderStatistics.h"

namespace {

// Deeper than any form a program writes; the census stops there rather than exhaust the stack.
constexpr int kMaxDepth = 64;

class Census {
 public:
  explicit Census(DocumentContext* context) : context_(context) {}

  void Count(CosObj field, const FormFieldParent& parent, int depth) {
    const CosID id = CosObjGetID(field);
    // Objects with id 0 cannot be told apart, so only the depth limit stops them; a field reached
    // twice under another id is counted as a field once.
    if (depth > kMaxDepth || (id != 0 && !seen_.insert(id).second)) {
      CountStatistic(context_, kStatFormFieldLoop);
      return;
    }
    CountStatistic(context_, kStatFormFieldCounted);
    FormFieldParent self;
    self.name = parent.name;
    const CosObj title = CosDictGetKeyString(field, "T");
    if (CosObjGetType(title) == CosString) {
      if (!self.name.empty()) self.name += '.';
      self.name += CosStringValue(title);
    }
    const CosObj type = CosDictGetKeyString(field, "FT");
    // An unknown type name gives 0; only an "FT" that is missing or no name takes the parent's
    // code.
    self.type = CosObjGetType(type) == CosName ? FormFieldTypeCode(ASAtomGetString(CosNameValue(type))) : parent.type;
    const CosObj kids = CosDictGetKeyString(field, "Kids");
    if (CosObjGetType(kids) != CosArray) return;
    CountStatistic(context_, kStatFormFieldWithKids);
    for (int32_t i = 0; i < CosArrayLength(kids); ++i) {
      const CosObj kid = CosArrayGet(kids, i);
      if (CosObjGetType(kid) == CosDict) Count(kid, self, depth + 1);
    }
  }

 private:
  DocumentContext* context_;
  std::set<CosID> seen_;
};

}  // namespace

int FormFieldTypeCode(const char* fieldType) {
  if (fieldType == nullptr) return 0;
  static const char* const kTypes[] = {"Btn", "Ch", "Tx", "Sig"};
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(fieldType, kTypes[i]) == 0) return i + 1;
  return 0;
}

bool CountFormFields(CosObj field, const FormFieldParent& parent, DocumentContext* context) {
  if (CosObjGetType(field) == CosDict) Census(context).Count(field, parent, 0);
  return true;
}

bool ParsePdfDate(PdfLocalTime* out, const char* date, DocumentContext* context) {
  if (out == nullptr || date == nullptr) return false;
  bool ok = false;
  ASDate parsed = nullptr;
  // The date is declared outside the block so that it is destroyed whether the conversion finishes
  // or raises an error.
  const ASErrorCode error = PDFLTry([&] {
    parsed = ASDateNew();
    ASDateSetTimeFromString(parsed, date, kASTimePDF);
    const ASTime local = ASDateGetLocalTime(parsed);
    // Leaves before the output is touched, with ok still false.
    if (local->year < 1970) {
      CountStatistic(context, kStatDateBefore1970);
      return;
    }
    out->year = local->year;
    out->month = local->month;
    out->day = local->date;
    out->hour = local->hour;
    out->minute = local->minute;
    out->second = local->second;
    ok = true;
  });
  if (parsed != nullptr) ASDateDestroy(parsed);
  if (error != kASErrNone) CountStatistic(context, kStatDateUnreadable);
  return ok && error == kASErrNone;
}
