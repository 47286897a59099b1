// Finding and loading the font programs of a document.
#include "PDFFontFileCollection.h"

#include "DocumentContext.h"
#include "FontStatistics.h"

// A program found by either look-up keeps the glyph font key, identify flag and name source of its
// first load; the arguments passed here then go unused.
PDFFontFile* PDFFontFileCollection::FindOrCreateEmbedded(const FontProgramStream& stream, int32_t glyphFontKey,
                                                         bool identify, int32_t nameSource, const std::string& key,
                                                         DocumentContext* owner) {
  // An id of -1 never matches here, so such a stream is decoded and compared by content.
  for (const auto& program : programs_)
    if (stream.objectId != -1 && program->HasStreamId(stream.objectId)) return program.get();
  std::vector<uint8_t> bytes = stream.readDecoded ? stream.readDecoded() : std::vector<uint8_t>();
  for (const auto& program : programs_) {
    if (program->HasSameContent(stream.encodedLength, bytes)) {
      CountStatistic(owner_, kStatFontFileSharedByContent);
      // With the id recorded, the next request for this stream ends in the first loop, before any
      // decoding.
      program->AddStreamId(stream.objectId);
      return program.get();
    }
  }
  auto program = std::make_unique<PDFFontFile>();
  // Set before the load, because loading already runs glyph identification.
  program->SetRecognizerProvider(owner);
  if (!program->LoadEmbedded(std::move(bytes), stream.encodedLength, stream.objectId, glyphFontKey, identify,
                             nameSource, key))
    return nullptr;
  CountStatistic(owner_, kStatFontFileEmbeddedLoaded);
  // Growth of the vector moves only the owning pointers, so programs handed out earlier stay valid
  // until Clear.
  programs_.push_back(std::move(program));
  return programs_.back().get();
}

PDFFontFile* PDFFontFileCollection::FindOrCreateFromFile(const std::string& path, int32_t faceIndex) {
  for (const auto& program : programs_)
    if (program->IsSameFile(path, faceIndex)) return program.get();
  auto program = std::make_unique<PDFFontFile>();
  if (!program->LoadFromFile(path, faceIndex)) return nullptr;
  CountStatistic(owner_, kStatFontFileInstalledLoaded);
  programs_.push_back(std::move(program));
  return programs_.back().get();
}
