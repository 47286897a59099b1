#pragma once
// The resources a content stream names: its own /Resources dictionary, and for a form without one
// (or without the name asked for) the resources of the content that draws it.
#include "CosObj.h"

#include <string>

class ContentResources {
 public:
  ContentResources(CosObj dict, const ContentResources* fallback) : dict_(dict), fallback_(fallback) {}

  // The entry name of the category ("Font", "XObject", ...); null when there is none.
  CosObj Lookup(const char* category, const std::string& name) const;
  CosObj Dict() const { return dict_; }
  const ContentResources* Fallback() const { return fallback_; }

 private:
  CosObj dict_;
  const ContentResources* fallback_;
};
