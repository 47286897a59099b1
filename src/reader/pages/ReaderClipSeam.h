#pragma once
// The clip container an object is drawn under, attached to the object (a shared, counted clip).
class PDFObject;
class PDFClipContainer;

void AttachClip(PDFObject* object, PDFClipContainer* clip);
