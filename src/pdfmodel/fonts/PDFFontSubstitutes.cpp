// Installed faces that stand in for a font: the catalogue's answer for the font's family, or for
// the family the substitution table names in its place.
#include <algorithm>
#include <iterator>
#include <strings.h>

#include "CFontEnumerator.h"
#include "FontNames.h"
#include "FontStatistics.h"
#include "PDFFont.h"
#include "PDFFontFileCollection.h"

namespace {

// Finds installed faces to stand in for a font in four styles and opens their files on demand.
// FindInstalledVariants asks FindStandardFamily for each style; that method queries the catalogue
// and, on a miss, follows the substitution table from name to name until a face turns up or the
// chain ends. The regular face must be found first, because the other styles search under its
// family name. Substitute later turns a found face into a font file and remembers the outcome.
struct Substitution {
  const char* key;
  const char* replacement;
};

// Looked up in order, first match; no row leads back to an earlier key.
constexpr Substitution kSubstitutions[] = {
    {"STSongStd", "ArialUnicodeMS"}, {"ArialUnicodeMS", "Arial"}, {"ArialMS", "Arial"}, {"ArialMT", "Arial"},
    {"0rialBlack", "Arial"}, {"0rialNarrow", "Arial"}, {"Helv", "Helvetica"},
    {"Helvetica", "Arial"}, {"HelveticaNeue", "Arial"}, {"HelveticaNeueLT", "Arial"},
    {"HelveticaNeueLTPro", "Arial"}, {"HelveticaNeueLTStd", "Arial"}, {"HelveticaNeueCE", "Arial"},
    {"HelveticaLT", "Arial"}, {"HelveticaLTStd", "Arial"}, {"HelveticaLTMM", "Arial"}, {"HelveticaCE", "Arial"},
    {"Helvetic1", "Arial"}, {"HelveticaRounded", "ArialRoundedMTBold"},
    {"Times", "TimesNewRoman"}, {"TimesLT", "TimesNewRoman"}, {"TimesLTMM", "TimesNewRoman"},
    {"TimesCE", "TimesNewRoman"}, {"TimesNewRomanPS", "TimesNewRoman"}, {"TimesNewRomanPSMT", "TimesNewRoman"},
    {"Symbol", "SymbolPi"}, {"SymbolPi", "TimesNewRoman"},
    {"CMBX10", "TimesNewRoman"}, {"CMMI10", "TimesNewRoman"}, {"CMMI12", "TimesNewRoman"},
    {"CMMI7", "TimesNewRoman"}, {"CMMI8", "TimesNewRoman"}, {"CMSL10", "TimesNewRoman"},
    {"CMTI10", "TimesNewRoman"}, {"CMR5", "TimesNewRoman"}, {"CMR6", "TimesNewRoman"}, {"CMR7", "TimesNewRoman"},
    {"CMR8", "TimesNewRoman"}, {"CMR9", "TimesNewRoman"}, {"CMR10", "TimesNewRoman"}, {"CMR12", "TimesNewRoman"},
    {"CMR17", "TimesNewRoman"},
    {"CMSS8", "Arial"}, {"CMSS9", "Arial"}, {"CMSS10", "Arial"}, {"CMSS12", "Arial"}, {"CMSS17", "Arial"},
    {"CMSSBX10", "Arial"}, {"CMSSDC10", "Arial"}, {"CMSSI8", "Arial"}, {"CMSSI9", "Arial"}, {"CMSSI10", "Arial"},
    {"CMSSI12", "Arial"}, {"CMSSI17", "Arial"}, {"CMSSQ8", "Arial"}, {"CMSSQI8", "Arial"},
    {"CMSY5", "TimesNewRoman"}, {"CMSY6", "TimesNewRoman"}, {"CMSY7", "TimesNewRoman"},
    {"CMSY8", "TimesNewRoman"}, {"CMSY9", "TimesNewRoman"}, {"CMSY10", "TimesNewRoman"},
    {"NimbusRomNo9L", "TimesNewRoman"},
    {"FranklinGothic", "Arial"}, {"NCSchlbk", "TimesNewRoman"}, {"NewCenturySchlbk", "TimesNewRoman"},
    {"CourierFinalDraft", "Courier"}, {"CourierMMScreenwriter", "Courier"}, {"CourierStd", "Courier"},
    {"Courier", "CourierNew"}, {"HelvOverbar", "HelveticaOverbar"},
    {"Frutiger", "Arial"}, {"Swiss721", "Arial"}, {"Swiss721BT", "Arial"}, {"Swis721CnBT", "ArialNarrow"},
    {"AGaramond", "AdobeGaramond"}, {"AdobeGaramond", "AdobeGaramondPro"}, {"AGaramondPro", "AdobeGaramondPro"},
    {"AdobeGaramondPro", "Garamond"}, {"ITCGaramondStd", "Garamond"}, {"Garamond", "TimesNewRoman"},
    {"ACaslonExp", "AdobeCaslon"}, {"ACaslon", "AdobeCaslon"}, {"AdobeCaslon", "AdobeCaslonPro"},
    {"ACaslonPro", "AdobeCaslonPro"}, {"AdobeCaslonPro", "TimesNewRoman"},
    {"TradeGothic", "Arial"}, {"Shelley", "ShelleyLT"}, {"MyriadMM", "Myriad"}, {"Myriad", "MyriadPro"},
    {"MyriadPro", "MyriadWebPro"}, {"MyriadWebPro", "Arial"}, {"Minion", "MinionPro"}, {"MinionPro", "Arial"},
    {"AvantGarde", "Arial"}, {"Esprit", "TimesNewRoman"}, {"TwCen", "Arial"}, {"CenturyOldStyle", "Century"},
    {"Goudy", "GoudyOldStyle"}, {"WarnockPro", "TimesNewRoman"}, {"JansonText", "TimesNewRoman"},
    {"NewYork", "TimesNewRoman"}, {"GillSans", "GillSansMT"}, {"AdobeMingStd", "PMingLiU"},
    {"KozMinProVI", "MSPMincho"}, {"KozMinPro", "MSPMincho"}, {"KozMinStd", "MSPMincho"},
    {"KozGoPro", "MSPGothic"},
    {"PMingLiU", "ArialUnicodeMS"}, {"MingLiU", "ArialUnicodeMS"}, {"SimSun", "ArialUnicodeMS"},
    {"NSimSun", "ArialUnicodeMS"}, {"SimHei", "ArialUnicodeMS"},
};
// Adding or removing a row means changing this number as well; the step limit below follows the
// table by itself.
static_assert(std::size(kSubstitutions) == 113, "the substitution table has 113 rows");

// Each step of a chain moves to a later row or ends, so a chain is never longer than the table;
// the bound only guards against a table edited into a loop.
constexpr int kMaxSubstitutionSteps = static_cast<int>(std::size(kSubstitutions));

// Case is ignored, and the first matching row wins, so a second row with the same key would have
// no effect. The result points to a string literal and needs no freeing; null means that the chain
// ends here.
const char* SubstituteFor(const std::string& name) {
  for (const Substitution& row : kSubstitutions)
    if (strcasecmp(row.key, name.c_str()) == 0) return row.replacement;
  return nullptr;
}

// An empty string gives false, not the true that all_of alone would return.
bool IsAllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

const char* FontSubstituteFor(const char* name) { return name ? SubstituteFor(name) : nullptr; }

// Returns true only when this call finds the face. False can also mean that the variant was found
// before, so callers must check installedFound_ to tell the cases apart.
bool PDFFont::FindStandardFamily(int variant, int32_t weight, bool italic) {
  if (installedFound_[variant] || (variant != kRegular && !installedFound_[kRegular])) return false;
  std::string name = WithoutBlanks(variant == kRegular ? familyName_ : installed_[kRegular].familyName);
  const CFontEnumerator& catalogue = CFontEnumerator::Instance();
  // Each pass adjusts the name, asks the catalogue, then moves one link on: "Helv" leads to
  // "Helvetica" and then "Arial" if the earlier names are not installed.
  for (int step = 0; step <= kMaxSubstitutionSteps; ++step) {
    if (name == "Arial") {
      // Width is tested before weight, so a condensed heavy font asks for the narrow face. The
      // test uses the font's own weight_, not the weight wanted for this variant, so the bold
      // variant of a 400 font still searches under "Arial".
      if (widthClass_ == 3) {
        name = "ArialNarrow";
      } else if (weight_ >= 800) {
        name = "ArialBlack";
      }
    } else if (name.rfind("Arial", 0) == 0 && name != "ArialUnicodeMS" && IsAllDigits(name.substr(5))) {
      // Names such as "Arial12" lose their digits. The narrow and black choices above are not made
      // in this pass.
      name = "Arial";
    } else if (strcasecmp(name.c_str(), "Symbol") == 0) {
      // Done before the catalogue is asked, so the search in this method goes on under the text
      // face.
      name = "TimesNewRoman";
    }
    bool found = false;
    WINDOWS_FONT face;
    const char* family =
        catalogue.FindFont(name.c_str(), weight, widthClass_, italic, false, false, variant != kRegular, &found, &face);
    if (family != nullptr) {
      // The family takes the catalogue's spelling, for the regular variant alone;
      // FindInstalledVariants keeps the earlier name to compare with.
      if (variant == kRegular) familyName_ = family;
      installed_[variant] = face;
      installedFound_[variant] = true;
      return true;
    }
    const char* next = SubstituteFor(name);
    if (next == nullptr) return false;
    name = next;
  }
  Count(kStatFontSubstituteChainCut);
  return false;
}

void PDFFont::FindInstalledVariants() {
  // Kept before the loop, since the search below may rewrite familyName_.
  const std::string own = WithoutBlanks(familyName_);
  // A weight of 400 asks for 700 in the bold styles, while a font already at 600 keeps 600.
  const int32_t boldWeight = weight_ <= 500 ? 700 : weight_;
  // The rows are indexed by variant number, so their order must match the variant constants. The
  // regular row carries the font's own slant, so an italic font's regular face is itself italic.
  const struct {
    int32_t weight;
    bool italic;
  } wanted[4] = {{weight_, IsItalic()}, {boldWeight, false}, {weight_, true}, {boldWeight, true}};
  for (int v = 0; v < 4; ++v) {
    if (!FindStandardFamily(v, wanted[v].weight, wanted[v].italic)) {
      // Separates a real miss from a variant that already had its face, which must not be replaced
      // by a fallback.
      if (!installedFound_[v]) {
        // The fallback follows the kind set by ClassifyFamily: serif and symbol fonts get the
        // Times face, fixed pitch the Courier one, and script and sans fonts Arial.
        familyName_ = familyKind_ == kFamilySerif || familyKind_ == kFamilySymbol ? "TimesNewRoman"
                      : familyKind_ == kFamilyFixedPitch                          ? "CourierNew"
                                                                                  : "Arial";
        FindStandardFamily(v, wanted[v].weight, wanted[v].italic);
      }
    }
    // Forgets any file remembered for an earlier face, so that Substitute looks it up again.
    substitutes_[v] = nullptr;
    substituteRead_[v] = false;
  }
  // A difference only in case does not count as a substitution.
  substitutedFace_ = installedFound_[kRegular] && strcasecmp(WithoutBlanks(familyName_).c_str(), own.c_str()) != 0;
}

PDFFontFile* PDFFont::Substitute(int variant) const {
  if (!substituteRead_[variant]) {
    // Marked before the lookup, so a variant without a face or file is remembered as null and not
    // tried again until FindInstalledVariants clears the mark.
    substituteRead_[variant] = true;
    if (installedFound_[variant] && fontFiles_ != nullptr)
      substitutes_[variant] = fontFiles_->FindOrCreateFromFile(installed_[variant].path, installed_[variant].faceIndex);
  }
  return substitutes_[variant];
}
