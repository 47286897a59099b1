/*
 * Builds a presentation in a hidden Impress document and writes it out as a PowerPoint 97 file.
 * The deck holds a share in the running suite for its whole life, and its work on the document
 * goes through Call, which names the failed step. Callers number slides from 1 and the suite from
 * 0. AddSlide has to come before a slide's pictures, because it empties the page it takes. Lengths
 * arrive in points and are converted as they are handed over. Close drops the document and page
 * references, so adding and saving must be finished by then.
 */
#include "OfficeSlideDeck.h"

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

#include "FileUrl.h"
#include "OfficeError.h"
#include "OfficeSuiteImpl.h"
#include "OutputStaging.h"
#include "SlideFit.h"

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// Points to the suite's hundredths of a millimetre.
sal_Int32 Hmm(double points) { return static_cast<sal_Int32>(points * 2540.0 / 72.0 + 0.5); }

class OfficeSlideDeck : public SlideDeck {
 public:
  // Takes the suite first, then the document, then the page list and the factory that both come
  // from that document.
  explicit OfficeSlideDeck(const OfficeOptions& options) : suite_(OfficeSuite::Acquire(options)) {
    component_ = Call("The presentation could not be created", [&] {
      Reference<css::frame::XComponentLoader> loader(suite_->impl().desktop, UNO_QUERY_THROW);
      return loader->loadComponentFromURL("private:factory/simpress", "_blank", 0,
                                          PropertyList({Property("Hidden", css::uno::Any(true))}));
    });
    Call("The presentation could not be created", [&] {
      // A plain UNO_QUERY leaves the reference empty instead of throwing, so a missing document or
      // one of another kind gets the clear message below.
      Reference<css::drawing::XDrawPagesSupplier> supplier(component_, UNO_QUERY);
      if (!supplier.is()) throw OfficeError("The presentation program is not installed");
      pages_ = supplier->getDrawPages();
      factory_.set(component_, UNO_QUERY_THROW);
      return 0;
    });
  }

  // Closes a deck the caller left open; after an explicit Close this does nothing. Failures are
  // swallowed because an exception leaving a destructor would end the program.
  ~OfficeSlideDeck() override {
    try {
      Close();
    } catch (const std::exception&) {
      // The suite may be gone already.
    }
  }

  void Close() override {
    if (!component_.is()) return;
    // The members are emptied before the call that can fail, so a second Close, or the destructor
    // after a failed one, returns at once. The local reference keeps the document reachable for
    // the close itself.
    Reference<css::lang::XComponent> component = component_;
    component_.clear();
    pages_.clear();
    factory_.clear();
    Call("The presentation could not be closed", [&] {
      // With true, whoever objects to the closing takes over the duty to close the document later.
      Reference<css::util::XCloseable>(component, UNO_QUERY_THROW)->close(true);
      return 0;
    });
  }

  // The size is written to the first page, which exists from the document's creation, so this
  // works before any AddSlide. The code is turned into points, and the points stay in width_ and
  // height_ for the callers that lay out pictures.
  void SetSlideSize(int code) override {
    SlideSizeForCode(code, width_, height_);
    Call("The slide size could not be set", [&] {
      Reference<css::beans::XPropertySet> page(pages_->getByIndex(0), UNO_QUERY_THROW);
      // For example, 720 points become 720 * 2540 / 72 = 25400 hundredths of a millimetre.
      page->setPropertyValue("Width", css::uno::Any(Hmm(width_)));
      page->setPropertyValue("Height", css::uno::Any(Hmm(height_)));
      page->setPropertyValue("BorderLeft", css::uno::Any(sal_Int32(0)));
      page->setPropertyValue("BorderRight", css::uno::Any(sal_Int32(0)));
      page->setPropertyValue("BorderTop", css::uno::Any(sal_Int32(0)));
      page->setPropertyValue("BorderBottom", css::uno::Any(sal_Int32(0)));
      return 0;
    });
  }

  double SlideWidth() override { return width_; }
  double SlideHeight() override { return height_; }

  // The first call takes over the page the document was created with, whatever index it is given;
  // later calls insert a page so that it becomes slide number index.
  void AddSlide(int index) override {
    Call("The slide could not be added", [&] {
      Reference<css::drawing::XDrawPage> page;
      if (used_ == 0) {
        // The new presentation's own first slide.
        page.set(pages_->getByIndex(0), UNO_QUERY_THROW);
      } else {
        // The suite inserts behind the page whose 0-based number it is given. Slide 3 therefore
        // passes 1, the second page, and lands at position 2, which is the third slide.
        page = pages_->insertNewByIndex(index - 2);
      }
      ++used_;
      Reference<css::beans::XPropertySet>(page, UNO_QUERY_THROW)->setPropertyValue("Layout", css::uno::Any(sal_Int16(20)));
      // A blank slide: no placeholders.
      Reference<css::drawing::XShapes> shapes(page, UNO_QUERY_THROW);
      while (shapes->getCount() > 0) shapes->remove(Reference<css::drawing::XShape>(shapes->getByIndex(0), UNO_QUERY_THROW));
      return 0;
    });
  }

