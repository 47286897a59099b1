/*
 * Makes the folder with mkdtemp, which replaces the six X characters in place with a unique
 * ending.
 */
#include "PrivateFolder.h"

#include <stdlib.h>

#include "KnownFolders.h"

namespace win {

std::string MakePrivateTempFolder(std::string_view prefix) {
  std::string pattern = (GetTempFolder() / (std::string(prefix) + "XXXXXX")).string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace win
