#pragma once
// Forms, marked-content containers, groups, patterns and shadings.
#include "PDEObject.h"

// The form's content, read on first use with the form's resources (those of the content that drew
// it when the form has none). A new reference: release it. A form drawn inside itself, or nested
// too deep, gives an empty content and a warning on the document.
PDEContent PDEFormGetContent(PDEForm form);
CosObj PDEFormGetCosObj(PDEForm form);
// The form's /Matrix (identity when absent).
void PDEFormGetMatrix(PDEForm form, ASFixedMatrix* matrix);
// A form over an appearance stream; the matrix is only stored.
PDEForm PDEFormCreateFromCosObj(CosObj stream, CosObj resources, const ASFixedMatrix* matrix);
// An independent copy whose content can be pruned without changing the original.
PDEForm PDEFormCreateClone(PDEForm form);

// Marked-content containers: the tag, the property dictionary (null when none) and the content.
ASAtom PDEContainerGetMCTag(PDEContainer container);
CosObj PDEContainerGetDict(PDEContainer container);
// The content (not acquired).
PDEContent PDEContainerGetContent(PDEContainer container);
// A new container; dict may be null for none.
PDEContainer PDEContainerCreate(ASAtom tag, const CosObj* dict, bool isInline);
void PDEContainerSetContent(PDEContainer container, PDEContent content);
// Groups are never made by this library; the call exists for callers that handle every kind.
PDEContent PDEGroupGetContent(PDEGroup group);

CosObj PDEPatternGetCosObj(PDEPattern pattern);

PDEShading PDEShadingCreateFromCosObj(CosObj shading, const ASFixedMatrix* matrix);
CosObj PDEShadingGetCosObj(PDEShading shading);
