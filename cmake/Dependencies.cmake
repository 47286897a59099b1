# Libraries from Debian's packages (scripts/deps.txt installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET GLOBAL libqpdf)
# qpdf's headers warn unless told which PointerHolder behaviour the code expects.
set_property(TARGET PkgConfig::QPDF APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS POINTERHOLDER_TRANSITION=4)
pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET GLOBAL poppler-cpp)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET GLOBAL lcms2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET GLOBAL fontconfig)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET GLOBAL libtiff-4)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET GLOBAL zlib)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET GLOBAL libcurl)
find_package(JPEG REQUIRED)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base adv html)
find_package(GTest REQUIRED)

# wxWidgets as a target, so that only the folders that use it see its flags.
add_library(vozivo_wx INTERFACE)
target_include_directories(vozivo_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vozivo_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(vozivo_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(vozivo_wx INTERFACE ${wxWidgets_LIBRARIES})