  // The fill is completed on a separate background object, which is then set on the page as one
  // property.
  void SetBackground(int slide, int32_t color) override {
    Call("The slide's background could not be set", [&] {
      Reference<css::beans::XPropertySet> background(factory_->createInstance("com.sun.star.drawing.Background"),
                                                     UNO_QUERY_THROW);
      background->setPropertyValue("FillStyle", css::uno::Any(css::drawing::FillStyle_SOLID));
      // The colour comes with red in the lowest byte, while the suite wants red in the highest of
      // the three. 0x112233 gives 0x330000 + 0x2200 + 0x11 = 0x332211; green stays where it is.
      sal_Int32 rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
      background->setPropertyValue("FillColor", css::uno::Any(rgb));
      Page(slide)->setPropertyValue("Background", css::uno::Any(background));
      return 0;
    });
  }

  void SetTransition(int slide, bool advanceOnClick, bool advanceOnTime, double seconds) override {
    Call("The slide's transition could not be set", [&] {
      Reference<css::beans::XPropertySet> page = Page(slide);
      // 0 advances on click, 1 after the time. A slide set to both advances after the time, and a
      // click still advances it.
      page->setPropertyValue("Change", css::uno::Any(sal_Int32(advanceOnTime ? 1 : 0)));
      if (advanceOnTime) {
        // This property holds whole seconds and the next one the exact time: 2.5 gives 2 here and
        // 2.5 there.
        page->setPropertyValue("Duration", css::uno::Any(sal_Int32(seconds)));
        page->setPropertyValue("HighResDuration", css::uno::Any(seconds));
      }
      return 0;
    });
  }

  // The picture is read before any shape is made, so a file that cannot be read leaves the slide
  // as it was. Position and size are in points, measured on the slide.
  void AddPicture(int slide, const std::string& path, double left, double top, double width, double height) override {
    Call("The picture could not be placed", [&] {
      Reference<css::graphic::XGraphicProvider> provider = css::graphic::GraphicProvider::create(suite_->impl().context);
      Reference<css::graphic::XGraphic> graphic =
          provider->queryGraphic(PropertyList({Property("URL", css::uno::Any(ToOUString(FileUrl(path))))}));
      // The provider can answer with an empty reference instead of an exception, so that case is
      // turned into an error naming the file.
      if (!graphic.is()) throw OfficeError("The picture could not be read: " + path);
      Reference<css::drawing::XShape> shape(factory_->createInstance("com.sun.star.drawing.GraphicObjectShape"),
                                            UNO_QUERY_THROW);
      Reference<css::drawing::XShapes>(Page(slide), UNO_QUERY_THROW)->add(shape);
      Reference<css::beans::XPropertySet>(shape, UNO_QUERY_THROW)->setPropertyValue("Graphic", css::uno::Any(graphic));
      shape->setSize(css::awt::Size(Hmm(width), Hmm(height)));
      shape->setPosition(css::awt::Point(Hmm(left), Hmm(top)));
      return 0;
    });
  }

  void SaveAs(const std::string& path) override {
    // Made in a private folder beside the output (with the suite's own lock and temporary files)
    // and moved into place only when whole.
    std::optional<win::OutputStaging> staging;
    // The optional lets the staging be built inside this try, where its failure gets a message,
    // and still live until the commit below. A relative path is made absolute first, as the suite
    // is another process and is addressed by file URL.
    try {
      staging.emplace(std::filesystem::absolute(path).string());
    } catch (const std::runtime_error& failure) {
      throw OfficeError(std::string("The presentation could not be saved: ") + failure.what());
    }
    Call("The presentation could not be saved", [&] {
      Reference<css::frame::XStorable>(component_, UNO_QUERY_THROW)
          ->storeToURL(ToOUString(FileUrl(staging->FilePath())),
                       PropertyList({Property("FilterName", css::uno::Any(rtl::OUString("MS PowerPoint 97"))),
                                     Property("Overwrite", css::uno::Any(true))}));
      return 0;
    });
    // The suite's word is not enough: the staged file must exist and hold something before it may
    // take the place of an earlier output.
    struct stat info;
    if (stat(staging->FilePath().c_str(), &info) != 0 || info.st_size == 0)
      throw OfficeError("The presentation could not be saved: " + path);
    try {
      staging->Commit();
    } catch (const std::runtime_error&) {
      throw OfficeError("The presentation could not be saved: " + path);
    }
  }

 private:
  template <class F>
  auto Call(const char* what, F f) -> decltype(f()) {
    return OfficeCall(*suite_, what, f);
  }

  // Turns the caller's slide number into the suite's index, so slide 1 is index 0. It asks the
  // suite itself, so it is used inside Call.
  Reference<css::beans::XPropertySet> Page(int slide) {
    return Reference<css::beans::XPropertySet>(pages_->getByIndex(slide - 1), UNO_QUERY_THROW);
  }

  // Declared first and so destroyed last: the references below are released while the suite is
  // still held.
  std::shared_ptr<OfficeSuite> suite_;
  Reference<css::lang::XComponent> component_;
  Reference<css::drawing::XDrawPages> pages_;
  Reference<css::lang::XMultiServiceFactory> factory_;
  // Points, 10 by 7.5 inches, reported until SetSlideSize replaces them.
  double width_ = 720;
  double height_ = 540;
  // Counts the AddSlide calls; it only serves to tell the first slide from the later ones.
  int used_ = 0;
};

}  // namespace

std::unique_ptr<SlideDeck> NewOfficeSlideDeck(const OfficeOptions& options) {
  return std::make_unique<OfficeSlideDeck>(options);
}
