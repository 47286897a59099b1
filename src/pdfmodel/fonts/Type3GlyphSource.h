#pragma once
// The glyph procedures of a Type 3 font as the PDF layer reads them. A font source (PDFFontSource)
// that reads a Type 3 font implements this beside it; PdflibType3GlyphSource does so over the PDF
// layer for a font dictionary and the resources of the page the font was met on.
#include <functional>
#include <string>

#include "CosObj.h"
#include "PDEObject.h"

class Type3GlyphProcedure {
 public:
  virtual ~Type3GlyphProcedure() = default;
  // The first bytes of the decoded stream, as text; empty when it cannot be read.
  virtual std::string Head(size_t maxBytes) = 0;
  // The procedure's content elements (the caller releases them); null when there are none.
  virtual PDEContent AcquireContent() = 0;
};

class Type3GlyphSource {
 public:
  virtual ~Type3GlyphSource() = default;
  // Calls `visit` with the name and procedure of every "CharProcs" entry whose value is a stream.
  virtual void ForEachCharProc(const std::function<void(const std::string&, Type3GlyphProcedure&)>& visit) const = 0;
};

class PdflibType3GlyphSource : public Type3GlyphSource {
 public:
  PdflibType3GlyphSource(CosObj fontDict, CosObj pageResources) : fontDict_(fontDict), pageResources_(pageResources) {}
  void ForEachCharProc(const std::function<void(const std::string&, Type3GlyphProcedure&)>& visit) const override;

 private:
  CosObj fontDict_;
  CosObj pageResources_;
};
