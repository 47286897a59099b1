#pragma once
// The resources a content stream names: its own /Resources dictionary, and for a form without one
// (or without the name asked for) the resources of the content that draws it.
#include "CosObj.h"

#include <functional>
#include <string>

class ContentResources {
 public:
  // Where a name that none of the resources holds is looked up last: the document's other pages.
  using Elsewhere = std::function<CosObj(const char* category, const std::string& name)>;

  ContentResources(CosObj dict, const ContentResources* fallback, const Elsewhere* elsewhere = nullptr)
      : dict_(dict), fallback_(fallback), elsewhere_(elsewhere) {}

  // The entry name of the category ("Font", "XObject", ...); null when there is none.
  CosObj Lookup(const char* category, const std::string& name) const;
  CosObj Dict() const { return dict_; }
  const ContentResources* Fallback() const { return fallback_; }

 private:
  CosObj dict_;
  const ContentResources* fallback_;
  const Elsewhere* elsewhere_;
};
