#pragma once
// Content elements of a page: the tree of text, paths, images, forms, containers and shadings that
// a content stream draws, with the graphic state, clip and matrix of each. Every handle is a
// reference-counted object: PDEAcquire adds a reference, PDERelease drops one. Calls raise
// PDFLException (kASErrBadParm) for a null handle or one of another kind than the call needs.
#include "ASError.h"
#include "ASFixed.h"
#include "CosObj.h"

#include <cstdint>

struct PDEObjectRec;
using PDEObject = PDEObjectRec*;
// Every kind of element is a PDEObject; the names say what a call expects.
using PDEElement = PDEObject;
using PDEContent = PDEObject;
using PDEText = PDEObject;
using PDEPath = PDEObject;
using PDEImage = PDEObject;
using PDEForm = PDEObject;
using PDEContainer = PDEObject;
using PDEGroup = PDEObject;
using PDEShading = PDEObject;
using PDEClip = PDEObject;
using PDEColorSpace = PDEObject;
using PDEExtGState = PDEObject;
using PDEPattern = PDEObject;
using PDEDeviceNColors = PDEObject;

enum PDEType : int32_t {
  kPDEContent = 0,
  kPDEText = 1,
  kPDEPath = 2,
  kPDEImage = 3,
  kPDEForm = 4,
  kPDEColorSpace = 5,
  kPDEXObject = 6,
  kPDEClip = 7,
  kPDEFont = 8,
  kPDEPattern = 9,
  kPDEExtGState = 10,
  kPDEPlace = 11,
  kPDEContainer = 12,
  kPDEPS = 13,
  kPDESoftMask = 14,
  kPDEDeviceNColors = 15,
  kPDEShading = 16,
  kPDEGroup = 17,
};

PDEType PDEObjectGetType(PDEObject obj);
void PDEAcquire(PDEObject obj);
// Null is allowed.
void PDERelease(PDEObject obj);
