// Stand-ins for the clip containers' calls until the clip reader is in: no clip is ever made, so
// there is nothing to attach.
#include "ReaderClipSeam.h"

void AttachClip(PDFObject*, PDFClipContainer*) {}
